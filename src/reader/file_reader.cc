// Reading a text file aloud: the file is read in blocks, decoded, and cut
// into chunks as it arrives.
#include "reader/file_reader.h"

#include "common/text.h"
#include "reader/file_decoder.h"
#include "reader/sentence_cutter.h"

namespace voxira {

namespace {

constexpr size_t kMaxOpenedName = 255;
constexpr size_t kReadSize = 64 * 1024;

}  // namespace

CharClasses ClassesFor(const UpperCaseFunction& upper_case) {
  std::string bytes(256, '\0');
  for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
  upper_case(&bytes);
  unsigned char upper[256];
  for (int b = 0; b < 256; ++b) upper[b] = static_cast<unsigned char>(bytes[b]);
  return CharClasses(upper);
}

void ReadFileAloud(const std::string& name, FileSystem& files, const UpperCaseFunction& upper_case,
                   const SpeakChunkFunction& speak_chunk) {
  const std::string opened_name = files.TruncateName(name, kMaxOpenedName);
  if (HasWildcard(opened_name)) return;
  std::unique_ptr<OpenFile> file = files.OpenForReading(opened_name);
  if (!file) return;

  SentenceCutter cutter(ClassesFor(upper_case));
  // The line and sentence rules read the decoded text: the file's bytes as
  // they stand, or UTF-8 for a file that begins with a byte-order mark.
  FileDecoder decoder;
  bool size_told = false;
  std::unique_ptr<char[]> buffer(new char[kReadSize]);
  while (!cutter.TextEnded()) {
    // A failed read ends the reading like the end of the file; what was read
    // before it is still spoken.
    const int64_t got = file->Read(buffer.get(), kReadSize);
    if (got <= 0) break;
    const std::string_view text =
        decoder.Decode(std::string_view(buffer.get(), static_cast<size_t>(got)));
    if (!size_told && !text.empty() && file->SizeHint() > 0) {
      cutter.ExpectFileSize(decoder.TextSizeFor(static_cast<uint64_t>(file->SizeHint())));
      size_told = true;
    }
    if (!text.empty()) cutter.Feed(text, speak_chunk);
  }
  const std::string_view held_back = decoder.Finish();
  if (!cutter.TextEnded() && !held_back.empty()) cutter.Feed(held_back, speak_chunk);
  cutter.Finish(speak_chunk);
  // Nothing of the file is lost: the text after the last cut is spoken too.
  const std::string_view rest = cutter.Pending();
  if (!IsBlank(rest)) speak_chunk(rest);
}

}  // namespace voxira
