#include "reader/sentence_cutter.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace voxira {

namespace {

// Dropping the front of the text is put off until this much has been cut, so
// that moving the rest down costs no more than the text it gets rid of.
constexpr uint64_t kCompactAfter = 64 * 1024;

}  // namespace

template <typename T>
void SentenceCutter::Queue<T>::DropUpTo(uint64_t front) {
  while (head_ < items_.size()) {
    const T& item = items_[head_];
    uint64_t position;
    if constexpr (std::is_same<T, uint64_t>::value) {
      position = item;
    } else {
      position = item.position;
    }
    if (position > front) break;
    ++head_;
  }
  if (head_ == items_.size()) {
    items_.clear();
    head_ = 0;
  } else if (head_ >= 1024 && head_ * 2 >= items_.size()) {
    items_.erase(items_.begin(), items_.begin() + static_cast<ptrdiff_t>(head_));
    head_ = 0;
  }
}

SentenceCutter::SentenceCutter(const CharClasses& classes) : classes_(classes) {}

void SentenceCutter::BeginLine() {
  // CR LF holds no terminator, and a CR follows a terminator as a sentence
  // end must; EndLine has settled the last one already.
  text_ += "\r\n";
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
    const size_t before = static_cast<size_t>(static_cast<const char*>(lf) - bytes.data());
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

const char* SentenceCutter::FindTerminator(const char* from, const char* to) {
#if defined(__SSE2__)
  // Sixteen bytes at a time: most of a text is letters and spaces.
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i stop = _mm_set1_epi8('.');
  const __m128i bang = _mm_set1_epi8('!');
  const __m128i question = _mm_set1_epi8('?');
  while (to - from >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, stop)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, bang), _mm_cmpeq_epi8(v, question)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  for (; from < to; ++from) {
    const char c = *from;
    if (c == ':' || c == '.' || c == '!' || c == '?') return from;
  }
  return to;
}

void SentenceCutter::Classify(uint64_t from, uint64_t to) {
  if (from > to) return;
  if (unsettled_ != 0) Settle(unsettled_, classes_.Is(ByteAt(from), kFollower));
  const char* base = text_.data() - text_start_ - 1;  // base[a] is the byte at position a
  const char* end = base + to + 1;
  for (const char* at = FindTerminator(base + from, end); at != end;
       at = FindTerminator(at + 1, end)) {
    const uint64_t a = static_cast<uint64_t>(at - base);
    last_terminator_ = a;
    if (a == to) {
      unsettled_ = a;
    } else {
      Settle(a, classes_.Is(static_cast<unsigned char>(at[1]), kFollower));
    }
  }
}

void SentenceCutter::UpdateWordTo(uint64_t last) {
  if (last <= word_checked_) return;
  const unsigned char* base =
      reinterpret_cast<const unsigned char*>(text_.data()) - text_start_ - 1;
  uint64_t opener = 0;
  for (uint64_t i = last; i > word_checked_; --i) {
    if (classes_.Is(base[i], kOpener)) {
      opener = i;
      break;
    }
  }
  uint64_t from = word_checked_ + 1;
  if (opener != 0) {
    last_opener_ = opener;
    vowel_since_opener_ = false;
    from = opener;
  }
  for (uint64_t i = from; i <= last && !vowel_since_opener_; ++i) {
    vowel_since_opener_ = classes_.Is(base[i], kVowel);
  }
  word_checked_ = last;
}

void SentenceCutter::Settle(uint64_t terminator, bool followed) {
  unsettled_ = 0;
  last_terminator_followed_ = followed;
  if (!followed) return;
  UpdateWordTo(terminator - 1);
  const bool accepted =
      last_opener_ == 0 || (last_opener_ != terminator - 2 && vowel_since_opener_);
  if (accepted) {
    sentence_ends_.PushBack(terminator);
  } else {
    opener_bound_.PushBack({terminator, last_opener_});
  }
}

uint64_t SentenceCutter::FirstSentenceEndAfter(uint64_t after) const {
  uint64_t found = 0;
  // Most searches want the first entry; look there before searching.
  const uint64_t* end = sentence_ends_.begin();
  if (end != sentence_ends_.end() && *end <= after) {
    end = std::upper_bound(end, sentence_ends_.end(), after);
  }
  if (end != sentence_ends_.end()) found = *end;
  if (opener_bound_.begin() == opener_bound_.end()) return found;
  // Openers only grow along the text, so if the first bound terminator after
  // |after| still has its opener, so do all later ones.
  const OpenerBound* bound = std::upper_bound(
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
    const uint64_t last_byte = std::min<uint64_t>(limit, text_start_ + text_.size());
    if (last_byte >= blank_line_searched_ + 3) {
      const std::string_view window(text_.data() + (blank_line_searched_ - text_start_ - 1),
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
  sentence_ends_.DropUpTo(front_);
  opener_bound_.DropUpTo(front_);
  // The word state may still look back at the byte of the front itself.
  const uint64_t keep_after = std::min(front_, word_checked_);
  const uint64_t consumed = keep_after - text_start_;
  if (consumed >= kCompactAfter && consumed * 2 >= text_.size()) {
    text_.erase(0, consumed);
    text_start_ = keep_after;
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
