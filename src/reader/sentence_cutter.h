#ifndef VOXIRA_SRC_READER_SENTENCE_CUTTER_H_
#define VOXIRA_SRC_READER_SENTENCE_CUTTER_H_

// The reading loop of a text file, streamed: the file's bytes go in as they
// are read, and the chunks the loop cuts off its pending text come out.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "reader/char_classes.h"
#include "reader/cut_rules.h"
#include "reader/terminator_scanner.h"

namespace voxira {

// Builds the pending text from the file's lines and cuts chunks off its
// front exactly where the reading loop does, whatever pieces the file
// arrives in.
//
// The line rules: CR ends a line, and so does CR LF, also when the pair
// falls across two pieces; a lone LF is an ordinary byte of the line; 0x1A
// ends the line before it and the text, and nothing from it on is read; the
// end of the file ends the last line. Every line is appended behind a CR LF,
// with each LF in it turned into CR LF.
//
// The cut loop: after each line has been appended, a search from the front;
// after each cut of p bytes, a search from byte p + 1 of what is left; until
// a search finds nothing. The terminator scanner judges each terminator once
// as it arrives, and the cutter keeps the verdicts at hand for the searches,
// which follow the rules of cut_rules.h.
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
  bool TextEnded() const { return text_ended_; }

  // The pending text: everything appended that no chunk took.
  std::string_view Pending() const {
    return std::string_view(text_).substr(static_cast<size_t>(front_ - dropped_));
  }

 private:
  // A followed terminator that the one-letter or vowel rule rejects because
  // of the opener before its word; it ends a sentence once that opener has
  // been cut off.
  struct OpenerBound {
    uint64_t position;
    uint64_t opener;
  };

  void BeginLine();
  void EndLine(const ChunkSink& speak);
  void JudgeUpTo(uint64_t last);
  void Search(bool line_complete, const ChunkSink& speak);
  SearchResult FirstSentenceEndAfter(uint64_t after) const;
  void CutAt(uint64_t length, const ChunkSink& speak);
  void DropCutText();
  void MakeRoomFor(size_t more);
  uint64_t End() const { return dropped_ + text_.size(); }

  const CharClasses classes_;
  TerminatorScanner scanner_;

  // The line rules' state.
  bool in_line_ = false;
  bool after_cr_ = false;  // an LF now would be the rest of a CR LF line end
  bool text_ended_ = false;

  // Positions count the bytes of the text from the first one appended, at
  // position 1; they never change. text_ holds the bytes after the first
  // |dropped_|, which nothing looks at again; the pending text is what
  // follows position |front_|, the last byte cut off.
  std::string text_;
  uint64_t dropped_ = 0;
  uint64_t front_ = 0;

  // The text's size that the file is expected to give, and how much of it
  // has been fed so far.
  uint64_t expected_size_ = 0;
  uint64_t fed_ = 0;

  // Where the next search begins: after this many bytes of the pending text.
  uint64_t search_after_ = 0;

  // The last terminator judged, and whether a follower comes after it.
  uint64_t last_terminator_ = 0;
  bool last_followed_ = false;

  // The followed terminators after the front that end a sentence whatever
  // the front, and those that end one only once their opener is cut off,
  // in the order of the text.
  std::deque<uint64_t> sentence_ends_;
  std::deque<OpenerBound> opener_bound_;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_SENTENCE_CUTTER_H_
