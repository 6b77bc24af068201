#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/attributes/css_keyword.h"
#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "style/css_color.h"

namespace torvi {

/// The unit of a number in a CSS value.
enum class CssUnit : uint16_t { Number = 256, Percent, Em = 259, Ex, Px, Cm, Mm, In, Pt, Pc };

/// A length in pixels, unrounded; `percent_base` is what 100 % stands for. An ex counts as half an em.
double CssLengthToPixels(double number, CssUnit unit, double percent_base, double font_size);

/// A parsed CSS value. Immutable, and cheap to copy: texts and lists are shared.
class CssValue {
 public:
  enum class Type : uint8_t {
    Empty,
    Keyword,
    Number,
    Color,
    String,
    Identifier,
    Url,        ///< The text is the absolute address.
    SkinImage,  ///< -t-skin(name); the text is the name of a skin element.
    List,
    CommaList,
    Function,  ///< The keyword is its name and the items are its arguments.
  };

  CssValue() = default;
  static CssValue FromKeyword(CssKeyword keyword);
  static CssValue FromNumber(float number, CssUnit unit = CssUnit::Number);
  /// `name` is the word that the colour was written as, if any.
  static CssValue FromColor(CssColor color, WideView name = {});
  static CssValue FromText(Type type, WideView text);
  static CssValue FromItems(Type type, std::vector<CssValue> items);
  static CssValue FromFunction(CssKeyword name, std::vector<CssValue> arguments);

  Type type() const { return type_; }
  bool IsEmpty() const { return type_ == Type::Empty; }
  bool IsKeyword() const { return type_ == Type::Keyword; }
  bool IsNumber() const { return type_ == Type::Number; }
  bool Is(CssKeyword wanted) const { return IsKeyword() && keyword() == wanted; }
  bool IsFunction(CssKeyword name) const { return type_ == Type::Function && keyword() == name; }

  CssKeyword keyword() const { return static_cast<CssKeyword>(code_); }
  CssUnit unit() const { return static_cast<CssUnit>(code_); }
  float number() const;
  CssColor color() const;
  WideView text() const;
  std::span<const CssValue> items() const;

  size_t Hash() const;
  bool operator==(const CssValue& other) const;
  /// Appends the value as CSS text.
  void Serialize(WideString& out) const;

 private:
  struct Shared;

  CssValue(Type type, uint16_t code, uint32_t bits) : type_(type), code_(code), bits_(bits) {}

  Type type_ = Type::Empty;
  uint16_t code_ = 0;
  /// A number, a colour, or the hash of what is shared.
  uint32_t bits_ = 0;
  Ref<Shared> shared_;
};

/// The text or the items of a value.
struct CssValue::Shared : RefCounted<Shared> {
  WideString text;
  std::vector<CssValue> items;
};

inline WideView CssValue::text() const { return shared_ ? WideView(shared_->text) : WideView(); }
inline std::span<const CssValue> CssValue::items() const {
  return shared_ ? std::span<const CssValue>(shared_->items) : std::span<const CssValue>();
}

/// Append a text as a quoted CSS string, or as an identifier, with the escapes that each needs.
void SerializeCssString(WideView text, WideString& out);
void SerializeCssIdentifier(WideView text, WideString& out);

}  // namespace torvi
