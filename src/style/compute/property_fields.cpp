// The converters that the property table names. Compute turns a declared value into the field's, Inherit takes the
// parent's, and Print turns the field's back into a value.
#include "style/compute/property_fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "document/names/color_names.h"
#include "foundation/numbers/rounding.h"
#include "text/fonts/font_manager.h"

namespace torvi {
namespace {

using Context = const ComputeContext&;
using Keyword = CssKeyword;

constexpr float kLargestFontSize = 10000;

// Clamping has to come before rounding, since a huge declared number would otherwise not fit the
// int.
int Saturate(double number, double limit = kMaxLengthPixels) { return RoundHalfUp(std::clamp(number, -limit, limit)); }
// Passes the int range as the limit because a plain integer, such as a z-index, is not bound by
// the limit for pixel lengths. The range is symmetric, so the lowest result is -2147483647.
int ToInteger(const CssValue& value) { return Saturate(value.number(), std::numeric_limits<int>::max()); }

CssValue Number(double number) { return CssValue::FromNumber(static_cast<float>(number)); }
CssValue Word(Keyword keyword) { return CssValue::FromKeyword(keyword); }
CssValue ListOf(std::vector<CssValue> items) { return CssValue::FromItems(CssValue::Type::List, std::move(items)); }

// The result stays an unrounded double, which lets callers choose between whole pixels and the
// exact length. Ex is measured from the font's x-height, while the other units are left to
// CssLengthToPixels.
double ToExactPixels(const CssValue& length, float font_size, float x_height) {
  if (length.unit() == CssUnit::Ex) return static_cast<double>(length.number()) * x_height;
  return CssLengthToPixels(length.number(), length.unit(), font_size, font_size);
}

/// Percentages are of the font size.
double ToExactPixels(const CssValue& length, const LayoutProperties& properties) {
  // Reads the font size and x-height as they stand now, so both must be settled in `properties`
  // before any em, ex or percentage is converted against them.
  return ToExactPixels(length, properties.specified_font_size, properties.x_height);
}

/// A converter for a field that holds all that the property says.
struct WholeField {
  // Converters that derive from this supply only Compute and Print. A converter whose field is one
  // part of a larger struct needs an Inherit of its own, because this one would copy the parent's
  // other parts too.
  static void Inherit(auto& field, const auto& parent_field) { field = parent_field; }
};

struct KeywordField : WholeField {
  // The casts here and in Print work only while each enumerator of Enum has the same number as its
  // CssKeyword. An enum numbered on its own would store and print the wrong word.
  template <class Enum>
  static void Compute(Enum& field, const CssValue& value, Context) {
    field = static_cast<Enum>(value.keyword());
  }
  static CssValue Print(auto field) { return Word(static_cast<Keyword>(field)); }
};

/// `kNoLength` is the keyword that Length::Auto stands for.
template <Keyword kNoLength>
struct LengthField : WholeField {
  // A percentage stays a percentage, as its base is not known here, whereas other lengths become
  // whole pixels at once. The clip, background position and vertical alignment converters call
  // this too.
  static Length From(const CssValue& value, Context context) {
    if (!value.IsNumber()) return Length::Auto();
    if (value.unit() == CssUnit::Percent) return Length::Percent(value.number());
    return Length::Pixels(ComputePixels(value, context.own));
  }
  static void Compute(Length& field, const CssValue& value, Context context) { field = From(value, context); }
  static CssValue Print(Length field) {
    if (field.IsAuto()) return Word(kNoLength);
    return field.IsPercent() ? CssValue::FromNumber(field.percent(), CssUnit::Percent) : PixelValue(field.pixels());
  }
};
using AutoLengthField = LengthField<Keyword::Auto>;
using LimitField = LengthField<Keyword::None>;

struct PixelsField : WholeField {
  static void Compute(int& field, const CssValue& value, Context context) { field = ComputePixels(value, context.own); }
  static CssValue Print(int field) { return PixelValue(field); }
};

/// Whole pixels for boxes; SVG text keeps the exact length as well.
template <float SvgInheritedProperties::*kExact>
struct SpacingField : PixelsField {
  // One declaration fills two fields: 0.4px is stored as 0 in the whole-pixel field and as 0.4 in
  // the SVG one. A keyword sets both to 0, as ComputePixels gives 0 for anything but a number.
  static void Compute(int& field, const CssValue& value, Context context) {
    PixelsField::Compute(field, value, context);
    context.own.svg.*kExact = value.IsNumber()
                                  ? static_cast<float>(std::clamp<double>(ToExactPixels(value, context.own),
                                                                          -kMaxLengthPixels, kMaxLengthPixels))
                                  : 0;
  }
  static void Inherit(int& field, int parent_field) { field = parent_field; }
};
using LetterSpacingField = SpacingField<&SvgInheritedProperties::letter_spacing>;
using WordSpacingField = SpacingField<&SvgInheritedProperties::word_spacing>;

struct BorderWidthField : PixelsField {
  // Thin is 1, medium 3 and any other keyword 5. For a length of 0.2px the rounded width is 0, but
  // the comparison with zero is true and counts as 1, so the border is 1 pixel wide; a declared 0
  // stays 0.
  static void Compute(int& field, const CssValue& value, Context context) {
    if (value.IsKeyword()) {
      field = value.Is(Keyword::Thin) ? 1 : value.Is(Keyword::Medium) ? 3 : 5;
      return;
    }
    // A border that is asked for is never lost to rounding.
    field = std::max<int>(ComputePixels(value, context.own), ToExactPixels(value, context.own) > 0);
  }
};

struct IntegerField : WholeField {
  static void Compute(int& field, const CssValue& value, Context) { field = ToInteger(value); }
  static CssValue Print(int field) { return Number(field); }
};

template <Keyword kNoNumber>
struct OptionalIntegerField : WholeField {
  // A keyword clears the field, and Print turns the cleared field back into `kNoNumber`.
  static void Compute(std::optional<int>& field, const CssValue& value, Context) {
    field = value.IsNumber() ? std::optional(ToInteger(value)) : std::nullopt;
  }
  static CssValue Print(std::optional<int> field) { return field ? Number(*field) : Word(kNoNumber); }
};

using ZIndexField = OptionalIntegerField<Keyword::Auto>;
using LoopsField = OptionalIntegerField<Keyword::Infinite>;

/// A value that is kept as it was declared; any keyword leaves the field empty, and is printed as `kEmpty`.
template <Keyword kEmpty>
struct ValueField : WholeField {
  static void Compute(CssValue& field, const CssValue& value, Context) {
    field = value.IsKeyword() ? CssValue() : value;
  }
  static CssValue Print(const CssValue& field) { return field.IsEmpty() ? Word(kEmpty) : field; }
};
using NoneOrValueField = ValueField<Keyword::None>;

// The inherited Compute would empty the field for every keyword. Here the declared keyword is
// kept, so Print can tell it from a field that was never set, which prints as none.
struct QuotesField : NoneOrValueField {
  static void Compute(CssValue& field, const CssValue& value, Context) { field = value; }
};

using FontFamilyField = ValueField<Keyword::Serif>;
using PageField = ValueField<Keyword::Auto>;

struct ImageField : WholeField {
  // The text decides whether there is an image, not the value's type. Without text the stored
  // value is empty, which prints as none.
  static void Compute(StyleImage& field, const CssValue& value, Context) {
    field.value = value.text().empty() ? CssValue() : value;
  }
  static CssValue Print(const StyleImage& field) { return NoneOrValueField::Print(field.value); }
};

// Serves plain colour fields and border edges alike. The edge overloads touch just the colour and
// its flag, so this does not derive from WholeField, whose Inherit would copy the entire edge.
struct ColorField {
  static void Compute(CssColor& field, const CssValue& value, Context context) {
    // The keyword currentColor is resolved here against the element's own colour, so that colour
    // must be applied before the properties that may refer to it.
    field = ComputeColor(value, context.own.color);
  }
  static void Compute(BorderEdge& edge, const CssValue& value, Context context) {
    Compute(edge.color, value, context);
    // Once resolved, the colour no longer shows where it came from, so the flag records that it
    // was taken from the text colour. Inherit has to carry both together.
    edge.follows_text_color = value.Is(Keyword::CurrentColor);
  }
  static void Inherit(CssColor& field, CssColor parent_field) { field = parent_field; }
  static void Inherit(BorderEdge& edge, const BorderEdge& parent_edge) {
    edge.color = parent_edge.color;
    edge.follows_text_color = parent_edge.follows_text_color;
  }
  static CssValue Print(CssColor field) {
    // A default-constructed colour is the mark for transparent, and it is printed as the word.
    return field == CssColor() ? Word(Keyword::Transparent) : CssValue::FromColor(field);
  }
  static CssValue Print(const BorderEdge& edge) { return Print(edge.color); }
};

// An empty colour stands for invert. Inherit copies the colour alone and leaves the rest of the
// element's outline as it is.
struct OutlineColorField {
  static void Compute(Outline& outline, const CssValue& value, Context context) {
    outline.color = value.Is(Keyword::Invert) ? std::nullopt : std::optional(ComputeColor(value, context.own.color));
  }
  static void Inherit(Outline& outline, const Outline& parent_outline) { outline.color = parent_outline.color; }
  static CssValue Print(const Outline& outline) {
    return outline.color ? ColorField::Print(*outline.color) : Word(Keyword::Invert);
  }
};

// Stores 0 to 1 as 0 to 255 and prints it rounded to two decimals, which hides the loss from the
// byte: 0.5 becomes 128, and 128 comes back as 50.2 percent, rounded to 0.5.
struct OpacityField : WholeField {
  static void Compute(uint8_t& field, const CssValue& value, Context) {
    field = static_cast<uint8_t>(std::lround(std::clamp(value.number(), 0.0f, 1.0f) * 255));
  }
  static CssValue Print(uint8_t field) { return Number(std::round(field * 100 / 255.0) / 100); }
};

struct ClipField : WholeField {
  // A keyword means no clipping rectangle, and the items are then not read. Otherwise there must
  // be four, in the order top, right, bottom, left; an edge given as a keyword becomes
  // Length::Auto.
  static void Compute(std::optional<Sides<Length>>& field, const CssValue& value, Context context) {
    const auto edge = [&](size_t index) { return AutoLengthField::From(value.items()[index], context); };
    field = value.IsKeyword() ? std::nullopt : std::optional(Sides<Length>{edge(0), edge(1), edge(2), edge(3)});
  }
  static CssValue Print(const std::optional<Sides<Length>>& field) {
    if (!field) return Word(Keyword::Auto);
    const auto print = AutoLengthField::Print;
    return CssValue::FromFunction(Keyword::Rect,
                                  {print(field->top), print(field->right), print(field->bottom), print(field->left)});
  }
};

struct BackgroundPositionField : WholeField {
  static void Compute(BackgroundPosition& field, const CssValue& value, Context context) {
    // Left and top fall through to 0 percent, center gives 50, right and bottom 100. The terms are
    // not reordered, so the value must already hold the horizontal one first and the vertical one
    // second.
    const auto convert = [&](const CssValue& term) {
      if (term.IsNumber()) return AutoLengthField::From(term, context);
      return Length::Percent(term.Is(Keyword::Center)                              ? 50
                             : term.Is(Keyword::Right) || term.Is(Keyword::Bottom) ? 100
                                                                                   : 0);
    };
    field = {convert(value.items()[0]), convert(value.items()[1])};
  }
  static CssValue Print(const BackgroundPosition& field) {
    return ListOf({AutoLengthField::Print(field.x), AutoLengthField::Print(field.y)});
  }
};

struct BorderSpacingField : WholeField {
  static void Compute(BorderSpacing& field, const CssValue& value, Context context) {
    // Taking the front and the back covers both forms: a single length is first and last at once
    // and sets both directions. The list must not be empty.
    field = {ComputePixels(value.items().front(), context.own), ComputePixels(value.items().back(), context.own)};
  }
  static CssValue Print(BorderSpacing field) {
    return ListOf({PixelValue(field.horizontal), PixelValue(field.vertical)});
  }
};

struct FontSizeField : WholeField {
  // The index in the array is the size number, from 0 for XxSmall to 6 for XxLarge. A keyword that
  // is not listed comes out as 7, one past the end.
  static int ToHtmlSize(Keyword keyword) {
    using enum CssKeyword;
    constexpr std::array kSizes{XxSmall, XSmall, Small, Medium, Large, XLarge, XxLarge};
    return static_cast<int>(std::ranges::find(kSizes, keyword) - kSizes.begin());
  }

