#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace torvi {

/// No computed length is further from zero, so that sums of a few of them cannot overflow.
inline constexpr int kMaxLengthPixels = 1 << 24;

/// A computed length: whole pixels, a percentage that layout resolves, or `auto` (`none` for max-width and max-height).
class Length {
 public:
  /// Zero pixels.
  constexpr Length() = default;
  static constexpr Length Auto() { return {Kind::Auto, 0}; }
  static constexpr Length Pixels(int pixels) { return {Kind::Pixels, static_cast<float>(pixels)}; }
  static constexpr Length Percent(float percent) { return {Kind::Percent, percent}; }

  constexpr bool IsAuto() const { return kind_ == Kind::Auto; }
  constexpr bool IsPixels() const { return kind_ == Kind::Pixels; }
  constexpr bool IsPercent() const { return kind_ == Kind::Percent; }
  constexpr bool IsZero() const { return !IsAuto() && value_ == 0; }

  /// Zero unless the length is of that kind.
  constexpr int pixels() const { return IsPixels() ? static_cast<int>(value_) : 0; }
  constexpr float percent() const { return IsPercent() ? value_ : 0; }

  /// Pixels, with a percentage taken of `base` and rounded towards zero; `auto` gives 0.
  constexpr int Resolve(int base) const {
    if (!IsPercent()) return pixels();
    // The nudge keeps 33.3 % of 1000 from falling short of 333 through the float's rounding.
    const double exact = base * static_cast<double>(value_) / 100 * (1 + 1e-7);
    return static_cast<int>(std::clamp<double>(exact, -kMaxLengthPixels, kMaxLengthPixels));
  }

  /// Nothing for `auto`, and for a percentage of an unknown base.
  constexpr std::optional<int> TryResolve(std::optional<int> base) const {
    if (IsAuto() || (IsPercent() && !base)) return std::nullopt;
    return Resolve(base.value_or(0));
  }

  friend constexpr bool operator==(Length, Length) = default;

 private:
  enum class Kind : uint8_t { Pixels, Percent, Auto };

  constexpr Length(Kind kind, float value) : value_(value), kind_(kind) {}

  float value_ = 0;
  Kind kind_ = Kind::Pixels;
};

/// One value for each side of a box.
template <typename T>
struct Sides {
  T top{};
  T right{};
  T bottom{};
  T left{};

  friend constexpr bool operator==(const Sides&, const Sides&) = default;
};

}  // namespace torvi
