/*
 * Answers what kind of value an SVG attribute holds on a given element, how its list items and
 * keywords are read, and whether it may inherit. Lists of attribute names are turned once, on the
 * first query, into columns indexed by attribute code. A query first tries the exceptions that
 * depend on the element and then reads its column through a bounds-checked lookup. Exceptions for
 * one attribute are spread over several of these functions, so a change to one usually needs the
 * matching change in the others. Two further functions produce the inputs of the queries: the
 * attribute key from a qualified name, and the optional element type.
 */
#include "svg/values/svg_attribute_tables.h"

#include <array>
#include <cassert>
#include <initializer_list>
#include <string>

#include "document/html_element.h"
#include "document/names/markup_names.h"
#include "document/tree/attribute_access.h"
#include "foundation/console/message_console.h"
#include "svg/values/svg_attribute.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {
namespace {

using enum SvgElementType;

// A row for every code of the vocabulary and of the engine's animation codes, so no name the vocabulary knows is
// dropped.
constexpr size_t kAttrCount = SvgAttrCodeEnd();

// clang-format off
constexpr std::string_view kNumbers[] = {"k", "stemv", "stemh", "slope", "offset", "ascent", "opacity", "descent",
  "hanging", "x-height", "v-hanging", "pathLength", "cap-height", "alphabetic", "horiz-adv-x", "ideographic",
  "audio-level", "fill-opacity", "word-spacing", "stop-opacity", "mathematical", "units-per-em", "v-alphabetic",
  "flood-opacity", "accent-height", "v-ideographic", "solid-opacity", "stroke-opacity", "letter-spacing",
  "horiz-origin-x", "v-mathematical", "stroke-miterlimit", "overline-position", "underline-position",
  "overline-thickness", "underline-thickness", "viewport-fill-opacity", "strikethrough-position",
  "strikethrough-thickness"};
// These are the kinds where no element exception applies. For example x is a Length here, but a
// List on the text positioning elements, which is why x and y also stand in kLengthItems.
constexpr std::string_view kLengths[] = {"x", "y", "r", "cx", "cy", "x1", "x2", "y1", "y2", "rx", "ry", "fx", "fy",
  "refX", "refY", "width", "height", "textLength", "startOffset", "markerWidth", "markerHeight", "stroke-width",
  "stroke-dashoffset"};
constexpr std::string_view kKeywords[] = {"type", "method", "display", "restart", "spacing", "overlay", "overflow",
  "calcMode", "additive", "editable", "direction", "fill-rule", "focusable", "visibility", "font-style",
  "accumulate", "zoomAndPan", "text-align", "syncMaster", "font-weight", "text-anchor", "arabic-form",
  "markerUnits", "font-variant", "writing-mode", "unicode-bidi", "spreadMethod", "lengthAdjust", "syncBehavior",
  "gradientUnits", "attributeType", "vector-effect", "display-align", "focusHighlight", "text-rendering",
  "pointer-events", "stroke-linecap", "text-decoration", "shape-rendering", "stroke-linejoin", "image-rendering",
  "dominant-baseline", "transformBehavior", "alignment-baseline", "color-interpolation", "syncBehaviorDefault",
  "externalResourcesRequired", "color-interpolation-filters"};
constexpr std::string_view kColors[] = {"color", "stop-color", "flood-color", "solid-color", "viewport-fill",
  "lighting-color"};
constexpr std::string_view kPaths[] = {"d", "path"};
// An attribute named here needs an item kind in one of the item lists below or in the constructor,
// otherwise its list is made with items of kind Any.
constexpr std::string_view kLists[] = {"dx", "dy", "g1", "g2", "u1", "u2", "begin", "end", "rotate", "points",
  "values", "cursor", "keyTimes", "panose-1", "transform", "keyPoints", "keySplines", "font-family",
  "font-stretch", "unicode-range", "requiredFonts", "systemLanguage", "requiredFormats", "requiredFeatures",
  "requiredExtensions", "stroke-dasharray", "gradientTransform", "patternTransform",
  // The number lists of filter primitives, which the list item table gives their items.
  "order", "radius", "filterRes", "tableValues", "kernelMatrix", "stdDeviation", "baseFrequency",
  "kernelUnitLength"};
constexpr std::string_view kRects[] = {"clip", "viewBox"};
constexpr std::string_view kPaints[] = {"fill", "stroke"};
// What to, by and from mean depends on the attribute being animated, which a table keyed by name
// alone cannot tell, so they are held as text.
constexpr std::string_view kStrings[] = {"to", "by", "from", "bbox", "class", "widths", "target", "onclick",
  "version", "unicode", "marker-start", "marker-mid", "marker-end", "glyph-name", "baseProfile", "attributeName",
  "color-rendering"};
constexpr std::string_view kTimes[] = {"dur", "min", "max", "repeatDur"};
constexpr std::string_view kOrients[] = {"orient", "glyph-orientation-vertical", "glyph-orientation-horizontal"};
constexpr std::string_view kNavTargets[] = {"nav-up", "nav-down", "nav-left", "nav-right", "nav-next", "nav-prev",
  "nav-up-left", "nav-up-right", "nav-down-left", "nav-down-right"};

// Independent of the value kinds: mask and kerning are in none of the kind lists, so they have
// kind Any and still count as presentation attributes.
constexpr std::string_view kPresentation[] = {"font", "font-family", "font-size", "font-size-adjust",
  "font-stretch", "font-style", "font-variant", "font-weight", "direction", "letter-spacing", "text-decoration",
  "unicode-bidi", "word-spacing", "clip", "color", "cursor", "display", "overflow", "visibility", "clip-path",
  "clip-rule", "mask", "opacity", "enable-background", "filter", "flood-color", "flood-opacity", "lighting-color",
  "stop-color", "stop-opacity", "pointer-events", "color-interpolation", "color-interpolation-filters",
  "color-profile", "color-rendering", "fill", "fill-opacity", "fill-rule", "image-rendering", "marker-end",
  "marker-mid", "marker-start", "shape-rendering", "stroke", "stroke-dasharray", "stroke-dashoffset",
  "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-opacity", "stroke-width", "text-rendering",
  "alignment-baseline", "baseline-shift", "dominant-baseline", "glyph-orientation-horizontal",
  "glyph-orientation-vertical", "kerning", "text-anchor", "writing-mode", "vector-effect", "solid-color",
  "solid-opacity", "viewport-fill", "viewport-fill-opacity", "audio-level", "display-align", "line-increment",
  "text-align"};

// Lists: the item kinds, and which print with ";". Points print with spaces, which their grammar reads back.
constexpr std::string_view kLengthItems[] = {"x", "y", "dx", "dy", "stroke-dasharray"};
// font-style, font-weight and font-variant are keywords by default and become lists only on
// FontFace. Their item kind is kept here for that case.
constexpr std::string_view kStringItems[] = {"g1", "g2", "u1", "u2", "font-family", "font-style", "font-weight",
  "font-variant", "font-stretch", "unicode-range", "requiredFonts", "requiredFormats", "requiredFeatures",
  "requiredExtensions", "systemLanguage"};
constexpr std::string_view kNumberItems[] = {"order", "radius", "rotate", "panose-1", "filterRes", "tableValues",
  "kernelMatrix", "stdDeviation", "baseFrequency", "kernelUnitLength", "keyTimes", "keyPoints"};
constexpr std::string_view kTransformItems[] = {"transform", "gradientTransform", "patternTransform"};
// Lists left out of here separate their items with spaces. For values this is only the default,
// since FeColorMatrix overrides it in SvgAttrListSeparator.
constexpr std::string_view kSemicolonLists[] = {"begin", "end", "keyTimes", "keyPoints", "keySplines", "values"};

// Keyword tables by attribute; the element exceptions are in SvgAttrKeywordTable.
constexpr std::pair<std::string_view, SvgKeywords> kTables[] = {
  {"spreadMethod", SvgKeywords::SpreadMethod}, {"gradientUnits", SvgKeywords::Units},
  {"patternUnits", SvgKeywords::Units}, {"patternContentUnits", SvgKeywords::Units},
  {"maskUnits", SvgKeywords::Units}, {"maskContentUnits", SvgKeywords::Units},
  {"clipPathUnits", SvgKeywords::Units}, {"filterUnits", SvgKeywords::Units},
  {"primitiveUnits", SvgKeywords::Units}, {"attributeType", SvgKeywords::AttributeType},
  {"calcMode", SvgKeywords::CalcMode}, {"visibility", SvgKeywords::Visibility},
  {"additive", SvgKeywords::Additive}, {"accumulate", SvgKeywords::Accumulate},
  {"fill-rule", SvgKeywords::FillRule}, {"stroke-linecap", SvgKeywords::LineCap},
  {"stroke-linejoin", SvgKeywords::LineJoin}, {"display", SvgKeywords::Display},
  {"zoomAndPan", SvgKeywords::ZoomAndPan}, {"font-weight", SvgKeywords::FontWeight},
  {"font-style", SvgKeywords::FontStyle}, {"text-anchor", SvgKeywords::TextAnchor},
  {"font-variant", SvgKeywords::FontVariant}, {"restart", SvgKeywords::Restart},
  {"requiredFeatures", SvgKeywords::Features}, {"pointer-events", SvgKeywords::PointerEvents},
  {"method", SvgKeywords::Method}, {"syncMaster", SvgKeywords::Boolean}, {"preserveAlpha", SvgKeywords::Boolean},
  {"externalResourcesRequired", SvgKeywords::Boolean}, {"lengthAdjust", SvgKeywords::LengthAdjust},
  {"text-decoration", SvgKeywords::TextDecoration}, {"spacing", SvgKeywords::Spacing},
  {"cursor", SvgKeywords::Cursor}, {"overflow", SvgKeywords::Overflow}, {"unicode-bidi", SvgKeywords::UnicodeBidi},
  {"writing-mode", SvgKeywords::WritingMode}, {"alignment-baseline", SvgKeywords::AlignmentBaseline},
  {"dominant-baseline", SvgKeywords::DominantBaseline}, {"arabic-form", SvgKeywords::ArabicForm},
  {"direction", SvgKeywords::Direction}, {"image-rendering", SvgKeywords::ImageRendering},
  {"markerUnits", SvgKeywords::MarkerUnits}, {"text-rendering", SvgKeywords::TextRendering},
  {"color-interpolation", SvgKeywords::ColorInterpolation},
  {"color-interpolation-filters", SvgKeywords::ColorInterpolation}, {"focusable", SvgKeywords::Focusable},
  {"vector-effect", SvgKeywords::VectorEffect}, {"focusHighlight", SvgKeywords::FocusHighlight},
  {"initialVisibility", SvgKeywords::InitialVisibility}, {"transformBehavior", SvgKeywords::TransformBehavior},
  {"overlay", SvgKeywords::Overlay}, {"display-align", SvgKeywords::DisplayAlign},
  {"editable", SvgKeywords::Editable}, {"text-align", SvgKeywords::TextAlign},
  {"line-increment", SvgKeywords::AutoOnly}, {"syncBehavior", SvgKeywords::SyncBehavior},
  {"syncBehaviorDefault", SvgKeywords::SyncBehavior}, {"snapshotTime", SvgKeywords::SnapshotTime},
  {"shape-rendering", SvgKeywords::ShapeRendering}};
// clang-format on

SvgAttr Attr(std::string_view name) {
  // A name that the vocabulary lacks comes back as kNamedAttr, which the caller has to filter out
  // before using the code as an index.
  return static_cast<SvgAttr>(AttrCodeFromName(FromLatin1(name), NamespaceType::Svg));
}

// Parallel columns with one row per attribute code. They are written only by the constructor and
// read through Lookup, so a new property of attributes means a new column, a fill and a query
// function.
struct Tables {
  // Has no initializer because the constructor fills it with Any. A zeroed row would claim a real
  // kind, as Any is not zero.
  std::array<SvgValueKind, kAttrCount> kinds;
  std::array<SvgValueKind, kAttrCount> item_kinds;
  std::array<bool, kAttrCount> semicolons{};
  std::array<SvgKeywords, kAttrCount> keyword_tables{};
  std::array<bool, kAttrCount> presentation{};

