#include "reader/sentence_cutter.h"

#include <algorithm>

namespace voxira {

namespace {

// Dropping the front of the text is put off until this much has been cut and
// at least as much as is left, so that moving the rest down costs no more
// than the text it gets rid of; so does moving down the positions kept in
// the rest, which are fewer than its bytes.
constexpr uint64_t kCompactAfter = 64 * 1024;

// A pending text this large is taken to be a file without cuts, and is given
// room for the rest of the file at once rather than doubled again and again.
constexpr size_t kLargePending = 1024 * 1024;

// The number of judged terminators after a line's end that its look-up
// compares at once, and so the number of end marks it may read.
constexpr size_t kEndMarks = 4;

// The first item in [first, last) whose position is above |value|. Searches
// mostly want one of the first few items, so those are tried one by one.
template <typename T, typename Position>
const T* FirstAbove(const T* first, const T* last, uint64_t value, Position position) {
  if (first == last || position(*first) > value) return first;
  for (int i = 0; i < 8 && first != last; ++i, ++first) {
    if (position(*first) > value) return first;
  }
  return std::upper_bound(first, last, value,
                          [&](uint64_t v, const T& item) { return v < position(item); });
}

}  // namespace

// A cut mostly drops one item or two, and how many is hard to foresee: the
// first two steps are taken without a branch.
template <typename T>
void SentenceCutter::Queue<T>::DropUpTo(uint64_t position) {
  head_ += PositionOf(items_[head_]) <= position ? 1 : 0;
  head_ += PositionOf(items_[head_]) <= position ? 1 : 0;
  while (PositionOf(items_[head_]) <= position) ++head_;
}

template <typename T>
void SentenceCutter::Queue<T>::Compact() {
  if (head_ < 1024 || head_ * 2 < items_.size()) return;
  items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
  head_ = 0;
}

template <typename T>
void SentenceCutter::Queue<T>::DropFront(uint64_t count) {
  for (size_t i = head_; i + 1 < items_.size(); ++i) MoveDown(&items_[i], count);
}

SentenceCutter::SentenceCutter(const CharClasses& classes)
    : classes_(classes), scanner_(classes_) {}

void SentenceCutter::Feed(std::string_view bytes, const ChunkSink& speak) {
  DropCutText();
  MakeRoomFor(bytes.size());
  appended_.Clear();
  lines_.Append(bytes, &text_, &appended_);
  sentence_ends_.Compact();
  opener_bound_.Compact();
  // The last byte of a line that is still arriving may be a terminator whose
  // follower has not come yet; at the end of a line, the end of the text
  // follows it.
  JudgeUpTo(lines_.InLine() ? End() - 1 : End());
  size_t passed = 1;  // judged_[passed - 1] is the last terminator so far
  // The cuts below leave the text where it is until the next piece, so the
  // line ends stay true.
  for (const uint64_t last : appended_.line_ends) {
    passed = PassJudgedUpTo(passed, last);
    const JudgedTerminator& t = judged_[passed - 1];
    SearchLine({last, t.position, t.followed}, true, speak);
  }
  // Between two lines nothing is searched: the next search comes with the
  // next line.
  if (lines_.InLine()) SearchLine({End(), last_terminator_, last_followed_}, false, speak);
}

void SentenceCutter::Finish(const ChunkSink& speak) {
  if (!lines_.Finish()) return;
  JudgeUpTo(End());
  SearchLine({End(), last_terminator_, last_followed_}, true, speak);
}

void SentenceCutter::MakeRoomFor(size_t more) {
  fed_ += more;
  if (text_.size() < kLargePending || expected_size_ <= fed_) return;
  const uint64_t rest = expected_size_ - fed_ + more;
  const uint64_t room = text_.size() + rest + rest / 16;
  if (room <= text_.capacity() || room > SIZE_MAX) return;
  // A text can grow faster than the file is read, as lone CRs and LFs become
  // CR LF: then the room is at least doubled, so that the text is not moved
  // again with every piece.
  text_.Reserve(std::max(static_cast<size_t>(room), text_.capacity() * 2));
}

// Judges the terminators up to |last|. Each one is also listed in judged_,
// behind the last one judged before, so that every line that ended can be
// told its last terminator, which its searches need to know whether to start
// over from the front.
void SentenceCutter::JudgeUpTo(uint64_t last) {
  judged_.clear();
  judged_.push_back({last_terminator_, last_followed_});
  scanner_.Walk(text_.view(), last, [&](const Terminator& t) {
    judged_.push_back({t.position, t.followed});
    if (t.EndsSentenceAfter(front_)) {
      sentence_ends_.PushBack(t.position);
    } else if (t.followed) {
      opener_bound_.PushBack({t.position, t.opener});
    }
    return true;
  });
  const JudgedTerminator& latest = judged_.back();
  last_terminator_ = latest.position;
  last_followed_ = latest.followed;
  // No line ends after these end marks, so the steps below stop at them.
  judged_.resize(judged_.size() + kEndMarks, {UINT64_MAX, false});
}

// The index after the judged terminators up to |last|, counting on from
// |passed|. A line mostly holds one or two of them, and whether the next one
// still lies in the line is hard to foresee; so the next four are compared
// at once, without a branch and without waiting for each other (the
// positions ascend, so those up to |last| come first), and only a line with
// more terminators needs the loop.
size_t SentenceCutter::PassJudgedUpTo(size_t passed, uint64_t last) const {
  const JudgedTerminator* next = judged_.data() + passed;
  passed += static_cast<size_t>(next[0].position <= last) + (next[1].position <= last) +
            (next[2].position <= last) + (next[3].position <= last);
  while (judged_[passed].position <= last) ++passed;
  return passed;
}

// One line's searches, as far as the text that has arrived allows: the text
// then ends with the line's last byte. The search that comes first after a
// line has been appended starts at the front; each later one where the last
// cut says.
void SentenceCutter::SearchLine(const LineEnd& line, bool line_complete, const ChunkSink& speak) {
  const std::string_view text = text_.view().substr(0, static_cast<size_t>(line.last));
  auto first_end_after = [&](uint64_t after) { return FirstSentenceEndAfter(after, line); };
  for (;;) {
    const uint64_t cut =
        FindCut(text, front_, search_after_, line_complete, classes_, first_end_after);
    if (cut == 0) break;
    CutAt(cut, speak);
  }
  // A complete line's searches are over, and the next line's first one
  // starts at the front. A line still arriving is searched on from here once
  // more of it has come, which may bring the sentence end not found yet.
  if (line_complete) search_after_ = front_;
}

// The first sentence end after |after| and up to the line's last byte. The
// terminators of a search all lie after where it began, so when it finds
// none, the last one it met is the line's last one.
SearchResult SentenceCutter::FirstSentenceEndAfter(uint64_t after, const LineEnd& line) const {
  SearchResult found;
  found.ran_out_unfollowed = line.last_terminator > after && !line.last_followed;
  // A search that begins after a cut mostly begins beyond the line already.
  if (after >= line.last) return found;
  const uint64_t* end =
      FirstAbove(sentence_ends_.begin(), sentence_ends_.end(), after, [](uint64_t p) { return p; });
  if (end != sentence_ends_.end() && *end <= line.last) found.end = *end;
  // Openers only grow along the text, so if the first bound terminator after
  // |after| still has its opener, so do all later ones; and while the first
  // one held has, no search is needed.
  if (opener_bound_.Empty() || opener_bound_.Front().opener > front_) return found;
  const OpenerBound* bound =
      FirstAbove(opener_bound_.begin(), opener_bound_.end(), std::max(after, front_),
                 [](const OpenerBound& e) { return e.position; });
  if (bound != opener_bound_.end() && bound->opener <= front_ && bound->position <= line.last &&
      (found.end == 0 || bound->position < found.end)) {
    found.end = bound->position;
  }
  return found;
}

void SentenceCutter::CutAt(uint64_t cut, const ChunkSink& speak) {
  const uint64_t length = cut - front_;
  speak(Pending().substr(0, static_cast<size_t>(length)));
  front_ = cut;
  // The loop passes the length of this cut unchanged as the position of its
  // next search, which counts from the new front: so the search starts
  // |length| bytes after it, and not at the front itself.
  search_after_ = front_ + length;

  sentence_ends_.DropUpTo(front_);
  opener_bound_.DropUpTo(front_);
}

// Nothing up to the front is looked at again. It is dropped between two
// pieces, when what is left behind it is mostly the end of one line, not the
// rest of a piece.
void SentenceCutter::DropCutText() {
  const uint64_t dropped = front_;
  if (dropped < kCompactAfter || dropped * 2 < text_.size()) return;
  text_.EraseFront(static_cast<size_t>(dropped));
  scanner_.DropFront(dropped);
  sentence_ends_.DropFront(dropped);
  opener_bound_.DropFront(dropped);
  search_after_ -= dropped;
  last_terminator_ = Down(last_terminator_, dropped);
  front_ = 0;
}

}  // namespace voxira
