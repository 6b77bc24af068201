#include "foundation/strings/format.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/numbers/double_conversion.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

constexpr int kLargestField = 1 << 20;

/// What stands between a "%" and its letter.
struct Conversion {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero_pad = false;
  bool is_short = false;
  size_t width = 0;
  std::optional<size_t> precision;

  std::string_view Sign(bool negative) const { return negative ? "-" : plus ? "+" : space ? " " : ""; }
};

template <class Char>
class Formatter {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  Formatter(String& out, View format, std::span<const FormatArgument> arguments)
      : out_(out), format_(format), arguments_(arguments) {}

  void Run() {
    while (!format_.empty()) {
      const View literal = format_.substr(0, format_.find('%'));
      out_ += literal;
      format_.remove_prefix(literal.size());
      if (Take('%')) Convert(ReadConversion());
    }
  }

 private:
  bool Take(char c) {
    if (!format_.starts_with(c)) return false;
    format_.remove_prefix(1);
    return true;
  }

  FormatArgument NextArgument() {
    if (arguments_.empty()) return "";
    const FormatArgument argument = arguments_.front();
    arguments_ = arguments_.subspan(1);
    return argument;
  }

  FormatArgument::Integer NextInteger() {
    FormatArgument argument = NextArgument();
    if (const double* number = std::get_if<double>(&argument.value)) argument = DoubleToInt32(*number);
    const auto* integer = std::get_if<FormatArgument::Integer>(&argument.value);
    return integer ? *integer : FormatArgument::Integer{};
  }

  double NextDouble() {
    const FormatArgument argument = NextArgument();
    if (const double* number = std::get_if<double>(&argument.value)) return *number;
    const auto* integer = std::get_if<FormatArgument::Integer>(&argument.value);
    return integer ? static_cast<double>(static_cast<int64_t>(integer->bits)) : 0;
  }

  String NextText(size_t precision) {
    const FormatArgument argument = NextArgument();
    if (std::holds_alternative<FormatArgument::NullText>(argument.value)) {
      constexpr std::string_view kNullText = "(null)";
      return precision < kNullText.size() ? String() : String(kNullText.begin(), kNullText.end());
    }
    if (const View* text = std::get_if<View>(&argument.value)) return String(*text);
    if constexpr (std::is_same_v<Char, char>) {
      if (const auto* text = std::get_if<WideView>(&argument.value)) return ToUtf8(*text);
    } else {
      if (const auto* text = std::get_if<std::string_view>(&argument.value)) return FromUtf8(*text);
    }
    return {};
  }

  int ReadCount() {
    if (Take('*')) return std::clamp(static_cast<int>(NextInteger().bits), -kLargestField, kLargestField);
    int count = 0;
    for (; !format_.empty() && IsAsciiDigit(format_.front()); format_.remove_prefix(1))
      count = std::min(count * 10 + (format_.front() - '0'), kLargestField);
    return count;
  }

  Conversion ReadConversion() {
    Conversion conversion;
    const auto flag = [this](char c, bool& is_set) { return Take(c) && (is_set = true); };
    while (flag('-', conversion.left) || flag('+', conversion.plus) || flag(' ', conversion.space) ||
           flag('#', conversion.alternate) || flag('0', conversion.zero_pad)) {
    }
    const int width = ReadCount();
    conversion.left |= width < 0;
    conversion.width = std::abs(width);
    if (const int precision = Take('.') ? ReadCount() : -1; precision >= 0) conversion.precision = precision;
    while (flag('h', conversion.is_short) || Take('l') || Take('L') || Take('z')) {
    }
    return conversion;
  }

