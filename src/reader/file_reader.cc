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
                   const AnsiCharacters& ansi, const SpeakChunkFunction& speak_chunk) {
  const std::string opened_name = files.TruncateName(name, kMaxOpenedName);
  if (HasWildcard(opened_name)) return;
  std::unique_ptr<OpenFile> file = files.OpenForReading(opened_name);
  if (!file) return;

  SentenceCutter cutter(ClassesFor(upper_case));
  // The line and sentence rules read the decoded text: the file's bytes as
  // they stand when it is in the ANSI code page, else UTF-8. No chunk comes
  // before the decoder has decided which.
  FileDecoder decoder(ansi);
  const SentenceCutter::ChunkSink speak = [&](std::string_view chunk) {
    speak_chunk(chunk, decoder.text_encoding());
  };
  bool size_told = false;
  const auto feed = [&](std::string_view text) {
    if (text.empty() || cutter.TextEnded()) return;
    if (!size_told && file->SizeHint() > 0) {
      cutter.ExpectFileSize(decoder.TextSizeFor(static_cast<uint64_t>(file->SizeHint())));
      size_told = true;
    }
    cutter.Feed(text, speak);
  };
  std::unique_ptr<char[]> buffer(new char[kReadSize]);
  while (!cutter.TextEnded()) {
    // A failed read ends the reading like the end of the file; what was read
    // before it is still spoken.
    const int64_t got = file->Read(buffer.get(), kReadSize);
    if (got <= 0) break;
    feed(decoder.Decode(std::string_view(buffer.get(), static_cast<size_t>(got))));
    // A pipe's writer may pause for as long as it likes: its first piece
    // decides how it is read, so that no sentence waits for the rest of the
    // first 64 KiB.
    if (file->ArrivesOverTime()) feed(decoder.DecideNow());
  }
  feed(decoder.Finish());
  cutter.Finish(speak);
  // Nothing of the file is lost: the text after the last cut is spoken too.
  const std::string_view rest = cutter.Pending();
  if (!IsBlank(rest)) speak(rest);
}

}  // namespace voxira
