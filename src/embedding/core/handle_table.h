#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

namespace torvi {

/// A handle that no other object of its kind has had.
template <class Handle>
Handle NewHandle() {
  static std::atomic<uint32_t> last = 0;
  return static_cast<Handle>(++last);
}

/// Owns the objects that the user interface names by handle, in the order in which they were made.
template <class Handle, class Object>
class HandleTable {
 public:
  HandleTable() = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;
  ~HandleTable() { Clear(); }

  Object& Add(Handle handle, std::unique_ptr<Object> object) { return *(objects_[handle] = std::move(object)); }
  Object* Find(Handle handle) const {
    const auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second.get();
  }
  template <class Predicate>
  Object* FindIf(Predicate matches) const {
    for (const auto& [handle, object] : objects_) {
      if (matches(*object)) return object.get();
    }
    return nullptr;
  }
  /// The object has left the table by the time that it is destroyed.
  std::unique_ptr<Object> Take(Handle handle) {
    auto node = objects_.extract(handle);
    return node ? std::move(node.mapped()) : nullptr;
  }
  void Clear() {
    while (!objects_.empty()) Take(objects_.begin()->first);
  }

  auto begin() const { return objects_.begin(); }
  auto end() const { return objects_.end(); }

 private:
  std::map<Handle, std::unique_ptr<Object>> objects_;
};

}  // namespace torvi
