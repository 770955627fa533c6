#include "reader/sentence_cutter.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace voxira {

namespace {

// Dropping the front of the text is put off until this much has been cut, so
// that moving the rest down costs no more than the text it gets rid of.
constexpr uint64_t kCompactAfter = 64 * 1024;

constexpr char kEndOfText = 0x1A;

// A pending text this large is taken to be a file without cuts, and is given
// room for the rest of the file at once rather than doubled again and again.
constexpr size_t kLargePending = 1024 * 1024;

// Blank lines noted ahead of the front before the rest are searched for.
constexpr size_t kMaxNotedBlankLines = 64 * 1024;

// The first byte in [from, to) that is one of |a|, |b|, |c|, |d|, or |to|.
// Sixteen bytes at a time where the processor allows: most of a text is
// letters and spaces.
const char* FindAny(const char* from, const char* to, char a, char b, char c, char d) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
  while (to - from >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, vc), _mm_cmpeq_epi8(v, vd)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  for (; from < to; ++from) {
    const char x = *from;
    if (x == a || x == b || x == c || x == d) return from;
  }
  return to;
}

// The offset of the first CR LF CR LF in |size| bytes at |text|, or npos.
size_t FindBlankLine(const char* text, size_t size) {
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; at + 19 <= size; at += 16) {
    const char* p = text + at;
    auto load = [p](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
    const __m128i hit =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(0), cr), _mm_cmpeq_epi8(load(1), lf)),
                      _mm_and_si128(_mm_cmpeq_epi8(load(2), cr), _mm_cmpeq_epi8(load(3), lf)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; at + 4 <= size; ++at) {
    if (text[at] == '\r' && text[at + 1] == '\n' && text[at + 2] == '\r' && text[at + 3] == '\n') {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

template <typename T>
void SentenceCutter::Queue<T>::PopFront() {
  ++head_;
  if (head_ == items_.size()) {
    items_.clear();
    head_ = 0;
  } else if (head_ >= 1024 && head_ * 2 >= items_.size()) {
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

SentenceCutter::SentenceCutter(const CharClasses& classes) : classes_(classes) {}

void SentenceCutter::Feed(std::string_view bytes) {
  fed_ += bytes.size();
  if (text_.size() >= kLargePending && expected_size_ > fed_) {
    const uint64_t rest = expected_size_ - fed_ + bytes.size();
    const uint64_t room = text_.size() + rest + rest / 16;
    if (room <= text_.max_size() && text_.capacity() < room)
      text_.reserve(static_cast<size_t>(room));
  }
  const uint64_t from = TextEnd() + 1;
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end && !text_ended_) {
    if (after_cr_) {
      after_cr_ = false;
      if (*at == '\n') {  // the LF of a CR LF line end
        ++at;
        continue;
      }
    }
    const char* special = FindAny(at, end, '\r', '\n', kEndOfText, '\r');
    if (special > at) {
      if (!in_line_) StartLine();
      text_.append(at, static_cast<size_t>(special - at));
    }
    if (special == end) break;
    switch (*special) {
      case '\r':
        if (!in_line_) StartLine();
        EndLine();
        after_cr_ = true;
        break;
      case '\n':
        if (!in_line_) StartLine();
        AppendLineBreak();
        break;
      default:  // 0x1A ends the line before it and the text
        if (in_line_) EndLine();
        text_ended_ = true;
        break;
    }
    at = special + 1;
  }
  Classify(from);
}

void SentenceCutter::Finish() {
  if (in_line_) EndLine();
  Classify(TextEnd() + 1);
}

void SentenceCutter::StartLine() {
  in_line_ = true;
  AppendLineBreak();
  lines_.PushBack(Line{0, 0, false});
}

void SentenceCutter::AppendLineBreak() {
  const uint64_t end = TextEnd();
  if (last_line_break_end_ == end && end != 0) {
    const uint64_t blank_line = end - 1;
    if (unnoted_blank_lines_ == 0 && blank_lines_.Size() < kMaxNotedBlankLines) {
      blank_lines_.PushBack(blank_line);
    } else if (unnoted_blank_lines_ == 0) {
      unnoted_blank_lines_ = blank_line;
    }
  }
  text_.append("\r\n", 2);
  last_line_break_end_ = end + 2;
}

void SentenceCutter::EndLine() {
  in_line_ = false;
  lines_.Back().end = TextEnd();
}

void SentenceCutter::AnnotateLinesBefore(uint64_t position) {
  while (annotated_lines_ < lines_.Size()) {
    Line& line = lines_.At(annotated_lines_);
    if (line.end == 0 || line.end >= position) break;
    line.last_terminator = last_terminator_;
    // A terminator at the very end of a line is followed by the CR of the
    // next line, or by the end of the text: as a sentence end must be.
    line.last_followed = last_terminator_followed_ || last_terminator_ == line.end;
    ++annotated_lines_;
  }
}

void SentenceCutter::Classify(uint64_t from) {
  const uint64_t to = TextEnd();
  if (unsettled_ != 0 && from <= to) Settle(unsettled_, classes_.Is(ByteAt(from), kFollower));
  const char* base = text_.data() - text_start_ - 1;  // base[a] is the byte at position a
  const char* const end = base + to + 1;
  auto judge = [&](const char* t) {
    const uint64_t a = static_cast<uint64_t>(t - base);
    if (annotated_lines_ < lines_.Size()) AnnotateLinesBefore(a);
    last_terminator_ = a;
    if (t + 1 == end) {
      unsettled_ = a;
    } else {
      Settle(a, classes_.Is(static_cast<unsigned char>(t[1]), kFollower));
    }
  };
  const char* at = base + from;
#if defined(__SSE2__)
  // Sixteen bytes at a time, taking every terminator of a block in turn.
  const __m128i colon = _mm_set1_epi8(':'), stop = _mm_set1_epi8('.');
  const __m128i bang = _mm_set1_epi8('!'), question = _mm_set1_epi8('?');
  for (; end - at >= 16; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, stop)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, bang), _mm_cmpeq_epi8(v, question)));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0;
         mask &= mask - 1) {
      judge(at + __builtin_ctz(mask));
    }
  }
