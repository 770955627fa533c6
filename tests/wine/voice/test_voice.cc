// A stand-in for the speech engine's voice object (see test_voice.h): it
// answers IDispatch for SPEAK and WAITUNTILDONE, stays busy for a set time
// after each Speak and honours WaitUntilDone's timeout, and logs everything
// it is asked.

#include "test_voice.h"

#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/class_object.h"
#include "common/log_escape.h"
#include "common/set_up.h"

namespace {

using voxira_wine::Microseconds;
using voxira_wine::Setting;

// Raised with an interlocked increment, so voices created at the same time still get different
// numbers; the first is 1.
LONG g_voices_made = 0;

// Appends "<microseconds> <event> <voice> <fields>" to the log.
void Log(long voice, const char* event, const std::string& fields = std::string()) {
  voxira_wine::AppendLogLine(
      TEST_VOICE_LOG_VARIABLE,
      std::string(event) + " " + std::to_string(voice) + (fields.empty() ? "" : " " + fields));
}

// Pads to at least four digits, so 1033 becomes 0x0409; larger values simply take more.
std::string Hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04lx", value);
  return text;
}

std::string Escaped(const wchar_t* text, UINT length) {
  return voxira::EscapedForLog(text, length);
}

std::string Describe(const VARIANT& v) {
  if (v.vt == VT_R8) {
    // %g keeps six significant digits, so 0.5 logs as R8:0.5 but 1234567 as R8:1.23457e+06.
    char number[64];
    std::snprintf(number, sizeof number, "R8:%g", v.dblVal);
    return number;
  }
  if (v.vt == VT_BSTR) {
    // The length comes from the BSTR's own prefix, so embedded NULs are logged too and a null BSTR
    // counts as 0.
    const UINT length = SysStringLen(v.bstrVal);
    return "BSTR:" + std::to_string(length) + ":" + Escaped(v.bstrVal, length);
  }
  return "VT:" + std::to_string(v.vt);
}

// Callers obtain these ids from GetIDsOfNames and hand them back to Invoke; both methods must use
// the same pair.
constexpr DISPID kSpeakId = 12;
constexpr DISPID kWaitUntilDoneId = 17;

const wchar_t* MemberName(DISPID id) {
  return id == kSpeakId ? L"SPEAK" : id == kWaitUntilDoneId ? L"WAITUNTILDONE" : L"?";
}

