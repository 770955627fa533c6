// The speech engine on Windows: the Speech API's voice object, driven by
// late-bound automation calls through IDispatch.

#include "speech/win32/voice.h"

#include <ole2.h>
#include <oleauto.h>
#include <sapi.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "common/text.h"
#include "common/win32/com.h"
#include "speech/voice.h"
#include "speech/win32/variant_number.h"

namespace voxira {

namespace {

constexpr wchar_t kVoiceProgId[] = L"SAPI.SpVoice.1";
// In-process or local server, whichever the installed engine provides.
constexpr DWORD kVoiceClassContext = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
constexpr LCID kCallLocale = LOCALE_SYSTEM_DEFAULT;

// Member names are looked up in capitals; the engine's lookup ignores case.
constexpr OLECHAR kSpeakMember[] = L"SPEAK";
constexpr OLECHAR kWaitUntilDoneMember[] = L"WAITUNTILDONE";

// Speak's flags, as a double: return at once and speak in the background.
constexpr double kSpeakAsync = 1.0;

// The whole of |text| converted to UTF-16 from |encoding|, as a string the
// engine reads to its end: it takes text that ends at a NUL, so each NUL
// becomes a space rather than cutting off what follows. A text that does
// not convert becomes the empty string.
Bstr WideFromText(std::string_view text, TextEncoding encoding) {
  if (!text.empty() && text.size() <= static_cast<size_t>(INT_MAX)) {
    const bool utf8 = encoding == TextEncoding::kUtf8;
    // MB_PRECOMPOSED is refused for UTF-8, which takes no flags.
    const UINT code_page = utf8 ? CP_UTF8 : CP_ACP;
    const DWORD flags = utf8 ? 0 : MB_PRECOMPOSED;
    const int bytes = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(code_page, flags, text.data(), bytes, nullptr, 0);
    if (units > 0) {
      // Room for |units| UTF-16 units, filled in by the conversion.
      Bstr wide(SysAllocStringByteLen(nullptr, static_cast<UINT>(units) * sizeof(OLECHAR)));
      if (wide.get() != nullptr &&
          MultiByteToWideChar(code_page, flags, text.data(), bytes, wide.get(), units) == units) {
        OLECHAR* const begin = wide.get();
        std::replace(begin, begin + units, OLECHAR{0}, OLECHAR{' '});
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

class SapiVoice : public Voice {
 public:
  explicit SapiVoice(ComPtr<IDispatch> engine) : engine_(std::move(engine)) {}

  bool Speak(std::string_view text, TextEncoding encoding) override {
    ReversedArguments<2> args;
    args.Set(0, Variant::FromString(WideFromText(text, encoding)));
    args.Set(1, Variant::FromDouble(kSpeakAsync));
    return CallMethod(kSpeakMember, args.Parameters(), nullptr);
  }

  bool WaitUntilDone(int timeout_ms, bool* finished) override {
    ReversedArguments<1> args;
    args.Set(0, Variant::FromDouble(timeout_ms));
    Variant result;
    if (CallMethod(kWaitUntilDoneMember, args.Parameters(), result.get())) {
      *finished = VariantAsNumber(result.value()) != 0;
      return true;
    }
    return WaitThroughVtable(timeout_ms, finished);
  }

 private:
  // Some voice objects answer the late-bound WaitUntilDone with a failure
  // every time (Wine's is a stub) while the same call through the object's
  // ISpVoice interface works. Without an answer the wait could only guess
  // when the text has been spoken, cutting it off or letting the next text
  // talk over it. The interface is asked for once, at the first failed poll.
  bool WaitThroughVtable(int timeout_ms, bool* finished) {
    if (!asked_for_vtable_) {
      asked_for_vtable_ = true;
      if (FAILED(engine_->QueryInterface(__uuidof(ISpVoice), vtable_.Receive()))) vtable_.Reset();
    }
    if (!vtable_) return false;
    const HRESULT answer = vtable_->WaitUntilDone(static_cast<ULONG>(timeout_ms));
    // S_FALSE is the timeout running out while the voice still speaks.
    if (answer != S_OK && answer != S_FALSE) return false;
    *finished = answer == S_OK;
    return true;
  }

  // Looks |name| up (again: nothing is cached between calls) and calls it
  // as a method. |result| is null when no answer is wanted, else an empty
  // VARIANT that receives it.
  bool CallMethod(const OLECHAR* name, DISPPARAMS params, VARIANT* result) {
    // GetIDsOfNames takes the names as non-const but only reads them.
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID member = DISPID_UNKNOWN;
    if (FAILED(engine_->GetIDsOfNames(IID_NULL, names, 1, kCallLocale, &member))) return false;
    ExceptionRecord exception;
    UINT bad_argument = 0;
    return SUCCEEDED(engine_->Invoke(member, IID_NULL, kCallLocale, DISPATCH_METHOD, &params,
                                     result, exception.get(), &bad_argument));
  }

  const ComPtr<IDispatch> engine_;
  bool asked_for_vtable_ = false;
  ComPtr<ISpVoice> vtable_;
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
  return std::unique_ptr<Voice>(new SapiVoice(std::move(engine)));
}

std::unique_ptr<VoiceFactory> VoiceFactory::Create() {
  return std::unique_ptr<VoiceFactory>(new SapiVoiceFactory());
}

}  // namespace voxira
