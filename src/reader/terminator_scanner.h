#ifndef VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_
#define VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "reader/char_classes.h"
#include "reader/simd_bytes.h"

namespace voxira {

// The byte at the 1-based |position| of |text|.
inline unsigned char ByteAt(std::string_view text, uint64_t position) {
  return static_cast<unsigned char>(text[static_cast<size_t>(position - 1)]);
}

// A terminator and the verdict of the rules on it.
struct Terminator {
  uint64_t position = 0;
  // A space or a CR follows it, or it is the last byte of the text.
  bool followed = false;
  // Only for a followed one: the last opener before it in the text, 0 when
  // there is none. While that opener is part of the text, the one-letter and
  // vowel rules decide; once it has been cut off, the word has no opener
  // before it and is accepted as it stands.
  uint64_t opener = 0;
  bool passes_word_rules = false;

  // Whether it ends a sentence in the text that begins after |front|.
  bool EndsSentenceAfter(uint64_t front) const {
    return followed && (opener <= front || passes_word_rules);
  }
};

// Walks forward over a text and yields each terminator with its verdict
// under the follower, opener, one-letter and vowel rules; the one place
// where these rules are written. Positions are 1-based positions in the
// text handed to Walk. The terminators are found sixty-four bytes at a time;
// the word state (the last opener and whether a vowel follows it) is carried
// from one followed terminator to the next, so each byte is looked at a
// bounded number of times however the text is walked.
//
// The program walks with the fast path; the scalar one looks at one byte at
// a time and is there for the tests, which compare the two.
template <simd::Path kPath = simd::Path::kFast>
class TerminatorScanner {
 public:
  explicit TerminatorScanner(const CharClasses& classes) : classes_(classes) {}

  // Terminators up to |position| are walked over, not handed out.
  void HandOutOnlyAfter(uint64_t position) { hand_out_after_ = position; }

  // Calls |each| with every terminator after the walk's position up to
  // |last| (a position within |text|), in order, until it returns false. The
  // byte after a terminator must be in |text| too, unless it ends the whole
  // text: then it counts as followed. The walk goes on after the last
  // terminator handed out, or after |last|. Every call must be given the
  // same text, perhaps grown at its end. False when |each| stopped the walk.
  template <typename Each>
  bool Walk(std::string_view text, uint64_t last, Each&& each);

  // The first |count| bytes of the text have been dropped: the positions
  // walked so far move down by as many. They must all lie before the front
  // of the text the verdicts are for, so an opener among them no longer
  // counts.
  void DropFront(uint64_t count);

 private:
  void Judge(std::string_view text, Terminator* t);
  // The last opener in |from| to |to| (left alone when there is none), and
  // whether a vowel stands from it, or from |from| when there is none, to |to|.
  void LookAt(std::string_view text, uint64_t from, uint64_t to, uint64_t* last_opener,
              bool* vowel) const;
  // The same for a word the sixteen bytes before |to| do not settle.
  void LookAtLongWord(std::string_view text, uint64_t from, uint64_t to, uint64_t* last_opener,
                      bool* vowel) const;
  bool HasVowel(std::string_view text, uint64_t from, uint64_t to) const;

  const CharClasses& classes_;
  uint64_t walked_ = 0;  // the last position that the walk has passed
  uint64_t hand_out_after_ = 0;

  // The word state up to |word_checked_|: the last opener there (0 for
  // none) and whether a vowel stands from it to there.
  uint64_t word_checked_ = 0;
  uint64_t last_opener_ = 0;
  bool vowel_since_opener_ = false;
};

// Inline, since it runs for every followed terminator and mostly settles
// the word with one look.
template <simd::Path kPath>
inline void TerminatorScanner<kPath>::LookAt(std::string_view text, uint64_t from, uint64_t to,
                                             uint64_t* last_opener, bool* vowel) const {
  // Words are mostly short: one look at the sixteen bytes up to |to| mostly
  // finds the opener, and gives the vowels with it.
  const size_t count = static_cast<size_t>(to - from + 1);
  unsigned openers = 0;
  unsigned vowels = 0;
  if (kPath == simd::Path::kFast && to >= 16 && classes_.HasAsciiVowelsOnly() &&
      simd::WordMasks<kPath>(text.data() + (to - 16), &openers, &vowels)) {
    const unsigned looked_at = (0xFFFFu << (16 - std::min<size_t>(count, 16))) & 0xFFFFu;
    openers &= looked_at;
    vowels &= looked_at;
    if (openers != 0) {
      const int top = 31 - __builtin_clz(openers);
      *last_opener = to - 15 + static_cast<uint64_t>(top);
      *vowel = (vowels >> top) != 0;
      return;
    }
    if (count <= 16) {
      *vowel = vowels != 0;
      return;
    }
  }
  LookAtLongWord(text, from, to, last_opener, vowel);
}

template <simd::Path kPath>
inline void TerminatorScanner<kPath>::Judge(std::string_view text, Terminator* t) {
  // Bring the word state up to the byte before the terminator, looking only
  // at bytes that it has not taken in yet.
  const uint64_t word_end = t->position - 1;
  if (word_end > word_checked_) {
    uint64_t new_opener = 0;
    bool vowel = false;
    LookAt(text, word_checked_ + 1, word_end, &new_opener, &vowel);
    if (new_opener != 0) {
      last_opener_ = new_opener;
      vowel_since_opener_ = vowel;
    } else {
      vowel_since_opener_ = vowel_since_opener_ || vowel;
    }
    word_checked_ = word_end;
  }
  t->opener = last_opener_;
  // A word with no opener before it is accepted as it stands; one letter
  // between the opener and the terminator is an initial; no vowel from the
  // opener to the terminator makes an abbreviation.
  t->passes_word_rules =
      last_opener_ == 0 || (last_opener_ + 2 != t->position && vowel_since_opener_);
}

template <simd::Path kPath>
template <typename Each>
bool TerminatorScanner<kPath>::Walk(std::string_view text, uint64_t last, Each&& each) {
  const uint64_t text_last = text.size();
  uint64_t at = std::max(walked_, hand_out_after_) + 1;
  while (at <= last) {
    // Sixty-four bytes at a time: whether a block holds a terminator goes
    // either way on prose, and is asked a quarter as often as with sixteen.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(64, last - at + 1));
    const char* block = text.data() + (at - 1);
    for (uint64_t terminators = simd::MaskOf64<kTerminators, kPath>(block, count); terminators != 0;
         terminators &= terminators - 1) {
      Terminator t;
      t.position = at + static_cast<unsigned>(__builtin_ctzll(terminators));
      // The byte after the end of the text reads as a space. The last byte
      // is looked up in its place, a terminator and so no follower, so that
      // whether a follower comes costs no branch: it goes either way.
      const uint64_t after = std::min(t.position + 1, text_last);
      t.followed = (t.position == text_last) | classes_.Is(ByteAt(text, after), kFollower);
      if (t.followed) Judge(text, &t);
      if (!each(static_cast<const Terminator&>(t))) {
        walked_ = t.position;
        return false;
      }
    }
    at += count;
  }
  walked_ = std::max(walked_, last);
  return true;
}

template <simd::Path kPath>
void TerminatorScanner<kPath>::DropFront(uint64_t count) {
  auto down = [count](uint64_t position) { return position > count ? position - count : 0; };
  walked_ = down(walked_);
  hand_out_after_ = down(hand_out_after_);
  word_checked_ = down(word_checked_);
  // An opener that was dropped lies before the front: the words after it
  // have none that counts, which is what no opener at all means.
  last_opener_ = down(last_opener_);
}

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_