  Tables() {
    kinds.fill(SvgValueKind::Any);
    item_kinds.fill(SvgValueKind::Any);
    // Writes one value into the rows of all the given names. Names unknown to the vocabulary share
    // the code kNamedAttr and are skipped, so a misspelt name in a list has no effect and raises
    // no error. The write itself is unchecked and relies on the columns covering the whole
    // vocabulary. If two lists for the same column shared a name, the later call would win.
    const auto fill = [](auto& table, std::span<const std::string_view> names, auto value) {
      for (std::string_view name : names)
        if (const auto code = static_cast<size_t>(Attr(name)); code > kNamedAttr) table[code] = value;
    };
    fill(kinds, kNumbers, SvgValueKind::Number);
    fill(kinds, kLengths, SvgValueKind::Length);
    fill(kinds, kKeywords, SvgValueKind::Keyword);
    fill(kinds, kColors, SvgValueKind::Color);
    fill(kinds, kPaths, SvgValueKind::Path);
    fill(kinds, kLists, SvgValueKind::List);
    fill(kinds, kRects, SvgValueKind::Rect);
    fill(kinds, kPaints, SvgValueKind::Paint);
    fill(kinds, kStrings, SvgValueKind::String);
    fill(kinds, kTimes, SvgValueKind::Time);
    fill(kinds, kOrients, SvgValueKind::Orient);
    fill(kinds, kNavTargets, SvgValueKind::NavTarget);
    // Each row is an array of one name, because fill takes a span of names and not a single name.
    const std::string_view singles[][1] = {{"font-size"}, {"preserveAspectRatio"}, {"baseline-shift"}, {"repeatCount"}};
    fill(kinds, singles[0], SvgValueKind::FontSize);
    fill(kinds, singles[1], SvgValueKind::AspectRatio);
    fill(kinds, singles[2], SvgValueKind::BaselineShift);
    fill(kinds, singles[3], SvgValueKind::Count);
    // These hold either a keyword or a value. Each needs a keyword table in kTables and a second
    // kind in SvgAttrAlternativeKind: snapshotTime has the SnapshotTime keywords and Time,
    // line-increment has AutoOnly and Number.
    const std::string_view alternatives[] = {"snapshotTime", "line-increment"};
    fill(kinds, alternatives, SvgValueKind::Alternative);
    // The engine's own codes are set by index, without a name lookup. This stays within the array
    // because the row count includes the animation codes.
    kinds[Index(SvgAttrMotion)] = SvgValueKind::Matrix;
    kinds[Index(SvgAttrTransformAnimation)] = SvgValueKind::Transform;
    kinds[Index(SvgAttrMarker)] = SvgValueKind::String;

    fill(item_kinds, kLengthItems, SvgValueKind::Length);
    fill(item_kinds, kStringItems, SvgValueKind::String);
    fill(item_kinds, kNumberItems, SvgValueKind::Number);
    fill(item_kinds, kTransformItems, SvgValueKind::Transform);
    const std::string_view timing[] = {"begin", "end"};
    fill(item_kinds, timing, SvgValueKind::TimingEntry);
    const std::string_view points[] = {"points"}, values[] = {"values"}, cursor[] = {"cursor"},
                           splines[] = {"keySplines"};
    fill(item_kinds, points, SvgValueKind::Point);
    // Kept as text for the animation elements, where the type of each entry depends on the
    // animated attribute. FeColorMatrix gets numbers instead, in SvgAttrListItemKind.
    fill(item_kinds, values, SvgValueKind::String);
    fill(item_kinds, cursor, SvgValueKind::Keyword);
    fill(item_kinds, splines, SvgValueKind::KeySpline);
    fill(semicolons, kSemicolonLists, true);
    for (const auto& [name, table] : kTables) {
      const std::string_view one[] = {name};
      fill(keyword_tables, one, table);
    }
    fill(presentation, kPresentation, true);
    // The marker shorthand has a code of the engine's own, so it is flagged here and not through
    // kPresentation. Without this, SvgAttrAllowsInherit would refuse inherit for it.
    presentation[Index(SvgAttrMarker)] = true;
  }

