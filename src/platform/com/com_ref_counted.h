// The reference count that the device's own COM objects share.
#pragma once

#include <atomic>
#include <cstdint>

namespace torvi::platform {

/// Implements AddRef and Release for a COM interface `Base`: an object starts with one reference, held by whoever
/// made it, and deletes itself when the last one goes. Counts may change on any thread.
template <class Base>
class ComRefCounted : public Base {
 public:
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComRefCounted() = default;

 private:
  std::atomic<uint32_t> references_ = 1;
};

}  // namespace torvi::platform
