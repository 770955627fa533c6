/*
 * Joins labels and values into log events, and filters logs into copies.
 */
#include "kit/event_log.h"

#include <utility>

namespace voxira {
namespace fakes {

EventLog Without(const EventLog& log, const std::string& prefix) {
  EventLog out;
  for (const std::string& event : log) {
    // Events shorter than |prefix| stay; an empty |prefix| drops every event.
    if (event.compare(0, prefix.size(), prefix) != 0) out.push_back(event);
  }
  return out;
}

void Record(EventLog& log, const char* what, int64_t number) {
  // No separator is added: "poll " with 100 gives "poll 100".
  log.push_back(what + std::to_string(number));
}

void Record(EventLog& log, const char* what, std::string_view text) {
  std::string event(what);
  event += text;
  log.push_back(std::move(event));
}

}  // namespace fakes
}  // namespace voxira
