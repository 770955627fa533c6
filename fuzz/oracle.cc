/*
 * Forwards decoding, sentence ends and the reading loop to the literal oracles, but builds the
 * text of a reading itself, so that joined chunks are checked against a second, independent
 * derivation.
 */
#include "oracle.h"

#include "oracle/literal_decoder.h"
#include "oracle/literal_reader.h"

namespace voxira {
namespace fuzz {

int32_t LiteralFindSentenceEnd(const std::string& text, int32_t position,
                               oracle::UpperCasing upper_case) {
  return oracle::FindSentenceEnd(text, position, upper_case);
}

std::vector<std::string> LiteralReadAloud(const std::string& file, oracle::UpperCasing upper_case) {
  return oracle::ReadAloud(file, upper_case);
}

std::string LiteralDecodeFile(const std::string& file) { return oracle::DecodeFile(file); }

TextEncoding LiteralEncodingOfFile(const std::string& file) { return oracle::EncodingOfFile(file); }

std::string LiteralTextRead(const std::string& file) {
  // With no 0x1A, find returns npos and substr keeps everything.
  const std::string text = file.substr(0, file.find('\x1a'));
  std::string read;
  size_t at = 0;
  while (at < text.size()) {
    // Goes before each line, so empty input gives nothing and a final CR opens no further line.
    read += "\r\n";
    for (; at < text.size() && text[at] != '\r'; ++at) {
      if (text[at] == '\n') {
        read += "\r\n";
      } else {
        read += text[at];
      }
    }
    if (at < text.size()) ++at;  // the CR
    // Drops the LF of a CR LF, which would otherwise open the next line and add a second CR LF.
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return read;
}

}  // namespace fuzz
}  // namespace voxira
