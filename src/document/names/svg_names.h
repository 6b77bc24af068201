// The SVG vocabulary (SVG 1.1 and SVG Tiny 1.2).
#pragma once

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

#define TORVI_SVG_ATTRIBUTES(X) \
  X(X, 8, "x") X(D, 9, "d") X(K, 10, "k") X(R, 11, "r") X(Y, 12, "y") X(Z, 13, "z") X(By, 14, "by") X(Cx, 15, "cx") \
  X(Cy, 16, "cy") X(Dx, 17, "dx") X(Dy, 18, "dy") X(Fx, 19, "fx") X(Id, 20, "id") X(Fy, 21, "fy") X(G1, 22, "g1") \
  X(G2, 23, "g2") X(In, 24, "in") X(K1, 25, "k1") X(K2, 26, "k2") X(K3, 27, "k3") X(K4, 28, "k4") X(Rx, 29, "rx") \
  X(Ry, 30, "ry") X(To, 31, "to") X(U1, 32, "u1") X(U2, 33, "u2") X(X1, 34, "x1") X(X2, 35, "x2") X(Y1, 36, "y1") \
  X(Y2, 37, "y2") X(Dur, 38, "dur") X(End, 39, "end") X(In2, 40, "in2") X(Max, 41, "max") X(Min, 42, "min") \
  X(Bbox, 43, "bbox") X(Bias, 44, "bias") X(Clip, 45, "clip") X(Fill, 46, "fill") X(From, 47, "from") \
  X(Lang, 48, "lang") X(Mask, 49, "mask") X(Mode, 50, "mode") X(Name, 51, "name") X(Path, 52, "path") \
  X(RefX, 53, "refX") X(RefY, 54, "refY") X(Seed, 55, "seed") X(Type, 56, "type") X(Begin, 57, "begin") \
  X(Color, 58, "color") X(Local, 59, "local") X(Media, 60, "media") X(Style, 61, "style") X(Class, 62, "class") \
  X(Onend, 63, "onend") X(Order, 64, "order") X(Scale, 65, "scale") X(Slope, 66, "slope") X(Stemh, 67, "stemh") \
  X(Stemv, 68, "stemv") X(Title, 69, "title") X(Width, 70, "width") X(NavUp, 71, "nav-up") X(Ascent, 72, "ascent") \
  X(Cursor, 73, "cursor") X(Filter, 74, "filter") X(Format, 75, "format") X(Height, 76, "height") \
  X(Method, 77, "method") X(Offset, 78, "offset") X(Onload, 79, "onload") X(Onzoom, 80, "onzoom") \
  X(Orient, 81, "orient") X(Origin, 82, "origin") X(Points, 83, "points") X(Radius, 84, "radius") \
  X(Result, 85, "result") X(Rotate, 86, "rotate") X(String, 87, "string") X(Stroke, 88, "stroke") \
  X(Target, 89, "target") X(Values, 90, "values") X(Widths, 91, "widths") X(Azimuth, 92, "azimuth") \
  X(Descent, 93, "descent") X(Display, 94, "display") X(Divisor, 95, "divisor") X(Hanging, 96, "hanging") \
  X(Kerning, 97, "kerning") X(Onabort, 98, "onabort") X(Onbegin, 99, "onbegin") X(Onclick, 100, "onclick") \
  X(Onerror, 101, "onerror") X(Opacity, 102, "opacity") X(Overlay, 103, "overlay") X(Restart, 104, "restart") \
  X(Spacing, 105, "spacing") X(TargetX, 106, "targetX") X(TargetY, 107, "targetY") X(Unicode, 108, "unicode") \
  X(NavPrev, 109, "nav-prev") X(NavNext, 110, "nav-next") X(NavLeft, 111, "nav-left") X(NavDown, 112, "nav-down") \
  X(Version, 113, "version") X(ViewBox, 114, "viewBox") X(Additive, 115, "additive") X(CalcMode, 116, "calcMode") \
  X(EdgeMode, 117, "edgeMode") X(Editable, 118, "editable") X(Exponent, 119, "exponent") X(GlyphRef, 120, "glyphRef") \
  X(KeyTimes, 121, "keyTimes") X(Onrepeat, 122, "onrepeat") X(Onresize, 123, "onresize") X(Onscroll, 124, "onscroll") \
  X(Onunload, 125, "onunload") X(Operator, 126, "operator") X(NavRight, 127, "nav-right") \
  X(Overflow, 128, "overflow") X(Panose1, 129, "panose-1") X(XHeight, 130, "x-height") X(Amplitude, 131, "amplitude") \
  X(Bandwidth, 132, "bandwidth") X(ClipPath, 133, "clip-path") X(ClipRule, 134, "clip-rule") \
  X(Direction, 135, "direction") X(Elevation, 136, "elevation") X(FillRule, 137, "fill-rule") \
  X(FilterRes, 138, "filterRes") X(Focusable, 139, "focusable") X(FontSize, 140, "font-size") \
  X(Intercept, 141, "intercept") X(KeyPoints, 142, "keyPoints") X(MaskUnits, 143, "maskUnits") \
  X(MediaSize, 144, "mediaSize") X(MediaTime, 145, "mediaTime") X(Onfocusin, 146, "onfocusin") \
  X(Onmouseup, 147, "onmouseup") X(PointsAtX, 148, "pointsAtX") X(PointsAtY, 149, "pointsAtY") \
  X(PointsAtZ, 150, "pointsAtZ") X(RepeatDur, 151, "repeatDur") X(Transform, 152, "transform") \
  X(VHanging, 153, "v-hanging") X(Accumulate, 154, "accumulate") X(Alphabetic, 155, "alphabetic") \
  X(CapHeight, 156, "cap-height") X(FontStyle, 157, "font-style") X(GlyphName, 158, "glyph-name") \
  X(KeySplines, 159, "keySplines") X(MarkerEnd, 160, "marker-end") X(MarkerMid, 161, "marker-mid") \
  X(NumOctaves, 162, "numOctaves") X(Onactivate, 163, "onactivate") X(Onfocusout, 164, "onfocusout") \
  X(Onmouseout, 165, "onmouseout") X(PathLength, 166, "pathLength") X(StopColor, 167, "stop-color") \
  X(SyncMaster, 168, "syncMaster") X(NavUpLeft, 169, "nav-up-left") X(TextAlign, 170, "text-align") \
  X(TextLength, 171, "textLength") X(VertAdvY, 172, "vert-adv-y") X(ViewTarget, 173, "viewTarget") \
  X(Visibility, 174, "visibility") X(ZoomAndPan, 175, "zoomAndPan") X(ArabicForm, 176, "arabic-form") \
  X(AudioLevel, 177, "audio-level") X(BaseProfile, 178, "baseProfile") X(FilterUnits, 179, "filterUnits") \
  X(FloodColor, 180, "flood-color") X(FontFamily, 181, "font-family") X(FontWeight, 182, "font-weight") \
  X(HorizAdvX, 183, "horiz-adv-x") X(Ideographic, 184, "ideographic") X(MarkerUnits, 185, "markerUnits") \
  X(MarkerWidth, 186, "markerWidth") X(Onmousedown, 187, "onmousedown") X(Onmousemove, 188, "onmousemove") \
  X(Onmouseover, 189, "onmouseover") X(NavUpRight, 190, "nav-up-right") X(Orientation, 191, "orientation") \
  X(RepeatCount, 192, "repeatCount") X(SolidColor, 193, "solid-color") X(StartOffset, 194, "startOffset") \
  X(StitchTiles, 195, "stitchTiles") X(TableValues, 196, "tableValues") X(TextAnchor, 197, "text-anchor") \
  X(FillOpacity, 198, "fill-opacity") X(FontStretch, 199, "font-stretch") X(FontVariant, 200, "font-variant") \
  X(KernelMatrix, 201, "kernelMatrix") X(LengthAdjust, 202, "lengthAdjust") X(MarkerStart, 203, "marker-start") \
  X(MarkerHeight, 204, "markerHeight") X(Mathematical, 205, "mathematical") X(PatternUnits, 206, "patternUnits") \
  X(SnapshotTime, 207, "snapshotTime") X(SpreadMethod, 208, "spreadMethod") X(StdDeviation, 209, "stdDeviation") \
  X(StopOpacity, 210, "stop-opacity") X(StrokeWidth, 211, "stroke-width") X(SurfaceScale, 212, "surfaceScale") \
  X(SyncBehavior, 213, "syncBehavior") X(UnicodeBidi, 214, "unicode-bidi") X(UnitsPerEm, 215, "units-per-em") \
  X(VAlphabetic, 216, "v-alphabetic") X(WordSpacing, 217, "word-spacing") X(WritingMode, 218, "writing-mode") \
  X(AccentHeight, 219, "accent-height") X(AttributeName, 220, "attributeName") X(AttributeType, 221, "attributeType") \
  X(BaseFrequency, 222, "baseFrequency") X(ClipPathUnits, 223, "clipPathUnits") X(NavDownLeft, 224, "nav-down-left") \
  X(ColorProfile, 225, "color-profile") X(DisplayAlign, 226, "display-align") X(FloodOpacity, 227, "flood-opacity") \
  X(GradientUnits, 228, "gradientUnits") X(PlaybackOrder, 229, "playbackOrder") \
  X(NavDownRight, 230, "nav-down-right") X(PreserveAlpha, 231, "preserveAlpha") \
  X(RequiredFonts, 232, "requiredFonts") X(SolidOpacity, 233, "solid-opacity") X(SyncTolerance, 234, "syncTolerance") \
  X(TimelineBegin, 235, "timelineBegin") X(UnicodeRange, 236, "unicode-range") X(VIdeographic, 237, "v-ideographic") \
  X(VectorEffect, 238, "vector-effect") X(VertOriginX, 239, "vert-origin-x") X(VertOriginY, 240, "vert-origin-y") \
  X(ViewportFill, 241, "viewport-fill") X(BaselineShift, 242, "baseline-shift") \
  X(FocusHighlight, 243, "focusHighlight") X(HorizOriginX, 244, "horiz-origin-x") \
  X(HorizOriginY, 245, "horiz-origin-y") X(LetterSpacing, 246, "letter-spacing") \
  X(LightingColor, 247, "lighting-color") X(LineIncrement, 248, "line-increment") \
  X(PointerEvents, 249, "pointer-events") X(PrimitiveUnits, 250, "primitiveUnits") \
  X(StrokeLinecap, 251, "stroke-linecap") X(StrokeOpacity, 252, "stroke-opacity") \
  X(SystemLanguage, 253, "systemLanguage") X(TextRendering, 254, "text-rendering") \
  X(VMathematical, 255, "v-mathematical") X(ColorRendering, 256, "color-rendering") \
  X(DiffuseConstant, 257, "diffuseConstant") X(ImageRendering, 258, "image-rendering") \
  X(RequiredFormats, 259, "requiredFormats") X(ShapeRendering, 260, "shape-rendering") \
  X(StrokeLinejoin, 261, "stroke-linejoin") X(TextDecoration, 262, "text-decoration") \
  X(ContentStyleType, 263, "contentStyleType") X(FontSizeAdjust, 264, "font-size-adjust") \
  X(KernelUnitLength, 265, "kernelUnitLength") X(MaskContentUnits, 266, "maskContentUnits") \
  X(PatternTransform, 267, "patternTransform") X(RenderingIntent, 268, "rendering-intent") \
  X(RequiredFeatures, 269, "requiredFeatures") X(SpecularConstant, 270, "specularConstant") \
  X(SpecularExponent, 271, "specularExponent") X(StrokeDasharray, 272, "stroke-dasharray") \
  X(XChannelSelector, 273, "xChannelSelector") X(YChannelSelector, 274, "yChannelSelector") \
  X(ContentScriptType, 275, "contentScriptType") X(DominantBaseline, 276, "dominant-baseline") \
  X(EnableBackground, 277, "enable-background") X(GradientTransform, 278, "gradientTransform") \
  X(InitialVisibility, 279, "initialVisibility") X(LimitingConeAngle, 280, "limitingConeAngle") \
  X(OverlinePosition, 281, "overline-position") X(StrokeDashoffset, 282, "stroke-dashoffset") \
  X(StrokeMiterlimit, 283, "stroke-miterlimit") X(TransformBehavior, 284, "transformBehavior") \
  X(AlignmentBaseline, 285, "alignment-baseline") X(OverlineThickness, 286, "overline-thickness") \
  X(RequiredExtensions, 287, "requiredExtensions") X(UnderlinePosition, 296, "underline-position") \
  X(ColorInterpolation, 297, "color-interpolation") X(PatternContentUnits, 298, "patternContentUnits") \
  X(PreserveAspectRatio, 299, "preserveAspectRatio") X(SyncBehaviorDefault, 300, "syncBehaviorDefault") \
  X(UnderlineThickness, 301, "underline-thickness") X(SyncToleranceDefault, 302, "syncToleranceDefault") \
  X(MediaContentEncodings, 303, "mediaContentEncodings") X(ViewportFillOpacity, 304, "viewport-fill-opacity") \
  X(MediaCharacterEncoding, 305, "mediaCharacterEncoding") X(StrikethroughPosition, 306, "strikethrough-position") \
  X(StrikethroughThickness, 307, "strikethrough-thickness") \
  X(ExternalResourcesRequired, 308, "externalResourcesRequired") \
  X(GlyphOrientationVertical, 309, "glyph-orientation-vertical") \
  X(ColorInterpolationFilters, 310, "color-interpolation-filters") \
  X(GlyphOrientationHorizontal, 311, "glyph-orientation-horizontal")
// clang-format on

/// The elements of the SVG vocabulary.
enum class SvgElementType : uint16_t { TORVI_SVG_ELEMENTS(TORVI_NAME_ENUMERATOR) };

/// The attributes of the SVG vocabulary.
enum class SvgAttr : uint16_t { TORVI_SVG_ATTRIBUTES(TORVI_NAME_ENUMERATOR) };

}  // namespace torvi