  static size_t Index(SvgAttr attr) { return static_cast<size_t>(attr); }
};

// The tables are built on the first call, and the language makes that initialization happen once
// even when several threads arrive together. Afterwards they are only read.
const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

/// A code past the tables is the caller's fault, never the page's: it stops a debug build, and a release build tells
/// the console and answers as for an attribute without a value class.
std::optional<size_t> RowOf(SvgAttr attr) {
  const auto code = static_cast<size_t>(attr);
  if (code < kAttrCount) return code;
  // The negated string literal is always false, so the assertion fires whenever this line runs and
  // shows the text. With assertions compiled out, control goes on to the console message.
  assert(!"an SVG attribute code past the attribute tables");
  PostConsoleMessage(
      {.source = ConsoleSource::Svg,
       .severity = ConsoleSeverity::Critical,
       .message = FromLatin1("SVG attribute code " + std::to_string(code) + " is past the attribute tables")});
  return std::nullopt;
}

// Reads one column, giving `outside` for a code without a row. Callers pass the value that means
// no information, such as Any, None or false, so a bad code behaves like an attribute the tables
// say nothing about.
template <typename Value>
Value Lookup(const std::array<Value, kAttrCount>& column, SvgAttr attr, Value outside) {
  const std::optional<size_t> row = RowOf(attr);
  return row ? column[*row] : outside;
}

// The elements whose fill attribute is a timing keyword and not a paint. Audio, Video and
// Animation belong here for that reason although they animate no attribute. An empty type gives
// false.
bool IsAnimationElement(std::optional<SvgElementType> element) {
  return element && (*element == Set || *element == Animate || *element == AnimateColor || *element == AnimateMotion ||
                     *element == AnimateTransform || *element == Animation || *element == Audio || *element == Video);
}

bool IsTextPositioning(std::optional<SvgElementType> element) {
  return element && (*element == Text || *element == Tref || *element == Tspan || *element == AltGlyph);
}

}  // namespace

