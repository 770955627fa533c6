// Reading a text file aloud: the file is read in blocks, decoded, and cut
// into chunks as it arrives.

#include "reader/file_reader.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "common/text.h"
#include "reader/file_decoder.h"
#include "reader/sentence_cutter.h"

namespace voxira {

namespace {

constexpr size_t kMaxOpenedName = 255;
constexpr size_t kReadSize = 64 * 1024;

// A pipe's writer that has said nothing more for this long, while text is
// waiting, has paused: a log followed with tail -f, a build's progress
// lines. What has come is spoken then, sentence end or not.
constexpr auto kWriterPause = std::chrono::milliseconds(500);

// The most text a pipe's reading holds while no sentence ends: the piece the
// speech takes at a time. An endless line (yes | voxira /dev/stdin) is spoken
// a piece at a time, in memory that does not grow.
constexpr size_t kMostHeldFromPipe = 16 * 1024;

// True when |text| holds nothing the speech would say: blanks, line ends and
// NUL bytes, which it reads as spaces.
bool SaysNothing(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '\0' || IsBlankByte(c); });
}

// Reads a pipe aloud by the reading rules, as its text comes. Where the
// writer pauses with text waiting, or the waiting text has grown to
// kMostHeldFromPipe, that text is spoken as the end of a file would speak
// it, and what comes after is read as if it began a file of its own.
void ReadPipeAloud(OpenFile& file, const UpperCaseFunction& upper_case, const AnsiCharacters& ansi,
                   const SpeakChunkFunction& speak_chunk) {
  const CharClasses classes = ClassesFor(upper_case);
  std::unique_ptr<SentenceCutter> cutter(new SentenceCutter(classes));
  FileDecoder decoder(ansi);
  const SentenceCutter::ChunkSink speak = [&](std::string_view chunk) {
    speak_chunk(chunk, decoder.text_encoding());
  };
  const auto speak_waiting = [&] {
    cutter->Finish(speak);
    const std::string_view rest = cutter->Pending();
    if (!SaysNothing(rest)) speak(rest);
    cutter.reset(new SentenceCutter(classes));
  };
  const auto feed = [&](std::string_view text) {
    while (!text.empty() && !cutter->TextEnded()) {
      // A byte becomes at most two of the text (LF becomes CR LF), and a
      // line begins with a CR LF of its own: a piece of this size cannot
      // take the waiting text past the limit.
      const size_t room = kMostHeldFromPipe - cutter->Pending().size();
      const std::string_view piece = text.substr(0, (room - 2) / 2);
      cutter->Feed(piece, speak);
      text.remove_prefix(piece.size());
      if (kMostHeldFromPipe - cutter->Pending().size() < 4) speak_waiting();
    }
  };
  std::unique_ptr<char[]> buffer(new char[kMostHeldFromPipe]);
  while (!cutter->TextEnded()) {
    const bool waiting = !SaysNothing(cutter->Pending());
    const int64_t got = waiting ? file.ReadWithin(buffer.get(), kMostHeldFromPipe, kWriterPause)
                                : file.Read(buffer.get(), kMostHeldFromPipe);
    if (got == OpenFile::kNothingYet) {
      speak_waiting();
      continue;
    }
    if (got <= 0) break;
    // A pipe's writer may pause for as long as it likes: its first piece
    // decides how it is read, so that no sentence waits for the rest of the
    // first 64 KiB.
    feed(decoder.Decode(std::string_view(buffer.get(), static_cast<size_t>(got))));
    feed(decoder.DecideNow());
  }
  feed(decoder.Finish());
  cutter->Finish(speak);
  const std::string_view rest = cutter->Pending();
  if (!SaysNothing(rest)) speak(rest);
}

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
  if (file->ArrivesOverTime()) {
    ReadPipeAloud(*file, upper_case, ansi, speak_chunk);
    return;
  }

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
  }
  feed(decoder.Finish());
  cutter.Finish(speak);
  // Nothing of the file is lost: the text after the last cut is spoken too.
  const std::string_view rest = cutter.Pending();
  if (!IsBlank(rest)) speak(rest);
}

}  // namespace voxira
