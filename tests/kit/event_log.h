#ifndef VOXIRA_TESTS_KIT_EVENT_LOG_H_
#define VOXIRA_TESTS_KIT_EVENT_LOG_H_

// The one log that the fakes of the test kit write to, one event a line in
// the order the calls were made, so that a test can compare the whole
// conversation between the program and its platform at once:
//   system:      "pause 10", "box error TITLE | TEXT", "box about TITLE | TEXT"
//   voices:      "create", "create failed", "speak TEXT", "poll 100", "release"
//   file system: "search PATTERN", "open NAME", "open NAME failed", "close NAME"
// A fake handed no log writes nothing and only counts, which keeps long
// readings in fuzz targets and benchmarks cheap.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voxira {
namespace fakes {

using EventLog = std::vector<std::string>;

// |log| without the events that begin with |prefix|.
EventLog Without(const EventLog& log, const std::string& prefix);

// Adds |what| and then |number| or |text| to |log|. Out of line, so that a
// fake without a log pays only for its test of the pointer.
void Record(EventLog& log, const char* what, int64_t number);
void Record(EventLog& log, const char* what, std::string_view text = {});

}  // namespace fakes
}  // namespace voxira

#endif  // VOXIRA_TESTS_KIT_EVENT_LOG_H_
