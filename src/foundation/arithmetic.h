// Arithmetic for numbers that come from outside: it saturates or reports, and never overflows.
#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <utility>

namespace torvi {

/// The nearest value that `To` can hold. A fraction is cut off and NaN gives 0.
template <std::integral To, class From>
constexpr To SaturateCast(From value) {
  constexpr To kMin = std::numeric_limits<To>::min();
  constexpr To kMax = std::numeric_limits<To>::max();
  if constexpr (std::floating_point<From>) {
    if (value != value) return 0;
    if (value <= static_cast<From>(kMin)) return kMin;
    if (value >= static_cast<From>(kMax)) return kMax;
  } else {
    if (std::cmp_less(value, kMin)) return kMin;
    if (std::cmp_greater(value, kMax)) return kMax;
  }
  return static_cast<To>(value);
}

template <std::integral T>
constexpr std::optional<T> CheckedAdd(T a, std::type_identity_t<T> b) {
  T sum;
  return __builtin_add_overflow(a, b, &sum) ? std::nullopt : std::optional<T>(sum);
}

template <std::integral T>
constexpr std::optional<T> CheckedMultiply(T a, std::type_identity_t<T> b) {
  T product;
  return __builtin_mul_overflow(a, b, &product) ? std::nullopt : std::optional<T>(product);
}

constexpr int SaturatingAdd(int a, int b) { return SaturateCast<int>(static_cast<long long>(a) + b); }
constexpr int SaturatingSubtract(int a, int b) { return SaturateCast<int>(static_cast<long long>(a) - b); }

/// value × numerator / denominator, towards zero; 0 when the denominator is 0.
constexpr int MultiplyDivide(int value, int numerator, int denominator) {
  return denominator == 0 ? 0 : SaturateCast<int>(static_cast<long long>(value) * numerator / denominator);
}

}  // namespace torvi
