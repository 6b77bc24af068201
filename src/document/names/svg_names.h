// The SVG vocabulary (SVG 1.1 and SVG Tiny 1.2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/names/vocabulary.h"

namespace torvi {

// clang-format off
#define TORVI_SVG_ELEMENTS(X) \
  X(A, 256, "a") X(G, 257, "g") X(Set, 258, "set") X(Svg, 259, "svg") X(Use, 260, "use") X(Defs, 261, "defs") \
  X(Desc, 262, "desc") X(Font, 263, "font") X(Line, 264, "line") X(Mask, 265, "mask") X(Path, 266, "path") \
  X(Rect, 267, "rect") X(Stop, 268, "stop") X(Text, 269, "text") X(Tref, 270, "tref") X(View, 271, "view") \
  X(Audio, 272, "audio") X(Glyph, 273, "glyph") X(Hkern, 274, "hkern") X(Image, 275, "image") X(Mpath, 276, "mpath") \
  X(Style, 277, "style") X(Title, 278, "title") X(Tspan, 279, "tspan") X(Video, 280, "video") X(Vkern, 281, "vkern") \
  X(Circle, 282, "circle") X(Cursor, 283, "cursor") X(FeTile, 284, "feTile") X(Filter, 285, "filter") \
  X(Marker, 286, "marker") X(Script, 287, "script") X(Switch, 288, "switch") X(Symbol, 289, "symbol") \
  X(Tbreak, 290, "tbreak") X(Handler, 291, "handler") X(Animate, 292, "animate") X(Discard, 293, "discard") \
  X(Ellipse, 294, "ellipse") X(FeBlend, 295, "feBlend") X(FeFlood, 296, "feFlood") X(FeFuncA, 297, "feFuncA") \
  X(FeFuncB, 298, "feFuncB") X(FeFuncG, 299, "feFuncG") X(FeFuncR, 300, "feFuncR") X(FeImage, 301, "feImage") \
  X(FeMerge, 302, "feMerge") X(Pattern, 303, "pattern") X(Polygon, 304, "polygon") X(AltGlyph, 305, "altGlyph") \
  X(ClipPath, 306, "clipPath") X(FeOffset, 307, "feOffset") X(GlyphRef, 308, "glyphRef") X(Metadata, 309, "metadata") \
  X(Polyline, 310, "polyline") X(Prefetch, 311, "prefetch") X(TextArea, 312, "textArea") \
  X(Animation, 313, "animation") X(FontFace, 314, "font-face") X(TextPath, 315, "textPath") \
  X(SolidColor, 316, "solidColor") X(AltGlyphDef, 317, "altGlyphDef") X(FeComposite, 318, "feComposite") \
  X(FeMergeNode, 319, "feMergeNode") X(FeSpotLight, 320, "feSpotLight") X(AltGlyphItem, 321, "altGlyphItem") \
  X(AnimateColor, 322, "animateColor") X(FeMorphology, 323, "feMorphology") X(FePointLight, 324, "fePointLight") \
  X(FeTurbulence, 325, "feTurbulence") X(AnimateMotion, 326, "animateMotion") X(ColorProfile, 327, "color-profile") \
  X(ForeignObject, 328, "foreignObject") X(FeColorMatrix, 329, "feColorMatrix") X(FontFaceSrc, 330, "font-face-src") \
  X(FontFaceUri, 331, "font-face-uri") X(MissingGlyph, 332, "missing-glyph") X(DefinitionSrc, 333, "definition-src") \
  X(FeDistantLight, 334, "feDistantLight") X(FeGaussianBlur, 335, "feGaussianBlur") \
  X(FontFaceName, 336, "font-face-name") X(LinearGradient, 337, "linearGradient") \
  X(RadialGradient, 338, "radialGradient") X(AnimateTransform, 339, "animateTransform") \
  X(FeConvolveMatrix, 340, "feConvolveMatrix") X(FontFaceFormat, 341, "font-face-format") \
  X(FeComponentTransfer, 342, "feComponentTransfer") X(FeDiffuseLighting, 343, "feDiffuseLighting") \
  X(FeDisplacementMap, 344, "feDisplacementMap") X(FeSpecularLighting, 345, "feSpecularLighting")

// The parameter is called ENTRY, not X as in the other lists, because this vocabulary has an
// attribute whose enumerator is X: a parameter of that name would be replaced there too and spoil
// the first row. Names keep their exact case, as in "viewBox", because SVG lookups do not fold it.
// The codes run from 8 to 287 and from 296 to 311; the gap between them holds the engine's own
// codes, so a new name belongs after 311. The longest name has 28 characters, within the 32 that
// the name table accepts.
#define TORVI_SVG_ATTRIBUTES(ENTRY) \
  ENTRY(X, 8, "x") ENTRY(D, 9, "d") ENTRY(K, 10, "k") ENTRY(R, 11, "r") ENTRY(Y, 12, "y") ENTRY(Z, 13, "z") ENTRY(By, 14, "by") ENTRY(Cx, 15, "cx") \
  ENTRY(Cy, 16, "cy") ENTRY(Dx, 17, "dx") ENTRY(Dy, 18, "dy") ENTRY(Fx, 19, "fx") ENTRY(Id, 20, "id") ENTRY(Fy, 21, "fy") ENTRY(G1, 22, "g1") \
  ENTRY(G2, 23, "g2") ENTRY(In, 24, "in") ENTRY(K1, 25, "k1") ENTRY(K2, 26, "k2") ENTRY(K3, 27, "k3") ENTRY(K4, 28, "k4") ENTRY(Rx, 29, "rx") \
  ENTRY(Ry, 30, "ry") ENTRY(To, 31, "to") ENTRY(U1, 32, "u1") ENTRY(U2, 33, "u2") ENTRY(X1, 34, "x1") ENTRY(X2, 35, "x2") ENTRY(Y1, 36, "y1") \
  ENTRY(Y2, 37, "y2") ENTRY(Dur, 38, "dur") ENTRY(End, 39, "end") ENTRY(In2, 40, "in2") ENTRY(Max, 41, "max") ENTRY(Min, 42, "min") \
  ENTRY(Bbox, 43, "bbox") ENTRY(Bias, 44, "bias") ENTRY(Clip, 45, "clip") ENTRY(Fill, 46, "fill") ENTRY(From, 47, "from") \
  ENTRY(Lang, 48, "lang") ENTRY(Mask, 49, "mask") ENTRY(Mode, 50, "mode") ENTRY(Name, 51, "name") ENTRY(Path, 52, "path") \
  ENTRY(RefX, 53, "refX") ENTRY(RefY, 54, "refY") ENTRY(Seed, 55, "seed") ENTRY(Type, 56, "type") ENTRY(Begin, 57, "begin") \
  ENTRY(Color, 58, "color") ENTRY(Local, 59, "local") ENTRY(Media, 60, "media") ENTRY(Style, 61, "style") ENTRY(Class, 62, "class") \
  ENTRY(Onend, 63, "onend") ENTRY(Order, 64, "order") ENTRY(Scale, 65, "scale") ENTRY(Slope, 66, "slope") ENTRY(Stemh, 67, "stemh") \
  ENTRY(Stemv, 68, "stemv") ENTRY(Title, 69, "title") ENTRY(Width, 70, "width") ENTRY(NavUp, 71, "nav-up") ENTRY(Ascent, 72, "ascent") \
  ENTRY(Cursor, 73, "cursor") ENTRY(Filter, 74, "filter") ENTRY(Format, 75, "format") ENTRY(Height, 76, "height") \
  ENTRY(Method, 77, "method") ENTRY(Offset, 78, "offset") ENTRY(Onload, 79, "onload") ENTRY(Onzoom, 80, "onzoom") \
  ENTRY(Orient, 81, "orient") ENTRY(Origin, 82, "origin") ENTRY(Points, 83, "points") ENTRY(Radius, 84, "radius") \
  ENTRY(Result, 85, "result") ENTRY(Rotate, 86, "rotate") ENTRY(String, 87, "string") ENTRY(Stroke, 88, "stroke") \
  ENTRY(Target, 89, "target") ENTRY(Values, 90, "values") ENTRY(Widths, 91, "widths") ENTRY(Azimuth, 92, "azimuth") \
  ENTRY(Descent, 93, "descent") ENTRY(Display, 94, "display") ENTRY(Divisor, 95, "divisor") ENTRY(Hanging, 96, "hanging") \
  ENTRY(Kerning, 97, "kerning") ENTRY(Onabort, 98, "onabort") ENTRY(Onbegin, 99, "onbegin") ENTRY(Onclick, 100, "onclick") \
  ENTRY(Onerror, 101, "onerror") ENTRY(Opacity, 102, "opacity") ENTRY(Overlay, 103, "overlay") ENTRY(Restart, 104, "restart") \
  ENTRY(Spacing, 105, "spacing") ENTRY(TargetX, 106, "targetX") ENTRY(TargetY, 107, "targetY") ENTRY(Unicode, 108, "unicode") \
  ENTRY(NavPrev, 109, "nav-prev") ENTRY(NavNext, 110, "nav-next") ENTRY(NavLeft, 111, "nav-left") ENTRY(NavDown, 112, "nav-down") \
  ENTRY(Version, 113, "version") ENTRY(ViewBox, 114, "viewBox") ENTRY(Additive, 115, "additive") ENTRY(CalcMode, 116, "calcMode") \
  ENTRY(EdgeMode, 117, "edgeMode") ENTRY(Editable, 118, "editable") ENTRY(Exponent, 119, "exponent") ENTRY(GlyphRef, 120, "glyphRef") \
  ENTRY(KeyTimes, 121, "keyTimes") ENTRY(Onrepeat, 122, "onrepeat") ENTRY(Onresize, 123, "onresize") ENTRY(Onscroll, 124, "onscroll") \
  ENTRY(Onunload, 125, "onunload") ENTRY(Operator, 126, "operator") ENTRY(NavRight, 127, "nav-right") \
  ENTRY(Overflow, 128, "overflow") ENTRY(Panose1, 129, "panose-1") ENTRY(XHeight, 130, "x-height") ENTRY(Amplitude, 131, "amplitude") \
  ENTRY(Bandwidth, 132, "bandwidth") ENTRY(ClipPath, 133, "clip-path") ENTRY(ClipRule, 134, "clip-rule") \
  ENTRY(Direction, 135, "direction") ENTRY(Elevation, 136, "elevation") ENTRY(FillRule, 137, "fill-rule") \
  ENTRY(FilterRes, 138, "filterRes") ENTRY(Focusable, 139, "focusable") ENTRY(FontSize, 140, "font-size") \
  ENTRY(Intercept, 141, "intercept") ENTRY(KeyPoints, 142, "keyPoints") ENTRY(MaskUnits, 143, "maskUnits") \
  ENTRY(MediaSize, 144, "mediaSize") ENTRY(MediaTime, 145, "mediaTime") ENTRY(Onfocusin, 146, "onfocusin") \
  ENTRY(Onmouseup, 147, "onmouseup") ENTRY(PointsAtX, 148, "pointsAtX") ENTRY(PointsAtY, 149, "pointsAtY") \
  ENTRY(PointsAtZ, 150, "pointsAtZ") ENTRY(RepeatDur, 151, "repeatDur") ENTRY(Transform, 152, "transform") \
  ENTRY(VHanging, 153, "v-hanging") ENTRY(Accumulate, 154, "accumulate") ENTRY(Alphabetic, 155, "alphabetic") \
  ENTRY(CapHeight, 156, "cap-height") ENTRY(FontStyle, 157, "font-style") ENTRY(GlyphName, 158, "glyph-name") \
  ENTRY(KeySplines, 159, "keySplines") ENTRY(MarkerEnd, 160, "marker-end") ENTRY(MarkerMid, 161, "marker-mid") \
  ENTRY(NumOctaves, 162, "numOctaves") ENTRY(Onactivate, 163, "onactivate") ENTRY(Onfocusout, 164, "onfocusout") \
  ENTRY(Onmouseout, 165, "onmouseout") ENTRY(PathLength, 166, "pathLength") ENTRY(StopColor, 167, "stop-color") \
  ENTRY(SyncMaster, 168, "syncMaster") ENTRY(NavUpLeft, 169, "nav-up-left") ENTRY(TextAlign, 170, "text-align") \
  ENTRY(TextLength, 171, "textLength") ENTRY(VertAdvY, 172, "vert-adv-y") ENTRY(ViewTarget, 173, "viewTarget") \
  ENTRY(Visibility, 174, "visibility") ENTRY(ZoomAndPan, 175, "zoomAndPan") ENTRY(ArabicForm, 176, "arabic-form") \
  ENTRY(AudioLevel, 177, "audio-level") ENTRY(BaseProfile, 178, "baseProfile") ENTRY(FilterUnits, 179, "filterUnits") \
  ENTRY(FloodColor, 180, "flood-color") ENTRY(FontFamily, 181, "font-family") ENTRY(FontWeight, 182, "font-weight") \
  ENTRY(HorizAdvX, 183, "horiz-adv-x") ENTRY(Ideographic, 184, "ideographic") ENTRY(MarkerUnits, 185, "markerUnits") \
  ENTRY(MarkerWidth, 186, "markerWidth") ENTRY(Onmousedown, 187, "onmousedown") ENTRY(Onmousemove, 188, "onmousemove") \
  ENTRY(Onmouseover, 189, "onmouseover") ENTRY(NavUpRight, 190, "nav-up-right") ENTRY(Orientation, 191, "orientation") \
  ENTRY(RepeatCount, 192, "repeatCount") ENTRY(SolidColor, 193, "solid-color") ENTRY(StartOffset, 194, "startOffset") \
  ENTRY(StitchTiles, 195, "stitchTiles") ENTRY(TableValues, 196, "tableValues") ENTRY(TextAnchor, 197, "text-anchor") \
  ENTRY(FillOpacity, 198, "fill-opacity") ENTRY(FontStretch, 199, "font-stretch") ENTRY(FontVariant, 200, "font-variant") \
  ENTRY(KernelMatrix, 201, "kernelMatrix") ENTRY(LengthAdjust, 202, "lengthAdjust") ENTRY(MarkerStart, 203, "marker-start") \
  ENTRY(MarkerHeight, 204, "markerHeight") ENTRY(Mathematical, 205, "mathematical") ENTRY(PatternUnits, 206, "patternUnits") \
  ENTRY(SnapshotTime, 207, "snapshotTime") ENTRY(SpreadMethod, 208, "spreadMethod") ENTRY(StdDeviation, 209, "stdDeviation") \
  ENTRY(StopOpacity, 210, "stop-opacity") ENTRY(StrokeWidth, 211, "stroke-width") ENTRY(SurfaceScale, 212, "surfaceScale") \
  ENTRY(SyncBehavior, 213, "syncBehavior") ENTRY(UnicodeBidi, 214, "unicode-bidi") ENTRY(UnitsPerEm, 215, "units-per-em") \
  ENTRY(VAlphabetic, 216, "v-alphabetic") ENTRY(WordSpacing, 217, "word-spacing") ENTRY(WritingMode, 218, "writing-mode") \
  ENTRY(AccentHeight, 219, "accent-height") ENTRY(AttributeName, 220, "attributeName") ENTRY(AttributeType, 221, "attributeType") \
  ENTRY(BaseFrequency, 222, "baseFrequency") ENTRY(ClipPathUnits, 223, "clipPathUnits") ENTRY(NavDownLeft, 224, "nav-down-left") \
  ENTRY(ColorProfile, 225, "color-profile") ENTRY(DisplayAlign, 226, "display-align") ENTRY(FloodOpacity, 227, "flood-opacity") \
  ENTRY(GradientUnits, 228, "gradientUnits") ENTRY(PlaybackOrder, 229, "playbackOrder") \
  ENTRY(NavDownRight, 230, "nav-down-right") ENTRY(PreserveAlpha, 231, "preserveAlpha") \
  ENTRY(RequiredFonts, 232, "requiredFonts") ENTRY(SolidOpacity, 233, "solid-opacity") ENTRY(SyncTolerance, 234, "syncTolerance") \
  ENTRY(TimelineBegin, 235, "timelineBegin") ENTRY(UnicodeRange, 236, "unicode-range") ENTRY(VIdeographic, 237, "v-ideographic") \
  ENTRY(VectorEffect, 238, "vector-effect") ENTRY(VertOriginX, 239, "vert-origin-x") ENTRY(VertOriginY, 240, "vert-origin-y") \
  ENTRY(ViewportFill, 241, "viewport-fill") ENTRY(BaselineShift, 242, "baseline-shift") \
  ENTRY(FocusHighlight, 243, "focusHighlight") ENTRY(HorizOriginX, 244, "horiz-origin-x") \
  ENTRY(HorizOriginY, 245, "horiz-origin-y") ENTRY(LetterSpacing, 246, "letter-spacing") \
  ENTRY(LightingColor, 247, "lighting-color") ENTRY(LineIncrement, 248, "line-increment") \
  ENTRY(PointerEvents, 249, "pointer-events") ENTRY(PrimitiveUnits, 250, "primitiveUnits") \
  ENTRY(StrokeLinecap, 251, "stroke-linecap") ENTRY(StrokeOpacity, 252, "stroke-opacity") \
  ENTRY(SystemLanguage, 253, "systemLanguage") ENTRY(TextRendering, 254, "text-rendering") \
  ENTRY(VMathematical, 255, "v-mathematical") ENTRY(ColorRendering, 256, "color-rendering") \
  ENTRY(DiffuseConstant, 257, "diffuseConstant") ENTRY(ImageRendering, 258, "image-rendering") \
  ENTRY(RequiredFormats, 259, "requiredFormats") ENTRY(ShapeRendering, 260, "shape-rendering") \
  ENTRY(StrokeLinejoin, 261, "stroke-linejoin") ENTRY(TextDecoration, 262, "text-decoration") \
  ENTRY(ContentStyleType, 263, "contentStyleType") ENTRY(FontSizeAdjust, 264, "font-size-adjust") \
  ENTRY(KernelUnitLength, 265, "kernelUnitLength") ENTRY(MaskContentUnits, 266, "maskContentUnits") \
  ENTRY(PatternTransform, 267, "patternTransform") ENTRY(RenderingIntent, 268, "rendering-intent") \
  ENTRY(RequiredFeatures, 269, "requiredFeatures") ENTRY(SpecularConstant, 270, "specularConstant") \
  ENTRY(SpecularExponent, 271, "specularExponent") ENTRY(StrokeDasharray, 272, "stroke-dasharray") \
  ENTRY(XChannelSelector, 273, "xChannelSelector") ENTRY(YChannelSelector, 274, "yChannelSelector") \
  ENTRY(ContentScriptType, 275, "contentScriptType") ENTRY(DominantBaseline, 276, "dominant-baseline") \
  ENTRY(EnableBackground, 277, "enable-background") ENTRY(GradientTransform, 278, "gradientTransform") \
  ENTRY(InitialVisibility, 279, "initialVisibility") ENTRY(LimitingConeAngle, 280, "limitingConeAngle") \
  ENTRY(OverlinePosition, 281, "overline-position") ENTRY(StrokeDashoffset, 282, "stroke-dashoffset") \
  ENTRY(StrokeMiterlimit, 283, "stroke-miterlimit") ENTRY(TransformBehavior, 284, "transformBehavior") \
  ENTRY(AlignmentBaseline, 285, "alignment-baseline") ENTRY(OverlineThickness, 286, "overline-thickness") \
  ENTRY(RequiredExtensions, 287, "requiredExtensions") ENTRY(UnderlinePosition, 296, "underline-position") \
  ENTRY(ColorInterpolation, 297, "color-interpolation") ENTRY(PatternContentUnits, 298, "patternContentUnits") \
  ENTRY(PreserveAspectRatio, 299, "preserveAspectRatio") ENTRY(SyncBehaviorDefault, 300, "syncBehaviorDefault") \
  ENTRY(UnderlineThickness, 301, "underline-thickness") ENTRY(SyncToleranceDefault, 302, "syncToleranceDefault") \
  ENTRY(MediaContentEncodings, 303, "mediaContentEncodings") ENTRY(ViewportFillOpacity, 304, "viewport-fill-opacity") \
  ENTRY(MediaCharacterEncoding, 305, "mediaCharacterEncoding") ENTRY(StrikethroughPosition, 306, "strikethrough-position") \
  ENTRY(StrikethroughThickness, 307, "strikethrough-thickness") \
  ENTRY(ExternalResourcesRequired, 308, "externalResourcesRequired") \
  ENTRY(GlyphOrientationVertical, 309, "glyph-orientation-vertical") \
  ENTRY(ColorInterpolationFilters, 310, "color-interpolation-filters") \
  ENTRY(GlyphOrientationHorizontal, 311, "glyph-orientation-horizontal")
// clang-format on

/// The elements of the SVG vocabulary.
enum class SvgElementType : uint16_t { TORVI_SVG_ELEMENTS(TORVI_NAME_ENUMERATOR) };

/// The attributes of the SVG vocabulary.
enum class SvgAttr : uint16_t { TORVI_SVG_ATTRIBUTES(TORVI_NAME_ENUMERATOR) };

/// The codes between requiredExtensions and underline-position that no name takes: the SVG engine keeps what animation
/// computes under them, beside the markup's names.
inline constexpr SvgAttr SvgAttrMarker = static_cast<SvgAttr>(290);              ///< The "marker" shorthand.
// This has a code of its own, apart from SvgAttrTransformAnimation, so the result of animateMotion
// and that of animateTransform can be kept for one element at the same time without one
// overwriting the other. No spelling in the attribute list leads to 291, so a name read from
// markup is not looked up to it, and AttrNameFromCode gives an empty view for it.
inline constexpr SvgAttr SvgAttrMotion = static_cast<SvgAttr>(291);              ///< The animateMotion matrix.
// Kept apart from SvgAttr::Transform (152), the code of the "transform" attribute in markup, so
// that the base value survives while an animation runs. That matters because the result may have
// to be added to the base, as the value under SvgAttrAdditive tells. SvgAttrAdditive (293) in turn
// is not SvgAttr::Additive (115), which is the "additive" attribute as written in the document.
inline constexpr SvgAttr SvgAttrTransformAnimation = static_cast<SvgAttr>(292);  ///< The animateTransform result.
/// Number: whether the animateTransform result is added to the base transform (1, the default) or replaces it.
inline constexpr SvgAttr SvgAttrAdditive = static_cast<SvgAttr>(293);

// The codes of the attribute list as an array, in the order of the list, so that the compile-time
// functions below can walk through them; an enumeration cannot be iterated. It is made from the
// same macro as SvgAttr, so a new row appears here without further work. The engine's own codes,
// 290 to 293, are not in it: that is what lets IsSvgMarkupCode tell the two groups apart, and why
// SvgAttrCodeEnd has to take them into account separately.
inline constexpr AttrCode kSvgAttrCodes[] = {TORVI_SVG_ATTRIBUTES(TORVI_NAME_CODE)};

// Tells whether a code belongs to a name of the SVG attribute list. The answer comes from the list
// itself and not from a range, because the codes have a gap: 287 and 296 are markup codes, while
// 288 to 295 between them are not. The function is constexpr so that the assertion below can use
// it. It may also be called at run time, but then it walks the list from the start, and for a code
// that is not there it goes through all of it.
constexpr bool IsSvgMarkupCode(SvgAttr attr) {
  // A scoped enumeration does not convert to a number by itself, so the attribute is cast to the
  // type of the array before the comparison. For SvgAttr::Transform the loop passes the codes from
  // 8 on and stops at 152.
  for (const AttrCode code : kSvgAttrCodes)
    if (code == static_cast<AttrCode>(attr)) return true;
  // Reached by the engine's codes, by the unused numbers of the gap such as 288, and by values
  // outside the list such as 0 or 312. An SvgAttr can hold such values, since its underlying type
  // is fixed and a cast accepts them.
  return false;
}
// Guards the border between the two groups of codes at compile time. If a row were added with the
// code 292, say, the third call would return true and the build would stop with this message.
// Without the check the new attribute and the animateTransform result would share one key, and the
// value of one would be taken for the other. The check covers just the four constants named in it,
// so a further engine code needs its own term here. Two names of the list that share a code are
// not noticed by it.
static_assert(!IsSvgMarkupCode(SvgAttrMarker) && !IsSvgMarkupCode(SvgAttrMotion) &&
                  !IsSvgMarkupCode(SvgAttrTransformAnimation) && !IsSvgMarkupCode(SvgAttrAdditive),
              "a name of the SVG vocabulary has taken a code that the engine keeps for what animation computes");

/// One past the highest code, the markup's or the engine's.
constexpr size_t SvgAttrCodeEnd() {
  // Starts one past SvgAttrAdditive, that is at 294, because the engine's codes are missing from
  // the array walked below. This relies on SvgAttrAdditive being the highest of the engine's
  // constants. A new one above it would have to take its place here, or the result could be too
  // low as soon as no markup code lies higher.
  size_t end = static_cast<size_t>(SvgAttrAdditive) + 1;
  // The end is exclusive, so a code equal to it is not yet covered, which is why the comparison is
  // >= and not >. From 294 the codes up to 287 change nothing, 296 raises the end to 297, and the
  // rows after it raise it step by step until 311 makes it 312. The order of the rows does not
  // matter, since the end only grows. Writing the one as a size_t makes the addition happen in
  // that type, whatever the width of AttrCode.
  for (const AttrCode code : kSvgAttrCodes)
    if (code >= end) end = code + size_t{1};
  // With the present list this is 312. An array of that many elements can be indexed directly by a
  // markup code or an engine code; the elements for 0 to 7 and for the unused numbers of the gap,
  // such as 288 and 295, simply stay without a name. Being constexpr, the result can serve as an
  // array size and follows the list when rows are added at its end.
  return end;
}

}  // namespace torvi
