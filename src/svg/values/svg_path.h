// Path data: the d attribute of paths, glyph outlines, motion paths and paths that scripts build.
#pragma once

#include <cstdint>
#include <vector>

#include "svg/values/svg_geometry.h"
#include "svg/values/svg_value.h"

namespace torvi {

/// A command of path data. Odd codes from 3 up are the relative forms; the letter of a kind is
/// kSvgPathCommandLetters[kind].
enum class SvgPathSegmentKind : uint8_t {
  None = 0,
  Close = 1,
  MoveTo = 2,
  MoveToRel = 3,
  LineTo = 4,
  LineToRel = 5,
  CubicTo = 6,
  CubicToRel = 7,
  QuadTo = 8,
  QuadToRel = 9,
  ArcTo = 10,
  ArcToRel = 11,
  HorizontalTo = 12,
  HorizontalToRel = 13,
  VerticalTo = 14,
  VerticalToRel = 15,
  SmoothCubicTo = 16,
  SmoothCubicToRel = 17,
  SmoothQuadTo = 18,
  SmoothQuadToRel = 19,
};
inline constexpr char kSvgPathCommandLetters[] = "?ZMmLlCcQqAaHhVvSsTt";

/// One segment, copied by value. Fields a kind does not use are 0.
struct SvgPathSegment {
  SvgPathSegmentKind kind = SvgPathSegmentKind::None;
  bool explicit_move = false;  ///< A move-to written with its own letter, never an implicit repetition.
  bool large_arc = false;
  bool sweep = false;
  float x = 0, y = 0;    ///< The end point; a horizontal line keeps its number in x, a vertical one in y.
  float x1 = 0, y1 = 0;  ///< The first or only control point; an arc's radii.
  float x2 = 0, y2 = 0;  ///< The second control point; x2 is an arc's rotation in degrees.

  /// What comparison looks at beside the numbers.
  bool SameShape(const SvgPathSegment& other) const {
    return kind == other.kind && explicit_move == other.explicit_move && large_arc == other.large_arc &&
           sweep == other.sweep;
  }
};

/// The stored segments of a path. Every segment arrives through Add and is stored normalised: absolute move-to
/// (always explicit), line-to, cubic, elliptical arc and close path only.
class SvgPathSegmentList {
 public:
  /// Normalises and stores. Raises when memory runs out.
  void Add(const SvgPathSegment& segment);
  void CopyFrom(const SvgPathSegmentList& other);
  void Clear();
  size_t Count() const { return segments_.size(); }
  const SvgPathSegment& Segment(size_t index) const { return segments_[index]; }
  SvgPathSegment& Segment(size_t index) { return segments_[index]; }
  const std::vector<SvgPathSegment>& segments() const { return segments_; }
  void Compact() { segments_.shrink_to_fit(); }
  void Reserve(size_t count) { segments_.reserve(count); }
  /// The box of the end points and control points (an arc counts its whole ellipse), not the tight curve box.
  const SvgBounds& bounds() const { return bounds_; }
  void RecomputeBounds();
  /// The end point of the last stored segment, (0, 0) for an empty list.
  SvgPoint CurrentPoint() const;

 private:
  void Append(const SvgPathSegment& segment);
  void Widen(const SvgPathSegment& segment, SvgPoint start);
  void AddMove(const SvgPathSegment& given, SvgPoint current, SvgPathSegmentKind previous);
  void AddSmoothCubic(const SvgPathSegment& given, SvgPoint current, SvgPathSegmentKind previous);
  void AddSmoothQuad(const SvgPathSegment& given, SvgPoint current, SvgPathSegmentKind previous);
  void AddArc(const SvgPathSegment& given, SvgPoint current);
  void AddClose(SvgPoint current, SvgPathSegmentKind previous);

  std::vector<SvgPathSegment> segments_;
  SvgBounds bounds_;
  SvgPathSegment last_given_;
  bool has_last_given_ = false;
  int last_move_index_ = -1;
};

class SvgPathValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Path;
  SvgPathValue() : SvgValue(kKind) {}

  /// Same count, and every pair of segments of the same shape with numbers within SvgPointsEqual.
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::Path};
  }
  Ref<SvgValue> Clone() const override;
  /// The text as written when there is one, else the segments in the form "M 10 20 L 15 25L 10 20Z".
  Status PrintValue(WideString& out) const override;

  // Building; each forwards one segment to Add.
  void MoveTo(float x, float y, bool relative, bool explicit_move = true);
  void LineTo(float x, float y, bool relative);
  void HorizontalLineTo(float x, bool relative);
  void VerticalLineTo(float y, bool relative);
  /// How a curve segment is written: its first control point reflected from the last segment's (S, T), and its
  /// coordinates relative to the current point (lower-case commands).
  struct CurveForm {
    bool smooth = false;
    bool relative = false;
  };
  void CurveTo(float x1, float y1, float x2, float y2, float x, float y, CurveForm form);
  void QuadTo(float x1, float y1, float x, float y, CurveForm form);
  void ArcTo(float rx, float ry, float rotation, bool large_arc, bool sweep, float x, float y, bool relative);
  void Close();

  void AppendAll(const SvgPathValue& other);
  /// Takes the other's flags (keeping this one's AnimationTarget mark) and segments; the stored text stays.
  void Assign(const SvgPathValue& other);

  /// Keeps the attribute text in its compact form; empty stores nothing.
  void SetSourceText(WideView text);

  SvgPathSegmentList& list() { return list_; }
  const SvgPathSegmentList& list() const { return list_; }

 private:
  SvgPathSegmentList list_;
  std::vector<uint8_t> source_;
};

/// Reads path data into a new path. SVG_STATUS_SYNTAX_ERROR still gives the path, holding the segments read before
/// the error; STATUS_NO_MEMORY gives none.
Status SvgPathParse(WideView text, Ref<SvgPathValue>& out);
/// The same into an existing path.
Status SvgParsePathInto(WideView text, SvgPathValue& path);

/// Blends two paths of the same structure: STATUS_NOT_SUPPORTED for different counts, or for different kinds when the
/// result is still empty. An empty result gets new segments; a filled one is overwritten in place.
Status SvgPathInterpolate(SvgPathValue& result, const SvgPathValue& from, const SvgPathValue& to, float t);

/// The cubic of a quadratic curve from `current`, all in single precision.
SvgPathSegment SvgQuadToCubic(SvgPoint current, SvgPoint control, SvgPoint end);

/// An arc's ellipse centre and angles (degrees), after the radii have been scaled up to reach the end point.
/// `is_line` where no ellipse joins the end points.
struct SvgArcGeometry {
  float cx = 0, cy = 0, rx = 0, ry = 0, rotation = 0;
  float start_angle = 0, sweep_angle = 0;
  bool is_line = false;
};
SvgArcGeometry SvgArcCentre(SvgPoint from, const SvgPathSegment& arc);

/// The compact form of path text: two digits or punctuation characters to a byte.
std::vector<uint8_t> SvgPathCompactEncode(WideView text);
WideString SvgPathCompactDecode(const std::vector<uint8_t>& bytes);

}  // namespace torvi
