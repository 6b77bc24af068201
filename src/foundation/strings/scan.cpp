#include "foundation/strings/scan.h"

#include <algorithm>
#include <climits>
#include <span>
#include <type_traits>

#include "foundation/numbers/double_conversion.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

WideView SkipSpace(WideView text) { return StripSpace(text, TextEnds::Leading); }

/// `set` is what stands between the brackets, without a leading "^".
bool IsInSet(WideView set, char16_t c) {
  for (size_t i = 0; i < set.size(); ++i) {
    const bool is_range = i + 2 < set.size() && set[i + 1] == '-' && set[i] < set[i + 2];
    if (c >= set[i] && c <= set[is_range ? i + 2 : i]) return true;
    if (is_range) i += 2;
  }
  return false;
}

class Scanner {
 public:
  Scanner(WideView input, WideView format, std::span<const ScanTarget> targets)
      : input_(input), format_(format), targets_(targets) {}

  int Run() {
    while (!format_.empty()) {
      const char16_t c = TakeFormat();
      if (UniIsSpace(c))
        input_ = SkipSpace(input_);
      else if (!(c == '%' ? Convert() : Match(c)))
        return assigned_ == 0 && input_failed_ ? -1 : assigned_;
    }
    return assigned_;
  }

 private:
  char16_t TakeFormat() { return format_.empty() ? 0 : std::exchange(format_, format_.substr(1)).front(); }
  bool TakeFormat(char16_t c) { return format_.starts_with(c) && TakeFormat(); }

  bool Match(char16_t c) {
    if (!input_.starts_with(c)) return false;
    input_.remove_prefix(1);
    return true;
  }

  bool Convert() {
    suppressed_ = TakeFormat('*');
    size_t width = 0;
    while (!format_.empty() && IsAsciiDigit(format_.front())) width = width * 10 + (TakeFormat() - '0');
    while (TakeFormat('h') || TakeFormat('l') || TakeFormat('L')) {
    }
    const char16_t letter = TakeFormat();
    if (letter == '%') return Match(letter);
    if (letter != 'c' && letter != '[') input_ = SkipSpace(input_);
    input_failed_ = input_.empty();
    const WideView field = input_.substr(0, width > 0 ? width : letter == 'c' ? 1 : input_.npos);
    switch (letter) {
      case 'd':
      case 'u': return ReadInteger(field, 10);
      case 'i': return ReadInteger(field, 0);
      case 'o': return ReadInteger(field, 8);
      case 'x':
      case 'X':
      case 'p': return ReadInteger(field, 16);
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': return ReadDouble();
      case 'c': return ReadText(field, [](char16_t) { return true; });
      case 's': return ReadText(field, [](char16_t c) { return !UniIsSpace(c); });
      case '[': return ReadSet(field);
      default: return Match(letter);
    }
  }

  // Like C's scanf, the value is not checked for overflow: it wraps around.
  bool ReadInteger(WideView field, int radix) {
    const bool negative = field.starts_with('-');
    size_t length = negative || field.starts_with('+') ? 1 : 0;
    const WideView rest = field.substr(length);
    const bool has_prefix =
        (radix == 0 || radix == 16) && rest.size() >= 2 && rest[0] == '0' && ToLowerAscii(rest[1]) == 'x';
    if (has_prefix) {
      radix = 16;
      length += 2;
    } else if (radix == 0) {
      radix = rest.starts_with('0') ? 8 : 10;
    }
    uint32_t value = 0;
    const size_t first_digit = length;
    for (int digit; length < field.size() && (digit = DigitValue(field[length])) < radix; ++length)
      value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    // A "0x" without digits is the number 0.
    if (length == first_digit && !has_prefix) return Accept(0, value);
    return Accept(length, negative ? 0 - value : value);
  }

  static int DigitValue(char16_t c) {
    if (IsAsciiDigit(c)) return c - '0';
    if (UniIsUpper(c)) return c - 55;
    return UniIsLower(c) ? c - 87 : INT_MAX;
  }

  bool ReadDouble() {
    size_t length = 0;
    const double number = UniStrToDouble(input_, &length);
    return Accept(length, number);
  }

  template <class Predicate>
  bool ReadText(WideView field, Predicate belongs) {
    const size_t length = std::ranges::find_if_not(field, belongs) - field.begin();
    input_failed_ = length == 0;
    return Accept(length, field.substr(0, length));
  }

  bool ReadSet(WideView field) {
    const bool negated = TakeFormat('^');
    const WideView set = format_.substr(0, format_.find(']', 1));
    format_.remove_prefix(std::min(set.size() + 1, format_.size()));
    return ReadText(field, [&](char16_t c) { return IsInSet(set, c) != negated; });
  }

  /// False when the field is empty or its target is missing or of another kind.
  template <class Value>
  bool Accept(size_t length, Value value) {
    if (length == 0) return false;
    input_.remove_prefix(length);
    if (suppressed_) return true;
    if (targets_.empty() || !std::visit([&](auto* target) { return Store(*target, value); }, targets_.front()))
      return false;
    targets_ = targets_.subspan(1);
    ++assigned_;
    return true;
  }

  template <class Target, class Value>
  static bool Store(Target& target, Value value) {
    if constexpr (std::is_integral_v<Target> != std::is_integral_v<Value> ||
                  std::is_class_v<Target> != std::is_class_v<Value>) {
      return false;
    } else {
      if constexpr (std::is_same_v<Target, NarrowString>)
        target = ToLatin1(value);
      else
        target = static_cast<Target>(value);
      return true;
    }
  }

  WideView input_;
  WideView format_;
  std::span<const ScanTarget> targets_;
  int assigned_ = 0;
  bool suppressed_ = false;
  bool input_failed_ = false;
};

}  // namespace

int ScanText(WideView input, WideView format, std::initializer_list<ScanTarget> targets) {
  return Scanner(input, format, targets).Run();
}

}  // namespace torvi
