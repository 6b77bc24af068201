// What the enumerated HTML attributes store. Read them with HtmlElement::GetEnumAttr.
// dir, align, valign and the type of a list store the CSS keyword they stand for, or 0.
#pragma once

#include <cstdint>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The type of INPUT and BUTTON. HtmlElement::GetInputType reports Button as PushButton.
enum class InputType : uint8_t {
  Text = 1,
  Checkbox,
  Radio,
  Submit,
  Reset,
  Hidden,
  Image,
  Password,
  Button,
  PushButton,
  File,
  Url,
  Date,
  Week,
  Time,
  Email,
  Number,
  Range,
  Month,
  DateTime,
  DateTimeLocal,
  Add,
  Remove,
  MoveUp,
  MoveDown,
};

WideView InputTypeName(InputType type);
constexpr bool IsRepetitionButton(InputType type) { return type >= InputType::Add; }

enum class BreakClear : uint8_t { None, Left, Right, All };
enum class AreaShape : uint8_t { Default, Rect, Circle, Poly };
enum class FormMethod : uint8_t { Get, Post, Head, Connect, Put };
enum class FrameScrolling : uint8_t { No, Yes, Auto };
enum class MarqueeBehavior : uint8_t { Unset = 0, Slide = 136, Scroll, Alternate };
enum class MarqueeDirectionAttr : uint8_t { Unset = 0, Left = 128, Right = 129, Up = 164, Down = 165 };
enum class TableFrame : uint8_t { Unset = 0, Box = 144, Lhs, Rhs, Void, Above, Below, Hsides, Vsides, Border };
enum class TableRules : uint8_t { Unset = 0, All = 17, None = 160, Rows, Cols, Groups };
/// When the dynsrc of an IMG starts.
enum class ImageStart : uint8_t { FileOpen, MouseOver, Both };

/// The loop attribute's "infinite".
inline constexpr int32_t kInfiniteLoop = INT32_MAX;

/// One item of the rows or cols of a FRAMESET.
struct MultiLength {
  enum class Unit : uint8_t { Relative, Percent, Pixels };
  bool operator==(const MultiLength&) const = default;

  int value = 0;
  Unit unit = Unit::Pixels;
};

}  // namespace torvi
