#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// One argument of `Format`. It knows its own type, so length modifiers do not matter and a format from a language
/// file cannot read what is not there.
struct FormatArgument {
  struct Integer {
    uint64_t bits;  // sign-extended
    bool is_signed;
    bool is_64_bit;
  };

  template <std::integral T>
  FormatArgument(T number) : value(Integer{static_cast<uint64_t>(number), std::is_signed_v<T>, sizeof(T) > 4}) {}
  template <typename T>
  requires std::is_enum_v<T> FormatArgument(T number)
      : FormatArgument(static_cast<std::underlying_type_t<T>>(number)) {}
  FormatArgument(double number) : value(number) {}
  FormatArgument(std::string_view text) : value(text) {}
  FormatArgument(WideView text) : value(text) {}
  FormatArgument(const NarrowString& text) : value(std::string_view(text)) {}
  FormatArgument(const WideString& text) : value(WideView(text)) {}
  FormatArgument(const char* text) : value(text ? Value(std::string_view(text)) : NullText{}) {}
  FormatArgument(const char16_t* text) : value(text ? Value(WideView(text)) : NullText{}) {}
  FormatArgument(const void* pointer) : FormatArgument(reinterpret_cast<uintptr_t>(pointer)) {}

  /// Written "(null)" when the precision leaves room for all of it, else as nothing.
  struct NullText {};
  using Value = std::variant<Integer, double, std::string_view, WideView, NullText>;

  Value value;
};

void FormatText(NarrowString& out, std::string_view format, std::initializer_list<FormatArgument> arguments);
void FormatText(WideString& out, WideView format, std::initializer_list<FormatArgument> arguments);

/// printf, in either width. "%s" takes text of either width too; 8-bit text is UTF-8 where they mix.
template <typename... Arguments>
NarrowString Format(std::string_view format, const Arguments&... arguments) {
  NarrowString out;
  FormatText(out, format, {FormatArgument(arguments)...});
  return out;
}

template <typename... Arguments>
WideString Format(WideView format, const Arguments&... arguments) {
  WideString out;
  FormatText(out, format, {FormatArgument(arguments)...});
  return out;
}

template <typename String, typename... Arguments>
void AppendFormat(String& out, std::basic_string_view<typename String::value_type> format,
                  const Arguments&... arguments) {
  FormatText(out, format, {FormatArgument(arguments)...});
}

/// Fills "%1", "%2" and "%3" of a language-file text; "%%" is one "%".
WideString UniFormatPlaceholders(WideView pattern, WideView first, WideView second = {}, WideView third = {});

}  // namespace torvi