  void Convert(Conversion conversion) {
    if (format_.empty()) return;
    const Char letter = format_.front();
    format_.remove_prefix(1);
    conversion.alternate |= letter == 'p';
    switch (letter) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
      case 'p': return EmitInteger(conversion, static_cast<char>(letter));
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': return EmitDouble(conversion, static_cast<char>(letter));
      case 'c': return EmitPadded(conversion, String(1, static_cast<Char>(NextInteger().bits)));
      case 's': {
        const size_t precision = conversion.precision.value_or(View::npos);
        return EmitPadded(conversion, View(NextText(precision)).substr(0, precision));
      }
      default: out_ += letter;
    }
  }

  void EmitInteger(Conversion conversion, char letter) {
    const bool is_signed = letter == 'd' || letter == 'i';
    const FormatArgument::Integer integer = NextInteger();
    uint64_t value = integer.bits;
    if (conversion.is_short) value = is_signed ? static_cast<int16_t>(value) : static_cast<uint16_t>(value);
    if (!is_signed && !integer.is_64_bit) value = static_cast<uint32_t>(value);
    const bool negative = is_signed && (integer.is_signed || conversion.is_short) && static_cast<int64_t>(value) < 0;
    if (value == 0 && conversion.precision == 0u) return;

    const int radix = is_signed || letter == 'u' ? 10 : letter == 'o' ? 8 : 16;
    NarrowString digits = ToLatin1(UIntToUniStr(negative ? 0 - value : value, radix));
    if (conversion.precision > digits.size()) digits.insert(0, *conversion.precision - digits.size(), '0');
    NarrowString prefix(is_signed ? conversion.Sign(negative) : "");
    if (conversion.alternate && radix == 8 && digits.front() != '0') prefix = "0";
    if (conversion.alternate && radix == 16 && value != 0) prefix = "0x";
    conversion.zero_pad &= !conversion.precision;
    if (letter == 'X') return EmitNumber(conversion, ToUpperAscii(prefix), ToUpperAscii(digits));
    EmitNumber(conversion, prefix, digits);
  }

  void EmitDouble(Conversion conversion, char letter) {
    constexpr size_t kDefaultPrecision = 6;
    const double value = NextDouble();
    if (std::isfinite(value)) {
      const int precision = static_cast<int>(conversion.precision.value_or(kDefaultPrecision));
      return EmitNumber(conversion, conversion.Sign(std::signbit(value)), DoubleToPrintfText(value, letter, precision));
    }
    const NarrowString name = std::isnan(value) ? "nan" : "inf";
    conversion.zero_pad = false;
    EmitNumber(conversion, std::signbit(value) ? "-" : "", IsAsciiUpper(letter) ? ToUpperAscii(name) : name);
  }

  void EmitNumber(const Conversion& conversion, std::string_view prefix, std::string_view digits) {
    String text(prefix.begin(), prefix.end());
    const size_t length = prefix.size() + digits.size();
    if (conversion.zero_pad && !conversion.left && conversion.width > length)
      text.append(conversion.width - length, '0');
    EmitPadded(conversion, text.append(digits.begin(), digits.end()));
  }

  void EmitPadded(const Conversion& conversion, View text) {
    const size_t padding = conversion.width - std::min(conversion.width, text.size());
    out_.append(conversion.left ? 0 : padding, ' ').append(text).append(conversion.left ? padding : 0, ' ');
  }

  String& out_;
  View format_;
  std::span<const FormatArgument> arguments_;
};

}  // namespace

void FormatText(NarrowString& out, std::string_view format, std::initializer_list<FormatArgument> arguments) {
  Formatter<char>(out, format, arguments).Run();
}

void FormatText(WideString& out, WideView format, std::initializer_list<FormatArgument> arguments) {
  Formatter<char16_t>(out, format, arguments).Run();
}

WideString UniFormatPlaceholders(WideView pattern, WideView first, WideView second, WideView third) {
  const WideView texts[] = {first, second, third};
  WideString out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%')
      out += pattern[i];
    else if (++i == pattern.size())
      break;
    else if (pattern[i] >= '1' && pattern[i] <= '3')
      out += texts[pattern[i] - '1'];
    else
      out += pattern.substr(i - 1, pattern[i] == '%' ? 1 : 2);
  }
  return out;
}

}  // namespace torvi
