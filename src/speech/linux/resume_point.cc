// The place a broken text is spoken again from.

#include "speech/linux/resume_point.h"

#include <algorithm>

namespace voxira {

void ResumePoint::AddWord(size_t offset, bool begins_clause, int64_t written) {
  unheard_.push_back(Word{offset, begins_clause, written});
  // A word whose |written| is already within the heard count is taken up at once, not at the next
  // report.
  Heard(heard_);
}

void ResumePoint::Heard(int64_t heard) {
  heard_ = std::max(heard_, heard);
  while (!unheard_.empty() && unheard_.front().written <= heard_) {
    word_ = unheard_.front();
    have_word_ = true;
    if (word_.begins_clause) {
      clause_ = word_;
      have_clause_ = true;
    }
    unheard_.pop_front();
  }
}

size_t ResumePoint::Offset() const {
  // With a limit of 100 and a clause written at 500, heard 600 still gives the clause; 601 gives
  // the last heard word.
  if (have_clause_ && heard_ - clause_.written <= longest_repeat_) return clause_.offset;
  if (have_word_) return word_.offset;
  return start_;
}

}  // namespace voxira
