#ifndef VOXIRA_SRC_READER_BYTE_BUFFER_H_
#define VOXIRA_SRC_READER_BYTE_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace voxira {

// A growing run of bytes that the reader appends to at its end and drops
// from its front. Appending is inline and does no more than copy the bytes
// while there is room, since a file is appended a line (and a CR LF) at a
// time.
class ByteBuffer {
 public:
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  std::string_view view() const { return std::string_view(data_.get(), size_); }

  void Append(const char* bytes, size_t count) {
    if (count > capacity_ - size_) Grow(count);
    if (count != 0) std::memcpy(data_.get() + size_, bytes, count);
    size_ += count;
  }

  void AppendLineBreak() {
    if (capacity_ - size_ < 2) Grow(2);
    data_[size_] = '\r';
    data_[size_ + 1] = '\n';
    size_ += 2;
  }

  // Drops the first |count| bytes (at most size()).
  void EraseFront(size_t count) {
    std::memmove(data_.get(), data_.get() + count, size_ - count);
    size_ -= count;
  }

  // Makes room for |total| bytes in all, at once.
  void Reserve(size_t total) {
    if (total > capacity_) Reallocate(total);
  }

 private:
  // Doubles the room, or more when |more| bytes do not fit even then.
  void Grow(size_t more) {
    const size_t doubled = capacity_ < 64 ? 128 : capacity_ * 2;
    Reallocate(doubled - size_ >= more ? doubled : size_ + more);
  }

  void Reallocate(size_t capacity) {
    std::unique_ptr<char[]> data(new char[capacity]);
    AdviseLargePages(data.get(), capacity);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  // A text of many megabytes (a file without cuts) is otherwise filled one
  // small page at a time, and on Linux each first touch of a page costs a
  // fault that takes longer than reading the page's bytes: so its room is
  // offered huge pages, which the kernel takes or leaves. Only whole pages
  // inside the room can be given that advice.
  static void AdviseLargePages(char* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kPage = 4096;
    if (size < (uintptr_t{4} << 20)) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kPage - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_BYTE_BUFFER_H_
