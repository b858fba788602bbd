#pragma once
// Owners of the COM resources the automation layer handles: interface references, BSTRs, VARIANTs and
// SAFEARRAYs, each released exactly once on every path. Windows only.

#include <oaidl.h>
#include <oleauto.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/base/win32.hpp"

namespace tinkerly::plat::com {

// One reference to an interface.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  // Takes over a reference the caller got (an out-parameter), without AddRef.
  static Ptr adopt(T* p) {
    Ptr out;
    out.p_ = p;
    return out;
  }
  Ptr(const Ptr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ptr& operator=(Ptr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ptr() { reset(); }
  void reset() {
    if (auto* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For an out-parameter: drops what is held first.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

 private:
  T* p_ = nullptr;
};

inline std::string to_utf8(const wchar_t* text, std::size_t length) {
  return platform::win::narrow(std::wstring_view(text, length));
}

inline std::wstring to_wide(std::string_view text) { return platform::win::widen(text); }

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view text) {
    std::wstring wide = to_wide(text);
    b_ = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { ::SysFreeString(b_); }
  BSTR get() const { return b_; }
  BSTR* put() {
    ::SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  // A null BSTR is the empty text.
  std::string utf8() const { return b_ ? to_utf8(b_, ::SysStringLen(b_)) : std::string(); }

 private:
  BSTR b_ = nullptr;
};

class Variant {
 public:
  Variant() { ::VariantInit(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { ::VariantClear(&v_); }
  VARIANT* put() {
    ::VariantClear(&v_);
    return &v_;
  }
  const VARIANT& get() const { return v_; }
  VARIANT& get() { return v_; }

 private:
  VARIANT v_;
};

class SafeArray {
 public:
  explicit SafeArray(SAFEARRAY* a = nullptr) : a_(a) {}
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;
  ~SafeArray() {
    if (a_) ::SafeArrayDestroy(a_);
  }
  SAFEARRAY* get() const { return a_; }
  SAFEARRAY** put() {
    if (a_) ::SafeArrayDestroy(a_);
    a_ = nullptr;
    return &a_;
  }

 private:
  SAFEARRAY* a_;
};

// SafeArrayAccessData for a scope.
class ArrayData {
 public:
  explicit ArrayData(SAFEARRAY* a) : a_(a) {
    if (FAILED(::SafeArrayAccessData(a_, &data_))) data_ = nullptr;
  }
  ArrayData(const ArrayData&) = delete;
  ArrayData& operator=(const ArrayData&) = delete;
  ~ArrayData() {
    if (data_) ::SafeArrayUnaccessData(a_);
  }
  void* get() const { return data_; }

 private:
  SAFEARRAY* a_;
  void* data_ = nullptr;
};

}  // namespace tinkerly::plat::com
