#include "reader/sentence_cutter.h"

#include <algorithm>

#include "reader/sentence_end.h"

namespace voxira {

namespace {

// Dropping the front of the text is put off until this much has been cut, so
// that moving the rest down costs no more than the text it gets rid of.
constexpr uint64_t kCompactAfter = 64 * 1024;

// A pending text this large is taken to be a file without cuts, and is given
// room for the rest of the file at once rather than doubled again and again.
constexpr size_t kLargePending = 1024 * 1024;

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

SentenceCutter::SentenceCutter(const CharClasses& classes)
    : classes_(classes), scanner_(classes_) {}

void SentenceCutter::Feed(std::string_view bytes, const ChunkSink& speak) {
  MakeRoomFor(bytes.size());
  while (!bytes.empty() && !lines_.TextEnded()) {
    size_t blank_line = std::string_view::npos;
    const bool line_ended = lines_.AppendUpToLineEnd(&bytes, &text_, &blank_line);
    if (blank_line != std::string_view::npos) last_blank_line_ = text_first_ + blank_line;
    // Between two lines nothing is searched: the next search comes with the
    // next line.
    if (line_ended || lines_.InLine()) SearchLine(line_ended, speak);
  }
}

void SentenceCutter::Finish(const ChunkSink& speak) {
  if (lines_.Finish()) SearchLine(true, speak);
}

std::string_view SentenceCutter::Pending() const {
  return text_.view().substr(static_cast<size_t>(front_ + 1 - text_first_));
}

void SentenceCutter::MakeRoomFor(size_t more) {
  fed_ += more;
  if (text_.size() < kLargePending || expected_size_ <= fed_) return;
  const uint64_t rest = expected_size_ - fed_ + more;
  const uint64_t room = text_.size() + rest + rest / 16;
  if (room <= SIZE_MAX) text_.Reserve(static_cast<size_t>(room));
}

// One line's searches, as far as the text that has arrived allows. The
// search that comes first after a line has been appended starts at the
// front; each later one where the last cut says.
void SentenceCutter::SearchLine(bool line_complete, const ChunkSink& speak) {
  // The last byte of a line that is still arriving may be a terminator whose
  // follower has not come yet; at the end of a line, the end of the text
  // follows it.
  JudgeUpTo(line_complete ? End() : End() - 1);
  for (;;) {
    uint64_t end = FirstSentenceEndAfter(search_after_);
    if (end == 0) {
      // Until the line is complete, more of it may still bring a sentence end.
      if (!line_complete) return;
      if (StartsOverFromFront()) end = FirstSentenceEndAfter(front_);
      if (end == 0) break;
    }
    CutAt(end, speak);
  }
  // This line's searches are over; the next line's first one starts at the
  // front.
  search_after_ = front_;
}

void SentenceCutter::JudgeUpTo(uint64_t last) {
  scanner_.Walk(Window(), last, front_, [this](const Terminator& t) {
    last_terminator_ = t.position;
    last_followed_ = t.followed;
    if (t.EndsSentenceAfter(front_)) {
      sentence_ends_.PushBack(t.position);
    } else if (t.followed) {
      opener_bound_.PushBack({t.position, t.opener});
    }
    return true;
  });
}

// A search that runs out behind a terminator without a follower starts over
// from the front, unless the pending text begins with a space or a CR (an
// empty one reads as a space). Its terminators all lie after where it began,
// so the search met that terminator last.
bool SentenceCutter::StartsOverFromFront() const {
  if (last_terminator_ <= search_after_ || last_followed_) return false;
  if (front_ == End()) return false;
  return !classes_.Is(Window().At(front_ + 1), kFollower);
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

void SentenceCutter::CutAt(uint64_t end, const ChunkSink& speak) {
  const std::string_view pending = Pending();
  uint64_t length = end - front_;
  if (last_blank_line_ > front_) length = MoveBackToParagraphBreak(pending, length);
  speak(pending.substr(0, static_cast<size_t>(length)));
  front_ += length;
  // The loop passes the length of this cut unchanged as the position of its
  // next search, which counts from the new front: so the search starts
  // |length| bytes after it, and not at the front itself.
  search_after_ = front_ + length;

  while (!sentence_ends_.Empty() && sentence_ends_.Front() <= front_) sentence_ends_.PopFront();
  while (!opener_bound_.Empty() && opener_bound_.Front().position <= front_) {
    opener_bound_.PopFront();
  }
  // Nothing up to the front is looked at again.
  const uint64_t consumed = front_ + 1 - text_first_;
  if (consumed >= kCompactAfter && consumed * 2 >= text_.size()) {
    text_.EraseFront(static_cast<size_t>(consumed));
    text_first_ = front_ + 1;
  }
}

}  // namespace voxira
