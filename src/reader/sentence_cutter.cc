#include "reader/sentence_cutter.h"

#include <algorithm>
#include <cstring>

namespace voxira {

namespace {

// Dropping the front of the text is put off until this much has been cut, so
// that moving the rest down costs no more than the text it gets rid of.
constexpr uint64_t kCompactAfter = 64 * 1024;

}  // namespace

SentenceCutter::SentenceCutter(const CharClasses& classes) : classes_(classes) {}

void SentenceCutter::BeginLine() {
  text_ += "\r\n";
  Classify(classified_ + 1, text_start_ + text_.size());
  searching_ = true;
  line_complete_ = false;
  search_after_ = front_;
}

void SentenceCutter::AppendToLine(std::string_view bytes) {
  const uint64_t from = text_start_ + text_.size() + 1;
  while (!bytes.empty()) {
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    if (lf == nullptr) {
      text_.append(bytes);
      break;
    }
    const size_t before = static_cast<const char*>(lf) - bytes.data();
    text_.append(bytes.data(), before);
    text_ += "\r\n";
    bytes.remove_prefix(before + 1);
  }
  Classify(from, text_start_ + text_.size());
}

void SentenceCutter::EndLine() {
  // The next byte will be the CR of the next line, or there is none: either
  // way a terminator at the end is followed as a sentence end must be.
  if (unsettled_ != 0) Settle(unsettled_, true);
  line_complete_ = true;
}

void SentenceCutter::Classify(uint64_t from, uint64_t to) {
  if (from > to) return;
  if (unsettled_ != 0) {
    Settle(unsettled_, classes_.Is(ByteAt(from), kFollower));
  }
  for (uint64_t a = from; a <= to; ++a) {
    const uint8_t c = classes_[ByteAt(a)];
    if (c == 0) continue;
    if (c & kTerminator) {
      last_terminator_ = a;
      unsettled_ = a;
      unsettled_opener_ = last_opener_;
      unsettled_accepted_ = last_opener_ == 0 ||
                            (last_opener_ != a - 2 && last_vowel_ >= last_opener_);
      if (a < to) Settle(a, classes_.Is(ByteAt(a + 1), kFollower));
    }
    if (c & kOpener) last_opener_ = a;
    if (c & kVowel) last_vowel_ = a;
  }
  classified_ = to;
}

void SentenceCutter::Settle(uint64_t terminator, bool followed) {
  unsettled_ = 0;
  if (terminator == last_terminator_) last_terminator_followed_ = followed;
  if (!followed) return;
  if (unsettled_accepted_) {
    sentence_ends_.push_back(terminator);
  } else {
    opener_bound_.push_back({terminator, unsettled_opener_});
  }
}

uint64_t SentenceCutter::FirstSentenceEndAfter(uint64_t after) const {
  uint64_t found = 0;
  const auto end = std::upper_bound(sentence_ends_.begin(), sentence_ends_.end(), after);
  if (end != sentence_ends_.end()) found = *end;
  // Openers only grow along the text, so if the first bound terminator after
  // |after| still has its opener, so do all later ones.
  const auto bound = std::upper_bound(
      opener_bound_.begin(), opener_bound_.end(), std::max(after, front_),
      [](uint64_t value, const OpenerBound& e) { return value < e.position; });
  if (bound != opener_bound_.end() && bound->opener <= front_ &&
      (found == 0 || bound->position < found)) {
    found = bound->position;
  }
  return found;
}

uint64_t SentenceCutter::FirstBlankLineUpTo(uint64_t limit) {
  if (blank_line_ <= front_) {
    blank_line_ = 0;
    blank_line_searched_ = std::max(blank_line_searched_, front_ + 1);
    const uint64_t text_end = text_start_ + text_.size();
    const uint64_t last_byte = std::min(limit, text_end);
    if (last_byte >= blank_line_searched_ + 3) {
      const std::string_view window(
          text_.data() + (blank_line_searched_ - text_start_ - 1),
          last_byte - blank_line_searched_ + 1);
      const size_t at = window.find("\r\n\r\n");
      if (at != std::string_view::npos) {
        blank_line_ = blank_line_searched_ + at;
        blank_line_searched_ = blank_line_;
      } else {
        blank_line_searched_ = last_byte - 2;
      }
    }
    if (blank_line_ == 0) return 0;
  }
  return blank_line_ + 3 <= limit ? blank_line_ : 0;
}

void SentenceCutter::Cut(uint64_t end) {
  front_ = end;
  while (!sentence_ends_.empty() && sentence_ends_.front() <= front_) {
    sentence_ends_.pop_front();
  }
  while (!opener_bound_.empty() && opener_bound_.front().position <= front_) {
    opener_bound_.pop_front();
  }
  const uint64_t consumed = front_ - text_start_;
  if (consumed >= kCompactAfter && consumed * 2 >= text_.size()) {
    text_.erase(0, consumed);
    text_start_ = front_;
  }
}

bool SentenceCutter::TakeChunk(std::string* chunk) {
  if (!searching_) return false;
  uint64_t end = FirstSentenceEndAfter(search_after_);
  if (end == 0) {
    // Until the line is complete, more of it may still bring a sentence end.
    if (!line_complete_) return false;
    // The search ran out. If it ran out behind a terminator that was not
    // followed as a sentence end must be, a text that does not begin with a
    // space or a CR is searched once more from its start.
    if (last_terminator_ > search_after_ && !last_terminator_followed_ &&
        !classes_.Is(ByteAt(front_ + 1), kFollower)) {
      end = FirstSentenceEndAfter(front_);
    }
    if (end == 0) {
      searching_ = false;
      return false;
    }
  }
  const uint64_t blank_line = FirstBlankLineUpTo(end);
  if (blank_line != 0) end = blank_line + 3;

  const uint64_t length = end - front_;
  chunk->assign(text_.data() + (front_ - text_start_), length);
  Cut(end);
  search_after_ = front_ + length;
  return true;
}

std::string_view SentenceCutter::Pending() const {
  return std::string_view(text_).substr(front_ - text_start_);
}

}  // namespace voxira
