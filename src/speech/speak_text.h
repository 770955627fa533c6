#ifndef VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_
#define VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/desktop.h"
#include "common/text.h"
#include "speech/voice.h"

namespace voxira {

// Set to -1 once a voice object could not be created; never cleared while the
// process runs. Zero at start-up.
extern int32_t gEngineFailed;

// Failed polls in a row after which the completion wait may give up on a
// voice that cannot say whether it has finished.
constexpr int kMaxFailedPolls = 20;

// Polls in all that a voice whose polls keep failing gets for a text of
// |length| bytes before the wait gives up: two seconds and 200 ms a byte,
// enough for a slow voice to speak the text, since every poll takes at least
// 100 ms.
int64_t MinPollsBeforeGivingUp(size_t length);

// How long a voice that keeps answering "busy" is waited for, in
// milliseconds, for a text of |length| bytes: thirty seconds and 250 ms a
// byte, room above the slowest rate a voice offers (some 200 ms a
// character). A voice that takes longer is hung, and so is the engine
// behind it.
int64_t BusyLimitMs(size_t length);

// Speaks |text|, whose bytes are to be read as |encoding| says, through a
// voice object of its own and returns when the engine has finished. Returns -1 when a voice object
// was created (nothing is said for the empty text), 0 when none could be or when the engine failed
// for good while it spoke, or stayed busy past BusyLimitMs: the first such failure shows an error
// box and sets gEngineFailed, later calls return 0 at once.
int32_t SpeakText(std::string_view text, TextEncoding encoding, VoiceFactory& voices,
                  Desktop& desktop);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_
