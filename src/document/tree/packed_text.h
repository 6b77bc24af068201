#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// An immutable, terminated text that takes one pointer in its holder: the length lies in front of the characters.
class PackedText {
 public:
  PackedText() = default;
  explicit PackedText(WideView text) : PackedText({text}) {}
  /// The pieces, one after the other.
  explicit PackedText(std::initializer_list<WideView> pieces);

  WideView view() const {
    if (!block_) return u"";
    uint32_t length;
    std::memcpy(&length, block_.get(), sizeof length);
    return {block_.get() + kHeaderUnits, length};
  }

 private:
  static constexpr size_t kHeaderUnits = sizeof(uint32_t) / sizeof(char16_t);
  std::unique_ptr<char16_t[]> block_;
};

}  // namespace torvi