  // Relative sizes are taken from the parent, unlike other properties, which use the element's own
  // font: em here cannot refer to the size being computed. With a parent of 10 pixels, larger
  // gives 12 and smaller about 8.33.
  static void Compute(float& field, const CssValue& value, Context context) {
    constexpr float kStep = 1.2f;
    const float inherited = context.parent.specified_font_size;
    if (value.IsNumber())
      field = static_cast<float>(ToExactPixels(value, context.parent));
    else if (value.Is(Keyword::Smaller) || value.Is(Keyword::Larger))
      field = value.Is(Keyword::Smaller) ? inherited / kStep : inherited * kStep;
    else
      field = static_cast<float>(FontManager::Get().FontSizeForHtmlSize(ToHtmlSize(value.keyword())));
    // The cap also stops deeply nested relative sizes from growing without end.
    field = std::min(field, kLargestFontSize);
  }
  static CssValue Print(float field) { return PixelValue(field); }
};

struct FontWeightField : WholeField {
  /// Bolder and lighter follow the table of CSS 2.1 §15.6.
  static void Compute(int& field, const CssValue& value, Context context) {
    const int inherited = context.parent.font_weight;
    if (value.IsNumber()) field = ToInteger(value) / 100;
    if (value.Is(Keyword::Normal)) field = FontAttributes::kNormalWeight;
    if (value.Is(Keyword::Bold)) field = FontAttributes::kBoldWeight;
    if (value.Is(Keyword::Bolder)) field = inherited < 4 ? 4 : inherited < 6 ? 7 : 9;
    if (value.Is(Keyword::Lighter)) field = inherited < 6 ? 1 : inherited < 8 ? 4 : 7;
  }
  static CssValue Print(int field) { return Number(field * 100); }
};

struct LineHeightField : WholeField {
  using enum LineHeight::Kind;
  // A bare number is kept as a factor and is inherited as one. A length or percentage is turned
  // into pixels once, so 150% at a font size of 20 is stored, and passed on, as 30 pixels.
  static void Compute(LineHeight& field, const CssValue& value, Context context) {
    if (value.IsKeyword())
      field = {};
    else if (value.unit() == CssUnit::Number)
      field = {Factor, value.number()};
    else
      field = {Pixels, static_cast<float>(ComputePixels(value, context.own))};
  }
  static CssValue Print(LineHeight field) {
    if (field.kind == Normal) return Word(Keyword::Normal);
    return CssValue::FromNumber(field.value, field.kind == Factor ? CssUnit::Number : CssUnit::Px);
  }
};

struct VerticalAlignField : WholeField {
  // A length or percentage becomes a raise in pixels, with percentages taken of the element's own
  // line height: 25% of 20 is 5. The font and line height must therefore be applied first.
  static void Compute(VerticalAlignment& field, const CssValue& value, Context context) {
    if (value.IsKeyword())
      field = {.keyword = static_cast<VerticalAlign>(value.keyword())};
    else
      field = {.raise = AutoLengthField::From(value, context).Resolve(context.own.GetLineHeightPixels())};
  }
  static CssValue Print(VerticalAlignment field) {
    // A raise of zero counts as no raise, so the keyword is printed instead.
    return field.raise ? PixelValue(field.raise) : KeywordField::Print(field.keyword);
  }
};

struct TextAlignField : KeywordField {
  static void Compute(TextAlign& field, const CssValue& value, Context context) {
    constexpr TextAlign kLegacySides[] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
    // Works only while the three legacy keywords follow one another in CssKeyword in the order of
    // kLegacySides. The keyword after LegacyLeft gives 1 and so Center; any other keyword lands
    // below 0 or above 2.
    const int legacy_side = static_cast<int>(value.keyword()) - static_cast<int>(Keyword::LegacyLeft);
    // The keyword Default clears both flags but leaves the alignment in the field untouched.
    context.own.has_text_align = !value.Is(Keyword::Default);
    context.own.aligns_blocks = legacy_side >= 0 && legacy_side < std::ssize(kLegacySides);
    if (context.own.has_text_align)
      field = context.own.aligns_blocks ? kLegacySides[legacy_side] : static_cast<TextAlign>(value.keyword());
  }
};

struct TextDecorationField : WholeField {
  // Compute and Print share this table, so a new line needs one entry here. Its order is the
  // printed order, whatever order was declared.
  static constexpr std::pair<Keyword, bool TextDecoration::*> kLines[] = {
      {Keyword::Underline, &TextDecoration::underline},
      {Keyword::Overline, &TextDecoration::overline},
      {Keyword::LineThrough, &TextDecoration::line_through},
      {Keyword::Blink, &TextDecoration::blink}};

