#ifndef VOXIRA_SRC_READER_LINE_ASSEMBLER_H_
#define VOXIRA_SRC_READER_LINE_ASSEMBLER_H_

#include <cstddef>
#include <string_view>

#include "reader/byte_buffer.h"

namespace voxira {

// Turns the bytes of a text file into the text the reading loop builds from
// its lines, whatever pieces the file arrives in:
//   - CR ends a line, and so does CR LF, also when the pair falls across two
//     pieces; a lone LF is an ordinary byte of the line;
//   - 0x1A ends the line before it and the text: nothing from it on is read;
//   - the end of the file ends the last line (Finish);
//   - every line is appended behind a CR LF, with each LF in it turned into
//     CR LF.
// The bytes between two special ones are appended as one block.
class LineAssembler {
 public:
  // Appends to |*text| what the front of |*bytes| adds to it, up to and
  // including the end of the next line, and takes those bytes off |*bytes|.
  // True when a line ended, false when |*bytes| ran out first (more of the
  // line may still come) or when the text has ended. A CR LF appended right
  // behind another makes a blank line: the offset in |*text| of the first
  // byte of the last one made goes to |*blank_line|, which is left alone
  // when none was made.
  bool AppendUpToLineEnd(std::string_view* bytes, ByteBuffer* text, size_t* blank_line);

  // The file has no more bytes: true when that ends a line.
  bool Finish();

  // True once a 0x1A has ended the text.
  bool TextEnded() const { return text_ended_; }

  // True while a line has begun and not ended.
  bool InLine() const { return in_line_; }

 private:
  bool in_line_ = false;
  bool after_cr_ = false;  // an LF now would be the rest of a CR LF line end
  bool text_ended_ = false;
};

// Appends CR LF to |*text|, noting in |*blank_line| where a blank line
// begins when it makes one.
inline void AppendLineBreak(ByteBuffer* text, size_t* blank_line) {
  if (text->EndsWithLineBreak()) *blank_line = text->size() - 2;
  text->AppendLineBreak();
}

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_LINE_ASSEMBLER_H_
