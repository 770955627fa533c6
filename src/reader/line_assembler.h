#ifndef VOXIRA_SRC_READER_LINE_ASSEMBLER_H_
#define VOXIRA_SRC_READER_LINE_ASSEMBLER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "reader/byte_buffer.h"

namespace voxira {

// What appending a piece of the file made.
struct AppendedLines {
  // The 1-based position in the text of the last byte of each line that
  // ended, in order: the text's size when the line ended.
  std::vector<uint64_t> line_ends;

  void Clear() { line_ends.clear(); }
};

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
  // Appends to |*text| what |bytes| adds to it, and notes in |*made| where
  // lines ended (|*made| is only added to).
  void Append(std::string_view bytes, ByteBuffer* text, AppendedLines* made);

  // The file has no more bytes: true when that ends a line.
  bool Finish();

  // True once a 0x1A has ended the text.
  bool TextEnded() const { return text_ended_; }

  // True while a line has begun and not ended.
  bool InLine() const { return in_line_; }

 private:
  static size_t TakeAsTheyStand(std::string_view bytes, size_t text_size, AppendedLines* made);

  bool in_line_ = false;
  bool after_cr_ = false;  // an LF now would be the rest of a CR LF line end
  bool text_ended_ = false;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_LINE_ASSEMBLER_H_
