#ifndef VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_
#define VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_

#include <cstdint>
#include <string>

#include "front/desktop.h"
#include "speech/voice.h"

namespace voxira {

// Set to -1 once a voice object could not be created; never cleared while the
// process runs. Zero at start-up.
extern int32_t gEngineFailed;

// Consecutive failed polls after which the completion wait gives up: a voice
// whose WaitUntilDone call fails every time would otherwise be polled forever.
constexpr int kMaxFailedPolls = 20;

// Busy answers after which the completion wait gives up, for a text of
// |length| bytes. Generous enough for the slowest voice (every poll takes at
// least 100 ms, so this allows over two seconds a byte and a minute more).
int64_t MaxBusyPolls(size_t length);

// Speaks |text| through a voice object of its own and returns when the engine
// has finished. Returns -1 when a voice object was created (nothing is said
// for the empty text), 0 when none could be: the first such failure shows an
// error box and sets gEngineFailed, later calls return 0 at once.
int32_t SpeakText(const std::string& text, VoiceFactory& voices,
                  Desktop& desktop);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_
