/*
 * Checks the conversion of a VARIANT to a double with one table of named cases, each pairing a
 * variant with the exact number expected. A small builder makes the variants, and by-reference
 * ones point at globals that stay alive while the table is read. Types that hold no number, null
 * references and a reference that leads back to itself are all expected to give 0.
 */
#include "speech/win32/variant_number.h"

#include <gtest/gtest.h>

#include <functional>

namespace voxira {
namespace {

// Sets the type tag first, then lets |fill| write the matching union member. The result is a plain
// struct copy and nothing here calls VariantClear, so pointers stay borrowed and several cases can
// share g_string.
VARIANT Of(VARTYPE type, const std::function<void(VARIANT*)>& fill) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  fill(&v);
  return v;
}

// Values that by-reference variants point at; they outlive every case.
LONG g_long = -70000;
VARIANT_BOOL g_true = VARIANT_TRUE;
BSTR g_string = SysAllocString(L"1");
VARIANT g_inner = Of(VT_I2, [](VARIANT* v) { v->iVal = 12; });
// Filled inside the test, since it has to hold its own address.
VARIANT g_loop;

TEST(VariantAsNumberTest, ReadsEveryNumericTypeAndNothingElse) {
  // A by-reference variant that points at itself: the rules forbid it, but
  // an engine could hand it over, and reading it must still end.
  g_loop = Of(VT_BYREF | VT_VARIANT, [](VARIANT* v) { v->pvarVal = &g_loop; });
  struct Case {
    const char* name;
    VARIANT value;
    double want;
  };
  // Values are picked so that a wrong width or sign shows: 60000 read as signed 16-bit would be
  // -5536, and 4000000000 as signed 32-bit would be -294967296. The last entry copies g_loop, so
  // g_loop must be set before this table is built.
  const Case cases[] = {
      {"empty", Of(VT_EMPTY, [](VARIANT*) {}), 0},
      {"null", Of(VT_NULL, [](VARIANT*) {}), 0},
      {"false", Of(VT_BOOL, [](VARIANT* v) { v->boolVal = VARIANT_FALSE; }), 0},
      {"true", Of(VT_BOOL, [](VARIANT* v) { v->boolVal = VARIANT_TRUE; }), -1},
      {"true other than -1", Of(VT_BOOL, [](VARIANT* v) { v->boolVal = 1; }), 1},
      {"I1", Of(VT_I1, [](VARIANT* v) { v->cVal = static_cast<CHAR>(-5); }), -5},
      {"I2", Of(VT_I2, [](VARIANT* v) { v->iVal = -300; }), -300},
      {"I4", Of(VT_I4, [](VARIANT* v) { v->lVal = -70000; }), -70000},
      {"I8", Of(VT_I8, [](VARIANT* v) { v->llVal = 1LL << 40; }), 1099511627776.0},
      {"UI1", Of(VT_UI1, [](VARIANT* v) { v->bVal = 200; }), 200},
      {"UI2", Of(VT_UI2, [](VARIANT* v) { v->uiVal = 60000; }), 60000},
      {"UI4", Of(VT_UI4, [](VARIANT* v) { v->ulVal = 4000000000u; }), 4000000000.0},
      {"UI8", Of(VT_UI8, [](VARIANT* v) { v->ullVal = 1ULL << 63; }), 9223372036854775808.0},
      {"INT", Of(VT_INT, [](VARIANT* v) { v->intVal = -7; }), -7},
      {"UINT", Of(VT_UINT, [](VARIANT* v) { v->uintVal = 7; }), 7},
      {"R4", Of(VT_R4, [](VARIANT* v) { v->fltVal = 0.5f; }), 0.5},
      {"R8", Of(VT_R8, [](VARIANT* v) { v->dblVal = 0.25; }), 0.25},
      {"R8 zero", Of(VT_R8, [](VARIANT* v) { v->dblVal = 0; }), 0},
      {"currency counts ten-thousandths", Of(VT_CY, [](VARIANT* v) { v->cyVal.int64 = 25000; }),
       2.5},
      {"date", Of(VT_DATE, [](VARIANT* v) { v->date = 2.5; }), 2.5},
      {"a string is not parsed", Of(VT_BSTR, [](VARIANT* v) { v->bstrVal = g_string; }), 0},
      {"error code", Of(VT_ERROR, [](VARIANT* v) { v->scode = 1; }), 0},
      {"object", Of(VT_DISPATCH, [](VARIANT* v) { v->pdispVal = nullptr; }), 0},
      {"array", Of(VT_ARRAY | VT_I4, [](VARIANT* v) { v->parray = nullptr; }), 0},
      {"reference to I4", Of(VT_BYREF | VT_I4, [](VARIANT* v) { v->plVal = &g_long; }), -70000},
      {"reference to true", Of(VT_BYREF | VT_BOOL, [](VARIANT* v) { v->pboolVal = &g_true; }), -1},
      {"reference to a variant",
       Of(VT_BYREF | VT_VARIANT, [](VARIANT* v) { v->pvarVal = &g_inner; }), 12},
      {"reference to a string", Of(VT_BYREF | VT_BSTR, [](VARIANT* v) { v->pbstrVal = &g_string; }),
       0},
      {"null reference", Of(VT_BYREF | VT_I4, [](VARIANT* v) { v->plVal = nullptr; }), 0},
      {"reference to an array",
       Of(VT_BYREF | VT_ARRAY | VT_I4, [](VARIANT* v) { v->pparray = nullptr; }), 0},
      {"reference loop", g_loop, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact comparison works because every expected value, such as 2.5 or 2^63, is representable
    // as a double.
    EXPECT_EQ(VariantAsNumber(c.value), c.want);
  }
}

}  // namespace
}  // namespace voxira
