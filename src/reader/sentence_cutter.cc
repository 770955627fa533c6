// The streamed reading loop: line rules, searches and cuts.

#include "reader/sentence_cutter.h"

#include <algorithm>

namespace voxira {

namespace {

// Dropping the front of the text is put off until this much has been cut and
// at least as much as is left, so that moving the rest down costs no more
// than the text it gets rid of.
constexpr uint64_t kCompactAfter = 64 * 1024;

// A pending text this large is taken to be a file without cuts, and is given
// room for the rest of the file at once rather than doubled again and again:
// each doubling holds the old room and the new one at the same time.
constexpr size_t kLargePending = 1024 * 1024;

// The bytes that end or change a line of the file.
constexpr auto kIsLineByte = [](char c) { return c == '\r' || c == '\n' || c == '\x1a'; };

}  // namespace

SentenceCutter::SentenceCutter(const CharClasses& classes)
    : classes_(classes), scanner_(classes_) {}

void SentenceCutter::Feed(std::string_view bytes, const ChunkSink& speak) {
  DropCutText();
  MakeRoomFor(bytes.size());
  while (!bytes.empty() && !text_ended_) {
    if (after_cr_) {
      after_cr_ = false;
      if (bytes[0] == '\n') {  // the LF of a CR LF line end
        bytes.remove_prefix(1);
        continue;
      }
    }
    if (!in_line_) {
      if (bytes[0] == '\x1a') {
        text_ended_ = true;  // it stays unread
        break;
      }
      // Something other than 0x1A is left, so a line begins here.
      BeginLine();
    }
    const size_t run =
        static_cast<size_t>(std::find_if(bytes.begin(), bytes.end(), kIsLineByte) - bytes.begin());
    text_.append(bytes.data(), run);
    bytes.remove_prefix(run);
    if (bytes.empty()) break;
    const char c = bytes[0];
    bytes.remove_prefix(1);
    if (c == '\n') {
      text_ += "\r\n";
      continue;
    }
    // CR ends the line; so does 0x1A, which ends the text too and stays
    // unread.
    after_cr_ = c == '\r';
    text_ended_ = c == '\x1a';
    EndLine(speak);
  }
  // A line still arriving is cut as far as its bytes so far allow. Its last
  // byte may be a terminator whose follower has not come yet.
  if (in_line_) {
    JudgeUpTo(End() - 1);
    Search(false, speak);
  }
}

void SentenceCutter::Finish(const ChunkSink& speak) {
  if (in_line_) EndLine(speak);
}

void SentenceCutter::BeginLine() {
  in_line_ = true;
  text_ += "\r\n";
  // After a line has been appended, the first search starts at the front.
  search_after_ = 0;
}

// The line's last byte is now the last of the text, which its searches see.
void SentenceCutter::EndLine(const ChunkSink& speak) {
  in_line_ = false;
  JudgeUpTo(End());
  Search(true, speak);
}

void SentenceCutter::JudgeUpTo(uint64_t last) {
  scanner_.Walk(text_, dropped_ + 1, last, [this](const Terminator& t) {
    last_terminator_ = t.position;
    last_followed_ = t.followed;
    if (t.EndsSentenceAfter(front_)) {
      sentence_ends_.push_back(t.position);
    } else if (t.followed) {
      opener_bound_.push_back({t.position, t.opener});
    }
    return true;
  });
}

// The searches of the loop, as far as the text that has arrived allows. A
// line still arriving is searched on from where its searches stand once more
// of it has come.
void SentenceCutter::Search(bool line_complete, const ChunkSink& speak) {
  const auto first_end_after = [this](uint64_t after) { return FirstSentenceEndAfter(after); };
  for (;;) {
    const uint64_t cut =
        FindCut(Pending(), search_after_, line_complete, classes_, first_end_after);
    if (cut == 0) return;
    CutAt(cut, speak);
  }
}

// The first sentence end among the terminators judged so far after |after|
// bytes of the pending text, in positions of the pending text.
SearchResult SentenceCutter::FirstSentenceEndAfter(uint64_t after) const {
  const uint64_t from = front_ + after;
  SearchResult found;
  found.ran_out_unfollowed = last_terminator_ > from && !last_followed_;
  const auto end = std::upper_bound(sentence_ends_.begin(), sentence_ends_.end(), from);
  if (end != sentence_ends_.end()) found.end = *end;
  // Openers only grow along the text, so the first rejected terminator after
  // |from| has the first opener of all those after it: if that one is still
  // part of the pending text, so are all the others.
  const auto bound = std::upper_bound(
      opener_bound_.begin(), opener_bound_.end(), from,
      [](uint64_t position, const OpenerBound& b) { return position < b.position; });
  if (bound != opener_bound_.end() && bound->opener <= front_ &&
      (found.end == 0 || bound->position < found.end)) {
    found.end = bound->position;
  }
  if (found.end != 0) found.end -= front_;
  return found;
}

void SentenceCutter::CutAt(uint64_t length, const ChunkSink& speak) {
  speak(Pending().substr(0, static_cast<size_t>(length)));
  front_ += length;
  // The loop passes the length of this cut unchanged as the position of its
  // next search, which counts from the new front: so the search starts
  // |length| bytes after it, and not at the front itself.
  search_after_ = length;
  while (!sentence_ends_.empty() && sentence_ends_.front() <= front_) sentence_ends_.pop_front();
  while (!opener_bound_.empty() && opener_bound_.front().position <= front_) {
    opener_bound_.pop_front();
  }
}

// Nothing up to the front is looked at again. It is dropped between two
// pieces, when what is left behind it is mostly the end of one line, not the
// rest of a piece.
void SentenceCutter::DropCutText() {
  const uint64_t cut_off = front_ - dropped_;
  if (cut_off < kCompactAfter || cut_off * 2 < text_.size()) return;
  text_.erase(0, static_cast<size_t>(cut_off));
  dropped_ = front_;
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
  text_.reserve(std::max(static_cast<size_t>(room), text_.capacity() * 2));
}

}  // namespace voxira
