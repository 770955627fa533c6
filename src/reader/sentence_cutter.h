#ifndef VOXIRA_SRC_READER_SENTENCE_CUTTER_H_
#define VOXIRA_SRC_READER_SENTENCE_CUTTER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/byte_buffer.h"
#include "reader/char_classes.h"
#include "reader/cut_rules.h"
#include "reader/line_assembler.h"
#include "reader/terminator_scanner.h"

namespace voxira {

// Keeps the pending text of the reading loop and cuts chunks off its front
// exactly where that loop does: after each line has been appended, a search
// from the front; after each cut of p bytes, a search from byte p + 1 of what
// is left; until a search finds nothing. The line assembler builds the text,
// the terminator scanner judges each terminator once as it arrives, and the
// cutter keeps the verdicts at hand for the searches, which follow the rules
// of cut_rules.h.
//
// Chunks are handed out as soon as they are certain, also while a long line
// is still arriving, so the text held stays small unless no cut is found.
// The work is linear in the file's size.
class SentenceCutter {
 public:
  // Receives each chunk. The bytes stay valid until it returns.
  using ChunkSink = std::function<void(std::string_view)>;

  explicit SentenceCutter(const CharClasses& classes = CharClasses());

  // The scanner keeps a reference to the cutter's own byte classes, so a
  // copy or a moved-to cutter would judge with the classes of another,
  // perhaps gone, cutter.
  SentenceCutter(const SentenceCutter&) = delete;
  SentenceCutter& operator=(const SentenceCutter&) = delete;

  // Tells how many bytes the file is expected to hold, so that a pending text
  // that grows large can be given room for the rest at once.
  void ExpectFileSize(uint64_t bytes) { expected_size_ = bytes; }

  // Adds the next bytes of the file and hands out the chunks they complete.
  void Feed(std::string_view bytes, const ChunkSink& speak);

  // No more bytes will come: a line that has begun ends here.
  void Finish(const ChunkSink& speak);

  // True once the text has ended at a 0x1A byte; nothing more is read.
  bool TextEnded() const { return lines_.TextEnded(); }

  // The pending text: everything appended that no chunk took.
  std::string_view Pending() const { return text_.view().substr(static_cast<size_t>(front_)); }

 private:
  // A followed terminator that the one-letter or vowel rule rejects because
  // of the opener before its word; it ends a sentence once that opener has
  // been cut off.
  struct OpenerBound {
    uint64_t position;
    uint64_t opener;
  };

  // A line that has been appended: its last byte, and the last terminator up
  // to there with whether a follower comes after it.
  struct LineEnd {
    uint64_t last;
    uint64_t last_terminator;
    bool last_followed;
  };

  // A terminator that has been judged, and whether a follower comes after it.
  struct JudgedTerminator {
    uint64_t position;
    bool followed;
  };

  static uint64_t PositionOf(uint64_t position) { return position; }
  static uint64_t PositionOf(const OpenerBound& bound) { return bound.position; }

  // |position| once the first |count| bytes of the text are dropped; 0 when
  // it was one of them.
  static uint64_t Down(uint64_t position, uint64_t count) {
    return position > count ? position - count : 0;
  }
  static void MoveDown(uint64_t* position, uint64_t count) { *position -= count; }
  static void MoveDown(OpenerBound* bound, uint64_t count) {
    bound->position -= count;
    bound->opener = Down(bound->opener, count);
  }

  // Items at ascending positions, in the order they were added, dropped from
  // the front. An end mark, at a position beyond any in a text, stays behind
  // the last item, so that dropping needs no test for the end.
  template <typename T>
  class Queue {
   public:
    Queue() { items_.push_back(EndMark()); }
    void PushBack(const T& item) {
      items_.back() = item;
      items_.push_back(EndMark());
    }
    // Drops the items at positions up to |position|.
    void DropUpTo(uint64_t position);
    // Gives back the room of the items dropped, once they are most of it.
    void Compact();
    // The first |count| bytes of the text, which hold none of the items
    // left, are dropped: the items' positions move down by as many.
    void DropFront(uint64_t count);
    bool Empty() const { return head_ + 1 == items_.size(); }
    // The end mark when empty.
    const T& Front() const { return items_[head_]; }
    const T* begin() const { return items_.data() + head_; }
    const T* end() const { return items_.data() + items_.size() - 1; }

   private:
    static T EndMark() {
      T mark;
      std::memset(&mark, 0xFF, sizeof(mark));
      return mark;
    }

    std::vector<T> items_;
    size_t head_ = 0;
  };

  void MakeRoomFor(size_t more);
  void JudgeUpTo(uint64_t last);
  size_t PassJudgedUpTo(size_t passed, uint64_t last) const;
  void SearchLine(const LineEnd& line, bool line_complete, const ChunkSink& speak);
  SearchResult FirstSentenceEndAfter(uint64_t after, const LineEnd& line) const;
  void CutAt(uint64_t cut, const ChunkSink& speak);
  void DropCutText();
  uint64_t End() const { return text_.size(); }

  const CharClasses classes_;
  LineAssembler lines_;
  TerminatorScanner<> scanner_;

  // Every position in the text is a 1-based position in text_, which holds
  // the pending text behind the |front_| bytes that have been cut off but not
  // yet dropped. Dropping them moves every position down by as many.
  ByteBuffer text_;
  uint64_t front_ = 0;

  // The text's size that the file is expected to give, and how much of it
  // has been fed so far.
  uint64_t expected_size_ = 0;
  uint64_t fed_ = 0;

  // What the piece being fed made: its line ends, and the terminators judged
  // in it, behind the last one before it and ahead of end marks.
  AppendedLines appended_;
  std::vector<JudgedTerminator> judged_;

  // Where the current search begins: after this position.
  uint64_t search_after_ = 0;

  // The last terminator judged, and whether a follower comes after it.
  uint64_t last_terminator_ = 0;
  bool last_followed_ = false;

  // The followed terminators after the front that end a sentence whatever
  // the front, and those that end one only once their opener is cut off.
  Queue<uint64_t> sentence_ends_;
  Queue<OpenerBound> opener_bound_;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_SENTENCE_CUTTER_H_
