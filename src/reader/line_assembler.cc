#include "reader/line_assembler.h"

#include "reader/char_classes.h"
#include "reader/simd_bytes.h"

namespace voxira {

bool LineAssembler::AppendUpToLineEnd(std::string_view* bytes, ByteBuffer* text,
                                      size_t* blank_line) {
  while (!bytes->empty() && !text_ended_) {
    if (after_cr_) {
      after_cr_ = false;
      if ((*bytes)[0] == '\n') {  // the LF of a CR LF line end
        bytes->remove_prefix(1);
        continue;
      }
    }
    const size_t special = simd::FindFirstOf<kLineBytes>(bytes->data(), bytes->size());
    const bool line_byte = special < bytes->size();
    if (!in_line_ && (special > 0 || ((*bytes)[0] != '\x1a'))) {
      // Something other than 0x1A is left, so a line begins here.
      in_line_ = true;
      AppendLineBreak(text, blank_line);
    }
    text->Append(bytes->data(), special);
    if (!line_byte) {
      bytes->remove_prefix(special);
      return false;
    }
    const char c = (*bytes)[special];
    bytes->remove_prefix(special + 1);
    if (c == '\n') {
      AppendLineBreak(text, blank_line);
      continue;
    }
    const bool ended = in_line_;
    in_line_ = false;
    if (c == '\r') {
      after_cr_ = true;
    } else {
      text_ended_ = true;  // 0x1A; it stays unread
    }
    return ended;
  }
  return false;
}

bool LineAssembler::Finish() {
  const bool ended = in_line_;
  in_line_ = false;
  return ended;
}

}  // namespace voxira
