#pragma once

namespace torvi {

class WeakLink;

/// Base of an object that Weak pointers can follow. It costs one word and never allocates.
class WeakTarget {
 protected:
  WeakTarget() = default;
  WeakTarget(const WeakTarget&) {}
  WeakTarget& operator=(const WeakTarget&) { return *this; }
  ~WeakTarget() { DropWeakPointers(); }

  /// Nulls every Weak that points here; for a destructor that calls out before the base's runs.
  void DropWeakPointers();

 private:
  friend class WeakLink;
  WeakLink* first_link_ = nullptr;
};

/// The untyped part of Weak: a member of its target's chain of pointers.
class WeakLink {
 protected:
  WeakLink() = default;
  WeakLink(const WeakLink& other) { PointAt(other.target_); }
  WeakLink& operator=(const WeakLink& other) {
    PointAt(other.target_);
    return *this;
  }
  ~WeakLink() { PointAt(nullptr); }

  void PointAt(WeakTarget* target);
  WeakTarget* Target() const { return target_; }

 private:
  friend class WeakTarget;
  WeakTarget* target_ = nullptr;
  WeakLink* previous_ = nullptr;
  WeakLink* next_ = nullptr;
};

/// A borrowed pointer that becomes null when its target is destroyed. A pointer to a const target only reads it, but
/// still joins the target's chain.
template <class T>
class Weak : WeakLink {
 public:
  Weak() = default;
  Weak(T* target) { PointAt(Link(target)); }
  Weak& operator=(T* target) {
    PointAt(Link(target));
    return *this;
  }

  T* get() const { return static_cast<T*>(Target()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return Target() != nullptr; }
  bool operator==(const T* other) const { return get() == other; }

 private:
  static WeakTarget* Link(T* target) { return const_cast<WeakTarget*>(static_cast<const WeakTarget*>(target)); }
};

}  // namespace torvi