// Element exceptions come first and return at once; a case that does not match breaks out to the
// table. Thus fill is a Keyword on Animate, but a Paint on a shape or when no element is given.
SvgValueKind SvgAttrKindOf(std::optional<SvgElementType> element, AttrKey key) {
  // Attribute codes are numbered per vocabulary, so an XLink code must not reach the SVG columns,
  // where the same number would select an unrelated row. Of the XLink attributes only href has a
  // value class.
  if (key.vocabulary == NamespaceType::Xlink)
    return key.code == static_cast<AttrCode>(XLinkAttr::Href) ? SvgValueKind::Url : SvgValueKind::Any;
  if (key.vocabulary != NamespaceType::Svg) return SvgValueKind::Any;
  const auto attr = static_cast<SvgAttr>(key.code);
  switch (attr) {
    case SvgAttr::X:
    case SvgAttr::Y:
      if (IsTextPositioning(element)) return SvgValueKind::List;
      break;
    case SvgAttr::Fill:
      if (IsAnimationElement(element)) return SvgValueKind::Keyword;
      break;
    case SvgAttr::Type:
      if (element && (*element == Audio || *element == Video || *element == Script || *element == Style))
        return SvgValueKind::String;
      break;
    case SvgAttr::Width:
    case SvgAttr::Height:
      // Comparing an empty optional with a value gives false, so no separate check is needed here,
      // unlike in the cases that dereference `element`.
      if (element == TextArea) return SvgValueKind::Alternative;
      break;
    case SvgAttr::Rotate:
      if (element == AnimateMotion) return SvgValueKind::Rotate;
      break;
    case SvgAttr::FontStyle:
    case SvgAttr::FontWeight:
    case SvgAttr::FontVariant:
      // FontFace describes a font and may name several styles, weights or variants, so the single
      // keyword becomes a list of strings, separated by spaces.
      if (element == FontFace) return SvgValueKind::List;
      break;
    case SvgAttr::FontFamily:
      // The reverse of the other font attributes: font-family is a list of strings elsewhere and
      // one string on FontFace.
      if (element == FontFace) return SvgValueKind::String;
      break;
    default: break;
  }
  return Lookup(GetTables().kinds, attr, SvgValueKind::Any);
}