  static void Compute(TextDecoration& field, const CssValue& value, Context) {
    // Every flag is assigned, not just those that are named, so lines set by an earlier
    // declaration are dropped. The count turns into true when the word occurs at least once.
    for (const auto& [keyword, line] : kLines) field.*line = std::ranges::count(value.items(), Word(keyword));
  }
  static CssValue Print(const TextDecoration& field) {
    std::vector<CssValue> words;
    for (const auto& [keyword, line] : kLines)
      if (field.*line) words.push_back(Word(keyword));
    return words.empty() ? Word(Keyword::None) : ListOf(std::move(words));
  }
};

/// Descendants inherit the lengths in pixels.
struct TextShadowField : NoneOrValueField {
  // Only numbers are converted, so 0.5em at a font size of 20 becomes 10px while a colour term
  // stays as declared. A value without shadows leaves the field empty, which prints as none.
  static void Compute(CssValue& field, const CssValue& value, Context context) {
    std::vector<CssValue> shadows;
    for (const CssValue& shadow : value.items()) {
      std::vector<CssValue> terms;
      for (const CssValue& term : shadow.items())
        terms.push_back(term.IsNumber() ? PixelValue(ComputePixels(term, context.own)) : term);
      shadows.push_back(ListOf(std::move(terms)));
    }
    field = shadows.empty() ? CssValue() : CssValue::FromItems(CssValue::Type::CommaList, std::move(shadows));
  }
};

/// A number is the scrolldelay of a MARQUEE.
struct MarqueeSpeedField : WholeField {
  // These are delays in milliseconds, so a larger number is a slower marquee. Normal is taken from
  // the default MarqueeMotion, which keeps the two in step.
  static constexpr int kSlowMs = 150, kNormalMs = MarqueeMotion().delay_ms, kFastMs = 40;

