#ifndef VOXIRA_SRC_COMMON_WIN32_COM_H_
#define VOXIRA_SRC_COMMON_WIN32_COM_H_

// Owners of COM's resources on Windows (the apartment, interface pointers,
// BSTRs, VARIANTs, exception records), each released when its owner goes.

#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <cstring>

namespace voxira {

// COM on the calling thread as a single-threaded apartment, for as long as
// this lives. The outcome of CoInitialize is not acted upon: without COM the
// speech engine cannot be created, and that is reported where it happens.
class ComApartment {
 public:
  ComApartment() : initialized_(CoInitialize(nullptr)) {}
  ~ComApartment() {
    // Every successful CoInitialize (S_FALSE included) needs its
    // CoUninitialize; a failed one must not get one.
    if (SUCCEEDED(initialized_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  const HRESULT initialized_;
};

// Owns one reference to a COM interface and releases it when it goes.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  explicit ComPtr(Interface* adopted) : pointer_(adopted) {}
  ~ComPtr() { Reset(); }

  ComPtr(ComPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = other.pointer_;
      other.pointer_ = nullptr;
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // Releases the current reference and returns the slot for a function that
  // hands out a new one (CoCreateInstance, QueryInterface).
  void** Receive() {
    Reset();
    return reinterpret_cast<void**>(&pointer_);
  }

  void Reset() {
    if (pointer_ != nullptr) {
      Interface* const pointer = pointer_;
      pointer_ = nullptr;
      pointer->Release();
    }
  }

 private:
  Interface* pointer_ = nullptr;
};

// Owns a BSTR and frees it when it goes.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(BSTR adopted) : string_(adopted) {}
  ~Bstr() { SysFreeString(string_); }

  Bstr(Bstr&& other) noexcept : string_(other.string_) { other.string_ = nullptr; }
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) {
      SysFreeString(string_);
      string_ = other.string_;
      other.string_ = nullptr;
    }
    return *this;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR get() const { return string_; }

  // Gives up ownership, for a VARIANT that is to own the string.
  BSTR Release() {
    BSTR const string = string_;
    string_ = nullptr;
    return string;
  }

 private:
  BSTR string_ = nullptr;
};

// Owns a VARIANT and clears it (freeing what it holds) when it goes.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }

  Variant(Variant&& other) noexcept {
    std::memcpy(&value_, &other.value_, sizeof value_);
    VariantInit(&other.value_);
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&value_);
      std::memcpy(&value_, &other.value_, sizeof value_);
      VariantInit(&other.value_);
    }
    return *this;
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  static Variant FromDouble(double number) {
    Variant v;
    v.value_.vt = VT_R8;
    v.value_.dblVal = number;
    return v;
  }

  static Variant FromString(Bstr text) {
    Variant v;
    v.value_.vt = VT_BSTR;
    v.value_.bstrVal = text.Release();
    return v;
  }

  // Frees what the value holds and leaves it empty (VT_EMPTY).
  void Clear() {
    VariantClear(&value_);
    VariantInit(&value_);
  }

  // Gives up ownership of the value and leaves this one empty, for an
  // argument array that is to own it.
  VARIANT Detach() {
    VARIANT raw;
    std::memcpy(&raw, &value_, sizeof raw);
    VariantInit(&value_);
    return raw;
  }

  VARIANT* get() { return &value_; }
  const VARIANT& value() const { return value_; }

 private:
  VARIANT value_;
};

// The exception record that IDispatch::Invoke may fill in. The program never
// reads it, but the strings a failing call puts there are still its to free.
class ExceptionRecord {
 public:
  ExceptionRecord() { std::memset(&record_, 0, sizeof record_); }
  ~ExceptionRecord() {
    SysFreeString(record_.bstrSource);
    SysFreeString(record_.bstrDescription);
    SysFreeString(record_.bstrHelpFile);
  }
  ExceptionRecord(const ExceptionRecord&) = delete;
  ExceptionRecord& operator=(const ExceptionRecord&) = delete;

  EXCEPINFO* get() { return &record_; }

 private:
  EXCEPINFO record_;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_WIN32_COM_H_
