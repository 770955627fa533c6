#include <gtest/gtest.h>
#include <windows.h>

// Needs what <windows.h> declares.
#include <sapi.h>

#include <string>
#include <vector>

#include "speech/win32/voice.h"
#include "unit/counted_object.h"

namespace voxira {
namespace {

// What the voice did to the engine in one call.
struct Lookup {
  // COM reserves this parameter of GetIDsOfNames, and that of Invoke, and requires IID_NULL in it.
  bool iid_null;
  std::wstring name;
  UINT names;
  LCID lcid;
};
struct Call {
  DISPID member;
  bool iid_null;
  LCID lcid;
  WORD flags;
  std::vector<VARTYPE> types;  // as passed, last argument first
  // Values of the VT_R8 arguments alone, in the order of the array. An argument of another type
  // leaves its mark in types but adds no entry here.
  std::vector<double> numbers;
  std::wstring text;  // of a VT_BSTR argument, all of it
  UINT named;
  bool answer_slot;
  // The type found in the answer slot before the engine writes to it, or VT_ILLEGAL when no slot
  // was passed, which cannot be mistaken for VT_EMPTY.
  VARTYPE answer_type_on_arrival;
  bool exception_slot;
  bool bad_argument_slot;
};

// The vtable interface of a voice object: only WaitUntilDone is scripted, every
// other member must stay untouched.
class ScriptedSpVoice : public ISpVoice {
 public:
  virtual ~ScriptedSpVoice() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  // Never deletes: the object is a local of the test, and the count must stay readable after the
  // last release.
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG timeout_ms) override {
    // Noted before the script is looked at, so a call beyond the scripted answers still shows up
    // here, besides failing with E_UNEXPECTED.
    timeouts.push_back(timeout_ms);
    if (answers.empty()) return E_UNEXPECTED;
    const HRESULT answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  LONG references = 1;
  std::vector<HRESULT> answers;  // one for each call, in order
  std::vector<ULONG> timeouts;

 private:
  // ADD_FAILURE marks the test as failed but lets it run on, so the voice still needs a result; it
  // gets a failure code. The members that return a HANDLE drop that code and return null.
  HRESULT Unexpected() {
    ADD_FAILURE() << "only WaitUntilDone is called";
    return E_NOTIMPL;
  }
  // ISpNotifySource
  HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override {
    return Unexpected();
  }
  HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK*, WPARAM, LPARAM) override {
    return Unexpected();
  }
  HRESULT STDMETHODCALLTYPE SetNotifyCallbackInterface(ISpNotifyCallback*, WPARAM,
                                                       LPARAM) override {
    return Unexpected();
  }
  HRESULT STDMETHODCALLTYPE SetNotifyWin32Event() override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE WaitForNotifyEvent(DWORD) override { return Unexpected(); }
  HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override {
    Unexpected();
    return nullptr;
  }
  // ISpEventSource
  HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG, ULONGLONG) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetEvents(ULONG, SPEVENT*, ULONG*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetInfo(SPEVENTSOURCEINFO*) override { return Unexpected(); }
  // ISpVoice
  HRESULT STDMETHODCALLTYPE SetOutput(IUnknown*, WINBOOL) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetOutputObjectToken(ISpObjectToken**) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat**) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE Pause() override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE Resume() override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken**) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE Speak(LPCWSTR, DWORD, ULONG*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE SpeakStream(IStream*, DWORD, ULONG*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS*, LPWSTR*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE Skip(LPCWSTR, LONG, ULONG*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE SetPriority(SPVPRIORITY) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetPriority(SPVPRIORITY*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE SetAlertBoundary(SPEVENTENUM) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetAlertBoundary(SPEVENTENUM*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE SetRate(LONG) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetRate(LONG*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE SetVolume(USHORT) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetVolume(USHORT*) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE SetSyncSpeakTimeout(ULONG) override { return Unexpected(); }
  HRESULT STDMETHODCALLTYPE GetSyncSpeakTimeout(ULONG*) override { return Unexpected(); }
  HANDLE STDMETHODCALLTYPE SpeakCompleteEvent() override {
    Unexpected();
    return nullptr;
  }
  HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void*, ULONG, WINBOOL*) override {
    return Unexpected();
  }
  HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG) override {
    return Unexpected();
  }
};

// A scripted engine that records every lookup and call.
class RecordingEngine : public IDispatch {
 public:
  virtual ~RecordingEngine() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // Counted before it is known whether the interface can be given, so refused requests count
    // too. That is how a test sees whether the voice asks again after a refusal.
    if (IsEqualIID(iid, __uuidof(ISpVoice))) ++vtable_requests;
    if (vtable != nullptr && IsEqualIID(iid, __uuidof(ISpVoice))) {
      // A pointer handed out by QueryInterface carries a reference of its own, which the caller
      // has to release.
      vtable->AddRef();
      *object = static_cast<ISpVoice*>(vtable);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    // Recorded before the scripted failure, so failed lookups are counted as well. Just the first
    // name is kept; the count tells whether there were more.
    lookups.push_back({IsEqualIID(iid, IID_NULL) != 0, names[0], count, lcid});
    if (FAILED(lookup_result)) return lookup_result;
    // Each successful lookup yields a new identifier: 100, then 101, and so on. A voice that kept
    // an old one would be seen calling the wrong member.
    ids[0] = next_member++;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* answer, EXCEPINFO* exception,
                                   UINT* bad_argument) override {
    // Everything is copied now, since the arguments belong to the caller and may be gone after the
    // call. The type of the answer has to be read before it is overwritten further down.
    Call call{member,
              IsEqualIID(iid, IID_NULL) != 0,
              lcid,
              flags,
              {},
              {},
              {},
              params->cNamedArgs,
              answer != nullptr,
              answer != nullptr ? answer->vt : VARTYPE(VT_ILLEGAL),
              exception != nullptr,
              bad_argument != nullptr};
    for (UINT i = 0; i < params->cArgs; ++i) {
      const VARIANT& arg = params->rgvarg[i];
      call.types.push_back(arg.vt);
      if (arg.vt == VT_R8) call.numbers.push_back(arg.dblVal);
      // The length comes from the BSTR itself, so text after an embedded NUL is kept.
      if (arg.vt == VT_BSTR) call.text.assign(arg.bstrVal, SysStringLen(arg.bstrVal));
    }
    calls.push_back(call);
    // Checked after recording, so a call that is going to fail is listed in calls too.
    if (FAILED(invoke_result)) {
      // A failing member reports an exception; its strings are the caller's.
      if (exception != nullptr) exception->bstrDescription = SysAllocString(L"failed");
      return invoke_result;
    }
    if (answer != nullptr) {
      if (answer_object != nullptr) {
        // The answer belongs to the caller, who releases it by clearing the VARIANT. Without this
        // reference that release would take away the test's own.
        answer_object->AddRef();
        answer->vt = VT_UNKNOWN;
        answer->punkVal = answer_object;
      } else {
        answer->vt = VT_BOOL;
        // A VARIANT_BOOL is true as -1, not as 1, hence the named constants.
        answer->boolVal = answer_true ? VARIANT_TRUE : VARIANT_FALSE;
      }
    }
    return S_OK;
  }

  LONG references = 1;
  HRESULT lookup_result = S_OK;
  HRESULT invoke_result = S_OK;
  bool answer_true = true;
  IUnknown* answer_object = nullptr;  // answered instead of a boolean when set
  DISPID next_member = 100;
  ScriptedSpVoice* vtable = nullptr;  // handed out for ISpVoice when set
  int vtable_requests = 0;
  std::vector<Lookup> lookups;
  std::vector<Call> calls;
};

// The voice takes over one reference; the test keeps its own.
std::unique_ptr<Voice> VoiceOn(RecordingEngine& engine) {
  // Raises the count from 1 to 2; the ComPtr takes over the second reference without adding one.
  engine.AddRef();
  return VoiceFromDispatch(ComPtr<IDispatch>(&engine));
}

TEST(SapiVoiceTest, SpeakLooksUpSpeakAndPassesFlagsFirstTextSecond) {
  RecordingEngine engine;
  std::unique_ptr<Voice> voice = VoiceOn(engine);
  EXPECT_TRUE(voice->Speak("Hello world", TextEncoding::kAnsi));

  ASSERT_EQ(engine.lookups.size(), 1u);
  EXPECT_TRUE(engine.lookups[0].iid_null);
  EXPECT_EQ(engine.lookups[0].name, L"SPEAK");
  EXPECT_EQ(engine.lookups[0].names, 1u);
  EXPECT_EQ(engine.lookups[0].lcid, static_cast<LCID>(0x0800));

  ASSERT_EQ(engine.calls.size(), 1u);
  const Call& call = engine.calls[0];
  EXPECT_EQ(call.member, 100);
  EXPECT_TRUE(call.iid_null);
  EXPECT_EQ(call.lcid, static_cast<LCID>(0x0800));
  EXPECT_EQ(call.flags, DISPATCH_METHOD);
  EXPECT_EQ(call.types, (std::vector<VARTYPE>{VT_R8, VT_BSTR}));
  EXPECT_EQ(call.numbers, std::vector<double>{1.0});
  EXPECT_EQ(call.text, L"Hello world");
  EXPECT_EQ(call.named, 0u);
  EXPECT_FALSE(call.answer_slot);
  EXPECT_TRUE(call.exception_slot);
  EXPECT_TRUE(call.bad_argument_slot);
}

// The text is converted from the encoding it comes with, never from one
// guessed from its bytes, and as a whole: a NUL, which would end it for the
// engine, becomes a space.
TEST(SapiVoiceTest, SpeakConvertsTheWholeTextFromItsEncoding) {
  constexpr TextEncoding kAnsi = TextEncoding::kAnsi;
  constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;
  struct Case {
    const char* name;
    std::string text;
    TextEncoding encoding;
    std::wstring want;
    bool western;  // holds for the Western European code page only
  };
  const Case cases[] = {
      {"plain", "Hi", kAnsi, L"Hi", false},
      {"NUL bytes do not end it", std::string("A\0B\0", 4), kAnsi, L"A B ", false},
      {"NUL bytes in UTF-8", std::string("\xC3\xA9\0B", 4), kUtf8, L"\x00E9 B", false},
      {"line ends", "A\r\nB", kAnsi, L"A\r\nB", false},
      {"8-bit bytes", "\xE9t\xE9", kAnsi, L"\x00E9t\x00E9", true},
      {"8-bit bytes that are also UTF-8", "REN\xC9\x92S", kAnsi, L"REN\x00C9\x2019S", true},
      {"UTF-8", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", kUtf8, L"\x00E9t\x00E9 \xD83D\xDE00", false},
      {"ASCII as UTF-8", "Hi", kUtf8, L"Hi", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.western && GetACP() != 1252) continue;
    RecordingEngine engine;
    VoiceOn(engine)->Speak(c.text, c.encoding);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].text, c.want);
  }
}

TEST(SapiVoiceTest, EveryPollLooksItsMemberUpAgainWithAnEmptyAnswerSlot) {
  RecordingEngine engine;
  engine.answer_true = false;
  std::unique_ptr<Voice> voice = VoiceOn(engine);
  // Starts as the opposite of the expected answer, so the check below proves that the poll wrote
  // it. The return value says whether the poll worked, finished what it found.
  bool finished = true;
  EXPECT_TRUE(voice->WaitUntilDone(100, &finished));
  EXPECT_FALSE(finished);
  engine.answer_true = true;
  EXPECT_TRUE(voice->WaitUntilDone(100, &finished));
  EXPECT_TRUE(finished);

  ASSERT_EQ(engine.lookups.size(), 2u);
  ASSERT_EQ(engine.calls.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(engine.lookups[i].name, L"WAITUNTILDONE");
    EXPECT_EQ(engine.lookups[i].lcid, static_cast<LCID>(0x0800));
    const Call& call = engine.calls[i];
    EXPECT_EQ(call.member, static_cast<DISPID>(100 + i)) << "the identifier of its own lookup";
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_EQ(call.types, std::vector<VARTYPE>{VT_R8});
    // The timeout is passed on in milliseconds, as a double.
    EXPECT_EQ(call.numbers, std::vector<double>{100.0});
    EXPECT_TRUE(call.answer_slot);
    // Holds for the second poll too: the boolean answered to the first must not still be in the
    // slot.
    EXPECT_EQ(call.answer_type_on_arrival, VT_EMPTY);
  }
}

TEST(SapiVoiceTest, FailedLookupsAndCallsAreReportedAsFailures) {
  struct Case {
    const char* name;
    HRESULT lookup;
    HRESULT invoke;
    size_t calls;
  };
  const Case cases[] = {
      {"lookup fails", E_NOTIMPL, S_OK, 0},
      {"unknown name", DISP_E_UNKNOWNNAME, S_OK, 0},
      {"call fails", S_OK, DISP_E_EXCEPTION, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    engine.lookup_result = c.lookup;
    engine.invoke_result = c.invoke;
    std::unique_ptr<Voice> voice = VoiceOn(engine);
    bool finished = true;
    EXPECT_FALSE(voice->WaitUntilDone(100, &finished));
    EXPECT_TRUE(finished) << "left untouched";
    EXPECT_FALSE(voice->Speak("Hello", TextEncoding::kAnsi));
    EXPECT_EQ(engine.calls.size(), 2 * c.calls);
  }
}

TEST(SapiVoiceTest, ReleasesTheEngineAndEveryAnswer) {
  RecordingEngine engine;
  CountedObject answer_object;
  engine.answer_object = &answer_object;
  {
    std::unique_ptr<Voice> voice = VoiceOn(engine);
    EXPECT_EQ(engine.references, 2);
    bool finished = true;
    EXPECT_TRUE(voice->WaitUntilDone(100, &finished));
    // The call itself succeeded, so the poll returns true, but an answer that cannot be read as a
    // number counts as not finished.
    EXPECT_FALSE(finished) << "an object is no number";
    // The engine had raised the count to 2 when it answered.
    EXPECT_EQ(answer_object.references, 1) << "the answer was released after it was read";
  }
  EXPECT_EQ(engine.references, 1) << "the voice released its reference, once";
}

TEST(SapiVoiceTest, PollsThatFailLateBoundAskTheVtableInterface) {
  struct Case {
    const char* name;
    HRESULT lookup;  // of WAITUNTILDONE
    HRESULT invoke;
    bool has_vtable;
    // Used up one for each poll that reaches the interface. S_FALSE is a success code that means
    // still busy, so the voice has to tell it from S_OK: S_FALSE, S_OK, S_OK gives 0, 1, 1.
    std::vector<HRESULT> vtable_answers;
    // What each of three polls reports: 1 finished, 0 busy, -1 failed.
    std::vector<int> want;
  };
  const Case cases[] = {
      {"late-bound answers: the vtable is never asked", S_OK, S_OK, true, {}, {1, 1, 1}},
      {"stub member: busy, then finished",
       S_OK,
       DISP_E_EXCEPTION,
       true,
       {S_FALSE, S_OK, S_OK},
       {0, 1, 1}},
      {"unknown member", DISP_E_UNKNOWNNAME, S_OK, true, {S_FALSE, S_FALSE, S_OK}, {0, 0, 1}},
      {"vtable fails too", S_OK, DISP_E_EXCEPTION, true, {E_NOTIMPL, E_FAIL, S_OK}, {-1, -1, 1}},
      {"no vtable interface", S_OK, DISP_E_EXCEPTION, false, {}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    engine.lookup_result = c.lookup;
    engine.invoke_result = c.invoke;
    ScriptedSpVoice vtable;
    vtable.answers = c.vtable_answers;
    if (c.has_vtable) engine.vtable = &vtable;
    {
      // The inner block ends the voice before the reference counts are compared.
      std::unique_ptr<Voice> voice = VoiceOn(engine);
      std::vector<int> got;
      for (int poll = 0; poll < 3; ++poll) {
        bool finished = false;
        // A failed poll is -1 whatever finished holds. In the case of E_NOTIMPL, E_FAIL, S_OK the
        // first two polls give -1 and the third 1, so a failure does not make the voice give up
        // the interface.
        got.push_back(voice->WaitUntilDone(100, &finished) ? (finished ? 1 : 0) : -1);
      }
      EXPECT_EQ(got, c.want);
      EXPECT_EQ(engine.lookups.size(), 3u) << "the late-bound call is tried first, every poll";
      // No request at all is right when the late-bound calls succeed. With no interface to be had,
      // three failing polls still make a single request, so the refusal is remembered.
      EXPECT_LE(engine.vtable_requests, 1) << "the interface is asked for once at most";
    }
    // The vtable is asked once for every answer scripted for it, each time
    // with the poll's own 100 ms.
    EXPECT_EQ(vtable.timeouts, std::vector<ULONG>(c.vtable_answers.size(), 100));
    EXPECT_EQ(vtable.references, 1) << "the voice released the interface";
    // The count is back to the test's own reference, in the cases where the interface was used as
    // well as in the others.
    EXPECT_EQ(engine.references, 1);
  }
}

}  // namespace
}  // namespace voxira
