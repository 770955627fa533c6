#ifndef VOXIRA_SRC_SPEECH_LINUX_RESUME_POINT_H_
#define VOXIRA_SRC_SPEECH_LINUX_RESUME_POINT_H_

// Where a text whose stream broke is spoken again from.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace voxira {

// Where to speak a text again from when its stream broke in the middle: the
// start of the clause that was being heard, or, when that lies more than
// |longest_repeat| samples back, of the word. Nothing that was not heard
// is passed over, so a word whose start may still have been in the output
// when it broke is spoken again. Positions in the sound are counts of the
// samples written to the stream.
class ResumePoint {
 public:
  // |start|: where the text's speaking began; kept when no word was heard.
  ResumePoint(size_t start, int64_t longest_repeat)
      : start_(start), longest_repeat_(longest_repeat) {}

  // A word begins at byte |offset| of the text, and all the sound before it
  // lies in the first |written| samples. |begins_clause| when it is the
  // first word of a clause.
  void AddWord(size_t offset, bool begins_clause, int64_t written);

  // The first |heard| samples have surely been heard.
  void Heard(int64_t heard);

  // The byte offset to speak the text again from.
  size_t Offset() const;

 private:
  struct Word {
    size_t offset;
    bool begins_clause;
    int64_t written;
  };

  const size_t start_;
  const int64_t longest_repeat_;
  int64_t heard_ = 0;
  // Words whose start may not have been heard yet, in order.
  std::deque<Word> unheard_;
  // The last word and the last clause whose start has been heard.
  bool have_word_ = false;
  bool have_clause_ = false;
  Word word_{0, false, 0};
  Word clause_{0, false, 0};
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_RESUME_POINT_H_
