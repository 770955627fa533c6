// Reads a VARIANT as a number, following references a bounded number of
// times.

#include "speech/win32/variant_number.h"

namespace voxira {

namespace {

// A by-reference VARIANT may point at another VARIANT; the automation rules
// forbid that one to be a reference again, but an engine could break them.
constexpr int kMaxReferenceDepth = 4;

// The value of |direct| or, for a by-reference value, the one |reference|
// points to.
template <typename T>
double Pick(bool by_reference, T direct, const T* reference) {
  return static_cast<double>(by_reference ? *reference : direct);
}

double NumberOf(const VARIANT& v, int depth) {
  if ((v.vt & (VT_ARRAY | VT_VECTOR)) != 0) return 0;
  const bool r = (v.vt & VT_BYREF) != 0;
  if (r && v.byref == nullptr) return 0;
  switch (v.vt & VT_TYPEMASK) {
    case VT_BOOL:
      return Pick(r, v.boolVal, v.pboolVal);
    case VT_I1:
      // CHAR is a plain char; the automation type is signed.
      return static_cast<signed char>(r ? *v.pcVal : v.cVal);
    case VT_I2:
      return Pick(r, v.iVal, v.piVal);
    case VT_I4:
      return Pick(r, v.lVal, v.plVal);
    case VT_I8:
      return Pick(r, v.llVal, v.pllVal);
    case VT_UI1:
      return Pick(r, v.bVal, v.pbVal);
    case VT_UI2:
      return Pick(r, v.uiVal, v.puiVal);
    case VT_UI4:
      return Pick(r, v.ulVal, v.pulVal);
    case VT_UI8:
      return Pick(r, v.ullVal, v.pullVal);
    case VT_INT:
      return Pick(r, v.intVal, v.pintVal);
    case VT_UINT:
      return Pick(r, v.uintVal, v.puintVal);
    case VT_R4:
      return Pick(r, v.fltVal, v.pfltVal);
    case VT_R8:
      return Pick(r, v.dblVal, v.pdblVal);
    case VT_DATE:
      return Pick(r, v.date, v.pdate);
    case VT_CY:
      // Currency is a 64-bit integer counting ten-thousandths.
      return static_cast<double>(r ? v.pcyVal->int64 : v.cyVal.int64) / 10000.0;
    case VT_VARIANT:
      if (r && depth < kMaxReferenceDepth) return NumberOf(*v.pvarVal, depth + 1);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

double VariantAsNumber(const VARIANT& value) { return NumberOf(value, 0); }

}  // namespace voxira