#endif
  for (at = FindAny(at, end, ':', '.', '!', '?'); at != end;
       at = FindAny(at + 1, end, ':', '.', '!', '?')) {
    judge(at);
  }
  // Once the text's last line has ended, whatever comes next begins with the
  // CR of a new line, or nothing comes.
  if (unsettled_ != 0 && !in_line_) Settle(unsettled_, true);
  AnnotateLinesBefore(to + 1);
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

void SentenceCutter::UpdateWordTo(uint64_t last) {
  if (last <= word_checked_) return;
  const unsigned char* base =
      reinterpret_cast<const unsigned char*>(text_.data()) - text_start_ - 1;
#if defined(__SSE2__)
  // Most words are short: look at the sixteen bytes up to |last| at once,
  // when they are all new and the vowels are the plain ASCII ones.
  if (last >= word_checked_ + 16 && last >= text_start_ + 16 && classes_.HasAsciiVowelsOnly()) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + last - 15));
    const __m128i openers = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('('))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('[')), _mm_cmpeq_epi8(v, _mm_set1_epi8('{'))));
    const unsigned opener_mask = static_cast<unsigned>(_mm_movemask_epi8(openers));
    if (opener_mask != 0) {
      const int top = 31 - __builtin_clz(opener_mask);  // the last opener in the block
      const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
      const __m128i vowels =
          _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('a')),
                                                 _mm_cmpeq_epi8(lower, _mm_set1_epi8('e'))),
                                    _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('i')),
                                                 _mm_cmpeq_epi8(lower, _mm_set1_epi8('o')))),
                       _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('u')),
                                    _mm_cmpeq_epi8(lower, _mm_set1_epi8('y'))));
      const unsigned vowel_mask = static_cast<unsigned>(_mm_movemask_epi8(vowels));
      last_opener_ = last - 15 + static_cast<uint64_t>(top);
      vowel_since_opener_ = (vowel_mask >> top) != 0;
      word_checked_ = last;
      return;
    }
  }
#endif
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

// The first item in [first, last) whose position is above |value|. Searches
// mostly want one of the first few items, so those are tried one by one.
template <typename T, typename Position>
const T* FirstAbove(const T* first, const T* last, uint64_t value, Position position) {
  for (int i = 0; i < 8 && first != last; ++i, ++first) {
    if (position(*first) > value) return first;
  }
  return std::upper_bound(first, last, value,
                          [&](uint64_t v, const T& item) { return v < position(item); });
}

