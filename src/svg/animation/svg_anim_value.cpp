/*
 * Turns SVG attribute values into a small common form, a number, a percentage, a colour or the
 * object itself, and does the arithmetic of animation on it. A view is first bound to a value
 * object by SvgAnimValueGet, which fills the payload; blending, adding and accumulating then
 * change the payload of the result view, and SvgAnimValueStore writes it back to the object.
 * Points, lists, paths and transforms have no such payload and are worked on through the object
 * pointer. Views own nothing, so the value objects must outlive them. Lists call the same
 * functions again for their items.
 */
#include "svg/animation/svg_anim_value.h"

#include <algorithm>
#include <cmath>

#include "style/layout_properties.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_transform.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"

namespace torvi {
namespace {

using Code = SvgAnimationViewCode;
using Class = SvgAnimClass;

// Colours hold red in the low byte, so shift 0 gives red, 8 green and 16 blue: Channel(0x00112233,
// 8) is 0x22.
uint32_t Channel(ColorValue color, int shift) { return (color >> shift) & 0xFF; }

// Takes wide signed channels because sums and blends past the end can leave the range 0 to 255,
// and clamps each one so that it cannot spill into its neighbour: a red of 300 becomes 255, one of
// -20 becomes 0.
ColorValue Saturated(int64_t red, int64_t green, int64_t blue) {
  const auto clamp = [](int64_t channel) { return static_cast<uint32_t>(std::clamp<int64_t>(channel, 0, 255)); };
  return RgbColorValue(clamp(red), clamp(green), clamp(blue));
}

/// Copies one value's payload into another of the same kind.
Status CopyPayload(SvgValue& target, const SvgValue& source) {
  // The casts below rely on this test, since the kind is what tells which concrete class both
  // references are.
  if (target.kind() != source.kind()) return STATUS_ERROR;
  switch (target.kind()) {
    case SvgValueKind::Number:
      static_cast<SvgNumberValue&>(target).value = static_cast<const SvgNumberValue&>(source).value;
      break;
    case SvgValueKind::Length:
      static_cast<SvgLengthValue&>(target).length = static_cast<const SvgLengthValue&>(source).length;
      break;
    case SvgValueKind::String:
      static_cast<SvgStringValue&>(target).text = static_cast<const SvgStringValue&>(source).text;
      break;
    case SvgValueKind::BaselineShift:
      static_cast<SvgBaselineShiftValue&>(target).shift = static_cast<const SvgBaselineShiftValue&>(source).shift;
      break;
    case SvgValueKind::Color:
      static_cast<SvgColorValue&>(target).spec = static_cast<const SvgColorValue&>(source).spec;
      break;
    case SvgValueKind::Paint:
      static_cast<SvgPaintValue&>(target).paint.Copy(static_cast<const SvgPaintValue&>(source).paint);
      break;
    case SvgValueKind::FontSize:
      static_cast<SvgFontSizeValue&>(target).size = static_cast<const SvgFontSizeValue&>(source).size;
      break;
    case SvgValueKind::Point: {
      auto& point = static_cast<SvgPointValue&>(target);
      const auto& from = static_cast<const SvgPointValue&>(source);
      point.x = from.x, point.y = from.y;
      break;
    }
    case SvgValueKind::Rect:
      static_cast<SvgRectValue&>(target).rect = static_cast<const SvgRectValue&>(source).rect;
      break;
    case SvgValueKind::List:
      // Hands this function over as the item copier, so list members follow the same rules by
      // kind, nested lists included.
      return static_cast<SvgValueList&>(target).AssignFrom(static_cast<const SvgValueList&>(source), CopyPayload);
    case SvgValueKind::Path: static_cast<SvgPathValue&>(target).Assign(static_cast<const SvgPathValue&>(source)); break;
    case SvgValueKind::Matrix:
      static_cast<SvgMatrixValue&>(target).matrix = static_cast<const SvgMatrixValue&>(source).matrix;
      break;
    case SvgValueKind::Transform: {
      auto& transform = static_cast<SvgTransformValue&>(target);
      const auto& from = static_cast<const SvgTransformValue&>(source);
      transform.type = from.type, transform.values = from.values, transform.given = from.given;
      break;
    }
    case SvgValueKind::Keyword: {
      auto& keyword = static_cast<SvgKeywordValue&>(target);
      const auto& from = static_cast<const SvgKeywordValue&>(source);
      keyword.code = from.code, keyword.table = from.table;
      break;
    }
    case SvgValueKind::Url: static_cast<SvgUrlValue&>(target).Assign(static_cast<const SvgUrlValue&>(source)); break;
    case SvgValueKind::AspectRatio:
      static_cast<SvgAspectRatioValue&>(target).Assign(static_cast<const SvgAspectRatioValue&>(source));
      break;
    case SvgValueKind::NavTarget:
      static_cast<SvgNavTargetValue&>(target).Assign(static_cast<const SvgNavTargetValue&>(source));
      break;
    case SvgValueKind::Orient:
      static_cast<SvgOrientValue&>(target).Assign(static_cast<const SvgOrientValue&>(source));
      break;
    // A kind without a case is refused with the target untouched.
    default: return STATUS_ERROR;
  }
  return STATUS_OK;
}

// A value that cannot be read gives an empty view. As the end of a blend it makes
// SvgAnimInterpolate answer STATUS_NOT_SUPPORTED, and on either side of SvgAnimDistance it
// measures 0.
SvgAnimValue ViewOf(SvgValue& value, const SvgAnimationRefs& refs) {
  SvgAnimValue view;
  SvgAnimValueGet(view, &value, refs);
  return view;
}

// Percentages stay as written, 50% giving type Percentage and number 50, so that two of them can
// be blended and stored as a percentage again. Other units become user units of type Number. As
// the types differ, SvgAnimInterpolate refuses to blend 50% with a plain length.
float LengthNumber(const SvgLength& length, const SvgAnimationRefs& refs, Class& type) {
  if (length.unit == SvgLengthUnit::Percent) {
    type = Class::Percentage;
    return length.value;
  }
  type = Class::Number;
  return SvgAnimLengthToUserUnits(length.value, length.unit, refs.font_size, refs.percentage_reference);
}

}  // namespace

// Absolute units go through the horizontal screen dpi, with factors in inches per unit: 1/72 for a
// point and twelve times that for a pica. At 96 dpi, 12pt gives 12 * 96 / 72 = 16. Em and ex use
// font_size, an ex counting as half an em, and a percentage is its share of percentage_reference,
// so 25% of 200 is 50.
float SvgAnimLengthToUserUnits(float number, SvgLengthUnit unit, float font_size, float percentage_reference) {
  const float dpi = SvgGetScreenDpi(SvgDirection::Horizontal);
  switch (unit) {
    case SvgLengthUnit::Percent: return number * 0.01f * percentage_reference;
    case SvgLengthUnit::Em: return number * font_size;
    case SvgLengthUnit::Ex: return number * font_size * 0.5f;
    case SvgLengthUnit::Cm: return number * dpi * 0.39370078f;
    case SvgLengthUnit::Mm: return number * dpi * 0.039370079f;
    case SvgLengthUnit::In: return number * dpi;
    case SvgLengthUnit::Pt: return number * dpi * 0.013888889f;
    case SvgLengthUnit::Pc: return number * dpi * 12 * 0.013888889f;
    // Plain numbers and units without a case count as user units already.
    default: return number;
  }
}

bool SvgAnimValueGet(SvgAnimValue& out, SvgValue* value, const SvgAnimationRefs& refs) {
  out = {};
  // An alternative value is only a wrapper. The view is bound to the value held inside, so later
  // stores write to that one and not to the wrapper; if nothing is held, value becomes null and
  // the read fails below.
  if (auto* alternative = SvgValueAs<SvgAlternativeValue>(value)) value = alternative->held.get();
  const auto view = value ? value->GetAnimationView() : std::nullopt;
  if (!view) return false;
  out.value = value;
  out.code = view->code;
  // The result can be ignored: the refresh fails only without a value, and a view was found, so
  // there is one.
  SvgAnimValueFromValue(out, refs);
  return true;
}

// Starts at type Object and changes that only when the value yields a number or a colour. Others,
// such as a baseline shift that is not a length, stay Object and are later copied or blended
// through the object, if at all. number and color then keep their earlier contents, so check type
// before reading them.
bool SvgAnimValueFromValue(SvgAnimValue& v, const SvgAnimationRefs& refs) {
  v.type = Class::Object;
  if (!v.value) return false;
  // "inherit" takes its number from style; only an inherited paint has a reference of its own.
  if (v.value->HasFlag(SvgValueFlag::Inherit) && v.code != Code::Paint) return true;
  switch (v.code) {
    case Code::Number:
      v.type = Class::Number;
      v.number = static_cast<SvgNumberValue*>(v.value)->value;
      break;
    case Code::Length: v.number = LengthNumber(static_cast<SvgLengthValue*>(v.value)->length, refs, v.type); break;
    case Code::BaselineShift: {
      const SvgBaselineShift& shift = static_cast<SvgBaselineShiftValue*>(v.value)->shift;
      if (shift.mode == SvgBaselineShiftMode::Length) v.number = LengthNumber(shift.length, refs, v.type);
      break;
    }
    case Code::Color: {
      const SvgColorSpec& spec = static_cast<SvgColorValue*>(v.value)->spec;
      if (spec.type == SvgColorType::Rgb) {
        v.type = Class::Color;
        v.color = spec.GetRgb();
      } else if (spec.type == SvgColorType::CurrentColor) {
        // currentColor is resolved when the view is read, so a value that is blended and stored
        // afterwards holds plain RGB and no longer follows the color property.
        v.type = Class::Color;
        v.color = refs.current_color;
      }
      break;
    }
    case Code::Paint: {
      const SvgPaint& paint = static_cast<SvgPaintValue*>(v.value)->paint;
      if (paint.type == SvgPaintType::Rgb || paint.type == SvgPaintType::RgbIcc) {
        v.type = Class::Color;
        v.color = paint.GetRgb();
      } else if (paint.type == SvgPaintType::CurrentColor) {
        v.type = Class::Color;
        v.color = refs.current_color;
      } else if (paint.type == SvgPaintType::Inherit) {
        v.type = Class::Color;
        v.color = refs.paint_color;
      }
      break;
    }
    case Code::FontSize: {
      const SvgFontSize& size = static_cast<SvgFontSizeValue*>(v.value)->size;
      // Unlike other lengths, a font size is resolved in full, percentages included, so the type
      // is Number in every mode. With refs.font_size 16, 150% gives 24, smaller gives 12.8 and
      // larger gives 19.2.
      v.type = Class::Number;
      switch (size.mode) {
        case SvgFontSizeMode::Length:
          v.number = size.length.unit == SvgLengthUnit::Percent
                         ? refs.font_size * size.length.value * 0.01f
                         : SvgAnimLengthToUserUnits(size.length.value, size.length.unit, refs.font_size,
                                                    refs.percentage_reference);
          break;
        case SvgFontSizeMode::Absolute: v.number = SvgAbsoluteFontSizeInUserUnits(size.absolute); break;
        case SvgFontSizeMode::Relative:
          v.number = size.relative == SvgRelativeFontSize::Smaller ? refs.font_size * 0.8f : refs.font_size * 1.2f;
          break;
        case SvgFontSizeMode::Computed: v.number = size.computed; break;
        default: v.number = 16; break;
      }
      break;
    }
    case Code::Orient:
      // Without an angle the orientation stays an Object, for which there is no blend, so it can
      // only be switched from one value to the other.
      if (const auto& angle = static_cast<SvgOrientValue*>(v.value)->angle) {
        v.type = Class::Number;
        v.number = angle->value;
      }
      break;
    default: break;
  }
  return true;
}

namespace {

void SetNumber(SvgAnimValue& v, float number) {
  v.type = Class::Number;
  v.number = number;
}

void SetColor(SvgAnimValue& v, CssColor color) {
  v.type = Class::Color;
  v.color = color.Rgb();
}

// Computed opacities are bytes: 255 gives 1 and 51 gives 0.2.
float Fraction(uint8_t byte) { return byte / 255.0f; }

/// A computed stroke width or dash offset: pixels, which are user units, or a percentage of the reference.
float StyleLength(const CssValue& length, const SvgAnimationRefs& refs) {
  if (!length.IsNumber()) return 0;
  // Percentages are resolved here, where LengthNumber keeps them: 10% of a reference of 200 is 20.
  // The callers can therefore set the result as type Number.
  return length.unit() == CssUnit::Percent ? length.number() * 0.01f * refs.percentage_reference : length.number();
}

/// A computed fill or stroke; false for none and paint servers, which have no colour to blend.
bool SetPaint(SvgAnimValue& v, const StylePaint& paint, const LayoutProperties& style) {
  // The style passed in is the one the paint came from, so currentColor takes that style's own
  // color and not refs.current_color.
  if (paint.value.Is(CssKeyword::CurrentColor)) {
    SetColor(v, style.color);
  } else if (paint.value.type() == CssValue::Type::Color) {
    SetColor(v, paint.value.color());
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Lets a value without a number, such as inherit, take part in arithmetic by reading what it
// computes to in refs.inherited_style. Only the type and the number or colour are set; v.value and
// v.code stay, so a later store writes through the object the view was already bound to.
bool SvgAnimValueFromStyle(AttrKey key, SvgAnimValue& v, const SvgAnimationRefs& refs) {
  const LayoutProperties* computed = refs.inherited_style;
  if (!computed || key.vocabulary != NamespaceType::Svg || !SvgAttrIsPresentation(static_cast<SvgAttr>(key.code)))
    return false;
  const LayoutProperties& style = *computed;
  // The code may be read as an SvgAttr only because the vocabulary was tested above; the same
  // number means something else in another vocabulary.
  switch (static_cast<SvgAttr>(key.code)) {
    case SvgAttr::Color: SetColor(v, style.color); return true;
    case SvgAttr::Fill: return SetPaint(v, style.svg.fill, style);
    case SvgAttr::Stroke: return SetPaint(v, style.svg.stroke, style);
    case SvgAttr::FontSize: SetNumber(v, style.specified_font_size); return true;
    case SvgAttr::StopColor: SetColor(v, style.svg_own.stop_color); return true;
    case SvgAttr::FloodColor: SetColor(v, style.svg_own.flood_color); return true;
    case SvgAttr::SolidColor: SetColor(v, style.svg_own.solid_color); return true;
    case SvgAttr::LightingColor: SetColor(v, style.svg_own.lighting_color); return true;
    case SvgAttr::ViewportFill:
      // The viewport fill is optional, so this test has to come before it is dereferenced.
      if (!style.svg_own.viewport_fill) return false;
      SetColor(v, *style.svg_own.viewport_fill);
      return true;
    case SvgAttr::StrokeWidth: SetNumber(v, StyleLength(style.svg.stroke_width, refs)); return true;
    case SvgAttr::StrokeDashoffset: SetNumber(v, StyleLength(style.svg.stroke_dashoffset, refs)); return true;
    case SvgAttr::WordSpacing: SetNumber(v, style.svg.word_spacing); return true;
    case SvgAttr::LetterSpacing: SetNumber(v, style.svg.letter_spacing); return true;
    case SvgAttr::StrokeMiterlimit: SetNumber(v, style.svg.stroke_miterlimit); return true;
    case SvgAttr::Opacity: SetNumber(v, Fraction(style.opacity)); return true;
    case SvgAttr::FillOpacity: SetNumber(v, Fraction(style.svg.fill_opacity)); return true;
    case SvgAttr::StrokeOpacity: SetNumber(v, Fraction(style.svg.stroke_opacity)); return true;
    case SvgAttr::StopOpacity: SetNumber(v, Fraction(style.svg_own.stop_opacity)); return true;
    case SvgAttr::FloodOpacity: SetNumber(v, Fraction(style.svg_own.flood_opacity)); return true;
    case SvgAttr::SolidOpacity: SetNumber(v, Fraction(style.svg_own.solid_opacity)); return true;
    case SvgAttr::ViewportFillOpacity: SetNumber(v, Fraction(style.svg_own.viewport_fill_opacity)); return true;
    default: return false;
  }
}

// The case is chosen by code alone, and each cast relies on code matching the object, as it does
// in a view filled by SvgAnimValueGet. Callers must set type and the matching number or colour
// first. For codes without a case the object keeps its contents and the call still succeeds.
Status SvgAnimValueStore(SvgAnimValue& r) {
  if (!r.value) return STATUS_ERROR;
  // What is stored is a value of its own, whatever the object stood for before.
  if (r.type != Class::Object) r.value->SetFlag(SvgValueFlag::Inherit, false);
  // Percentages go back as percentages and all else as unitless user units, so 1in read at 96 dpi
  // is stored as plain 96.
  const SvgLength length{r.number, r.type == Class::Percentage ? SvgLengthUnit::Percent : SvgLengthUnit::Number};
  switch (r.code) {
    case Code::Number: static_cast<SvgNumberValue*>(r.value)->value = r.number; break;
    case Code::Length: static_cast<SvgLengthValue*>(r.value)->length = length; break;
    case Code::BaselineShift:
      static_cast<SvgBaselineShiftValue*>(r.value)->shift = {length, SvgBaselineShiftMode::Length};
      break;
    case Code::Color: static_cast<SvgColorValue*>(r.value)->spec.Set(SvgColorType::Rgb, r.color); break;
    case Code::Paint: {
      SvgPaint& paint = static_cast<SvgPaintValue*>(r.value)->paint;
      paint.Init(SvgPaintType::Rgb);
      paint.color = r.color;
      break;
    }
    case Code::FontSize: {
      SvgFontSize& size = static_cast<SvgFontSizeValue*>(r.value)->size;
      // SvgAnimValueFromValue reads font sizes as type Number, so these are stored as computed
      // sizes; the percentage form is written only for a view that carries that type.
      if (r.type == Class::Percentage) {
        size.Reset(SvgFontSizeMode::Length);
        size.length = length;
      } else {
        size.SetComputed(r.number);
      }
      break;
    }
    case Code::Orient: static_cast<SvgOrientValue*>(r.value)->SetAngleDegrees(r.number); break;
    default: break;
  }
  return STATUS_OK;
}

// Copies the whole object first and then, if the source has a number or colour, stores that over
// the copy. The second step fixes relative forms: a font size of 2em with refs.font_size 16 ends
// as a computed 32, and currentColor ends as RGB. An Object source, such as a keyword, keeps its
// copied form.
Status SvgAnimCopy(const SvgAnimationRefs&, const SvgAnimValue& source, SvgAnimValue& result) {
  if (source.code != result.code || !source.value || !result.value) return STATUS_ERROR;
  RETURN_IF_ERROR(CopyPayload(*result.value, *source.value));
  // Has to come before the store, which clears the flag again when there is a payload, as for an
  // inherited paint whose colour is known. After the store, the flag would mark a resolved value
  // as inherited.
  result.value->SetFlag(SvgValueFlag::Inherit, source.value->HasFlag(SvgValueFlag::Inherit));
  if (source.type != Class::Object) {
    result.type = source.type;
    result.number = source.number;
    result.color = source.color;
    return SvgAnimValueStore(result);
  }
  return STATUS_OK;
}

namespace {

// Blends values that have no numeric payload. STATUS_NOT_SUPPORTED means that the pair has nothing
// in between, and SvgAnimationEvaluate answers it by switching to discrete steps; other errors are
// passed on.
Status InterpolateObjects(const SvgAnimationRefs& refs, float t, const SvgAnimValue& from, const SvgAnimValue& to,
                          SvgAnimValue& result) {
  if (!result.value || !to.value) return STATUS_NOT_SUPPORTED;
  const auto blend = [t](float a, float b) { return a + (b - a) * t; };
  // A transform from a list, or from nothing, starts at the list's transform or at the identity.
  if (to.code == Code::Transform && result.code == Code::Transform) {
    // Handled ahead of the test for equal codes, because the start may be a list while the end is
    // a single transform.
    SvgTransformValue start;
    if (const auto* list = SvgValueAs<SvgValueList>(from.value)) {
      list->ToTransform(start);
    } else if (const auto* item = SvgValueAs<SvgTransformValue>(from.value)) {
      start.type = item->type, start.values = item->values, start.given = item->given;
    } else {
      // With no usable start, the end's type is taken over so that the type test below passes. A
      // scale is then set to 1, 1, since its identity is not zero and the shape would otherwise
      // not begin at its own size.
      start.type = static_cast<const SvgTransformValue*>(to.value)->type;
      if (start.type == SvgTransformType::Scale) start.values = {1, 1};
    }
    auto& out = *static_cast<SvgTransformValue*>(result.value);
    const auto& end = *static_cast<const SvgTransformValue*>(to.value);
    // Parameters of different types, such as an angle and a scale factor, have no common meaning
    // to blend.
    if (start.type != end.type) return STATUS_NOT_SUPPORTED;
    out.type = end.type;
    SvgTransformValue::Interpolate(out, start, end, t);
    return STATUS_OK;
  }
  // Past this point the casts are chosen by to.code alone, so all three objects must share that
  // code.
  if (!from.value || from.code != to.code || to.code != result.code) return STATUS_NOT_SUPPORTED;
  switch (to.code) {
    case Code::Point: {
      const auto& a = *static_cast<const SvgPointValue*>(from.value);
      const auto& b = *static_cast<const SvgPointValue*>(to.value);
      auto& out = *static_cast<SvgPointValue*>(result.value);
      out.x = blend(a.x, b.x), out.y = blend(a.y, b.y);
      return STATUS_OK;
    }
    case Code::Rect:
      static_cast<SvgRectValue*>(result.value)->rect = SvgRectInterpolate(
          static_cast<const SvgRectValue*>(from.value)->rect, static_cast<const SvgRectValue*>(to.value)->rect, t);
      return STATUS_OK;
    case Code::List:
      return SvgValueList::Interpolate(
          *static_cast<SvgValueList*>(result.value), *static_cast<const SvgValueList*>(from.value),
          *static_cast<const SvgValueList*>(to.value), t,
          [&refs](SvgValue& item, const SvgValue& a, const SvgValue& b, float fraction) {
            // This view is a temporary, but it points at the list item itself, so the nested call
            // changes the result list in place. The const casts are needed because a view holds a
            // non-const pointer; the two ends are only read.
            SvgAnimValue out = ViewOf(item, refs);
            return SvgAnimInterpolate(refs, fraction, ViewOf(const_cast<SvgValue&>(a), refs),
                                      ViewOf(const_cast<SvgValue&>(b), refs), false, out);
          });
    case Code::Path: {
      auto& out = *static_cast<SvgPathValue*>(result.value);
      // Empties the output path first, so that no segment of an earlier result is left in it.
      out.list().Clear();
      return SvgPathInterpolate(out, *static_cast<const SvgPathValue*>(from.value),
                                *static_cast<const SvgPathValue*>(to.value), t);
    }
    default: return STATUS_NOT_SUPPORTED;
  }
}

}  // namespace

Status SvgAnimInterpolate(const SvgAnimationRefs& refs, float t, const SvgAnimValue& from, const SvgAnimValue& to,
                          bool by, SvgAnimValue& result) {
  // An Object start is let through even when the end is a number or colour, and then counts as 0
  // or black below. Every other mismatch of types is refused.
  if (from.type != to.type && from.type != Class::Object) return STATUS_NOT_SUPPORTED;
  switch (to.type) {
    case Class::Number:
    case Class::Percentage: {
      const float start = from.type == Class::Object ? 0 : from.number;
      // With by, the end is an offset from the start: from 10 by 5 at t 0.5 gives end 15 and
      // result (15 - 10) * 0.5 + 10 = 12.5.
      const float end = by ? to.number + start : to.number;
      result.type = to.type;
      result.number = (end - start) * t + start;
      return SvgAnimValueStore(result);
    }
    case Class::Color: {
      const ColorValue start = from.type == Class::Object ? 0 : from.color;
      int64_t channels[3];
      for (int i = 0; i < 3; ++i) {
        const int shift = 8 * i;
        const int64_t f = Channel(start, shift);
        const int64_t e = Channel(to.color, shift) + (by ? f : 0);
        // The change is cut toward zero, so the rounding leans to the start value: 0 to 255 at t
        // 0.5 gives 127, while 255 to 0 gives 128. With by, e can pass 255, which is why the
        // channels stay in 64 bits until Saturated.
        channels[i] = f + static_cast<int64_t>(std::trunc(static_cast<double>(e - f) * t));
      }
      // An offset that goes past white stays white rather than wrapping round to a dark colour.
      result.type = Class::Color;
      result.color = Saturated(channels[0], channels[1], channels[2]);
      return SvgAnimValueStore(result);
    }
    case Class::Object: {
      RETURN_IF_ERROR(InterpolateObjects(refs, t, from, to, result));
      // The blended object is a value of its own now, so the flag is dropped here as the store
      // does for numbers and colours.
      result.value->SetFlag(SvgValueFlag::Inherit, false);
      return STATUS_OK;
    }
  }
  return STATUS_NOT_SUPPORTED;
}

// Two numbers, two percentages or two colours are added through the payload, and a transform
// result takes a transform, a transform list or a matrix. Other mixes return STATUS_OK and leave
// the result alone, so the animation shows its value without the sum.
Status SvgAnimAdd(const SvgAnimValue& value, SvgAnimValue& result) {
  if ((value.type == Class::Number || value.type == Class::Percentage) && value.type == result.type) {
    result.number += value.number;
    return SvgAnimValueStore(result);
  }
  if (value.type == Class::Color && result.type == Class::Color) {
    // Adds channel by channel, because a carry in the packed value would run into the next colour:
    // red 200 plus red 100 stops at 255.
    result.color = Saturated(int64_t{Channel(result.color, 0)} + Channel(value.color, 0),
                             int64_t{Channel(result.color, 8)} + Channel(value.color, 8),
                             int64_t{Channel(result.color, 16)} + Channel(value.color, 16));
    return SvgAnimValueStore(result);
  }
  if (result.code == Code::Transform && value.value && result.value) {
    SvgMatrix matrix;
    if (const auto* list = SvgValueAs<SvgValueList>(value.value)) {
      matrix = list->FoldTransforms();
    } else if (const auto* item = SvgValueAs<SvgTransformValue>(value.value)) {
      matrix = item->ToMatrix();
    } else if (const auto* given = SvgValueAs<SvgMatrixValue>(value.value)) {
      matrix = given->matrix;
    } else {
      return STATUS_OK;
    }
    // Leaving early keeps the result's own transform type; going on would turn it into a matrix
    // for no change.
    if (matrix.IsIdentity()) return STATUS_OK;
    auto& transform = *static_cast<SvgTransformValue*>(result.value);
    SvgMatrix combined = transform.ToMatrix();
    // Matrix products depend on order: multiplying from the left applies the added value outside
    // the transform that result already holds.
    combined.MultiplyLeft(matrix);
    transform.SetMatrix(combined);
  }
  return STATUS_OK;
}

Status SvgAnimAccumulate(const SvgAnimValue& value, const SvgAnimValue& second, int64_t iterations,
                         SvgAnimValue& result) {
  // An end value that could not be read arrives as an empty view and ends up adding nothing,
  // without an error.
  if (value.type != result.type) return STATUS_OK;
  // A from-by animation passes by as value and from as second, so that a repeat steps by the point
  // where one run ends: from 10 by 5 after 2 repeats adds 2 * (5 + 10) = 30.
  const bool with_second = second.type == value.type;
  const double n = static_cast<double>(iterations);
  switch (value.type) {
    case Class::Number:
    case Class::Percentage:
      result.number += static_cast<float>(n * (value.number + (with_second ? second.number : 0)));
      return SvgAnimValueStore(result);
    case Class::Color: {
      int64_t channels[3];
      for (int i = 0; i < 3; ++i) {
        const int shift = 8 * i;
        const double step = Channel(value.color, shift) + (with_second ? Channel(second.color, shift) : 0);
        // The cap is applied while the sum is still a double, since a large repeat count times the
        // step might not fit the integer cast.
        channels[i] = static_cast<int64_t>(std::min(Channel(result.color, shift) + n * step, 255.0));
      }
      result.color = Saturated(channels[0], channels[1], channels[2]);
      return SvgAnimValueStore(result);
    }
    case Class::Object: {
      const auto* item = SvgValueAs<SvgTransformValue>(value.value);
      auto* out = SvgValueAs<SvgTransformValue>(result.value);
      if (!item || !out) return STATUS_OK;
      // Works on a copy, because completing and adding change the transform, and the animation's
      // own value must stay as it was for the next evaluation.
      SvgTransformValue step;
      step.type = item->type, step.values = item->values, step.given = item->given;
      step.CompleteImplicit();
      if (const auto* other = SvgValueAs<SvgTransformValue>(second.value)) step.Add(*other);
      SvgMatrix total = out->ToMatrix();
      // Repeated transforms multiply, so the step matrix is raised to the number of repeats,
      // counted as at least 1, and then applied outside the current result.
      total.MultiplyLeft(step.ToMatrix().Power(std::max<int64_t>(iterations, 1)));
      out->SetMatrix(total);
      return STATUS_OK;
    }
  }
  return STATUS_OK;
}

float SvgAnimDistance(const SvgAnimationRefs& refs, const SvgAnimValue& a, const SvgAnimValue& b) {
  // 0 stands both for equal values and for no measure, so in paced animation a pair of unlike
  // values takes no share of the time.
  if (a.type != b.type) return 0;
  switch (a.type) {
    case Class::Number:
    case Class::Percentage: return std::fabs(a.number - b.number);
    case Class::Color: {
      // Colours are measured as a straight line in RGB: 0x00000000 and 0x00000403 differ by 3 in
      // red and 4 in green, which gives 5.
      double sum = 0;
      for (int shift : {0, 8, 16}) {
        // The cast comes before the subtraction because channels are unsigned, and a smaller one
        // minus a larger one would wrap round.
        const double d = static_cast<double>(Channel(a.color, shift)) - Channel(b.color, shift);
        sum += d * d;
      }
      return static_cast<float>(std::sqrt(sum));
    }
    case Class::Object: break;
  }
  // Numbers and colours have returned by now. The casts below go by a.code, so both objects must
  // have the same code.
  if (!a.value || !b.value || a.code != b.code) return 0;
  switch (a.code) {
    case Code::Point: {
      const auto& p = *static_cast<const SvgPointValue*>(a.value);
      const auto& q = *static_cast<const SvgPointValue*>(b.value);
      return std::hypot(q.x - p.x, q.y - p.y);
    }
    case Code::List:
      return static_cast<const SvgValueList*>(a.value)->Distance(
          *static_cast<const SvgValueList*>(b.value), [&refs](const SvgValue& p, const SvgValue& q) {
            return SvgAnimDistance(refs, ViewOf(const_cast<SvgValue&>(p), refs),
                                   ViewOf(const_cast<SvgValue&>(q), refs));
          });
    case Code::Transform:
      return SvgTransformValue::Distance(*static_cast<const SvgTransformValue*>(a.value),
                                         *static_cast<const SvgTransformValue*>(b.value));
    default: return 0;
  }
}

}  // namespace torvi
