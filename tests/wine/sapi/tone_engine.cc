// The tone engine (see tone_engine.h): a text-to-speech engine for the
// speech API, an in-process COM server with the interfaces ISpTTSEngine and
// ISpObjectWithToken. mingw-w64 declares the application side of the speech
// API only, so the engine side is declared here.

#include "tone_engine.h"

#include <windows.h>

// Needs what <windows.h> declares.
#include <mmreg.h>
#include <sapi.h>

#include <climits>
#include <cmath>
#include <string>

#include "common/class_object.h"
#include "common/log_escape.h"
#include "common/set_up.h"

// The engine side of the speech API. Not in the anonymous namespace: the
// compiler would then take the speech API's own objects, which implement
// these interfaces outside this file, for ones that cannot exist, and
// compile calls on them into nonsense.
namespace speech_engine {

// One piece of the text of a Speak call; the text is the chain of them.
struct SPVTEXTFRAG {
  SPVTEXTFRAG* pNext;
  SPVSTATE State;
  LPCWSTR pTextStart;
  ULONG ulTextLen;
  ULONG ulTextSrcOffset;
};

enum SPVSKIPTYPE { SPVST_SENTENCE = 1 };

// GetActions' bit for "stop speaking now".
constexpr DWORD kActionAbort = 1;

// What the speech API offers the engine while it speaks.
struct ISpTTSEngineSite : public ISpEventSink {
  virtual DWORD STDMETHODCALLTYPE GetActions() = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes, ULONG* written) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRate(LONG* rate) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVolume(USHORT* volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE* type, LONG* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompleteSkip(LONG skipped) = 0;
};

// {A74D7C8E-4CC5-4F2F-A6EB-804DEE18500E}
constexpr IID kIidTtsEngine = {
    0xa74d7c8e, 0x4cc5, 0x4f2f, {0xa6, 0xeb, 0x80, 0x4d, 0xee, 0x18, 0x50, 0x0e}};
// {C31ADBAE-527F-4FF5-A230-F62BB61FF70C}: the format is a WAVEFORMATEX.
constexpr GUID kFormatIdWaveFormatEx = {
    0xc31adbae, 0x527f, 0x4ff5, {0xa2, 0x30, 0xf6, 0x2b, 0xb6, 0x1f, 0xf7, 0x0c}};

struct ISpTTSEngine : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Speak(DWORD flags, REFGUID format_id,
                                          const WAVEFORMATEX* format, const SPVTEXTFRAG* fragments,
                                          ISpTTSEngineSite* site) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID* target_id,
                                                    const WAVEFORMATEX* target, GUID* output_id,
                                                    WAVEFORMATEX** output) = 0;
};

}  // namespace speech_engine

namespace {

using speech_engine::ISpTTSEngine;
using speech_engine::ISpTTSEngineSite;
using speech_engine::kActionAbort;
using speech_engine::kFormatIdWaveFormatEx;
using speech_engine::kIidTtsEngine;
using speech_engine::SPVTEXTFRAG;

// The engine's own output format, mono 16-bit PCM, and its tone's pitch.
constexpr int kToneSampleRate = 22050;
constexpr int kToneFrequency = 880;

// Appends "<microseconds> <line>" to the engine's log.
void Log(const std::string& line) { voxira_wine::AppendLogLine(TONE_ENGINE_LOG_VARIABLE, line); }

WAVEFORMATEX ToneFormat() {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kToneSampleRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = kToneSampleRate * 2;
  return format;
}

class ToneEngine final : public ISpTTSEngine, public ISpObjectWithToken {
 public:
  ~ToneEngine() {
    if (token_ != nullptr) token_->Release();
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidTtsEngine)) {
      *object = static_cast<ISpTTSEngine*>(this);
    } else if (IsEqualIID(iid, __uuidof(ISpObjectWithToken))) {
      *object = static_cast<ISpObjectWithToken*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }

  // ISpObjectWithToken
  HRESULT STDMETHODCALLTYPE SetObjectToken(ISpObjectToken* token) override {
    if (token != nullptr) token->AddRef();
    if (token_ != nullptr) token_->Release();
    token_ = token;
    Log("token");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetObjectToken(ISpObjectToken** token) override {
    if (token == nullptr) return E_POINTER;
    *token = token_;
    if (token_ != nullptr) token_->AddRef();
    return token_ != nullptr ? S_OK : S_FALSE;
  }

  // ISpTTSEngine
  HRESULT STDMETHODCALLTYPE Speak(DWORD, REFGUID, const WAVEFORMATEX*, const SPVTEXTFRAG* fragments,
                                  ISpTTSEngineSite* site) override {
    std::wstring text;
    for (const SPVTEXTFRAG* f = fragments; f != nullptr; f = f->pNext) {
      if (f->pTextStart != nullptr) text.append(f->pTextStart, f->ulTextLen);
    }
    Log("speak " + std::to_string(text.size()) + " " +
        voxira::EscapedForLog(text.data(), text.size()));
    const std::string fault = voxira_wine::Setting(TONE_ENGINE_FAULT_VARIABLE);
    if (fault == "crash") {
      Log("crash");
      int* volatile nowhere = nullptr;
      *nowhere = 1;
    }

    // One unbroken tone for the whole text, written in pieces of 20 ms so
    // that a request to stop is seen soon.
    const long long samples = fault == "endless" ? LLONG_MAX
                                                 : static_cast<long long>(text.size()) *
                                                       kToneMsPerCharacter * kToneSampleRate / 1000;
    constexpr int kPiece = kToneSampleRate / 50;
    short piece[kPiece];
    const double step = 2.0 * 3.14159265358979323846 * kToneFrequency / kToneSampleRate;
    unsigned long long total = 0;
    for (long long at = 0; at < samples; at += kPiece) {
      if ((site->GetActions() & kActionAbort) != 0) {
        Log("abort");
        return S_OK;
      }
      const long long count = samples - at < kPiece ? samples - at : kPiece;
      for (long long i = 0; i < count; ++i) {
        piece[i] = static_cast<short>(12000.0 * std::sin(step * static_cast<double>(at + i)));
      }
      ULONG written = 0;
      const HRESULT hr = site->Write(piece, static_cast<ULONG>(count * sizeof(short)), &written);
      if (FAILED(hr)) {
        Log("write-failed " + std::to_string(static_cast<unsigned long>(hr)));
        return hr;
      }
      total += written;
    }
    Log("spoken " + std::to_string(total));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID*, const WAVEFORMATEX*, GUID* output_id,
                                            WAVEFORMATEX** output) override {
    if (output_id == nullptr || output == nullptr) return E_POINTER;
    auto* format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    if (format == nullptr) return E_OUTOFMEMORY;
    *format = ToneFormat();
    *output_id = kFormatIdWaveFormatEx;
    *output = format;
    return S_OK;
  }

 private:
  LONG references_ = 1;
  ISpObjectToken* token_ = nullptr;
};

voxira_tests::ClassObject<ToneEngine> g_engine_class;

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return voxira_tests::GetClassObject(TONE_ENGINE_CLSID_STRING, g_engine_class, clsid, iid, object);
}

// Stays loaded: the process that uses it ends soon anyway.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
