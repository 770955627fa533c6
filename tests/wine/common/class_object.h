#ifndef VOXIRA_TESTS_WINE_COMMON_CLASS_OBJECT_H_
#define VOXIRA_TESTS_WINE_COMMON_CLASS_OBJECT_H_

// The COM plumbing that the tests' in-process servers share: each serves one
// class, whose class object makes its objects.

#include <objbase.h>
#include <windows.h>

namespace voxira_tests {

// The class object of a server's one class. It makes an |Object| (created
// with one reference of its own, given up once it has answered the request)
// and lives as long as the DLL.
template <class Object>
class ClassObject final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Object* made = new Object();
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// DllGetClassObject's answer for a server whose one class, with the id
// |clsid_string|, has the class object |class_object|.
inline HRESULT GetClassObject(const wchar_t* clsid_string, IClassFactory& class_object,
                              REFCLSID clsid, REFIID iid, void** object) {
  CLSID mine;
  CLSIDFromString(const_cast<LPOLESTR>(clsid_string), &mine);
  if (!IsEqualCLSID(clsid, mine)) {
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return class_object.QueryInterface(iid, object);
}

}  // namespace voxira_tests

#endif  // VOXIRA_TESTS_WINE_COMMON_CLASS_OBJECT_H_
