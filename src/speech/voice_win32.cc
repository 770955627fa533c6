// The speech engine on Windows: the Speech API's voice object, driven by
// late-bound automation calls through IDispatch.

#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <climits>
#include <string>
#include <string_view>

#include "common/com_win32.h"
#include "speech/dispatch_voice_win32.h"
#include "speech/variant_number_win32.h"
#include "speech/voice.h"

namespace voxira {

namespace {

constexpr wchar_t kVoiceProgId[] = L"SAPI.SpVoice.1";
// In-process or local server, whichever the installed engine provides.
constexpr DWORD kVoiceClassContext = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
constexpr LCID kCallLocale = LOCALE_SYSTEM_DEFAULT;

// Member names are looked up in capitals; the engine's lookup ignores case.
constexpr char kSpeakMember[] = "SPEAK";
constexpr char kWaitUntilDoneMember[] = "WAITUNTILDONE";

// Speak's flags, as a double: return at once and speak in the background.
constexpr double kSpeakAsync = 1.0;

// An ASCII name as UTF-16, one unit for every byte.
std::wstring WidenName(const char* name) {
  std::wstring wide;
  for (; *name != '\0'; ++name) wide += static_cast<wchar_t>(static_cast<unsigned char>(*name));
  return wide;
}

// The whole of |text|, NUL bytes included, converted from the ANSI code page.
// A text that does not convert becomes the empty string.
Bstr WideFromAnsi(std::string_view text) {
  if (!text.empty() && text.size() <= static_cast<size_t>(INT_MAX)) {
    const int bytes = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), bytes, nullptr, 0);
    if (units > 0) {
      // Room for |units| UTF-16 units, filled in by the conversion.
      Bstr wide(SysAllocStringByteLen(nullptr, static_cast<UINT>(units) * sizeof(OLECHAR)));
      if (wide.get() != nullptr && MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), bytes,
                                                       wide.get(), units) == units) {
        return wide;
      }
    }
  }
  return Bstr(SysAllocStringByteLen(nullptr, 0));
}

// The positional arguments of one late-bound call, in the reverse order that
// IDispatch::Invoke expects: the last argument comes first.
template <size_t kCount>
class ReversedArguments {
 public:
  ReversedArguments() {
    for (VARIANT& v : values_) VariantInit(&v);
  }
  ~ReversedArguments() {
    for (VARIANT& v : values_) VariantClear(&v);
  }
  ReversedArguments(const ReversedArguments&) = delete;
  ReversedArguments& operator=(const ReversedArguments&) = delete;

  // Stores the argument at |position| (0 is the first argument of the
  // member) and takes over what it holds.
  void Set(size_t position, Variant value) {
    VARIANT& slot = values_[kCount - 1 - position];
    VariantClear(&slot);
    slot = value.Detach();
  }

  DISPPARAMS Parameters() {
    DISPPARAMS params = {};
    params.rgvarg = values_;
    params.cArgs = kCount;
    return params;
  }

 private:
  VARIANT values_[kCount];
};

class DispatchVoice : public Voice {
 public:
  explicit DispatchVoice(ComPtr<IDispatch> engine) : engine_(std::move(engine)) {}

  bool Speak(std::string_view text) override {
    ReversedArguments<2> args;
    args.Set(0, Variant::FromString(WideFromAnsi(text)));
    args.Set(1, Variant::FromDouble(kSpeakAsync));
    return CallMethod(kSpeakMember, args.Parameters(), nullptr);
  }

  bool WaitUntilDone(int timeout_ms, bool* finished) override {
    ReversedArguments<1> args;
    args.Set(0, Variant::FromDouble(timeout_ms));
    Variant result;
    if (!CallMethod(kWaitUntilDoneMember, args.Parameters(), result.get())) return false;
    *finished = VariantAsNumber(result.value()) != 0;
    return true;
  }

 private:
  // Looks |name| up (again: nothing is cached between calls) and calls it
  // as a method. |result| is null when no answer is wanted, else an empty
  // VARIANT that receives it.
  bool CallMethod(const char* name, DISPPARAMS params, VARIANT* result) {
    std::wstring wide_name = WidenName(name);
    LPOLESTR names[1] = {&wide_name[0]};
    DISPID member = DISPID_UNKNOWN;
    if (FAILED(engine_->GetIDsOfNames(IID_NULL, names, 1, kCallLocale, &member))) return false;
    ExceptionRecord exception;
    UINT bad_argument = 0;
    return SUCCEEDED(engine_->Invoke(member, IID_NULL, kCallLocale, DISPATCH_METHOD, &params,
                                     result, exception.get(), &bad_argument));
  }

  const ComPtr<IDispatch> engine_;
};

class SapiVoiceFactory : public VoiceFactory {
 public:
  std::unique_ptr<Voice> CreateVoice() override {
    CLSID voice_class;
    if (FAILED(CLSIDFromProgID(kVoiceProgId, &voice_class))) return nullptr;
    ComPtr<IDispatch> engine;
    if (FAILED(CoCreateInstance(voice_class, nullptr, kVoiceClassContext, IID_IDispatch,
                                engine.Receive())) ||
        !engine) {
      return nullptr;
    }
    return VoiceFromDispatch(std::move(engine));
  }
};

}  // namespace

std::unique_ptr<Voice> VoiceFromDispatch(ComPtr<IDispatch> engine) {
  return std::unique_ptr<Voice>(new DispatchVoice(std::move(engine)));
}

std::unique_ptr<VoiceFactory> VoiceFactory::Create() {
  return std::unique_ptr<VoiceFactory>(new SapiVoiceFactory());
}

}  // namespace voxira
