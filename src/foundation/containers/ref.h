/*
 * Shares an object through a count kept inside the object itself. A handle raises the count when
 * it takes a pointer and lowers it when it lets go, and the drop to zero deletes the object. Since
 * the count travels with the object, a raw pointer to a held object can be wrapped in a further
 * handle without splitting the ownership.
 */
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

namespace torvi {

/// Base of an object that is shared through Ref and deleted with the last one. For use on one thread.
template <class T>
class RefCounted {
 public:
  void AddRef() const { ++references_; }
  void Release() const {
    if (--references_ == 0) Destroy();
  }
  int RefCount() const { return references_; }

 protected:
  RefCounted() = default;
  // A copy starts at zero, because the handles that hold the source do not point at the copy.
  // Assignment leaves both counts alone for the same reason.
  RefCounted(const RefCounted&) {}
  RefCounted& operator=(const RefCounted&) { return *this; }
  ~RefCounted() = default;

 private:
  // Deletes as T because the destructor here is protected and not virtual. If the object is of a
  // class derived from T, T's own destructor has to be virtual.
  [[gnu::noinline]] void Destroy() const { delete static_cast<const T*>(this); }

  mutable int references_ = 0;
};

/// A counted reference to anything with AddRef and Release.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  // The count stays as it is: the reference changes hands and the source becomes null.
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
  requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}
  ~Ref() {
    if (object_) object_->Release();
  }

  // The by-value parameter does the counting. After the swap it holds the old object and releases
  // it on return, when the new one is already held, so self-assignment cannot delete the object.
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const Ref& other) const { return object_ == other.object_; }
  bool operator==(const T* other) const { return object_ == other; }

 private:
  T* object_ = nullptr;
};

template <class T, class... Arguments>
Ref<T> MakeRef(Arguments&&... arguments) {
  return Ref<T>(new T(std::forward<Arguments>(arguments)...));
}

}  // namespace torvi
