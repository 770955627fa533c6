#ifndef VOXIRA_SRC_READER_LINE_READER_H_
#define VOXIRA_SRC_READER_LINE_READER_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "reader/file_system.h"

namespace voxira {

// Reads a text file line by line, handing out each line in pieces so that a
// line of any length needs no more memory than the read buffer. A line ends
// at CR or CR LF (also when the pair falls across two reads); a lone LF is
// an ordinary byte; 0x1A ends the text and stays unread.
class LineReader {
 public:
  explicit LineReader(OpenFile& file, size_t buffer_size = 64 * 1024);

  // True when no byte is left to read, the next byte is 0x1A, or reading
  // fails. When false, a line is ready to be read with NextPiece.
  bool AtEnd();

  // The next piece of the current line, without its line end. False once the
  // line has ended. A read failure ends the line where it happened; what was
  // read before it is kept.
  bool NextPiece(std::string_view* piece);

 private:
  bool Fill();

  OpenFile& file_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t position_ = 0;
  size_t length_ = 0;
  bool in_line_ = false;
  bool after_cr_ = false;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_LINE_READER_H_