uint64_t SentenceCutter::FirstSentenceEndAfter(uint64_t after) const {
  uint64_t found = 0;
  const uint64_t* end =
      FirstAbove(sentence_ends_.begin(), sentence_ends_.end(), after, [](uint64_t p) { return p; });
  if (end != sentence_ends_.end()) found = *end;
  // Openers only grow along the text, so if the first bound terminator after
  // |after| still has its opener, so do all later ones.
  const OpenerBound* bound =
      FirstAbove(opener_bound_.begin(), opener_bound_.end(), std::max(after, front_),
                 [](const OpenerBound& e) { return e.position; });
  if (bound != opener_bound_.end() && bound->opener <= front_ &&
      (found == 0 || bound->position < found)) {
    found = bound->position;
  }
  return found;
}

uint64_t SentenceCutter::FirstBlankLineUpTo(uint64_t limit) {
  uint64_t blank_line = 0;
  if (!blank_lines_.Empty()) {
    blank_line = blank_lines_.Front();
  } else if (unnoted_blank_lines_ != 0) {
    if (blank_line_found_ <= front_) {
      // Search on from where the last search stopped, up to |limit|.
      blank_line_found_ = 0;
      blank_line_searched_ = std::max({blank_line_searched_, front_ + 1, unnoted_blank_lines_});
      const uint64_t last_byte = std::min(limit, TextEnd());
      if (last_byte >= blank_line_searched_ + 3) {
        const size_t at = FindBlankLine(text_.data() + (blank_line_searched_ - text_start_ - 1),
                                        static_cast<size_t>(last_byte - blank_line_searched_ + 1));
        if (at != std::string_view::npos) {
          blank_line_found_ = blank_line_searched_ + at;
          blank_line_searched_ = blank_line_found_;
        } else {
          blank_line_searched_ = last_byte - 2;
        }
      }
    }
    blank_line = blank_line_found_;
  }
  return blank_line != 0 && blank_line + 3 <= limit ? blank_line : 0;
}

void SentenceCutter::Cut(uint64_t end, std::string* chunk) {
  const uint64_t blank_line = FirstBlankLineUpTo(end);
  if (blank_line != 0) end = blank_line + 3;
  const uint64_t length = end - front_;
  chunk->assign(text_.data() + (front_ - text_start_), static_cast<size_t>(length));
  search_after_ = end + length;

  front_ = end;
  while (!sentence_ends_.Empty() && sentence_ends_.Front() <= front_) sentence_ends_.PopFront();
  while (!opener_bound_.Empty() && opener_bound_.Front().position <= front_) {
    opener_bound_.PopFront();
  }
  while (!blank_lines_.Empty() && blank_lines_.Front() <= front_) blank_lines_.PopFront();
  // The word state may still look back at the byte of the front itself.
  const uint64_t keep_after = std::min(front_, word_checked_);
  const uint64_t consumed = keep_after - text_start_;
  if (consumed >= kCompactAfter && consumed * 2 >= text_.size()) {
    text_.erase(0, static_cast<size_t>(consumed));
    text_start_ = keep_after;
  }
}

bool SentenceCutter::TakeChunk(std::string* chunk) {
  uint64_t end = FirstSentenceEndAfter(search_after_);
  while (!lines_.Empty()) {
    const Line& line = lines_.Front();
    const uint64_t limit = line.end != 0 ? line.end : TextEnd();
    if (end != 0 && end <= limit) {
      Cut(end, chunk);
      return true;
    }
    // Until the line is complete, more of it may still bring a sentence end.
    if (line.end == 0) return false;
    // The search ran out. If it ran out behind a terminator that was not
    // followed as a sentence end must be, a text that does not begin with a
    // space or a CR is searched once more from its start.
    if (line.last_terminator > search_after_ && !line.last_followed &&
        !classes_.Is(ByteAt(front_ + 1), kFollower)) {
      const uint64_t again = FirstSentenceEndAfter(front_);
      if (again != 0 && again <= limit) {
        Cut(again, chunk);
        return true;
      }
    }
    // This line's searches are over; the next line's start at the front.
    lines_.PopFront();
    --annotated_lines_;
    search_after_ = front_;
    // A later line's first search and its search from the start both look
    // from the front, so complete lines that end before what that finds have
    // nothing to cut.
    end = FirstSentenceEndAfter(front_);
    while (!lines_.Empty() && lines_.Front().end != 0 && (end == 0 || lines_.Front().end < end)) {
      lines_.PopFront();
      --annotated_lines_;
    }
  }
  return false;
}

std::string SentenceCutter::TakePending() {
  text_.erase(0, static_cast<size_t>(front_ - text_start_));
  text_start_ = front_;
  return std::move(text_);
}

}  // namespace voxira
