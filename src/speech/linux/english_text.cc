// Texts made ready for the English voice, with the byte of the original that
// each byte stands for.

#include "speech/linux/english_text.h"

#include <cstdint>

#include "common/utf8.h"

namespace voxira {

namespace {

// Walks a text character by character as the engine counts characters:
// UTF-8 up to the first sequence that is not valid UTF-8 or that is the
// replacement character, and from there on each byte as a Latin-1
// character, which is how espeak-ng reads 8-bit text.
class Characters {
 public:
  explicit Characters(std::string_view text) : text_(text) {}

  // False at the end; else the character at byte at() is in code() and
  // takes length() bytes.
  bool Next() {
    at_ += length_;
    if (at_ >= text_.size()) return false;
    const unsigned char lead = static_cast<unsigned char>(text_[at_]);
    length_ = bytewise_ ? 1 : Utf8SequenceAt(text_, at_);
    if (length_ == 3 && text_.substr(at_, 3) == "\xEF\xBF\xBD") length_ = 0;
    if (length_ == 0) {
      bytewise_ = true;
      length_ = 1;
    }
    if (length_ == 1) {
      code_ = lead;
      return true;
    }
    code_ = lead & (0x7F >> length_);
    for (size_t i = 1; i < length_; ++i) {
      code_ = (code_ << 6) | (static_cast<unsigned char>(text_[at_ + i]) & 0x3F);
    }
    return true;
  }

  size_t at() const { return at_; }
  size_t length() const { return length_; }
  uint32_t code() const { return code_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  size_t length_ = 0;
  uint32_t code_ = 0;
  bool bytewise_ = false;
};

// Builds a PreparedText piece by piece.
class Builder {
 public:
  // Appends |bytes|, all standing for byte |source| of the original.
  void Add(std::string_view bytes, size_t source) {
    prepared_.text.append(bytes.data(), bytes.size());
    prepared_.source.insert(prepared_.source.end(), bytes.size(), source);
  }

  PreparedText Finish(size_t original_size) {
    prepared_.source.push_back(original_size);
    return std::move(prepared_);
  }

