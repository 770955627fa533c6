#ifndef VOXIRA_TESTS_WINE_UNIT_COUNTED_OBJECT_H_
#define VOXIRA_TESTS_WINE_UNIT_COUNTED_OBJECT_H_

#include <windows.h>

namespace voxira {

// A COM object that only counts its references, so that a test can see each
// one taken and let go.
class CountedObject : public IUnknown {
 public:
  virtual ~CountedObject() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  LONG references = 1;
};

}  // namespace voxira

#endif  // VOXIRA_TESTS_WINE_UNIT_COUNTED_OBJECT_H_