  static void Compute(int& field, const CssValue& value, Context) {
    field = value.IsNumber()          ? ToInteger(value)
            : value.Is(Keyword::Slow) ? kSlowMs
            : value.Is(Keyword::Fast) ? kFastMs
                                      : kNormalMs;
  }
  static CssValue Print(int field) {
    // The exact delay is not printed, only its side of normal: a declared 100 comes back as slow
    // or fast depending on kNormalMs.
    return Word(field > kNormalMs ? Keyword::Slow : field < kNormalMs ? Keyword::Fast : Keyword::Normal);
  }
};

struct BooleanField : WholeField {
  // A declaration always leaves true or false, so an empty field means that none was applied; it
  // prints as false.
  static void Compute(std::optional<bool>& field, const CssValue& value, Context) { field = value.Is(Keyword::True); }
  static CssValue Print(std::optional<bool> field) { return Word(field == true ? Keyword::True : Keyword::False); }
};

// The SVG part.

/// Colours are resolved, apart from currentColor, which follows the colour of the element that is painted.
CssValue ComputePaintColor(const CssValue& value) {
  // Other values, such as references and currentColor, are returned untouched. ComputeColor needs
  // a current colour as an argument, but black is merely a filler, as currentColor does not get
  // that far.
  const bool is_color = value.type() == CssValue::Type::Color || value.Is(Keyword::Transparent) ||
                        (value.IsKeyword() && IsSystemColor(value.keyword()));
  return is_color ? CssValue::FromColor(ComputeColor(value, kCssBlack)) : value;
}

struct SvgPaintField : WholeField {
  static void Compute(StylePaint& field, const CssValue& value, Context) {
    // In a list the first item is kept as declared and only the second, the colour, is resolved.
    // Exactly these two are stored.
    if (value.type() == CssValue::Type::List) {
      field.value = ListOf({value.items()[0], ComputePaintColor(value.items()[1])});
    } else {
      field.value = ComputePaintColor(value);
    }
    // Every computed paint gets a new serial, while an inherited one keeps its parent's, since
    // Inherit copies the whole field. Equal serials thus point to the same computed value.
    field.serial = StyleSerial::Next();
  }
  static CssValue Print(const StylePaint& field) { return field.value; }
};

struct SvgColorField : WholeField {
  static void Compute(CssColor& field, const CssValue& value, Context context) {
    // None becomes the default colour and is afterwards the same as transparent.
    // SvgOptionalColorField is for properties that must keep the two apart.
    field = value.Is(Keyword::None) ? CssColor() : ComputeColor(value, context.own.color);
  }
  static CssValue Print(CssColor field) { return ColorField::Print(field); }
};

struct SvgOptionalColorField : WholeField {
  static void Compute(std::optional<CssColor>& field, const CssValue& value, Context context) {
    field = value.Is(Keyword::None) ? std::nullopt : std::optional(ComputeColor(value, context.own.color));
  }
  static CssValue Print(const std::optional<CssColor>& field) {
    return field ? ColorField::Print(*field) : Word(Keyword::None);
  }
};

using SvgReferenceField = NoneOrValueField;

struct SvgOpacityField : WholeField {
  static void Compute(uint8_t& field, const CssValue& value, Context) {
    field = static_cast<uint8_t>(std::lround(std::clamp(value.number(), 0.0f, 1.0f) * 255));
  }
  static CssValue Print(uint8_t field) { return OpacityField::Print(field); }
};

struct SvgNumberField : WholeField {
  static void Compute(float& field, const CssValue& value, Context) { field = value.number(); }
  static CssValue Print(float field) { return Number(field); }
};

/// A length in pixels, taking em and ex of the element's font, or a percentage that the drawing resolves.
CssValue ComputeSvgLength(const CssValue& value, const LayoutProperties& properties) {
  if (!value.IsNumber() || value.unit() == CssUnit::Percent) return value;
  if (value.unit() == CssUnit::Number) return CssValue::FromNumber(value.number(), CssUnit::Px);
  const double pixels = std::clamp<double>(ToExactPixels(value, properties), -kMaxLengthPixels, kMaxLengthPixels);
  return PixelValue(pixels);
}

/// Keywords are kept.
struct SvgLengthField : WholeField {
  static void Compute(CssValue& field, const CssValue& value, Context context) {
    field = ComputeSvgLength(value, context.own);
  }
  static CssValue Print(const CssValue& field) { return field; }
};

/// Auto is nothing.
struct SvgOptionalPixelsField : WholeField {
  static void Compute(std::optional<float>& field, const CssValue& value, Context context) {
    field = value.IsNumber() ? std::optional(ComputeSvgLength(value, context.own).number()) : std::nullopt;
  }
  static CssValue Print(std::optional<float> field) { return field ? PixelValue(*field) : Word(Keyword::Auto); }
};

struct SvgOptionalNumberField : WholeField {
  static void Compute(std::optional<float>& field, const CssValue& value, Context) {
    field = value.IsNumber() ? std::optional(value.number()) : std::nullopt;
  }
  static CssValue Print(std::optional<float> field) { return field ? Number(*field) : Word(Keyword::Auto); }
};

/// The grammar only lets through the property's own words.
struct SvgWordField : WholeField {
  template <class Value>
  static void Compute(Value& field, const CssValue& value, Context) {
    // A value's number must equal the index of its word in SvgWords, both here and in Print. The
    // `Value{}` argument only selects the overload for the enum.
    const auto words = SvgWords(Value{});
    const auto found = std::ranges::find(words, value.text());
    // An unknown word leaves the field as it was, so the index can never go past the list.
    if (found != words.end()) field = static_cast<Value>(found - words.begin());
  }
  template <class Value>
  static CssValue Print(Value field) {
    return CssValue::FromText(CssValue::Type::Identifier, SvgWords(Value{})[static_cast<size_t>(field)]);
  }
};

/// An odd number of dashes is repeated to make an even number.
struct SvgDashArrayField : WholeField {
  // Em and ex are resolved against this element's font, while percentages stay in the list as they
  // are.
  static void Compute(StyleDashes& field, const CssValue& value, Context context) {
    std::vector<CssValue> lengths;
    for (const CssValue& length : value.items()) lengths.push_back(ComputeSvgLength(length, context.own));
    if (lengths.size() % 2) lengths.insert(lengths.end(), lengths.begin(), lengths.end());
    // The lengths and a new serial are replaced together, so a changed pattern never keeps an old
    // serial. An empty list is stored as an empty value, which prints as none.
    field = {lengths.empty() ? CssValue() : ListOf(std::move(lengths)), StyleSerial::Next()};
  }
  static CssValue Print(const StyleDashes& field) { return NoneOrValueField::Print(field.lengths); }
};

using SvgAsDeclaredField = ValueField<Keyword::Auto>;

struct SvgEnableBackgroundField : SvgAsDeclaredField {
  static CssValue Print(const CssValue& field) {
    return field.IsEmpty() ? CssValue::FromText(CssValue::Type::Identifier, u"accumulate") : field;
  }
};

/// How to reach one property's field.
struct FieldAccess {
  // Both pointers stay null for a property that has no field, so callers must test them.
  void (*apply)(const CssValue&, Context) = nullptr;
  CssValue (*print)(const LayoutProperties&) = nullptr;
};

// The selector is passed for its type alone and is created anew inside each lambda. The lambdas
// thus capture nothing and can become plain function pointers. The keyword inherit is dealt with
// here, so no Compute has to handle it.
template <class Converter, class Select>
constexpr FieldAccess MakeAccess(Select) {
  return {[](const CssValue& value, Context context) {
            if (value.Is(Keyword::Inherit))
              Converter::Inherit(Select()(context.own), Select()(context.parent));
            else
              Converter::Compute(Select()(context.own), value, context);
          },
          [](const LayoutProperties& properties) { return Converter::Print(Select()(properties)); }};
}

// Built at compile time by including the property list with its macros defined to fill the table.
// The property's number is the index and must stay below kCssPropertyLimit.
constexpr auto kFields = [] {
  std::array<FieldAccess, kCssPropertyLimit> table{};
// The converter's name is pasted to `Field`, so Opacity in the list picks OpacityField. The
// selector takes `auto&` so that it fits both the writable own properties and the constant parent
// ones.
#define CSS_PROPERTY(number, name, text, inheritance, cost, grammar, converter, field) \
  table[number] = MakeAccess<converter##Field>([](auto& properties) -> auto& { return properties.field; });
// Uncomputed properties and shorthands add nothing, which leaves their entries null.
#define CSS_UNCOMPUTED_PROPERTY(...)
// Forwards to CSS_PROPERTY with Paint as the cost, an argument this table ignores.
#define CSS_SVG_PROPERTY(number, name, text, inheritance, grammar, converter, field) \
  CSS_PROPERTY(number, name, text, inheritance, Paint, grammar, converter, field)
#define CSS_SHORTHAND(...)
#include "style/values/css_properties.def"
  return table;
}();

}  // namespace

// A property without a field is skipped silently. Nothing is sorted here: the caller must apply
// font size, colour and line height before the declarations that are computed from them.
void ApplyDeclaration(const CssDeclaration& declaration, const ComputeContext& context) {
  if (const auto apply = kFields[static_cast<size_t>(declaration.property)].apply) apply(declaration.value, context);
}

// Gives an empty value for a property without a field.
CssValue GetComputedValue(const LayoutProperties& properties, CssProperty property) {
  const auto print = kFields[static_cast<size_t>(property)].print;
  return print ? print(properties) : CssValue();
}

CssValue PixelValue(double pixels) { return CssValue::FromNumber(static_cast<float>(pixels), CssUnit::Px); }

// Keywords give 0, so a caller to whom a keyword means something else must test for it first.
int ComputePixels(const CssValue& length, const LayoutProperties& properties) {
  return length.IsNumber() ? Saturate(ToExactPixels(length, properties)) : 0;
}

// The current colour is tested first, as it depends on the element. A system colour is looked up
// by the keyword's number; anything else already carries its colour in the value.
CssColor ComputeColor(const CssValue& color, CssColor current_color) {
  if (color.Is(Keyword::CurrentColor)) return current_color;
  if (!color.IsKeyword() || !IsSystemColor(color.keyword())) return color.color();
  return CssColor::FromRgb(ResolveColorValue(SystemColorValue(static_cast<uint32_t>(color.keyword()))));
}

}  // namespace torvi
