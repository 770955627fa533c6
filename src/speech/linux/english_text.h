#ifndef VOXIRA_SRC_SPEECH_LINUX_ENGLISH_TEXT_H_
#define VOXIRA_SRC_SPEECH_LINUX_ENGLISH_TEXT_H_

// How a text is made ready for the English voice.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace voxira {

// A text rewritten for a voice, with the byte of the original text that
// each of its bytes stands for, so that the places a synthesis reports can
// be found in the original.
struct PreparedText {
  std::string text;
  // source[i] is the byte of the original that text[i] came from; one more
  // entry, for the end of the text, holds the original's size.
  std::vector<size_t> source;

  // The byte of the original that byte |at| of the text stands for.
  size_t SourceOf(size_t at) const { return source[at < source.size() ? at : source.size() - 1]; }
};

// The text as it stands.
PreparedText Unchanged(std::string_view text);

// True when |text| holds a letter of a script other than Latin (Greek,
// Cyrillic, Hebrew, Arabic, the Indic scripts, CJK, Hangul and the like):
// text that the English voice cannot read. Characters are decoded as the
// engine decodes them (CharacterOffsets): UTF-8 up to the first sequence
// that is not, one byte each from there on.
bool HoldsOtherScript(std::string_view text);

// |text| with the two clock shapes that the program's keyword commands say,
// a date MM-DD-YYYY and a time HH:MM:SS standing as words of their own, put
// into the words a person says: "03-09-2026" becomes "March ninth, twenty
// twenty-six", "14:03:27" "fourteen hours, three minutes and twenty-seven
// seconds". Digits that make no date or time stay as they are.
PreparedText SayClock(std::string_view text);

// |text| in plain ASCII, for a voice that reads nothing else: letters with
// accents become their base letters ("café" "cafe", "ß" "ss"), curly quotes
// straight ones, dashes a pause, the ellipsis three dots, "€5" and "£5"
// "5 euros" and "5 pounds", other spaces a space; any other character
// becomes a space, so that the words around it stay apart. Control bytes
// other than tab and the line ends become spaces as well.
PreparedText FoldToAscii(std::string_view text);

// |inner|, made from |outer|.text, with its bytes traced back to the text
// that |outer| was made from.
PreparedText Chain(const PreparedText& outer, PreparedText inner);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_ENGLISH_TEXT_H_
