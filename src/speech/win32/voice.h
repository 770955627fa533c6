#ifndef VOXIRA_SRC_SPEECH_WIN32_VOICE_H_
#define VOXIRA_SRC_SPEECH_WIN32_VOICE_H_

// The voice of an automation object, as the Windows voice factory makes it.

#include <oaidl.h>
#include <windows.h>

#include <memory>

#include "common/win32/com.h"
#include "speech/voice.h"

namespace voxira {

// The voice of an automation object that has the members Speak(text, flags)
// and WaitUntilDone(timeout). Every call looks its member up by name again;
// the voice releases |engine| when it is destroyed. When a late-bound
// WaitUntilDone fails, the poll asks the object's ISpVoice interface instead,
// if it has one. The voice factory hands it the speech engine's voice
// object; tests hand it an object of their own.
std::unique_ptr<Voice> VoiceFromDispatch(ComPtr<IDispatch> engine);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_WIN32_VOICE_H_
