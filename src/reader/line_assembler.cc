#include "reader/line_assembler.h"

#include <algorithm>

#include "reader/char_classes.h"
#include "reader/simd_bytes.h"

namespace voxira {

// The bytes at the front of |bytes|, within a line, that go into the text as
// they stand: the line's bytes, and each CR LF that ends it when another
// line that does not begin with 0x1A follows in |bytes|, since that pair is
// then the CR LF the next line is appended behind. Notes in |*made| the
// lines that end within them, for a text that holds |text_size| bytes before
// them.
size_t LineAssembler::TakeAsTheyStand(std::string_view bytes, size_t text_size,
                                      AppendedLines* made) {
  size_t next = 0;  // the line bytes before this offset are taken in already
  for (size_t block = 0; block < bytes.size(); block += 64) {
    const size_t count = std::min<size_t>(64, bytes.size() - block);
    for (uint64_t specials = simd::MaskOf64<kLineBytes>(bytes.data() + block, count); specials != 0;
         specials &= specials - 1) {
      const size_t at = block + static_cast<size_t>(__builtin_ctzll(specials));
      if (at < next) continue;  // the LF of a CR LF taken in
      if (at + 2 >= bytes.size() || bytes[at] != '\r' || bytes[at + 1] != '\n' ||
          bytes[at + 2] == '\x1a') {
        return at;
      }
      made->line_ends.push_back(text_size + at);
      next = at + 2;
    }
  }
  return bytes.size();
}

void LineAssembler::Append(std::string_view bytes, ByteBuffer* text, AppendedLines* made) {
  while (!bytes.empty() && !text_ended_) {
    if (after_cr_) {
      after_cr_ = false;
      if (bytes[0] == '\n') {  // the LF of a CR LF line end
        bytes.remove_prefix(1);
        continue;
      }
    }
    if (!in_line_) {
      if (bytes[0] == '\x1a') {
        text_ended_ = true;  // it stays unread
        return;
      }
      // Something other than 0x1A is left, so a line begins here.
      in_line_ = true;
      text->AppendLineBreak();
    }
    const size_t run = TakeAsTheyStand(bytes, text->size(), made);
    text->Append(bytes.data(), run);
    bytes.remove_prefix(run);
    if (bytes.empty()) return;
    // A line byte that the rules must take one at a time.
    const char c = bytes[0];
    bytes.remove_prefix(1);
    if (c == '\n') {
      text->AppendLineBreak();
      continue;
    }
    made->line_ends.push_back(text->size());
    in_line_ = false;
    if (c == '\r') {
      after_cr_ = true;
    } else {
      text_ended_ = true;  // 0x1A; it stays unread
    }
  }
}

bool LineAssembler::Finish() {
  const bool ended = in_line_;
  in_line_ = false;
  return ended;
}

}  // namespace voxira
