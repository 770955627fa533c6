#ifndef VOXIRA_TESTS_KIT_FAKE_VOICES_H_
#define VOXIRA_TESTS_KIT_FAKE_VOICES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/event_log.h"
#include "speech/voice.h"

namespace voxira {
namespace fakes {

// How a fake voice behaves.
struct VoiceScript {
  bool creation_fails = false;
  bool speak_fails = false;
  bool polls_fail = false;
  int busy_polls = 0;         // answers 0 this many times, then 1
  bool never_done = false;    // answers 0 for ever
  int lost_after_polls = -1;  // polls fail from this one on, the engine gone for good
  int poll_ms = 0;            // milliseconds that every poll takes
  int64_t stall_ms = 0;       // what LongestStallMs answers
  int turn_polls = 0;         // WaitsForItsTurn answers true until this many polls
  // The answers of each voice's first polls, one letter a poll: 'x' fails,
  // 'b' is busy, 'd' is done. The fields above decide the polls after them.
  std::string poll_answers;
};

// Makes scripted voices that record every call. Done at the first poll
// unless the script says otherwise.
class FakeVoiceFactory : public VoiceFactory {
 public:
  // |log| may be null (see event_log.h).
  explicit FakeVoiceFactory(EventLog* log) : log_(log) {}

  std::unique_ptr<Voice> CreateVoice() override;

  VoiceScript script;
  // Every text handed to Speak, in order; with keep_texts false only their
  // number and length are counted, for readings too long to keep.
  std::vector<std::string> spoken;
  std::vector<TextEncoding> encodings;  // the encoding each was handed over with
  bool keep_texts = true;
  int texts = 0;
  uint64_t text_bytes = 0;
  int created = 0;
  int released = 0;
  int creation_attempts = 0;
  int polls = 0;                // WaitUntilDone calls of every voice
  int64_t* clock_ms = nullptr;  // moved on by poll_ms at every poll, when set

 private:
  friend class FakeVoice;
  EventLog* log_;
};

}  // namespace fakes
}  // namespace voxira

#endif  // VOXIRA_TESTS_KIT_FAKE_VOICES_H_
