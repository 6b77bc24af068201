#pragma once

#include <utility>

namespace torvi {

class LayoutProperties;

/// A counted reference to a computed style in a StyleCache. Equal styles are one object, so comparing is cheap.
class StyleRef {
 public:
  StyleRef() = default;
  StyleRef(const StyleRef& other);
  StyleRef(StyleRef&& other) noexcept : props_(std::exchange(other.props_, nullptr)) {}
  ~StyleRef();
  StyleRef& operator=(StyleRef other) noexcept {
    std::swap(props_, other.props_);
    return *this;
  }

  const LayoutProperties& operator*() const { return *props_; }
  const LayoutProperties* operator->() const { return props_; }
  explicit operator bool() const { return props_ != nullptr; }
  bool operator==(const StyleRef&) const = default;

 private:
  friend class StyleCache;
  const LayoutProperties* props_ = nullptr;
};

}  // namespace torvi
