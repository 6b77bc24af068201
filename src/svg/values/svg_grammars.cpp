// The value grammars over the attribute tokenizer.

#include <algorithm>
#include <cmath>

#include "document/attributes/css_keyword.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_timing_entry.h"

namespace torvi {
namespace {

bool IsHexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The clamp comes before the cast because converting a double outside the range of float is
// undefined. NaN needs its own test, since a clamp would let it through.
float ToFloat(double value) {
  // Finite input far beyond float reads as the largest float rather than infinity.
  if (std::isnan(value)) return 0;
  return static_cast<float>(std::clamp(value, double{-FLT_MAX}, double{FLT_MAX}));
}

/// One rgb() component: a number, or a percentage of 255, clamped and truncated.
uint32_t ReadColorComponent(SvgTokenizer& t) {
  t.SkipSpace();
  double number = 0;
  // A component never fails: a missing number reads as 0, and it is left to SvgReadColor to notice
  // a missing closing parenthesis.
  float value = t.ParseNumber(number) ? ToFloat(number) : 0;
  // In single precision, so that 100% is exactly 255.
  if (t.Accept('%')) value *= 2.55f;
  t.SkipSeparator(',');
  // Zero and negative numbers end here, so the cast below sees only values above 0 and up to 255.
  // 50% comes to about 127.5 and is cut to 127.
  if (!(value > 0)) return 0;
  return value > 255 ? 255 : static_cast<uint32_t>(value);
}

}  // namespace

// Reads a number and the unit directly behind it, without skipping space before either, so callers
// skip leading space themselves. When no number is found, out keeps its old value.
bool SvgReadLength(SvgTokenizer& t, SvgLength& out) {
  double number = 0;
  if (!t.ParseNumber(number)) return false;
  static constexpr std::pair<std::string_view, SvgLengthUnit> kUnits[] = {
      {"em", SvgLengthUnit::Em}, {"ex", SvgLengthUnit::Ex}, {"%", SvgLengthUnit::Percent},
      {"pt", SvgLengthUnit::Pt}, {"px", SvgLengthUnit::Px}, {"pc", SvgLengthUnit::Pc},
      {"cm", SvgLengthUnit::Cm}, {"mm", SvgLengthUnit::Mm}, {"in", SvgLengthUnit::In}};
  // A bare number is the starting assumption, and a unit from the table replaces it. Text that
  // matches no unit stays unread, for the caller to accept or refuse.
  out = {ToFloat(number), SvgLengthUnit::Number};
  for (const auto& [text, unit] : kUnits) {
    if (t.AcceptWord(text)) {
      out.unit = unit;
      break;
    }
  }
  return true;
}

// Unlike SvgReadLength, this skips space before the number and again before the unit, so "90 deg"
// is read as 90 with the unit Deg. A number without a known unit is still a success, as
// Unspecified.
bool SvgReadAngle(SvgTokenizer& t, float& value, SvgAngleUnit& unit) {
  t.SkipSpace();
  double number = 0;
  if (!t.ParseNumber(number)) return false;
  t.SkipSpace();
  value = ToFloat(number);
  unit = t.AcceptWord("rad")    ? SvgAngleUnit::Rad
         : t.AcceptWord("grad") ? SvgAngleUnit::Grad
         : t.AcceptWord("deg")  ? SvgAngleUnit::Deg
                                : SvgAngleUnit::Unspecified;
  return true;
}

// Tries the rgb( form first, then takes a run of hex digits after '#' or a run of letters and
// looks that up. A false return means that out must not be used: in the rgb( form it has been
// written before the closing parenthesis is checked.
bool SvgReadColor(SvgTokenizer& t, ColorValue& out) {
  if (t.AcceptWord("rgb(")) {
    const uint32_t red = ReadColorComponent(t);
    const uint32_t green = ReadColorComponent(t);
    const uint32_t blue = ReadColorComponent(t);
    out = RgbColorValue(red, green, blue);
    return t.Accept(')');
  }
  // The cursor is saved so that a word that is no colour can be handed back unread, which lets the
  // caller try another grammar on it.
  const SvgTokenizer::Cursor saved = t.Save();
  const size_t start = t.position();
  const bool hash = t.Accept('#');
  while (hash ? IsHexDigit(t.current()) : IsAsciiLetter(t.current())) t.Advance();
  const WideView text = t.text().substr(start, t.position() - start);
  // Nothing but the '#', or no letter at all, was read, so there is no colour here.
  if (text.size() == (hash ? 1u : 0u)) {
    t.Restore(saved);
    return false;
  }
  // The colour names come before the system colours, so a word found in both tables is a named
  // colour. Either way out keeps a reference to the name, not its red, green and blue, which is
  // why printing can give the word back.
  if (!hash) {
    if (const auto named = ColorCodeFromName(text)) {
      out = *named;
      return true;
    }
    if (const auto keyword = CssValueKeywordLookup(text); keyword && IsSystemColor(*keyword)) {
      out = SystemColorValue(static_cast<uint32_t>(*keyword));
      return true;
    }
  }
  // Any other text is read as HTML attributes read a colour, with three digits standing for six.
  const ColorValue color = ColorFromAttrText(hash ? WideString(text) : u"#" + WideString(text), ColorSyntax::Strict);
  if (color == kNoColor) {
    t.Restore(saved);
    return false;
  }
  out = color;
  return true;
}

// The percentage is applied in double precision before the narrowing to float: "50%" gives 0.5.
// Where percentages are not allowed, the sign is left unread and the same text gives 50.
Status SvgParseNumber(WideView text, bool percent_allowed, float& out) {
  SvgTokenizer t(text);
  t.SkipSpace();
  double number = 0;
  if (!t.ParseNumber(number)) return SVG_STATUS_SYNTAX_ERROR;
  if (percent_allowed && t.Accept('%')) number /= 100;
  out = ToFloat(number);
  // What follows the number is not looked at: "0.5px" is the number 0.5.
  return STATUS_OK;
}

// out is set before Finish gives the final status, so a caller must go by the status and not by
// whether out holds a value.
Status SvgParseLength(WideView text, Ref<SvgLengthValue>& out) {
  SvgTokenizer t(text);
  t.SkipSpace();
  SvgLength length;
  if (!SvgReadLength(t, length)) return SVG_STATUS_SYNTAX_ERROR;
  out = new SvgLengthValue(length);
  return t.Finish(STATUS_OK);
}

// Both lengths are required. When the second is missing, first has already been overwritten
// although the call fails.
Status SvgParseLengthPair(WideView text, SvgLength& first, SvgLength& second) {
  SvgTokenizer t(text);
  t.SkipSpace();
  if (!SvgReadLength(t, first)) return SVG_STATUS_SYNTAX_ERROR;
  t.SkipSeparator(',');
  if (!SvgReadLength(t, second)) return SVG_STATUS_SYNTAX_ERROR;
  return t.Finish(STATUS_OK);
}

// The text is looked up whole, without trimming, and out keeps its old value when the word is not
// in the table.
Status SvgParseKeyword(WideView text, SvgKeywords table, int32_t& out) {
  const auto code = SvgKeywordLookup(table, text);
  if (!code) return SVG_STATUS_SYNTAX_ERROR;
  out = *code;
  return STATUS_OK;
}

// The two words must be the entire text to match. Where none is not allowed, it goes on to the
// colour reader like any other word. Here Finish is checked before out is set, so a failure leaves
// out alone.
Status SvgParseColor(WideView text, bool none_allowed, Ref<SvgColorValue>& out) {
  SvgColorSpec spec;
  if (text == u"currentColor") {
    spec.type = SvgColorType::CurrentColor;
  } else if (none_allowed && text == u"none") {
    spec.type = SvgColorType::None;
  } else {
    SvgTokenizer t(text);
    ColorValue color = 0;
    if (!SvgReadColor(t, color)) return SVG_STATUS_SYNTAX_ERROR;
    RETURN_IF_ERROR(t.Finish(STATUS_OK));
    spec.Set(SvgColorType::Rgb, color);
  }
  out = new SvgColorValue(spec);
  return STATUS_OK;
}

// Fills a paint that the caller owns. A plain colour is read completely before Init, so an
// unreadable one leaves the paint as it was, whereas a reference with a bad fallback fails with
// the paint already reset and its uri set.
Status SvgParsePaintInto(WideView text, SvgPaint& paint) {
  if (text == u"none") {
    paint.Init(SvgPaintType::None);
    return STATUS_OK;
  }
  if (text == u"currentColor") {
    paint.Init(SvgPaintType::CurrentColor);
    return STATUS_OK;
  }
  SvgTokenizer t(text);
  // The reference is tried before the colour reader, which would otherwise take the letters of
  // "url" for a colour name.
  if (const auto reference = t.ParseUrlFunction()) {
    paint.Init(SvgPaintType::Uri);
    paint.SetUriText(t.TokenText(*reference), false);
    t.SkipSpace();
    // A reference with nothing behind it keeps the type Uri; the branches below are for the
    // fallback that may follow it.
    if (t.AtEnd()) return STATUS_OK;
    ColorValue color = 0;
    if (t.AcceptWord("none")) {
      // Only the type changes for a fallback. A second Init would clear the uri that was just
      // stored.
      paint.type = SvgPaintType::UriNone;
    } else if (t.AcceptWord("currentColor")) {
      paint.type = SvgPaintType::UriCurrentColor;
    } else if (SvgReadColor(t, color)) {
      paint.type = SvgPaintType::UriColor;
      paint.color = color;
    } else {
      return SVG_STATUS_SYNTAX_ERROR;
    }
    return t.Finish(STATUS_OK);
  }
  ColorValue color = 0;
  if (!SvgReadColor(t, color)) return SVG_STATUS_SYNTAX_ERROR;
  paint.Init(SvgPaintType::Rgb);
  paint.color = color;
  return t.Finish(STATUS_OK);
}

// Parses into a local paint so that out is replaced only on success. The status is passed on as
// received, not flattened to STATUS_OK.
Status SvgParsePaint(WideView text, Ref<SvgPaintValue>& out) {
  SvgPaint paint;
  const Status status = SvgParsePaintInto(text, paint);
  if (IsError(status)) return status;
  out = new SvgPaintValue(paint);
  return status;
}

// The options decide where one string ends and the next begins. A failed Add stops the loop and
// its status goes through Finish; strings added before it stay in the list.
Status SvgParseStringList(WideView text, const SvgTokenOptions& options, SvgValueList& list) {
  SvgTokenizer t(text);
  t.SkipSpace();
  Status status = STATUS_OK;
  while (const auto token = t.ScanToken(options)) {
    status = list.Add(new SvgStringValue(t.TokenText(*token)));
    if (IsError(status)) break;
  }
  return t.Finish(status);
}

// Empty text is a success that adds nothing. Each round either consumes a number or returns, so
// the loop ends, and numbers added before an error stay in the list.
Status SvgParseNumberList(WideView text, char32_t separator, SvgValueList& list) {
  SvgTokenizer t(text);
  t.SkipSpace();
  while (!t.AtEnd()) {
    double number = 0;
    if (!t.ParseNumber(number)) return SVG_STATUS_SYNTAX_ERROR;
    RETURN_IF_ERROR(list.Add(new SvgNumberValue(ToFloat(number))));
    t.SkipSeparator(separator);
  }
  return STATUS_OK;
}

// Coordinates must come in pairs. "1,2,3" adds the point (1, 2), then finds no y for 3 and returns
// the error with that point still in the list.
Status SvgParsePointList(WideView text, SvgValueList& list) {
  SvgTokenizer t(text);
  t.SkipSpace();
  while (!t.AtEnd()) {
    double x = 0, y = 0;
    if (!t.ParseNumber(x)) return SVG_STATUS_SYNTAX_ERROR;
    t.SkipSeparator(',');
    if (!t.ParseNumber(y)) return SVG_STATUS_SYNTAX_ERROR;
    t.SkipSeparator(',');
    RETURN_IF_ERROR(list.Add(new SvgPointValue(ToFloat(x), ToFloat(y))));
  }
  return STATUS_OK;
}

// More lenient than the number and point lists: the first text that is not a length ends the list
// with success. "1px, foo" therefore gives the one length 1px and STATUS_OK.
Status SvgParseLengthList(WideView text, SvgValueList& list) {
  SvgTokenizer t(text);
  for (;;) {
    t.SkipSpace();
    SvgLength length;
    if (t.AtEnd() || !SvgReadLength(t, length)) return STATUS_OK;
    RETURN_IF_ERROR(list.Add(new SvgLengthValue(length)));
    t.SkipSeparator(',');
  }
}

Status SvgParseKeySplines(WideView text, SvgValueList& list) {
  SvgTokenizer t(text);
  t.SkipSpace();
  while (!t.AtEnd()) {
    double numbers[4];
    int count = 0;
    // Takes up to four numbers for one spline. The count is tested first, so a fifth number is not
    // written past the array but starts the next group.
    while (count < 4 && t.ParseNumber(numbers[count])) {
      ++count;
      t.SkipSeparator(',');
    }
    // An incomplete group fails as a whole and adds nothing, while the splines before it stay in
    // the list.
    if (count < 4) return SVG_STATUS_SYNTAX_ERROR;
    RETURN_IF_ERROR(list.Add(
        new SvgKeySplineValue(ToFloat(numbers[0]), ToFloat(numbers[1]), ToFloat(numbers[2]), ToFloat(numbers[3]))));
    t.SkipSeparator(';');
  }
  return STATUS_OK;
}

// The word none is recorded as a mark on the list rather than as an item, so readers of the list
// must check that mark as well as its items.
Status SvgParseDashArray(WideView text, bool none_allowed, SvgValueList& list) {
  if (none_allowed && text == u"none") {
    list.SetNone(true);
    return STATUS_OK;
  }
  return SvgParseLengthList(text, list);
}

// Splitting at commas only keeps a family name of several words together as one string.
Status SvgParseFontFamilyList(WideView text, SvgValueList& list) {
  return SvgParseStringList(text, SvgTokenOptions::Comma(), list);
}

namespace {

// Words that the table lacks are passed over, so one unknown word does not spoil the rest; only a
// failing Add ends the call early. Each value stores its table along with the code, because the
// same code stands for different words in different tables.
Status ParseKeywordList(WideView text, SvgKeywords table, SvgValueList& list) {
  SvgTokenizer t(text);
  while (const auto token = t.ScanToken(SvgTokenOptions::SpaceOrComma())) {
    int32_t code = 0;
    if (IsOk(SvgParseKeyword(t.TokenText(*token), table, code)))
      RETURN_IF_ERROR(list.Add(new SvgKeywordValue(code, table)));
  }
  return STATUS_OK;
}

}  // namespace

// The list itself chooses the grammar, so its item kind and separator must be set before the call.
// The table matters for keyword lists alone, and the separator only for numbers and strings, since
// the other grammars fix their own.
Status SvgParseList(WideView text, SvgValueList& list, SvgKeywords table) {
  const bool semicolons = list.separator() == SvgListSeparator::Semicolon;
  switch (list.item_kind()) {
    case SvgValueKind::Number: return SvgParseNumberList(text, semicolons ? ';' : ',', list);
    case SvgValueKind::Point: return SvgParsePointList(text, list);
    case SvgValueKind::Length: return SvgParseLengthList(text, list);
    case SvgValueKind::Keyword: return ParseKeywordList(text, table, list);
    case SvgValueKind::Transform: return SvgParseTransformList(text, list);
    case SvgValueKind::KeySpline: return SvgParseKeySplines(text, list);
    case SvgValueKind::String:
      return SvgParseStringList(text, semicolons ? SvgTokenOptions::Semicolon() : SvgTokenOptions::SpaceOrComma(),
                                list);
    case SvgValueKind::TimingEntry: return SvgParseTimingList(text, list);
    // A kind without a list grammar is reported as a general error, not as a syntax error, because
    // the text is not at fault.
    default: return STATUS_ERROR;
  }
}

// Exactly four numbers are needed, with nothing after them. out is set only once all of that
// holds, so a failure leaves the old value in place.
Status SvgParseViewBox(WideView text, Ref<SvgRectValue>& out) {
  SvgTokenizer t(text);
  t.SkipSpace();
  double numbers[4];
  for (double& number : numbers) {
    if (!t.ParseNumber(number)) return SVG_STATUS_SYNTAX_ERROR;
    t.SkipSeparator(',');
  }
  if (!t.AtEnd()) return SVG_STATUS_SYNTAX_ERROR;
  out = new SvgRectValue({ToFloat(numbers[0]), ToFloat(numbers[1]), ToFloat(numbers[2]), ToFloat(numbers[3])});
  return STATUS_OK;
}

// The word auto for the whole value gives a default rectangle, while auto for a single side gives
// 0 for that side. out is set before the closing parenthesis is checked, so the status decides
// whether it may be used.
Status SvgParseClip(WideView text, Ref<SvgRectValue>& out) {
  SvgTokenizer t(text);
  if (t.AcceptWord("auto")) {
    out = new SvgRectValue();
    return STATUS_OK;
  }
  if (!t.AcceptWord("rect(")) return SVG_STATUS_SYNTAX_ERROR;
  float sides[4];
  for (float& side : sides) {
    SvgLength length;
    if (t.AcceptWord("auto")) {
      side = 0;
    } else if (SvgReadLength(t, length)) {
      side = length.value;
    } else {
      return SVG_STATUS_SYNTAX_ERROR;
    }
    t.SkipSeparator(',');
  }
  out = new SvgRectValue({sides[0], sides[1], sides[2], sides[3]});
  return t.Accept(')') ? STATUS_OK : SVG_STATUS_SYNTAX_ERROR;
}

Status SvgParseFontSize(WideView text, Ref<SvgFontSizeValue>& out) {
  SvgTokenizer t(text);
  t.SkipSpace();
  Ref<SvgFontSizeValue> value = new SvgFontSizeValue();
  SvgFontSize& size = value->size;
  static constexpr std::pair<std::string_view, SvgAbsoluteFontSize> kAbsolute[] = {
      {"xx-small", SvgAbsoluteFontSize::XxSmall}, {"x-small", SvgAbsoluteFontSize::XSmall},
      {"small", SvgAbsoluteFontSize::Small},      {"medium", SvgAbsoluteFontSize::Medium},
      {"large", SvgAbsoluteFontSize::Large},      {"x-large", SvgAbsoluteFontSize::XLarge},
      {"xx-large", SvgAbsoluteFontSize::XxLarge}};
  Status status = STATUS_OK;
  // The relative words are tried before the table because "small" and "large" are the beginnings
  // of "smaller" and "larger".
  if (t.AcceptWord("smaller")) {
    size.SetRelative(SvgRelativeFontSize::Smaller);
  } else if (t.AcceptWord("larger")) {
    size.SetRelative(SvgRelativeFontSize::Larger);
  } else {
    // The search itself consumes text: AcceptWord moves past the word that matches, and find_if
    // stops there, so a length is tried only when no word fitted.
    const auto absolute = std::find_if(std::begin(kAbsolute), std::end(kAbsolute),
                                       [&](const auto& entry) { return t.AcceptWord(entry.first); });
    SvgLength length;
    if (absolute != std::end(kAbsolute)) {
      size.SetAbsolute(absolute->second);
    } else if (SvgReadLength(t, length)) {
      // SetLength can refuse a length that was read correctly. Its status is carried to Finish
      // below, and out is set even then.
      status = size.SetLength(length);
    } else {
      return SVG_STATUS_SYNTAX_ERROR;
    }
  }
  out = value;
  return t.Finish(status);
}

Status SvgParseRotate(WideView text, Ref<SvgRotateValue>& out) {
  SvgTokenizer t(text);
  t.SkipSpace();
  // The longer word has to come first: "auto" is its beginning, and "-reverse" would be left over.
  if (t.AcceptWord("auto-reverse")) {
    out = new SvgRotateValue(SvgRotateMode::AutoReverse);
  } else if (t.AcceptWord("auto")) {
    out = new SvgRotateValue(SvgRotateMode::Auto);
  } else {
    float value = 0;
    SvgAngleUnit unit = SvgAngleUnit::Unspecified;
    if (!SvgReadAngle(t, value, unit)) return SVG_STATUS_SYNTAX_ERROR;
    out = SvgRotateValue::CreateWithAngle(new SvgAngleValue(value, unit));
  }
  return t.Finish(STATUS_OK);
}

// Anything but auto must be an angle, and a number without a unit is accepted as Unspecified.
Status SvgParseOrient(WideView text, Ref<SvgOrientValue>& out) {
  SvgTokenizer t(text);
  t.SkipSpace();
  if (t.AcceptWord("auto")) {
    out = SvgOrientValue::Create(SvgOrientCode::Auto);
  } else {
    float value = 0;
    SvgAngleUnit unit = SvgAngleUnit::Unspecified;
    if (!SvgReadAngle(t, value, unit)) return SVG_STATUS_SYNTAX_ERROR;
    out = SvgOrientValue::Create(SvgOrientCode::Angle, new SvgAngleValue(value, unit));
  }
  return t.Finish(STATUS_OK);
}

Status SvgParseBaselineShift(WideView text, Ref<SvgBaselineShiftValue>& out) {
  SvgTokenizer t(text);
  SvgBaselineShift shift;
  if (t.AcceptWord("baseline")) {
    shift.mode = SvgBaselineShiftMode::Baseline;
  } else if (t.AcceptWord("sub")) {
    shift.mode = SvgBaselineShiftMode::Sub;
  } else if (t.AcceptWord("super")) {
    // The length is read straight into shift, and the mode is set only if that succeeds. On
    // failure the local shift is dropped and out stays unchanged.
    shift.mode = SvgBaselineShiftMode::Super;
  } else if (SvgReadLength(t, shift.length)) {
    shift.mode = SvgBaselineShiftMode::Length;
  } else {
    return SVG_STATUS_SYNTAX_ERROR;
  }
  out = new SvgBaselineShiftValue(shift);
  return t.Finish(STATUS_OK);
}

// Each mode accepts one word of its own, and all three give the same SvgTimeIndefinite, so the
// stored time alone does not tell them apart. A word that belongs to another mode goes to the
// clock parser like any other text.
Status SvgParseTime(WideView text, SvgTimeMode mode, Ref<SvgTimeValue>& out) {
  const bool indefinite = (mode == SvgTimeMode::Plain && text == u"indefinite") ||
                          (mode == SvgTimeMode::SyncTolerance && text == u"default") ||
                          (mode == SvgTimeMode::SyncToleranceDefault && text == u"inherit");
  SvgTime time = SvgTimeIndefinite;
  if (!indefinite) RETURN_IF_ERROR(SvgParseClockValueText(text, time));
  out = new SvgTimeValue(time);
  return STATUS_OK;
}

Status SvgParseAspectRatio(WideView text, Ref<SvgAspectRatioValue>& out) {
  static constexpr std::pair<std::string_view, SvgAlign> kAligns[] = {
      {"none", SvgAlign::None},         {"xMinYMin", SvgAlign::XMinYMin}, {"xMidYMin", SvgAlign::XMidYMin},
      {"xMaxYMin", SvgAlign::XMaxYMin}, {"xMinYMid", SvgAlign::XMinYMid}, {"xMidYMid", SvgAlign::XMidYMid},
      {"xMaxYMid", SvgAlign::XMaxYMid}, {"xMinYMax", SvgAlign::XMinYMax}, {"xMidYMax", SvgAlign::XMidYMax},
      {"xMaxYMax", SvgAlign::XMaxYMax}};
  SvgTokenizer t(text);
  t.SkipSpace();
  const bool defer = t.AcceptWord("defer");
  t.SkipSpace();
  const auto align = std::find_if(std::begin(kAligns), std::end(kAligns),
                                  [&](const auto& entry) { return t.AcceptWord(entry.first); });
  // The alignment is required even after defer, so "defer" alone is an error.
  if (align == std::end(kAligns)) return SVG_STATUS_SYNTAX_ERROR;
  t.SkipSpace();
  Ref<SvgAspectRatioValue> value = new SvgAspectRatioValue();
  value->defer = defer;
  value->align = align->second;
  // Only slice is looked for. "xMidYMid meet" gives Meet because the rest is not slice, and so
  // does "xMidYMid" alone; what follows the alignment never causes an error.
  value->meet_or_slice = t.AcceptWord("slice") ? SvgMeetOrSlice::Slice : SvgMeetOrSlice::Meet;
  out = value;
  return STATUS_OK;
}

// The two words must be the whole text. Anything else has to be a url reference, and every failure
// to read one is reported as a syntax error.
Status SvgParseNavTarget(WideView text, Ref<SvgNavTargetValue>& out) {
  if (text == u"auto") {
    out = new SvgNavTargetValue(SvgNavTargetMode::Auto);
    return STATUS_OK;
  }
  if (text == u"self") {
    out = new SvgNavTargetValue(SvgNavTargetMode::Self);
    return STATUS_OK;
  }
  WideView reference;
  if (IsError(SvgParseUrlReference(text, reference))) return SVG_STATUS_SYNTAX_ERROR;
  Ref<SvgNavTargetValue> value = new SvgNavTargetValue(SvgNavTargetMode::Reference);
  value->SetReference(reference, false);
  out = value;
  return STATUS_OK;
}

// An indefinite count carries no number. A finite one follows SvgParseNumber, so text behind the
// number is ignored and "3x" counts as 3.
Status SvgParseRepeatCount(WideView text, Ref<SvgCountValue>& out) {
  if (text == u"indefinite") {
    out = new SvgCountValue(false);
    return STATUS_OK;
  }
  float number = 0;
  RETURN_IF_ERROR(SvgParseNumber(text, false, number));
  out = new SvgCountValue(true, number);
  return STATUS_OK;
}

// The codes are written out here instead of being looked up in a table, so they must stay in step
// with whoever reads them.
Status SvgParseZoomAndPan(WideView text, int32_t& out) {
  if (text == u"disable") {
    out = 1;
  } else if (text == u"magnify") {
    out = 2;
  } else {
    return SVG_STATUS_SYNTAX_ERROR;
  }
  return STATUS_OK;
}

// out is a view and not a copy, so the text passed in must outlive it. Text behind the closing
// parenthesis is not examined.
Status SvgParseUrlReference(WideView text, WideView& out) {
  SvgTokenizer t(text);
  const auto reference = t.ParseUrlFunction();
  if (!reference) return SVG_STATUS_SYNTAX_ERROR;
  out = t.TokenText(*reference);
  return STATUS_OK;
}

}  // namespace torvi
