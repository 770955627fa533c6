#ifndef VOXIRA_SRC_SPEECH_LINUX_TEXT_PIECES_H_
#define VOXIRA_SRC_SPEECH_LINUX_TEXT_PIECES_H_

// How the engine cuts a long text into the pieces it hands to the
// synthesiser, and how it tells a paragraph break from a text.

#include <cstddef>
#include <string>
#include <string_view>

namespace voxira {

// Length of the next piece of |text| to hand to the synthesiser, at most
// |max_bytes|: the whole text when it fits, else cut after the last sentence
// end (".", "!" or "?" and a blank), else after the last blank, else before a
// UTF-8 sequence, so that a piece ends where a pause would be natural.
// Always at least one byte of a non-empty text.
size_t NextPieceLength(std::string_view text, size_t max_bytes);

// True when |text| holds nothing but blanks and line ends, at least one of
// them: what the reader hands over for a blank line between paragraphs.
bool IsParagraphBreak(std::string_view text);

// Replaces |*piece| by |bytes| with every NUL byte turned into a space, so
// that a NUL in the text cannot cut off the rest.
void CopyPiece(std::string_view bytes, std::string* piece);

// The offset at which the word around byte |offset| of |text| begins: a
// synthesiser may report a word at a byte inside it ("026" of "2026") or at
// the blanks before it. An offset on a blank moves forward to the next
// word, one inside a word back to its start.
size_t WordStartAt(std::string_view text, size_t offset);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_TEXT_PIECES_H_
