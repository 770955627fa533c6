#ifndef VOXIRA_SRC_COMMON_CP1252_H_
#define VOXIRA_SRC_COMMON_CP1252_H_

// Code page 1252, the ANSI code page of Western Windows systems: where a
// platform has no ANSI code page of its own, a byte that is not UTF-8 is
// taken to be one of this page, as text written on such a system is.

namespace voxira {

// The character that |byte| stands for in code page 1252. The five bytes
// that the page leaves unassigned stand for the control characters of
// their own value, as the system's conversion has them.
constexpr char32_t Cp1252Character(unsigned char byte) {
  constexpr char32_t kFrom0x80[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
  };
  return byte >= 0x80 && byte < 0xA0 ? kFrom0x80[byte - 0x80] : char32_t{byte};
}

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_CP1252_H_
