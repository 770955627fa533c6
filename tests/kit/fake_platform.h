#ifndef VOXIRA_TESTS_KIT_FAKE_PLATFORM_H_
#define VOXIRA_TESTS_KIT_FAKE_PLATFORM_H_

// The three fakes of the test kit together, writing one log, so that a test
// can assert the exact order of pauses, boxes, file and voice calls, and the
// speech state of one run.

#include "front/platform.h"
#include "kit/event_log.h"
#include "kit/fake_file_system.h"
#include "kit/fake_system_services.h"
#include "kit/fake_voices.h"
#include "speech/speak_text.h"

namespace voxira {
namespace fakes {

struct FakePlatform {
  EventLog log;
  FakeSystemServices services{&log};
  FakeFileSystem files{&log};
  FakeVoiceFactory voices{&log};
  Platform platform{services, files, voices};
  SpeechState speech;

  FakePlatform() { voices.clock_ms = &services.elapsed_ms; }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // The log without pauses.
  EventLog WithoutPauses() const { return Without(log, "pause "); }
};

}  // namespace fakes
}  // namespace voxira

#endif  // VOXIRA_TESTS_KIT_FAKE_PLATFORM_H_
