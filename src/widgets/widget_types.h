#pragma once

#include "display/skin/widget_edges.h"
#include "platform/geometry.h"
#include "text/fonts/font_attributes.h"

namespace torvi {

enum class WidgetAlignment { Left, Center, Right };
enum class WidgetTextTransform { None, Uppercase, Lowercase };
enum class ArrowDirection { Up, Down, Left, Right };

/// All that the measurements of a widget's text depend on.
struct WidgetTextStyle {
  FontAttributes font;
  int letter_spacing = 0;
  WidgetTextTransform transform = WidgetTextTransform::None;
  bool right_to_left = false;
  int scale = 100;

  bool operator==(const WidgetTextStyle&) const = default;
};

/// The characters from `start` up to `end`.
struct CharacterRange {
  int start = 0;
  int end = 0;

  int Length() const { return end - start; }
  bool IsEmpty() const { return end <= start; }
  bool operator==(const CharacterRange&) const = default;
};

/// How a text field is searched.
struct WidgetSearch {
  enum class From { Caret, Start, End };

  bool forward = true;
  bool match_case = false;
  bool whole_words = false;
  From from = From::Caret;
  bool select = true;
  bool scroll_document = true;
};

}  // namespace torvi