// Does not check that the attribute is a list on this element. For font-style it gives String even
// where the kind is Keyword, so the answer has meaning only once SvgAttrKindOf has said List.
SvgValueKind SvgAttrListItemKind(std::optional<SvgElementType> element, SvgAttr attr) {
  if (attr == SvgAttr::Values && element == FeColorMatrix) return SvgValueKind::Number;
  return Lookup(GetTables().item_kinds, attr, SvgValueKind::Any);
}

SvgListSeparator SvgAttrListSeparator(std::optional<SvgElementType> element, SvgAttr attr) {
  // Has to match the exception in SvgAttrListItemKind. A color matrix is a run of numbers
  // separated by spaces, while values on an animation element is a list of strings separated by
  // semicolons.
  if (attr == SvgAttr::Values && element == FeColorMatrix) return SvgListSeparator::Space;
  return Lookup(GetTables().semicolons, attr, false) ? SvgListSeparator::Semicolon : SvgListSeparator::Space;
}

// The attributes with their own case never reach the keyword column, so a row for them in kTables
// would be ignored. The conditions mirror SvgAttrKindOf: width has the AutoOnly table only on
// TextArea, where its kind is Alternative.
SvgKeywords SvgAttrKeywordTable(std::optional<SvgElementType> element, SvgAttr attr) {
  switch (attr) {
    case SvgAttr::Type: return element == AnimateTransform ? SvgKeywords::TransformType : SvgKeywords::None;
    case SvgAttr::Fill: return IsAnimationElement(element) ? SvgKeywords::AnimationFill : SvgKeywords::None;
    case SvgAttr::Width:
    case SvgAttr::Height: return element == TextArea ? SvgKeywords::AutoOnly : SvgKeywords::None;
    default: return Lookup(GetTables().keyword_tables, attr, SvgKeywords::None);
  }
}