 private:
  PreparedText prepared_;
};

// The base letters of U+00C0 to U+017F, Latin-1's letters and Latin
// Extended-A: what is left of each once its accents are taken off, with the
// letters that have no base letter written as English writes them. The two
// signs in the range, U+00D7 and U+00F7, are said in words instead.
const char* const kLatinBases[] = {
    "A", "A", "A",  "A",  "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",   // U+00C0
    "D", "N", "O",  "O",  "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "Th", "ss",  // U+00D0
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00E0
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",   // U+00F0
    "A", "a", "A",  "a",  "A", "a", "C",  "c", "C", "c", "C", "c", "C", "c", "D",  "d",   // U+0100
    "D", "d", "E",  "e",  "E", "e", "E",  "e", "E", "e", "E", "e", "G", "g", "G",  "g",   // U+0110
    "G", "g", "G",  "g",  "H", "h", "H",  "h", "I", "i", "I", "i", "I", "i", "I",  "i",   // U+0120
    "I", "i", "IJ", "ij", "J", "j", "K",  "k", "k", "L", "l", "L", "l", "L", "l",  "L",   // U+0130
    "l", "L", "l",  "N",  "n", "N", "n",  "N", "n", "n", "N", "n", "O", "o", "O",  "o",   // U+0140
    "O", "o", "OE", "oe", "R", "r", "R",  "r", "R", "r", "S", "s", "S", "s", "S",  "s",   // U+0150
    "S", "s", "T",  "t",  "T", "t", "T",  "t", "U", "u", "U", "u", "U", "u", "U",  "u",   // U+0160
    "U", "u", "U",  "u",  "W", "w", "Y",  "y", "Y", "Z", "z", "Z", "z", "Z", "z",  "s",   // U+0170
};
constexpr uint32_t kFirstLatinBase = 0xC0;
constexpr uint32_t kEndOfLatinBases = 0x180;

// What flite is given for a character outside ASCII that it reads well in
// another form; null for one without such a form.
const char* AsciiFormOf(uint32_t code) {
  switch (code) {
    case 0x00A0:  // no-break space
    case 0x202F:  // narrow no-break space
    case 0x205F:
    case 0x3000:
      return " ";
    case 0x00AD:  // soft hyphen
    case 0x200B:  // zero-width space, joiners, word joiner, byte order mark
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0xFEFF:
      return "";
    case 0x2018:  // single quotation marks and the prime
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
      return "'";
    case 0x201C:  // double quotation marks, the double prime and guillemets
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0x00AB:
    case 0x00BB:
      return "\"";
    case 0x2010:  // hyphens, and the minus sign
    case 0x2011:
    case 0x2212:
      return "-";
    case 0x2012:  // figure, en and em dashes and the horizontal bar: flite
    case 0x2013:  // pauses at a double hyphen between words
    case 0x2014:
    case 0x2015:
      return " -- ";
    case 0x2026:
      return "...";
    case 0x00D7:
      return " times ";
    case 0x00F7:
      return " divided by ";
    case 0x00B0:
      return " degrees ";
    default:
      break;
  }
  if (code >= 0x2000 && code <= 0x200A) return " ";  // the typographic spaces
  // Combining accents, as a decomposed "é" brings them: the base letter
  // before them stays.
  if (code >= 0x0300 && code <= 0x036F) return "";
  if (code >= kFirstLatinBase && code < kEndOfLatinBases)
    return kLatinBases[code - kFirstLatinBase];
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of the number (digits, with "." or "," between digits) at the
// start of |text|, 0 when it does not start with a digit.
size_t NumberLength(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && (IsDigit(text[n]) || ((text[n] == '.' || text[n] == ',') && n > 0 &&
                                                  n + 1 < text.size() && IsDigit(text[n + 1])))) {
    ++n;
  }
  return n;
}

// The currencies whose sign stands in front of the amount in English, and
// their names.
struct Currency {
  uint32_t code;
  const char* one;
  const char* many;
};
constexpr Currency kCurrencies[] = {{0x20AC, " euro", " euros"}, {0x00A3, " pound", " pounds"}};

const Currency* CurrencyOf(uint32_t code) {
  for (const Currency& currency : kCurrencies) {
    if (currency.code == code) return &currency;
  }
  return nullptr;
}

const char* const kOnes[] = {"zero",    "one",     "two",       "three",    "four",
                             "five",    "six",     "seven",     "eight",    "nine",
                             "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                             "fifty", "sixty", "seventy", "eighty", "ninety"};

// 0 to 99 in words: "twenty-six".
std::string TwoDigitWords(int n) {
  if (n < 20) return kOnes[n];
  std::string words = kTens[n / 10];
  if (n % 10 != 0) words += std::string("-") + kOnes[n % 10];
  return words;
}

// 0 to 9999 in words, as a count: "nine hundred and five".
std::string CountWords(int n) {
  std::string words;
  if (n >= 1000) {
    words = TwoDigitWords(n / 1000) + " thousand";
    n %= 1000;
    if (n == 0) return words;
    words += n < 100 ? " and " : " ";
  }
  if (n >= 100) {
    words += TwoDigitWords(n / 100) + " hundred";
    n %= 100;
    if (n == 0) return words;
    words += " and ";
  }
  return words + TwoDigitWords(n);
}

// A year as it is said: "twenty twenty-six", "nineteen oh five", "two
// thousand and nine", "nineteen hundred".
std::string YearWords(int year) {
  if (year < 1000 || (year >= 2000 && year < 2010) || year % 1000 == 0) return CountWords(year);
  const int century = year / 100;
  const int rest = year % 100;
  if (rest == 0) return TwoDigitWords(century) + " hundred";
  if (rest < 10) return TwoDigitWords(century) + " oh " + kOnes[rest];
  return TwoDigitWords(century) + " " + TwoDigitWords(rest);
}

// 1 to 31 as an ordinal: "ninth", "twenty-first".
std::string DayWords(int day) {
  static const char* const kOrdinals[] = {
      "",           "first",      "second",     "third",     "fourth",    "fifth",
      "sixth",      "seventh",    "eighth",     "ninth",     "tenth",     "eleventh",
      "twelfth",    "thirteenth", "fourteenth", "fifteenth", "sixteenth", "seventeenth",
      "eighteenth", "nineteenth", "twentieth"};
  if (day <= 20) return kOrdinals[day];
  if (day % 10 == 0) return "thirtieth";
  return TwoDigitWords(day / 10 * 10) + "-" + kOrdinals[day % 10];
}

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

// The number of |digits| digits at |at| of |text|, or -1 when there are not
// that many there.
int DigitsAt(std::string_view text, size_t at, size_t digits) {
  if (text.size() - at < digits) return -1;
  int value = 0;
  for (size_t i = 0; i < digits; ++i) {
    if (!IsDigit(text[at + i])) return -1;
    value = value * 10 + (text[at + i] - '0');
  }
  return value;
}

// True when a word of |length| bytes at |at| stands on its own: no letter,
// digit or joining sign right before or after it. Punctuation after it
// (the full stop of a sentence) is fine.
bool StandsAlone(std::string_view text, size_t at, size_t length) {
  if (at > 0 && (IsAsciiAlnum(text[at - 1]) || text[at - 1] == '-' || text[at - 1] == ':')) {
    return false;
  }
  const size_t end = at + length;
  if (end >= text.size()) return true;
  const char next = text[end];
  if (IsAsciiAlnum(next)) return false;
  // "03-09-2026-a" or "14:03:27:5" is something else.
  return !((next == '-' || next == ':') && end + 1 < text.size() && IsAsciiAlnum(text[end + 1]));
}

// A date MM-DD-YYYY at |at| in words, or empty when there is none.
std::string DateAt(std::string_view text, size_t at) {
  if (text.size() - at < 10 || text[at + 2] != '-' || text[at + 5] != '-') return "";
  const int month = DigitsAt(text, at, 2);
  const int day = DigitsAt(text, at + 3, 2);
  const int year = DigitsAt(text, at + 6, 4);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0) return "";
  if (!StandsAlone(text, at, 10)) return "";
  return std::string(kMonths[month - 1]) + " " + DayWords(day) + ", " + YearWords(year);
}

// "three minutes", "one minute".
std::string Amount(int count, const char* unit) {
  std::string words = TwoDigitWords(count) + " " + unit;
  if (count != 1) words += "s";
  return words;
}

// A time HH:MM:SS at |at| in words, or empty when there is none. Parts that
// are zero are left out, unless all are.
std::string TimeAt(std::string_view text, size_t at) {
  if (text.size() - at < 8 || text[at + 2] != ':' || text[at + 5] != ':') return "";
  const int hours = DigitsAt(text, at, 2);
  const int minutes = DigitsAt(text, at + 3, 2);
  const int seconds = DigitsAt(text, at + 6, 2);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 60) {
    return "";
  }
  if (!StandsAlone(text, at, 8)) return "";
  std::vector<std::string> parts;
  if (hours > 0 || (minutes == 0 && seconds == 0)) parts.push_back(Amount(hours, "hour"));
  if (minutes > 0) parts.push_back(Amount(minutes, "minute"));
  if (seconds > 0) parts.push_back(Amount(seconds, "second"));
  std::string words = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    words += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  }
  return words;
}

// True for a letter of a script other than Latin, by its block.
bool IsOtherScriptLetter(uint32_t code) {
  struct Range {
    uint32_t first;
    uint32_t last;
  };
  // Greek through Mongolian and the other scripts up to the phonetic
  // extensions; CJK with kana and Yi; Hangul; CJK compatibility; the
  // presentation forms of Hebrew and Arabic; half-width kana and Hangul; the
  // supplementary ideographs.
  static constexpr Range kRanges[] = {
      {0x0370, 0x1CFF}, {0x2E80, 0xA4CF}, {0xA500, 0xA6FF}, {0xA800, 0xABFF}, {0xAC00, 0xD7FF},
      {0xF900, 0xFAFF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFC}, {0xFF66, 0xFFDC}, {0x20000, 0x3FFFF},
  };
  for (const Range& range : kRanges) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

}  // namespace

PreparedText Unchanged(std::string_view text) {
  Builder builder;
  for (size_t i = 0; i < text.size(); ++i) builder.Add(text.substr(i, 1), i);
  return builder.Finish(text.size());
}

bool HoldsOtherScript(std::string_view text) {
  Characters characters(text);
  while (characters.Next()) {
    if (IsOtherScriptLetter(characters.code())) return true;
  }
  return false;
}

PreparedText SayClock(std::string_view text) {
  Builder builder;
  size_t at = 0;
  while (at < text.size()) {
    if (IsDigit(text[at])) {
      std::string words = DateAt(text, at);
      size_t length = 10;
      if (words.empty()) {
        words = TimeAt(text, at);
        length = 8;
      }
      if (!words.empty()) {
        builder.Add(words, at);
        at += length;
        continue;
      }
    }
    builder.Add(text.substr(at, 1), at);
    ++at;
  }
  return builder.Finish(text.size());
}

PreparedText FoldToAscii(std::string_view text) {
  Builder builder;
  Characters characters(text);
  while (characters.Next()) {
    const size_t at = characters.at();
    const uint32_t code = characters.code();
    if (code < 0x80) {
      const char c = static_cast<char>(code);
      const bool control = code < 0x20 && c != '\t' && c != '\n' && c != '\r';
      builder.Add(control || code == 0x7F ? " " : std::string_view(&c, 1), at);
      continue;
    }
    if (const Currency* currency = CurrencyOf(code)) {
      // "€5" is said "5 euros": the amount first, then the name.
      size_t start = at + characters.length();
      if (start < text.size() && text[start] == ' ') ++start;
      const size_t length = NumberLength(text.substr(start));
      if (length == 0) {
        builder.Add(std::string(currency->many) + " ", at);
        continue;
      }
      builder.Add(" ", at);
      builder.Add(text.substr(start, length), start);
      builder.Add(text.substr(start, length) == "1" ? currency->one : currency->many, at);
      // The amount's bytes have been taken: skip them.
      while (characters.at() + characters.length() < start + length && characters.Next()) {
      }
      continue;
    }
    const char* form = AsciiFormOf(code);
    builder.Add(form != nullptr ? form : " ", at);
  }
  return builder.Finish(text.size());
}

PreparedText Chain(const PreparedText& outer, PreparedText inner) {
  for (size_t& source : inner.source) source = outer.SourceOf(source);
  return inner;
}

}  // namespace voxira
