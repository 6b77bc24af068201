// The keyword enumerations of SVG attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// One keyword table; an attribute reads at most one. The numbers are kept wherever a keyword value is stored.
enum class SvgKeywords : uint8_t {
  None = 0,
  SpreadMethod = 1,
  Units = 2,
  TransformType = 3,
  AttributeType = 4,
  CalcMode = 5,
  Visibility = 6,
  AnimationFill = 7,
  Additive = 8,
  Accumulate = 9,
  FillRule = 10,
  LineCap = 11,
  LineJoin = 12,
  Display = 13,
  ZoomAndPan = 14,
  FontWeight = 15,
  FontStyle = 16,
  TextAnchor = 17,
  FontVariant = 18,
  Restart = 19,
  Features = 20,
  PointerEvents = 21,
  Method = 22,
  Boolean = 23,
  LengthAdjust = 24,
  TextDecoration = 25,
  Spacing = 26,
  Cursor = 27,
  Overflow = 28,
  UnicodeBidi = 29,
  WritingMode = 30,
  AlignmentBaseline = 31,
  DominantBaseline = 32,
  ArabicForm = 33,
  Direction = 34,
  ImageRendering = 35,
  MarkerUnits = 36,
  TextRendering = 37,
  ColorInterpolation = 38,
  Focusable = 39,
  VectorEffect = 40,
  FocusHighlight = 41,
  InitialVisibility = 42,
  TransformBehavior = 43,
  Overlay = 44,
  DisplayAlign = 45,
  Editable = 46,
  TextAlign = 47,
  AutoOnly = 48,  ///< width and height of textArea, line-increment
  SyncBehavior = 49,
  SnapshotTime = 50,
  ShapeRendering = 51,
};
inline constexpr int kSvgKeywordTableCount = 51;

/// The code of a word in a table, case-sensitively; nothing for a word that it lacks or a table beyond the last.
std::optional<int32_t> SvgKeywordLookup(SvgKeywords table, WideView word);
/// The first word of the table with that code; empty when there is none.
std::string_view SvgKeywordName(SvgKeywords table, int32_t code);

// Codes that code outside the tables tests by name.
inline constexpr int32_t kSvgDisplayNone = 16;
inline constexpr int32_t kSvgVisibilityVisible = 0;
inline constexpr int32_t kSvgVisibilityHidden = 1;
inline constexpr int32_t kSvgVisibilityCollapse = 2;
inline constexpr int32_t kSvgUnitsUserSpaceOnUse = 1;
inline constexpr int32_t kSvgUnitsObjectBoundingBox = 2;
inline constexpr int32_t kSvgFillRuleEvenOdd = 0;
inline constexpr int32_t kSvgFillRuleNonZero = 1;

}  // namespace torvi
