// The object root with its interlocked count, and the wrappers that make a class a creatable
// COM object: CKVComObject (plain), CKVComPolyObject (aggregatable) and CKVComContainedObject.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "provider/commap.h"

namespace pz {

// The thread model of every object here: interlocked counts, no lock.
struct CKVComMultiThreadModelNoCS {
  static std::int32_t Increment(std::atomic<std::int32_t>* value) {
    return value->fetch_add(1, std::memory_order_acq_rel) + 1;
  }
  static std::int32_t Decrement(std::atomic<std::int32_t>* value) {
    return value->fetch_sub(1, std::memory_order_acq_rel) - 1;
  }
};

// The shared state of an object: its count or, in a contained object, the outer IUnknown.
// Classes with several interface sub-objects derive from it virtually, so all share one count.
class CKVComObjectRootBase {
 public:
  virtual ~CKVComObjectRootBase() = default;

  std::int32_t refCount() const { return refCount_.load(std::memory_order_acquire); }
  // Raises the count unless it has reached 0: an object whose final release has begun is
  // never handed out again.
  bool tryAddRef() {
    std::int32_t count = refCount_.load(std::memory_order_acquire);
    while (count > 0) {
      if (refCount_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
    }
    return false;
  }

  // Called once the count of a live object has fallen to 0, before it is destroyed.
  void finalRelease() {}
  // Called by CKVComPolyObject while the object is held one count up; S_OK keeps the object.
  HRESULT finalConstruct() { return S_OK; }

 protected:
  CKVComObjectRootBase() = default;
  CKVComObjectRootBase(const CKVComObjectRootBase&) = delete;
  CKVComObjectRootBase& operator=(const CKVComObjectRootBase&) = delete;

  std::atomic<std::int32_t> refCount_{0};
  IUnknown* outerUnknown_ = nullptr;

  template <class T>
  friend class CKVComObject;
  template <class T>
  friend class CKVComContainedObject;
  template <class T>
  friend class CKVComPolyObject;
};

template <class ThreadModel>
class CKVComObjectRootEx : public CKVComObjectRootBase {
 public:
  std::int32_t internalAddRef() { return ThreadModel::Increment(&refCount_); }
  std::int32_t internalRelease() { return ThreadModel::Decrement(&refCount_); }
};

using CKVComObjectRoot = CKVComObjectRootEx<CKVComMultiThreadModelNoCS>;

// T's map, read once.
template <class T>
const FlatInterfaceMap& FlatMapOf() {
  static const FlatInterfaceMap map(T::interfaceMap());
  return map;
}

// T made creatable: T's map answers QueryInterface, the root counts, the final Release
// destroys. T supplies `static const InterfaceMapEntry* interfaceMap()`.
template <class T>
class CKVComObject final : public T {
 public:
  template <typename... Args>
  explicit CKVComObject(Args&&... args) : T(static_cast<Args&&>(args)...) {}
  // Reference counting while T is torn down must not start a second destruction.
  ~CKVComObject() override { this->refCount_.store(1, std::memory_order_relaxed); }

  // A new object with count 0 in *out (not AddRef'd); E_OUTOFMEMORY and null when allocation
  // or construction fails.
  template <typename... Args>
  static HRESULT CreateInstance(CKVComObject** out, Args&&... args) {
    *out = nullptr;
    try {
      *out = new CKVComObject(static_cast<Args&&>(args)...);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    return FlatMapOf<T>().query(static_cast<T*>(this), iid, out);
  }
  std::uint32_t DK_STDCALL AddRef() override {
    return static_cast<std::uint32_t>(this->internalAddRef());
  }
  std::uint32_t DK_STDCALL Release() override {
    std::int32_t count = this->internalRelease();
    if (count == 0) {
      T::finalRelease();
      delete this;
    }
    return static_cast<std::uint32_t>(count);
  }
};

// The part of a polymorphic object that carries T: its IUnknown goes to the outer object.
template <class T>
class CKVComContainedObject final : public T {
 public:
  explicit CKVComContainedObject(IUnknown* outer) { this->outerUnknown_ = outer; }

  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    HRESULT hr = this->outerUnknown_->QueryInterface(iid, out);
    if (hr < 0 && this->outerUnknown_ != ownUnknown()) {
      hr = FlatMapOf<T>().query(static_cast<T*>(this), iid, out);
    }
    return hr;
  }
  std::uint32_t DK_STDCALL AddRef() override { return this->outerUnknown_->AddRef(); }
  std::uint32_t DK_STDCALL Release() override { return this->outerUnknown_->Release(); }

  // The IUnknown of T's first map entry.
  IUnknown* ownUnknown() {
    return reinterpret_cast<IUnknown*>(reinterpret_cast<char*>(static_cast<T*>(this)) +
                                       T::interfaceMap()->data);
  }
};

// An object that lives inside an outer object (aggregated) or on its own; its own IUnknown is
// the object's identity when it is not aggregated.
template <class T>
class CKVComPolyObject : public IUnknown {
 public:
  explicit CKVComPolyObject(IUnknown* outer) : contained(outer ? outer : this) {}
  virtual ~CKVComPolyObject() { refCount_.store(1, std::memory_order_relaxed); }

  // A new object with count 0 in *out; on failure *out is null and nothing stays allocated.
  static HRESULT CreateInstance(IUnknown* outer, CKVComPolyObject** out) {
    *out = nullptr;
    CKVComPolyObject* object = nullptr;
    try {
      object = new CKVComPolyObject(outer);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    // Held one count up, so that calls made while it finishes cannot destroy it.
    object->refCount_.fetch_add(1, std::memory_order_acq_rel);
    HRESULT hr = object->contained.finalConstruct();
    object->refCount_.fetch_sub(1, std::memory_order_acq_rel);
    if (hr != S_OK) {
      delete object;
      return hr;
    }
    *out = object;
    return S_OK;
  }

  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return FlatMapOf<T>().query(static_cast<T*>(&contained), iid, out);
  }
  std::uint32_t DK_STDCALL AddRef() override {
    return static_cast<std::uint32_t>(refCount_.fetch_add(1, std::memory_order_acq_rel) + 1);
  }
  std::uint32_t DK_STDCALL Release() override {
    std::int32_t count = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return static_cast<std::uint32_t>(count);
  }

  std::int32_t refCount() const { return refCount_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::int32_t> refCount_{0};

 public:
  CKVComContainedObject<T> contained;
};

}  // namespace pz
