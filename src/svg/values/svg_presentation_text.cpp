// What the style reads for an SVG presentation attribute: the value that SVG's own grammar made of its text.

#include <cmath>

#include "document/html_element.h"
#include "foundation/strings/format.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_value_classes.h"
#include "svg/values/svg_value_list.h"

namespace torvi {
namespace {

void AppendAscii(WideString& out, std::string_view text) { out.append(text.begin(), text.end()); }

/// Plain decimals, since the style's number grammar takes no exponent: 1e+06 would not read back.
void AppendStyleNumber(WideString& out, float number) {
  if (!std::isfinite(number)) number = 0;
  NarrowString text = Format("%.7f", double{number});
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  AppendAscii(out, text);
}

void AppendStyleLength(WideString& out, const SvgLength& length) {
  AppendStyleNumber(out, length.value);
  AppendAscii(out, SvgLengthUnitText(length.unit));
}

void AppendStyleAngle(WideString& out, const SvgAngleValue& angle) {
  AppendStyleNumber(out, angle.value);
  switch (angle.unit) {
    case SvgAngleUnit::Deg: AppendAscii(out, "deg"); break;
    case SvgAngleUnit::Rad: AppendAscii(out, "rad"); break;
    case SvgAngleUnit::Grad: AppendAscii(out, "grad"); break;
    default: break;
  }
}

/// The reference quoted, so that what its own grammar let through (blanks, parentheses) stays one url().
void AppendStyleUrl(WideString& out, WideView reference) {
  out += u"url(\"";
  for (const char16_t c : reference) {
    if (c == u'"' || c == u'\n') out += u'\\';
    out += c;
  }
  out += u"\")";
}

Status AppendStylePaint(WideString& out, const SvgPaint& paint) {
  if (paint.IsReference() && !paint.uri.empty()) {
    AppendStyleUrl(out, paint.uri);
    if (paint.type == SvgPaintType::Uri) return STATUS_OK;
    out += u' ';
  }
  switch (paint.type) {
    case SvgPaintType::Rgb:
    case SvgPaintType::UriColor: return SvgColorSpec{SvgColorType::Rgb, paint.color}.Print(out);
    case SvgPaintType::None:
    case SvgPaintType::UriNone: out += u"none"; return STATUS_OK;
    case SvgPaintType::CurrentColor:
    case SvgPaintType::UriCurrentColor: out += u"currentColor"; return STATUS_OK;
    default: return STATUS_ERROR;
  }
}

/// The kinds whose grammar the style takes from SVG; the other presentation attributes keep their text, which the
/// style's own grammar reads. The spacing of text is a length there, as pages write it ("1mm"), which SVG's number
/// would cut to its digits.
bool ReadByOwnGrammar(SvgValueKind kind, AttrKey key) {
  switch (kind) {
    case SvgValueKind::Number: return key != SvgAttr::LetterSpacing && key != SvgAttr::WordSpacing;
    case SvgValueKind::Length:
    case SvgValueKind::Keyword:
    case SvgValueKind::Color:
    case SvgValueKind::Paint:
    case SvgValueKind::FontSize:
    case SvgValueKind::BaselineShift:
    case SvgValueKind::Orient:
    case SvgValueKind::Alternative: return true;
    case SvgValueKind::List: return key == SvgAttr::StrokeDasharray;
    default: return false;
  }
}

/// The value in a form that the style's grammar reads back as the same value.
Status PrintForStyle(const SvgValue& value, WideString& out) {
  if (value.HasFlag(SvgValueFlag::Inherit)) {
    out += u"inherit";
    return STATUS_OK;
  }
  if (const auto* number = SvgValueAs<SvgNumberValue>(&value)) {
    AppendStyleNumber(out, number->value);
    return STATUS_OK;
  }
  if (const auto* length = SvgValueAs<SvgLengthValue>(&value)) {
    AppendStyleLength(out, length->length);
    return STATUS_OK;
  }
  if (const auto* paint = SvgValueAs<SvgPaintValue>(&value)) return AppendStylePaint(out, paint->paint);
  if (const auto* size = SvgValueAs<SvgFontSizeValue>(&value)) {
    if (size->size.mode == SvgFontSizeMode::Computed) {
      // A size that animation has worked out has no text of its own; the style takes it as user units.
      AppendStyleNumber(out, size->size.computed);
      return STATUS_OK;
    }
    if (size->size.mode != SvgFontSizeMode::Length) return value.PrintValue(out);
    AppendStyleLength(out, size->size.length);
    return STATUS_OK;
  }
  if (const auto* shift = SvgValueAs<SvgBaselineShiftValue>(&value);
      shift && shift->shift.mode == SvgBaselineShiftMode::Length) {
    AppendStyleLength(out, shift->shift.length);
    return STATUS_OK;
  }
  if (const auto* orient = SvgValueAs<SvgOrientValue>(&value);
      orient && orient->code() == SvgOrientCode::Angle && orient->angle) {
    AppendStyleAngle(out, *orient->angle);
    return STATUS_OK;
  }
  if (const auto* alternative = SvgValueAs<SvgAlternativeValue>(&value); alternative && alternative->held)
    return PrintForStyle(*alternative->held, out);
  if (const auto* list = SvgValueAs<SvgValueList>(&value); list && list->item_kind() == SvgValueKind::Length) {
    if (list->IsEmpty()) return value.PrintValue(out);
    for (size_t i = 0; i < list->Count(); ++i) {
      const auto* item = list->ItemAs<SvgLengthValue>(i);
      if (!item) return STATUS_ERROR;
      if (i) out += u", ";
      AppendStyleLength(out, item->length);
    }
    return STATUS_OK;
  }
  return value.PrintValue(out);
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

/// A number presentation attribute is the number alone: "5mm" or "20%" is no number of it, unlike the attribute's own
/// reading, which keeps what comes before.
bool IsWholeNumber(WideView text) {
  SvgTokenizer t(text);
  t.SkipSpace();
  double number = 0;
  return t.ParseNumber(number) && IsOk(t.Finish(STATUS_OK));
}

/// A number, or a number that stands in for a keyword.
bool IsNumber(const SvgValue& value) {
  if (value.HasFlag(SvgValueFlag::Inherit)) return false;
  const auto* alternative = SvgValueAs<SvgAlternativeValue>(&value);
  return SvgValueAs<SvgNumberValue>(alternative ? alternative->held.get() : &value);
}

/// Blanks before a colour are passed over here, as pages write them, where the attribute's own grammar refuses them.
SvgValueRef ParseColorAfterBlanks(SvgValueKind kind, AttrKey key, WideView text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  if (kind == SvgValueKind::Paint) {
    Ref<SvgPaintValue> paint;
    return IsOk(SvgParsePaint(text, paint)) ? paint : nullptr;
  }
  Ref<SvgColorValue> color;
  return IsOk(SvgParseColor(text, key == SvgAttr::ViewportFill, color)) ? color : nullptr;
}

}  // namespace

std::optional<WideString> SvgEngine::GetAnimatedPresentationText(const HtmlAttrEntry& entry) {
  const auto* holder = dynamic_cast<const SvgAttribute*>(entry.value.object());
  if (!use_animated_values_ || !holder || !holder->IsLayerActive(SvgLayer::Override)) return std::nullopt;
  const SvgValue* value = holder->GetValue(SvgValueRequest::Effective, SvgLayerMode::All);
  WideString text;
  if (!value || IsError(PrintForStyle(*value, text))) return std::nullopt;
  return text;
}

std::optional<WideString> SvgEngine::GetPresentationText(const HtmlElement& element, const HtmlAttrEntry& entry) {
  if (auto animated = GetAnimatedPresentationText(entry)) return animated;
  const SvgValueKind kind = SvgAttrKindOf(SvgElementTypeOf(element), entry.key);
  if (!ReadByOwnGrammar(kind, entry.key)) return WideString(element.AttrValueText(entry));
  // A text that the grammar refuses gives the element no value: it is kept as text, or its value is marked. A value
  // that animation made where the element has none gives none either.
  const auto* holder = dynamic_cast<const SvgAttribute*>(entry.value.object());
  SvgValueRef value = holder ? holder->base() : nullptr;
  if (value && value->HasFlag(SvgValueFlag::AnimationBase)) return std::nullopt;
  const bool refused = !value || value->HasFlag(SvgValueFlag::ParseError);
  const WideString text(element.AttrValueText(entry));
  if (refused && (kind == SvgValueKind::Paint || kind == SvgValueKind::Color) && !text.empty() && IsSpace(text[0]))
    value = ParseColorAfterBlanks(kind, entry.key, text);
  else if (refused || (IsNumber(*value) && !IsWholeNumber(text)))
    return std::nullopt;
  if (!value) return std::nullopt;
  WideString printed;
  if (IsError(PrintForStyle(*value, printed))) return std::nullopt;
  return printed;
}

}  // namespace torvi
