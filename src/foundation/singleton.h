#pragma once

#include <cassert>

namespace torvi {

/// Base of an engine-wide object. Its module owns it; it can be found from construction to destruction.
template <class T>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  static T& Get() {
    assert(instance_);
    return *static_cast<T*>(instance_);
  }

  /// Null before the owning module has started and after it has stopped.
  static T* TryGet() { return static_cast<T*>(instance_); }

 protected:
  Singleton() {
    assert(!instance_);
    instance_ = this;
  }
  ~Singleton() { instance_ = nullptr; }

 private:
  static inline Singleton* instance_ = nullptr;
};

}  // namespace torvi
