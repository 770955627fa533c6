/*
 * Serves lines from one buffer, refilled by Fill only when used up. AtEnd must come before each
 * line, as it alone sets in_line_; NextPiece is then called until false. A piece points into the
 * buffer, so the next refill overwrites it.
 */
#include "reader/line_reader.h"

#include <cstring>

namespace voxira {

namespace {

constexpr char kEndOfText = 0x1A;

}  // namespace

LineReader::LineReader(OpenFile& file, size_t buffer_size)
    : file_(file), buffer_(new char[buffer_size]), capacity_(buffer_size) {}

bool LineReader::Fill() {
  if (position_ < length_) return true;
  const int64_t got = file_.Read(buffer_.get(), capacity_);
  position_ = 0;
  // A failed read, being negative, leaves the buffer empty just as the end does.
  length_ = got > 0 ? static_cast<size_t>(got) : 0;
  return length_ > 0;
}

bool LineReader::AtEnd() {
  if (after_cr_) {
    // An LF right after a CR belongs to the same line end.
    if (!Fill()) return true;
    if (buffer_[position_] == '\n') ++position_;
    after_cr_ = false;
  }
  if (!Fill() || buffer_[position_] == kEndOfText) return true;
  in_line_ = true;
  return false;
}

bool LineReader::NextPiece(std::string_view* piece) {
  if (!in_line_) return false;
  if (!Fill()) {
    in_line_ = false;
    return false;
  }
  const char* start = buffer_.get() + position_;
  size_t size = length_ - position_;
  const void* cr = std::memchr(start, '\r', size);
  if (cr != nullptr) size = static_cast<const char*>(cr) - start;
  // Searched only before the CR, so whichever comes first ends the line.
  const void* eot = std::memchr(start, kEndOfText, size);
  if (eot != nullptr) {
    size = static_cast<const char*>(eot) - start;
    in_line_ = false;
    position_ += size;  // the 0x1A stays unread
  } else if (cr != nullptr) {
    in_line_ = false;
    after_cr_ = true;
    // With "ab\rcd" the piece is "ab" and position_ becomes 3, past the CR.
    position_ += size + 1;
  } else {
    position_ += size;
  }
  *piece = std::string_view(start, size);
  return true;
}

}  // namespace voxira
