// The owners of COM pointers, VARIANTs and handles: each resource is let go
// exactly once, whichever way its owner goes.

#include <gtest/gtest.h>

#include <string>

#include "common/win32/com.h"
#include "kit/temp_folder.h"
#include "reader/win32/handles.h"
#include "unit/counted_object.h"

namespace voxira {
namespace {

TEST(ComWrappersTest, ComPtrReleasesItsReferenceOnce) {
  // The object starts with one reference, the test's own. AddRef adds the one that the ComPtr
  // below takes over without counting it again.
  CountedObject object;
  object.AddRef();
  {
    ComPtr<IUnknown> first(&object);
    ComPtr<IUnknown> second(std::move(first));
    EXPECT_FALSE(first);
    ComPtr<IUnknown> third;
    third = std::move(second);
    // Two moves have left the count at 2: the test's reference and the one now in third.
    EXPECT_EQ(object.references, 2);
  }
  EXPECT_EQ(object.references, 1);

  object.AddRef();
  ComPtr<IUnknown> held(&object);
  held.Receive();
  EXPECT_EQ(object.references, 1) << "receiving a new pointer lets go of the old one";
}

TEST(ComWrappersTest, VariantReleasesWhatItHolds) {
  CountedObject object;
  // Every call adds one reference and gives it to the Variant, so the count is 2 for as long as
  // the result holds it.
  auto holding = [&object] {
    object.AddRef();
    Variant v;
    v.get()->vt = VT_UNKNOWN;
    v.get()->punkVal = &object;
    return v;
  };
  { Variant gone = holding(); }
  EXPECT_EQ(object.references, 1) << "destroyed";

  Variant cleared = holding();
  cleared.Clear();
  EXPECT_EQ(object.references, 1) << "cleared";
  EXPECT_EQ(cleared.value().vt, VT_EMPTY);

  Variant moved_from = holding();
  Variant moved_to(std::move(moved_from));
  EXPECT_EQ(moved_from.value().vt, VT_EMPTY);
  EXPECT_EQ(object.references, 2);

  VARIANT raw = moved_to.Detach();
  EXPECT_EQ(moved_to.value().vt, VT_EMPTY);
  EXPECT_EQ(object.references, 2) << "detaching hands the reference over";
  // raw is a plain VARIANT with no destructor, so the detached reference has to be let go by hand.
  VariantClear(&raw);
  EXPECT_EQ(object.references, 1);
}

TEST(ComWrappersTest, UniqueHandleClosesOnce) {
  kit::TempFolder folder;
  ASSERT_TRUE(folder.made());
  HANDLE raw = CreateFileA((folder.path() + "handle test").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(raw, INVALID_HANDLE_VALUE);
  DWORD flags = 0;
  {
    UniqueFileHandle first(raw);
    UniqueFileHandle second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_TRUE(GetHandleInformation(raw, &flags)) << "still open";
  }
  // The raw value is only probed here. No handle is opened in between that could be given the same
  // value.
  EXPECT_FALSE(GetHandleInformation(raw, &flags)) << "closed with its last owner";
}

UINT CurrentErrorMode() {
  // SetErrorMode returns the mode it replaces, so the mode is read by setting 0 and putting the
  // old one straight back.
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  return mode;
}

TEST(ComWrappersTest, QuietErrorModeRestoresThePreviousMode) {
  const UINT outer = CurrentErrorMode();
  // This flag is not among the quiet ones, so the exact comparison below shows that the mode is
  // replaced, not added to.
  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  {
    QuietErrorMode quiet;
    EXPECT_EQ(CurrentErrorMode(),
              static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
  }
  EXPECT_EQ(CurrentErrorMode(), static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
  // The error mode belongs to the whole process and would otherwise carry over into later tests.
  SetErrorMode(outer);
}

}  // namespace
}  // namespace voxira
