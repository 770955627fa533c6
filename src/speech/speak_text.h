#ifndef VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_
#define VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_

// SpeakText, the one way a text reaches the speech engine: a voice object of
// its own for every text, and a wait until the engine has finished it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/system_services.h"
#include "common/text.h"
#include "speech/voice.h"

namespace voxira {

// What the speech routine carries from one text to the next over one run of
// the program. The run makes one at its start and hands it to every call.
struct SpeechState {
  // Set once a voice object could not be created, or the engine failed for
  // good while it spoke; never cleared. While it is set, every call fails at
  // once and silently.
  bool engine_failed = false;
};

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
// voice object of its own and returns when the engine has finished. Returns
// true when a voice object was created (nothing is said for the empty text);
// false when none could be, or when the engine failed for good while it
// spoke or stayed busy past BusyLimitMs. The first such failure shows an
// error box and sets |state|'s engine_failed; later calls with that state
// return false at once.
bool SpeakText(std::string_view text, TextEncoding encoding, VoiceFactory& voices,
               SystemServices& services, SpeechState& state);

// Fails the engine for the rest of the run as SpeakText does when the engine
// is lost: the error box, unless |state| has failed already, and every later
// call fails at once. For a run that cannot go on speaking, such as one that
// ran out of memory in the middle.
void FailEngineForTheRun(SystemServices& services, SpeechState& state);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_SPEAK_TEXT_H_
