#ifndef VOXIRA_SRC_SPEECH_WIN32_VARIANT_NUMBER_H_
#define VOXIRA_SRC_SPEECH_WIN32_VARIANT_NUMBER_H_

// Automation values read as numbers, as the speech engine's answers are read.

#include <oaidl.h>
#include <windows.h>

namespace voxira {

// An automation value read as a number, the way the speech engine's answers
// are read: a boolean gives 0 for false and non-zero for true; integers of
// every width, single and double reals, currency and dates give their value;
// a by-reference value gives the value it points to. Everything else (empty,
// null, strings, which are not parsed, objects, arrays) gives 0.
double VariantAsNumber(const VARIANT& value);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_WIN32_VARIANT_NUMBER_H_
