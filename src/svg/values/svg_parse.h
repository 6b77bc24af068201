// The grammars of SVG attribute values: each reads a whole attribute text into a new value.
//
// Every entry answers STATUS_OK, or SVG_STATUS_SYNTAX_ERROR for text that does not fit the grammar or is not fully
// consumed. Where a grammar keeps what it read before an error, the value comes back with the syntax error;
// otherwise the out value stays null. Out of memory raises, as it does for values. Keywords compare case-sensitively.
#pragma once

#include <optional>

#include "svg/values/svg_keywords.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_tokenizer.h"
#include "svg/values/svg_transform.h"
#include "svg/values/svg_value_classes.h"
#include "svg/values/svg_value_list.h"

namespace torvi {

// Steps that larger grammars share, reading at the tokenizer's cursor.
bool SvgReadLength(SvgTokenizer& tokenizer, SvgLength& out);
bool SvgReadAngle(SvgTokenizer& tokenizer, float& value, SvgAngleUnit& unit);
/// rgb(...), #hex or a name; the colour word of a name or system colour is resolved later.
bool SvgReadColor(SvgTokenizer& tokenizer, ColorValue& out);

/// `percent_allowed` takes "%" as a hundredth (offset of stop). Whatever follows the number is left unread.
Status SvgParseNumber(WideView text, bool percent_allowed, float& out);
Status SvgParseLength(WideView text, Ref<SvgLengthValue>& out);
/// Two lengths, the second after an optional comma.
Status SvgParseLengthPair(WideView text, SvgLength& first, SvgLength& second);
Status SvgParseKeyword(WideView text, SvgKeywords table, int32_t& out);
/// "currentColor", "none" where allowed (viewport-fill), or a colour.
Status SvgParseColor(WideView text, bool none_allowed, Ref<SvgColorValue>& out);
Status SvgParsePaint(WideView text, Ref<SvgPaintValue>& out);
/// The paint grammar into a record.
Status SvgParsePaintInto(WideView text, SvgPaint& paint);
/// The list grammar that the list's item kind and separator choose; `table` for keyword lists.
Status SvgParseList(WideView text, SvgValueList& list, SvgKeywords table = SvgKeywords::None);
Status SvgParseNumberList(WideView text, char32_t separator, SvgValueList& list);
Status SvgParsePointList(WideView text, SvgValueList& list);
/// Stops quietly at the first text that is no length.
Status SvgParseLengthList(WideView text, SvgValueList& list);
Status SvgParseStringList(WideView text, const SvgTokenOptions& options, SvgValueList& list);
Status SvgParseKeySplines(WideView text, SvgValueList& list);
/// "none" where allowed, else lengths.
Status SvgParseDashArray(WideView text, bool none_allowed, SvgValueList& list);
Status SvgParseFontFamilyList(WideView text, SvgValueList& list);
Status SvgParseTransformList(WideView text, SvgValueList& list);
/// The arguments of one transform of a type given apart, as animateTransform values write them.
Status SvgParseSingleTransform(WideView text, SvgTransformType type, SvgTransformValue& out);
Status SvgParseTransform(WideView text, SvgTransformType type, Ref<SvgTransformValue>& out);
/// Four numbers, each optionally followed by a comma.
Status SvgParseViewBox(WideView text, Ref<SvgRectValue>& out);
/// "auto" or rect(top, right, bottom, left); the value may come back with a syntax error.
Status SvgParseClip(WideView text, Ref<SvgRectValue>& out);
Status SvgParseFontSize(WideView text, Ref<SvgFontSizeValue>& out);
Status SvgParseRotate(WideView text, Ref<SvgRotateValue>& out);
Status SvgParseOrient(WideView text, Ref<SvgOrientValue>& out);
Status SvgParseBaselineShift(WideView text, Ref<SvgBaselineShiftValue>& out);

/// What besides clock values a time attribute takes for indefinite.
enum class SvgTimeMode { Plain, SyncTolerance, SyncToleranceDefault };
Status SvgParseTime(WideView text, SvgTimeMode mode, Ref<SvgTimeValue>& out);
Status SvgParseAspectRatio(WideView text, Ref<SvgAspectRatioValue>& out);
Status SvgParseNavTarget(WideView text, Ref<SvgNavTargetValue>& out);
Status SvgParseRepeatCount(WideView text, Ref<SvgCountValue>& out);
Status SvgParseZoomAndPan(WideView text, int32_t& out);
/// The reference inside url( and ), as a view into the text.
Status SvgParseUrlReference(WideView text, WideView& out);

}  // namespace torvi