// Takes no element, so width gives Length everywhere. Use it only after SvgAttrKindOf has returned
// Alternative. Each attribute that can have that kind needs a case here, or its second kind is
// Any.
SvgValueKind SvgAttrAlternativeKind(SvgAttr attr) {
  switch (attr) {
    case SvgAttr::Width:
    case SvgAttr::Height: return SvgValueKind::Length;
    case SvgAttr::SnapshotTime: return SvgValueKind::Time;
    case SvgAttr::LineIncrement: return SvgValueKind::Number;
    default: return SvgValueKind::Any;
  }
}

bool SvgAttrIsPresentation(SvgAttr attr) { return Lookup(GetTables().presentation, attr, false); }

bool SvgAttrAllowsInherit(SvgAttr attr, std::optional<SvgElementType> element) {
  if (!SvgAttrIsPresentation(attr)) return false;
  // On an animation element fill shares only its name with the paint property. It says what
  // happens when the animation ends, so there is no parent value to inherit.
  if (attr == SvgAttr::Fill && IsAnimationElement(element)) return false;
  // On FontFace these describe the font itself and are not style properties of the element, so
  // inherit has no meaning for them.
  if (element == FontFace && (attr == SvgAttr::FontSize || attr == SvgAttr::FontStyle || attr == SvgAttr::FontFamily ||
                              attr == SvgAttr::FontWeight))
    return false;
  return true;
}

// Both lookups get the same element, which keeps item kind and separator consistent: begin gives
// TimingEntry with semicolons, values on FeColorMatrix gives Number with spaces. An attribute that
// is no list yields a list of kind Any with spaces.
Ref<SvgValueList> SvgValueListCreateForAttribute(std::optional<SvgElementType> element, SvgAttr attr) {
  return new SvgValueList(SvgAttrListItemKind(element, attr), SvgAttrListSeparator(element, attr));
}

// Only the namespace bound to the prefix counts, not its spelling: with x bound to the XLink
// namespace, x:href gives the same key as xlink:href. The name is split at its first colon, so any
// later colon stays in the local part.
std::optional<AttrKey> SvgAttrCodeFromQualifiedName(const HtmlElement& context, WideView name) {
  NamespaceType vocabulary = context.ns_type();
  WideView local = name;
  if (const size_t colon = name.find(u':'); colon != WideView::npos) {
    const std::optional<WideView> uri = LookupNamespaceUri(context, name.substr(0, colon));
    local = name.substr(colon + 1);
    // A name that ends at its colon, such as xlink:, has no local part and is refused like an
    // unknown prefix.
    if (!uri || local.empty()) return std::nullopt;
    vocabulary = XmlNamespaceTable::Get().GetType(*uri);
  }
  if (vocabulary != NamespaceType::Svg && vocabulary != NamespaceType::Xlink) return std::nullopt;
  AttrCode code = AttrCodeFromName(local, vocabulary);
  // Applies only when the vocabulary lacks the name, so a known name such as markerWidth keeps its
  // own code. The test is on the prefix alone, so any unknown SVG name that begins with marker is
  // taken for the shorthand.
  if (vocabulary == NamespaceType::Svg && code == kNamedAttr && local.starts_with(u"marker"))
    code = static_cast<AttrCode>(SvgAttrMarker);
  return AttrKey(code, vocabulary);
}

// The namespace is tested before the cast because the type number is read as an SVG type only for
// SVG elements. An empty result can be passed straight to the query functions above, where no
// element exception then applies.
std::optional<SvgElementType> SvgElementTypeOf(const HtmlElement& element) {
  if (!element.IsSvg()) return std::nullopt;
  return static_cast<SvgElementType>(element.type());
}

}  // namespace torvi
