#include "kit/event_log.h"

namespace voxira {
namespace fakes {

EventLog Without(const EventLog& log, const std::string& prefix) {
  EventLog out;
  for (const std::string& event : log) {
    if (event.compare(0, prefix.size(), prefix) != 0) out.push_back(event);
  }
  return out;
}

}  // namespace fakes
}  // namespace voxira
