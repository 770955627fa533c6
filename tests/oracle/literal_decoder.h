#ifndef VOXIRA_TESTS_ORACLE_LITERAL_DECODER_H_
#define VOXIRA_TESTS_ORACLE_LITERAL_DECODER_H_

// The text the reader makes of a whole file's bytes, written plainly, one
// rule after another:
//   - a byte-order mark decides (FF FE 00 00 and 00 00 FE FF: UTF-32;
//     EF BB BF: UTF-8; FF FE and FE FF: UTF-16) and is dropped;
//   - else the first 64 KiB decide: UTF-8 when they hold more characters
//     beyond ASCII than bytes C2 to F4 that begin none (a character cut by
//     their end counts as neither); UTF-16 when they pass the strict test
//     below in one order;
//     else the ANSI code page, whose file is its text byte for byte;
//   - UTF-8 keeps its well-formed characters, a byte that begins none is
//     its character in the ANSI code page, a character cut off by the end
//     of the file is U+FFFD;
//   - UTF-16 and UTF-32 are decoded unit by unit, and a lone surrogate, a
//     value beyond U+10FFFF and a unit cut off at the end are U+FFFD.

#include <cstdint>
#include <string>
#include <vector>

#include "common/cp1252.h"
#include "common/text.h"

namespace voxira {
namespace oracle {

using AnsiPage = char32_t (*)(unsigned char byte);

inline void AppendUtf8(uint32_t c, std::string* text) {
  if (c < 0x80) {
    *text += static_cast<char>(c);
  } else if (c < 0x800) {
    *text += static_cast<char>(0xC0 + c / 64);
    *text += static_cast<char>(0x80 + c % 64);
  } else if (c < 0x10000) {
    *text += static_cast<char>(0xE0 + c / 4096);
    *text += static_cast<char>(0x80 + c / 64 % 64);
    *text += static_cast<char>(0x80 + c % 64);
  } else {
    *text += static_cast<char>(0xF0 + c / 262144);
    *text += static_cast<char>(0x80 + c / 4096 % 64);
    *text += static_cast<char>(0x80 + c / 64 % 64);
    *text += static_cast<char>(0x80 + c % 64);
  }
}

// |text| as UTF-16 of the order |big_endian|, with its mark when |mark|.
inline std::string Utf16File(const std::u16string& text, bool big_endian, bool mark = true) {
  std::string bytes = !mark ? "" : big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// |text| as UTF-32 of the order |big_endian|, with its mark.
inline std::string Utf32File(const std::u32string& text, bool big_endian) {
  std::string bytes = big_endian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
  for (const char32_t c : text) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? 24 - 8 * i : 8 * i;
      bytes += static_cast<char>((c >> shift) & 0xFF);
    }
  }
  return bytes;
}

enum class FileForm { kAnsi, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

// The value of the well-formed UTF-8 sequence of exactly |bytes|, or -1.
inline int64_t Utf8Value(const std::string& bytes) {
  const size_t n = bytes.size();
  const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (n == 0 || n > 4) return -1;
  const unsigned char lead_mask[] = {0, 0x80, 0xE0, 0xF0, 0xF8};
  const unsigned char lead_bits[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  if ((b(0) & lead_mask[n]) != lead_bits[n]) return -1;
  int64_t value = b(0) & (0x7F >> (n == 1 ? 0 : n));
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return -1;
    value = value * 64 + (b(i) & 0x3F);
  }
  const int64_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < least[n] || value > 0x10FFFF) return -1;
  if (value >= 0xD800 && value <= 0xDFFF) return -1;
  return value;
}

// The length of the well-formed sequence at |at| of |s|, or 0.
inline size_t WholeUtf8At(const std::string& s, size_t at) {
  for (size_t n = 1; n <= 4 && at + n <= s.size(); ++n) {
    if (Utf8Value(s.substr(at, n)) >= 0) return n;
  }
  return 0;
}

// True when |rest| (one to three bytes) is the front of a well-formed
// sequence that is longer than it. Only the second byte of a sequence has a
// range of its own; any later one is 80 to BF.
inline bool IsCutUtf8(const std::string& rest) {
  if (rest.empty() || rest.size() > 3) return false;
  for (size_t n = rest.size() + 1; n <= 4; ++n) {
    for (int second = 0x80; second <= 0xBF; ++second) {
      std::string whole = rest;
      while (whole.size() < n) whole += static_cast<char>(whole.size() == 1 ? second : 0x80);
      if (Utf8Value(whole) >= 0) return true;
    }
  }
  return false;
}

// UTF-8 when the look holds more well-formed characters beyond ASCII than
// bytes from C2 to F4 that begin no well-formed one; a character cut by the
// end of the look counts as neither.
inline bool LookIsUtf8(const std::string& look) {
  size_t characters = 0;
  size_t broken = 0;
  size_t at = 0;
  while (at < look.size()) {
    const size_t n = WholeUtf8At(look, at);
    if (n == 0 && look.size() - at <= 3 && IsCutUtf8(look.substr(at))) break;
    if (n == 0) {
      const int byte = static_cast<unsigned char>(look[at]);
      if (byte >= 0xC2 && byte <= 0xF4) ++broken;
      ++at;
    } else {
      if (n > 1) ++characters;
      at += n;
    }
  }
  return characters > broken;
}

inline std::vector<uint32_t> Units16(const std::string& bytes, size_t from, bool big_endian) {
  std::vector<uint32_t> units;
  for (size_t i = from; i + 1 < bytes.size(); i += 2) {
    const uint32_t first = static_cast<unsigned char>(bytes[i]);
    const uint32_t second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(big_endian ? 256 * first + second : first + 256 * second);
  }
  return units;
}

// The strict test for UTF-16 without a mark: at least 16 units; no unit
// with a zero low byte; no control character but tab, LF, VT, FF and CR; no
// lone surrogate (a high one at the very end may have its low half beyond
// the look); no U+FFFE or U+FFFF; and at least half the units with a zero
// high byte.
inline bool LookIsUtf16(const std::string& look, bool big_endian) {
  const std::vector<uint32_t> u = Units16(look, 0, big_endian);
  if (u.size() < 16) return false;
  size_t zero_high = 0;
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] % 256 == 0) return false;
    if (u[i] < 256) ++zero_high;
    const bool blank = u[i] == 9 || u[i] == 10 || u[i] == 11 || u[i] == 12 || u[i] == 13;
    if (u[i] < 32 && !blank) return false;
    if (u[i] >= 0x7F && u[i] <= 0x9F) return false;
    if (u[i] == 0xFFFE || u[i] == 0xFFFF) return false;
    const bool high = u[i] >= 0xD800 && u[i] <= 0xDBFF;
    const bool low = u[i] >= 0xDC00 && u[i] <= 0xDFFF;
    if (low) return false;
    if (high && i + 1 < u.size()) {
      if (u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return 2 * zero_high >= u.size();
}

struct Decision {
  FileForm form;
  size_t mark;  // its length in bytes, 0 for none
};

inline Decision DecideFile(const std::string& file) {
  const auto starts = [&](const char* mark, size_t n) {
    return file.size() >= n && file.compare(0, n, std::string(mark, n)) == 0;
  };
  if (starts("\xFF\xFE\0\0", 4)) return {FileForm::kUtf32Le, 4};
  if (starts("\0\0\xFE\xFF", 4)) return {FileForm::kUtf32Be, 4};
  if (starts("\xEF\xBB\xBF", 3)) return {FileForm::kUtf8, 3};
  if (starts("\xFF\xFE", 2)) return {FileForm::kUtf16Le, 2};
  if (starts("\xFE\xFF", 2)) return {FileForm::kUtf16Be, 2};
  const std::string look = file.substr(0, 64 * 1024);
  if (LookIsUtf8(look)) return {FileForm::kUtf8, 0};
  if (LookIsUtf16(look, false)) return {FileForm::kUtf16Le, 0};
  if (LookIsUtf16(look, true)) return {FileForm::kUtf16Be, 0};
  return {FileForm::kAnsi, 0};
}

// How the reader's text of |file| is to be read.
inline TextEncoding EncodingOfFile(const std::string& file) {
  return DecideFile(file).form == FileForm::kAnsi ? TextEncoding::kAnsi : TextEncoding::kUtf8;
}

inline std::string DecodeFile(const std::string& file, AnsiPage ansi = Cp1252Character) {
  const Decision decision = DecideFile(file);
  const size_t from = decision.mark;
  std::string text;
  switch (decision.form) {
    case FileForm::kAnsi:
      return file;
    case FileForm::kUtf8:
      for (size_t at = from; at < file.size();) {
        const size_t n = WholeUtf8At(file, at);
        if (n > 0) {
          text += file.substr(at, n);
          at += n;
        } else if (file.size() - at <= 3 && IsCutUtf8(file.substr(at))) {
          AppendUtf8(0xFFFD, &text);
          break;
        } else {
          const char32_t c = ansi(static_cast<unsigned char>(file[at]));
          const bool usable = c >= 0x80 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
          AppendUtf8(usable ? c : 0xFFFD, &text);
          ++at;
        }
      }
      return text;
    case FileForm::kUtf16Le:
    case FileForm::kUtf16Be: {
      const std::vector<uint32_t> units = Units16(file, from, decision.form == FileForm::kUtf16Be);
      for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
          AppendUtf8(0x10000 + (u - 0xD800) * 1024 + (units[i + 1] - 0xDC00), &text);
          ++i;
        } else if (high || low) {
          AppendUtf8(0xFFFD, &text);
        } else {
          AppendUtf8(u, &text);
        }
      }
      if ((file.size() - from) % 2 != 0) AppendUtf8(0xFFFD, &text);  // half a unit at the end
      return text;
    }
    case FileForm::kUtf32Le:
    case FileForm::kUtf32Be: {
      const bool big = decision.form == FileForm::kUtf32Be;
      size_t at = from;
      for (; at + 4 <= file.size(); at += 4) {
        uint32_t c = 0;
        for (int i = 0; i < 4; ++i) {
          const uint32_t b = static_cast<unsigned char>(file[at + (big ? i : 3 - i)]);
          c = c * 256 + b;
        }
        const bool valid = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        AppendUtf8(valid ? c : 0xFFFD, &text);
      }
      if (at != file.size()) AppendUtf8(0xFFFD, &text);  // part of a unit at the end
      return text;
    }
  }
  return text;
}

}  // namespace oracle
}  // namespace voxira

#endif  // VOXIRA_TESTS_ORACLE_LITERAL_DECODER_H_
