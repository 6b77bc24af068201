/*
 * Keeps the words of keyword-valued SVG properties in constant tables and hands them out through
 * SvgWords, where overload resolution on the argument's type picks the table and the argument's
 * value is ignored. A caller receives bare words and their positions, so the order within a table
 * is part of the result. The file's one piece of changing state is the counter behind
 * StyleSerial::Next.
 */
#include "style/svg_properties.h"

#include <array>

namespace torvi {
namespace {

using namespace std::string_view_literals;

// The word at 0 is not SVG's initial value here: that is nonzero, at 1.
constexpr std::array kFillRules{u"evenodd"sv, u"nonzero"sv};
constexpr std::array kLineCaps{u"butt"sv, u"round"sv, u"square"sv};
constexpr std::array kLineJoins{u"miter"sv, u"round"sv, u"bevel"sv};
constexpr std::array kVectorEffects{u"none"sv, u"non-scaling-stroke"sv};
// Words that depend on visibility come first, at 0 to 3; none is at 8, not at 0 as in
// kVectorEffects.
constexpr std::array kPointerEvents{u"visiblePainted"sv, u"visibleFill"sv, u"visibleStroke"sv, u"visible"sv,
                                    u"painted"sv,        u"fill"sv,        u"stroke"sv,        u"all"sv,
                                    u"none"sv,           u"boundingBox"sv};
constexpr std::array kTextAnchors{u"start"sv, u"middle"sv, u"end"sv};
// The long and short forms are separate entries: lr-tb is at 0 and lr at 3.
constexpr std::array kWritingModes{u"lr-tb"sv, u"rl-tb"sv, u"tb-rl"sv, u"lr"sv, u"rl"sv, u"tb"sv};
constexpr std::array kDisplayAligns{u"auto"sv, u"before"sv, u"center"sv, u"after"sv};
constexpr std::array kShapeRenderings{u"auto"sv, u"optimizeSpeed"sv, u"crispEdges"sv, u"geometricPrecision"sv};
constexpr std::array kTextRenderings{u"auto"sv, u"optimizeSpeed"sv, u"optimizeLegibility"sv, u"geometricPrecision"sv};
constexpr std::array kQualityRenderings{u"auto"sv, u"optimizeSpeed"sv, u"optimizeQuality"sv};
// Spelled in SVG's mixed case, so an exact comparison with srgb finds nothing.
constexpr std::array kColorInterpolations{u"auto"sv, u"sRGB"sv, u"linearRGB"sv};
constexpr std::array kDominantBaselines{u"auto"sv,        u"use-script"sv, u"no-change"sv,       u"reset-size"sv,
                                        u"ideographic"sv, u"alphabetic"sv, u"hanging"sv,         u"mathematical"sv,
                                        u"central"sv,     u"middle"sv,     u"text-after-edge"sv, u"text-before-edge"sv};
// Not interchangeable with kDominantBaselines, though both hold twelve words: middle is at 4 here
// and at 9 there.
constexpr std::array kAlignmentBaselines{u"auto"sv,        u"baseline"sv,   u"before-edge"sv, u"text-before-edge"sv,
                                         u"middle"sv,      u"central"sv,    u"after-edge"sv,  u"text-after-edge"sv,
                                         u"ideographic"sv, u"alphabetic"sv, u"hanging"sv,     u"mathematical"sv};

// Incremented before it is returned, so the first serial is 1 and Next never gives out 0.
uint64_t last_serial = 0;

}  // namespace

// The spans stay valid for the whole run, since the arrays and their literals have static storage.
std::span<const std::u16string_view> SvgWords(SvgFillRule) { return kFillRules; }
std::span<const std::u16string_view> SvgWords(SvgLineCap) { return kLineCaps; }
std::span<const std::u16string_view> SvgWords(SvgLineJoin) { return kLineJoins; }
std::span<const std::u16string_view> SvgWords(SvgVectorEffect) { return kVectorEffects; }
std::span<const std::u16string_view> SvgWords(SvgPointerEvents) { return kPointerEvents; }
std::span<const std::u16string_view> SvgWords(SvgTextAnchor) { return kTextAnchors; }
std::span<const std::u16string_view> SvgWords(SvgWritingMode) { return kWritingModes; }
std::span<const std::u16string_view> SvgWords(SvgDisplayAlign) { return kDisplayAligns; }
std::span<const std::u16string_view> SvgWords(SvgShapeRendering) { return kShapeRenderings; }
std::span<const std::u16string_view> SvgWords(SvgTextRendering) { return kTextRenderings; }
std::span<const std::u16string_view> SvgWords(SvgQualityRendering) { return kQualityRenderings; }
std::span<const std::u16string_view> SvgWords(SvgColorInterpolation) { return kColorInterpolations; }
std::span<const std::u16string_view> SvgWords(SvgDominantBaseline) { return kDominantBaselines; }
std::span<const std::u16string_view> SvgWords(SvgAlignmentBaseline) { return kAlignmentBaselines; }

// Styles are computed on the core thread only, and 64 bits never wrap.
StyleSerial StyleSerial::Next() { return {++last_serial}; }

}  // namespace torvi
