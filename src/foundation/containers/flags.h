#pragma once

#include <initializer_list>
#include <type_traits>

namespace torvi {

/// A set of the values of an enumeration, each of which is a bit mask.
template <class Enum>
class Flags {
 public:
  using Bits = std::underlying_type_t<Enum>;

  constexpr Flags() = default;
  constexpr Flags(Enum flag) : bits_(static_cast<Bits>(flag)) {}
  constexpr Flags(std::initializer_list<Enum> flags) {
    for (Enum flag : flags) Set(flag);
  }
  static constexpr Flags FromBits(Bits bits) { return static_cast<Enum>(bits); }

  /// Whether any of `flags` is in the set.
  constexpr bool Has(Flags flags) const { return (bits_ & flags.bits_) != 0; }
  constexpr bool HasAll(Flags flags) const { return (bits_ & flags.bits_) == flags.bits_; }
  constexpr bool IsEmpty() const { return bits_ == 0; }
  constexpr Bits ToBits() const { return bits_; }

  constexpr void Set(Flags flags, bool on = true) { bits_ = on ? bits_ | flags.bits_ : bits_ & ~flags.bits_; }
  constexpr void Clear(Flags flags) { Set(flags, false); }

  constexpr Flags operator|(Flags other) const { return FromBits(bits_ | other.bits_); }
  constexpr Flags operator&(Flags other) const { return FromBits(bits_ & other.bits_); }
  constexpr Flags& operator|=(Flags other) { return *this = *this | other; }
  constexpr bool operator==(const Flags&) const = default;

 private:
  Bits bits_ = 0;
};

}  // namespace torvi