// One voice, configured from the environment once, when it is constructed. Speak moves the busy
// deadline and WaitUntilDone measures against it, so the two calls are linked only through
// busy_until_. The object deletes itself when its last reference goes.
class TestVoice final : public IDispatch {
 public:
  TestVoice() : number_(InterlockedIncrement(&g_voices_made)) {
    busy_ms_ = std::atol(Setting(TEST_VOICE_BUSY_VARIABLE).c_str());
    reopen_ = Setting(TEST_VOICE_REOPEN_VARIABLE);
    const std::string missing = Setting(TEST_VOICE_MISSING_VARIABLE);
    // Widens character by character, which is enough for ASCII member names, so that lstrcmpiW can
    // compare it with the requested name.
    missing_.assign(missing.begin(), missing.end());
    Log(number_, "create");
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *object = static_cast<IDispatch*>(this);
      // The pointer handed out carries its own reference, which the caller must release.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      // Logged before the delete because number_ goes with the object; the count is returned from
      // a local for the same reason.
      Log(number_, "release");
      delete this;
    }
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    // Only the first name is looked at; a zero count or a null name is treated as an empty name.
    const std::wstring name = count > 0 && names[0] != nullptr ? names[0] : L"";
    // Names are matched without regard to case, as automation requires.
    DISPID id = DISPID_UNKNOWN;
    if (lstrcmpiW(name.c_str(), L"Speak") == 0) id = kSpeakId;
    if (lstrcmpiW(name.c_str(), L"WaitUntilDone") == 0) id = kWaitUntilDoneId;
    // Comes after the two matches so that it can undo either of them.
    if (lstrcmpiW(name.c_str(), missing_.c_str()) == 0) id = DISPID_UNKNOWN;
    // Written before the result is decided, so failed lookups appear in the log as well, with
    // found=0.
    Log(number_, "lookup",
        "name=" + Escaped(name.c_str(), static_cast<UINT>(name.size())) +
            " names=" + std::to_string(count) + " lcid=" + Hex(lcid) +
            " iid_null=" + (IsEqualIID(iid, IID_NULL) ? "1" : "0") +
            " found=" + (id != DISPID_UNKNOWN ? "1" : "0"));
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (id == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
    // A known id implies that count was at least 1, so this slot exists.
    ids[0] = id;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* bad_argument) override {
    const UINT args = params != nullptr ? params->cArgs : 0;
    std::string fields = "member=" + Escaped(MemberName(id), lstrlenW(MemberName(id))) +
                         " flags=" + std::to_string(flags) + " lcid=" + Hex(lcid) +
                         " iid_null=" + (IsEqualIID(iid, IID_NULL) ? "1" : "0") +
                         " args=" + std::to_string(args) +
                         " named=" + std::to_string(params != nullptr ? params->cNamedArgs : 0) +
                         " result=" + (result != nullptr ? std::to_string(result->vt) : "none") +
                         " excepinfo=" + (exception != nullptr ? "1" : "0") +
                         " argerr=" + (bad_argument != nullptr ? "1" : "0");
    // Automation passes arguments in reverse order, so arg0 is the last one. For Speak(text,
    // flags) that puts the text in arg1, at the end of the line.
    for (UINT i = 0; i < args; ++i) {
      fields += " arg" + std::to_string(i) + "=" + Describe(params->rgvarg[i]);
    }
    // Logged before the call is carried out, so calls with an unknown member or a wrong argument
    // count leave a trace too.
    Log(number_, "invoke", fields);

    if (id == kSpeakId) return Speak(args, result);
    if (id == kWaitUntilDoneId) return WaitUntilDone(params, result);
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  HRESULT Speak(UINT args, VARIANT* result) {
    if (args != 2) return DISP_E_BADPARAMCOUNT;
    // The clock is in microseconds and the setting in milliseconds: 250 becomes 250000. A second
    // Speak replaces the deadline and does not add to it.
    busy_until_ = Microseconds() + busy_ms_ * 1000;
    if (!reopen_.empty()) {
      HANDLE again = CreateFileA(reopen_.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      // The error is read at once, before another system call can overwrite it. It tells a sharing
      // violation (32) from, say, a file that does not exist (2).
      const DWORD error = again == INVALID_HANDLE_VALUE ? GetLastError() : 0;
      if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
      Log(number_, "reopen",
          std::string("refused=") + (again == INVALID_HANDLE_VALUE ? "1" : "0") +
              " error=" + std::to_string(error));
    }
    if (result != nullptr) {
      // Like the real voice, Speak answers with a stream number.
      VariantClear(result);
      // The type tag and the value must be set together, after VariantClear has freed what the
      // result held before. The caller therefore has to pass an initialised variant.
      result->vt = VT_I4;
      result->lVal = 1;
    }
    return S_OK;
  }

  HRESULT WaitUntilDone(DISPPARAMS* params, VARIANT* result) {
    if (params == nullptr || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    VARIANT timeout;
    VariantInit(&timeout);
    // Converts into a local, so the caller's argument stays as it was. Integer timeouts are
    // accepted as well as doubles, and a value that cannot become a number is a type mismatch.
    if (FAILED(VariantChangeType(&timeout, &params->rgvarg[0], 0, VT_R8)))
      return DISP_E_TYPEMISMATCH;
    const long long timeout_us = static_cast<long long>(timeout.dblVal * 1000);
    long long left = busy_until_ - Microseconds();
    if (left > 0) {
      // Waits for the shorter of the two. With 500 ms of speech left and a timeout of 200 ms it
      // sleeps 200 ms, finds about 300 ms left and answers done=0.
      const long long waited = left < timeout_us ? left : timeout_us;
      // Rounds up to whole milliseconds: 1500 microseconds become 2 ms. Rounding down would wake
      // before the deadline and report a finished voice as still busy.
      Sleep(static_cast<DWORD>((waited + 999) / 1000));
      // Measured again because Sleep can last longer than asked; the clock, not the requested
      // time, decides the answer.
      left = busy_until_ - Microseconds();
    }
    const bool done = left <= 0;
    Log(number_, "answer", std::string("done=") + (done ? "1" : "0"));
    if (result != nullptr) {
      VariantClear(result);
      result->vt = VT_BOOL;
      result->boolVal = done ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
  }

  const long number_;
  // Starts at 1 for the creator, so a single Release without an AddRef destroys the voice.
  LONG references_ = 1;
  long long busy_ms_ = 0;
  // A point in time on the Microseconds() clock, unlike busy_ms_, which is a duration in
  // milliseconds.
  long long busy_until_ = 0;
  std::string reopen_;
  std::wstring missing_;
};

// One static object serves every class request, so it must last as long as the DLL stays loaded.
voxira_tests::ClassObject<TestVoice> g_voice_class;

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return voxira_tests::GetClassObject(TEST_VOICE_CLSID_STRING, g_voice_class, clsid, iid, object);
}

// Stays loaded: the tests' process ends soon anyway.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
