/*
 * Keeps path data as a list of absolute move, line, cubic, arc and close segments, and converts
 * between that list and path text. PathReader and the drawing calls of SvgPathValue both hand
 * segments as written to SvgPathSegmentList::Add, which resolves relative and shorthand forms and
 * passes the result to Append, where numbers are limited and the bounds grow. Order matters: Add
 * works from the end of the last stored segment and the kind of the last given one. Interpolation
 * blends two such lists, and a byte code holds the source text compactly for printing.
 */
#include "svg/values/svg_path.h"

#include <cmath>
#include <new>
#include <numbers>

#include "foundation/strings/format.h"
#include "svg/values/svg_tokenizer.h"
#include "vector/paths/vector_path.h"

namespace torvi {
namespace {

using Kind = SvgPathSegmentKind;

// Beyond this many segments the array's size in bytes would pass what any allocation may ask for.
constexpr size_t kMaxSegments = 153391689;

bool IsOneOf(Kind kind, std::initializer_list<Kind> kinds) {
  for (Kind k : kinds)
    if (k == kind) return true;
  return false;
}

bool SamePoint(SvgPoint a, SvgPoint b) { return SvgPointsEqual(a.x, b.x) && SvgPointsEqual(a.y, b.y); }

SvgPathSegment Line(float x, float y) {
  SvgPathSegment line;
  line.kind = Kind::LineTo;
  line.x = x, line.y = y;
  return line;
}

}  // namespace

// A quadratic equals the cubic whose control points lie two thirds of the way from each end to the
// quadratic's control point. From x 0 with control 30 to end 60, x1 = 0 + 60 / 3 = 20 and x2 = 30
// + 30 / 3 = 40. AddSmoothQuad undoes the x1 step, so the two must change together.
SvgPathSegment SvgQuadToCubic(SvgPoint current, SvgPoint control, SvgPoint end) {
  const float k = 1.0f / 3.0f;
  SvgPathSegment cubic;
  cubic.kind = Kind::CubicTo;
  cubic.x1 = current.x + ((control.x - current.x) * 2) * k;
  cubic.y1 = current.y + ((control.y - current.y) * 2) * k;
  cubic.x2 = control.x + (end.x - control.x) * k;
  cubic.y2 = control.y + (end.y - control.y) * k;
  cubic.x = end.x, cubic.y = end.y;
  return cubic;
}

// In an arc segment x1 and y1 are the radii, x2 is the rotation in degrees, and x and y are the
// end point. ArcEllipseBetween works in radians, so the rotation is converted on the way in and
// the angles on the way out.
SvgArcGeometry SvgArcCentre(SvgPoint from, const SvgPathSegment& arc) {
  constexpr double kRadiansPerDegree = std::numbers::pi / 180;
  SvgArcGeometry g;
  g.rotation = arc.x2;
  const std::optional<ArcEllipse> ellipse =
      ArcEllipseBetween({from.x, from.y}, {arc.x, arc.y}, arc.x1, arc.y1, g.rotation * kRadiansPerDegree,
                        {.large_arc = arc.large_arc, .sweep = arc.sweep});
  // Without an ellipse the centre and radii are not filled in, so callers have to test is_line
  // first, as Widen does.
  if (!ellipse) {
    g.is_line = true;
    return g;
  }
  g.cx = static_cast<float>(ellipse->cx), g.cy = static_cast<float>(ellipse->cy);
  g.rx = static_cast<float>(ellipse->rx), g.ry = static_cast<float>(ellipse->ry);
  g.start_angle = static_cast<float>(ellipse->start / kRadiansPerDegree);
  g.sweep_angle = static_cast<float>(ellipse->sweep / kRadiansPerDegree);
  return g;
}

// The segment list.

SvgPoint SvgPathSegmentList::CurrentPoint() const {
  // An empty list stands at the origin, so relative coordinates in a first segment count from (0,
  // 0).
  if (segments_.empty()) return {};
  return {segments_.back().x, segments_.back().y};
}

// `start` is where the segment begins. Only arcs use it, because their ellipse depends on both
// ends.
void SvgPathSegmentList::Widen(const SvgPathSegment& segment, SvgPoint start) {
  switch (segment.kind) {
    // A cubic stays within the hull of its end and control points, so including the control points
    // avoids solving for its extremes. The box may be larger than the curve.
    case Kind::CubicTo:
      bounds_.Include(segment.x1, segment.y1);
      bounds_.Include(segment.x2, segment.y2);
      break;
    case Kind::ArcTo: {
      // The whole ellipse, which holds every point of the arc.
      const SvgArcGeometry g = SvgArcCentre(start, segment);
      if (g.is_line) break;
      const double phi = g.rotation * std::numbers::pi / 180;
      // Half the extent of a rotated ellipse along each axis. With rx 10, ry 5 and a rotation of
      // 90 degrees, half_width is hypot(0, 5) = 5 and half_height is hypot(10, 0) = 10.
      const float half_width = static_cast<float>(std::hypot(g.rx * std::cos(phi), g.ry * std::sin(phi)));
      const float half_height = static_cast<float>(std::hypot(g.rx * std::sin(phi), g.ry * std::cos(phi)));
      bounds_.Include(g.cx - half_width, g.cy - half_height);
      bounds_.Include(g.cx + half_width, g.cy + half_height);
      break;
    }
    default: break;
  }
  // A Close has no extent of its own: AddClose stores the line back as a separate segment, which
  // was included by itself.
  if (segment.kind != Kind::Close) bounds_.Include(segment.x, segment.y);
}

void SvgPathSegmentList::Append(const SvgPathSegment& given) {
  if (segments_.size() >= kMaxSegments) throw std::bad_alloc();
  // Relative coordinates can add up beyond float; they saturate, so that stored geometry stays finite.
  SvgPathSegment segment = given;
  // NaN is tested apart because a clamp would hand it back unchanged; it becomes 0, while an
  // infinity becomes FLT_MAX with its sign.
  for (float* field : {&segment.x, &segment.y, &segment.x1, &segment.y1, &segment.x2, &segment.y2})
    *field = std::isnan(*field) ? 0 : std::clamp(*field, -FLT_MAX, FLT_MAX);
  // Taken before push_back, after which CurrentPoint would answer the new segment's own end.
  const SvgPoint start = CurrentPoint();
  // Grows by half but by at least ten, so the capacities asked for run 10, 20, 30, 45.
  if (segments_.size() == segments_.capacity())
    segments_.reserve(std::max(segments_.capacity() * 3 / 2, segments_.capacity() + 10));
  segments_.push_back(segment);
  // AddClose returns to this segment. An index stays valid when the array moves as it grows, which
  // a pointer would not.
  if (segment.kind == Kind::MoveTo && segment.explicit_move) last_move_index_ = static_cast<int>(segments_.size() - 1);
  Widen(segment, start);
}

// Stores only absolute MoveTo, LineTo, CubicTo, ArcTo and Close. The kind last given is remembered
// apart from the stored one because storing loses it: a quadratic is kept as a cubic, yet a smooth
// cubic after it must not mirror its control point.
void SvgPathSegmentList::Add(const SvgPathSegment& given) {
  // The smooth cases read segments_.back() once the previous kind is a curve, so an empty list
  // must count as having no previous segment.
  const bool has_previous = !segments_.empty() && has_last_given_;
  const Kind previous_kind = has_previous ? last_given_.kind : Kind::None;
  last_given_ = given;
  has_last_given_ = true;
  const SvgPoint current = CurrentPoint();

  switch (given.kind) {
    case Kind::MoveTo:
    case Kind::MoveToRel: return AddMove(given, current, previous_kind);
    case Kind::LineTo: return Append(Line(given.x, given.y));
    // Horizontal and vertical forms carry 0 in the coordinate they do not use, so adding the
    // current point leaves it unchanged: 5 across from (10, 20) gives (15, 20). The absolute forms
    // below have to fill that coordinate in themselves.
    case Kind::LineToRel:
    case Kind::HorizontalToRel:
    case Kind::VerticalToRel: return Append(Line(given.x + current.x, given.y + current.y));
    case Kind::HorizontalTo: return Append(Line(given.x, current.y));
    case Kind::VerticalTo: return Append(Line(current.x, given.y));
    case Kind::CubicTo:
    case Kind::CubicToRel: {
      SvgPathSegment cubic = given;
      cubic.kind = Kind::CubicTo;
      if (given.kind == Kind::CubicToRel) {
        cubic.x1 += current.x, cubic.y1 += current.y;
        cubic.x2 += current.x, cubic.y2 += current.y;
        cubic.x += current.x, cubic.y += current.y;
      }
      return Append(cubic);
    }
    case Kind::QuadTo:
    case Kind::QuadToRel: {
      const SvgPoint offset = given.kind == Kind::QuadToRel ? current : SvgPoint{};
      return Append(SvgQuadToCubic(current, {given.x1 + offset.x, given.y1 + offset.y},
                                   {given.x + offset.x, given.y + offset.y}));
    }
    case Kind::SmoothCubicTo:
    case Kind::SmoothCubicToRel: return AddSmoothCubic(given, current, previous_kind);
    case Kind::SmoothQuadTo:
    case Kind::SmoothQuadToRel: return AddSmoothQuad(given, current, previous_kind);
    case Kind::ArcTo:
    case Kind::ArcToRel: return AddArc(given, current);
    case Kind::Close: return AddClose(current, previous_kind);
    default: return;
  }
}

/// A move-to that follows another without being given as one is a line-to: the pairs after a path's first.
void SvgPathSegmentList::AddMove(const SvgPathSegment& given, SvgPoint current, Kind previous) {
  SvgPathSegment move = given;
  if (given.kind == Kind::MoveToRel && !segments_.empty()) move.x += current.x, move.y += current.y;
  move.kind = Kind::MoveTo;
  // `previous` is the kind as given, so a whole run is converted: a move to (0, 0) followed by
  // unflagged moves to (10, 10) and (20, 20) stores one move and two lines. After any other kind,
  // an unflagged move is a real one.
  if (!given.explicit_move && IsOneOf(previous, {Kind::MoveTo, Kind::MoveToRel})) return Append(Line(move.x, move.y));
  // Append records a move as the subpath's start only when this flag is set.
  move.explicit_move = true;
  Append(move);
}

/// The first control point mirrors the last one of a cubic before it, and is the current point otherwise.
void SvgPathSegmentList::AddSmoothCubic(const SvgPathSegment& given, SvgPoint current, Kind previous) {
  const SvgPoint offset = given.kind == Kind::SmoothCubicToRel ? current : SvgPoint{};
  SvgPathSegment cubic;
  cubic.kind = Kind::CubicTo;
  cubic.x1 = current.x, cubic.y1 = current.y;
  // Quadratic kinds are left out on purpose, although they too are stored as cubics. With the
  // current x at 60 and the last x2 at 40, the mirrored x1 is 2 * 60 - 40 = 80.
  if (IsOneOf(previous, {Kind::CubicTo, Kind::CubicToRel, Kind::SmoothCubicTo, Kind::SmoothCubicToRel})) {
    const SvgPathSegment& last = segments_.back();
    cubic.x1 = 2 * current.x - last.x2;
    cubic.y1 = 2 * current.y - last.y2;
  }
  cubic.x2 = given.x2 + offset.x, cubic.y2 = given.y2 + offset.y;
  cubic.x = given.x + offset.x, cubic.y = given.y + offset.y;
  Append(cubic);
}

/// The control point mirrors that of a quadratic before it, which is found again from the cubic it was stored as.
void SvgPathSegmentList::AddSmoothQuad(const SvgPathSegment& given, SvgPoint current, Kind previous) {
  SvgPoint control = current;
  if (IsOneOf(previous, {Kind::QuadTo, Kind::QuadToRel, Kind::SmoothQuadTo, Kind::SmoothQuadToRel})) {
    const SvgPathSegment& last = segments_.back();
    // The last curve began where the segment before it ended, or at the origin if it is the first.
    const SvgPoint p0 = segments_.size() >= 2
                            ? SvgPoint{segments_[segments_.size() - 2].x, segments_[segments_.size() - 2].y}
                            : SvgPoint{};
    // Reverses SvgQuadToCubic, where x1 lies two thirds of the way to the control point, by
    // scaling with 3/2. For a curve from x 0 to 60 with x1 at 20, the control point was 30, and
    // its mirror image is 2 * 60 - 30 = 90.
    const SvgPoint previous_control{p0.x + (last.x1 - p0.x) * 3 * 0.5f, p0.y + (last.y1 - p0.y) * 3 * 0.5f};
    control = {2 * current.x - previous_control.x, 2 * current.y - previous_control.y};
  }
  const SvgPoint offset = given.kind == Kind::SmoothQuadToRel ? current : SvgPoint{};
  Append(SvgQuadToCubic(current, control, {given.x + offset.x, given.y + offset.y}));
}

/// An arc to its own start is no segment, and one without a radius is a straight line.
void SvgPathSegmentList::AddArc(const SvgPathSegment& given, SvgPoint current) {
  SvgPathSegment arc = given;
  arc.kind = Kind::ArcTo;
  if (given.kind == Kind::ArcToRel) arc.x += current.x, arc.y += current.y;
  // Compared only after the end point has been made absolute. The arc still counts as the last
  // given segment although nothing is stored for it.
  if (SamePoint(current, {arc.x, arc.y})) return;
  if (arc.x1 == 0 || arc.y1 == 0) return Append(Line(arc.x, arc.y));
  // A negative radius counts by its size. Arcs do not use y2; it is cleared because
  // SvgPathValue::Equals compares it and would otherwise see whatever the caller left there.
  arc.x1 = std::fabs(arc.x1), arc.y1 = std::fabs(arc.y1);
  arc.y2 = 0;
  Append(arc);
}

/// A close path draws the line back to the subpath's start where it is not there already.
void SvgPathSegmentList::AddClose(SvgPoint current, Kind previous) {
  SvgPoint end = current;
  // A second close in a row draws nothing, and without any move (index -1) there is no start to
  // return to.
  if (last_move_index_ >= 0 && previous != Kind::Close) {
    // This must be a copy: the Append below may move the array, and `start` is read again after
    // it.
    const SvgPathSegment start = segments_[static_cast<size_t>(last_move_index_)];
    if (!SamePoint(current, {start.x, start.y})) {
      Append(Line(start.x, start.y));
      end = {start.x, start.y};
    }
  }
  SvgPathSegment close;
  close.kind = Kind::Close;
  // The close carries the subpath's start as its point, so that CurrentPoint is right for a
  // relative segment that follows it.
  close.x = end.x, close.y = end.y;
  Append(close);
}

void SvgPathSegmentList::CopyFrom(const SvgPathSegmentList& other) {
  if (other.segments_.size() == segments_.size()) {
    std::copy(other.segments_.begin(), other.segments_.end(), segments_.begin());
    return;
  }
  *this = other;
}

void SvgPathSegmentList::Clear() {
  segments_ = {};
  bounds_ = {};
  // last_given_ keeps its old content, which Add does not use while this flag is off. The move
  // index is reset too, or a later close would look up a segment that is gone.
  has_last_given_ = false;
  last_move_index_ = -1;
}

// Rebuilds the box from the stored segments, taking the end of each as the start of the next, as
// Append did when they were added.
void SvgPathSegmentList::RecomputeBounds() {
  bounds_ = {};
  SvgPoint start;
  for (const SvgPathSegment& segment : segments_) {
    Widen(segment, start);
    start = {segment.x, segment.y};
  }
}

// The path value.

bool SvgPathValue::Equals(const SvgValue& other) const {
  const auto* path = SvgValueAs<SvgPathValue>(&other);
  // Only segments are compared. The kept source text takes no part, so texts that differ just in
  // spacing can be equal.
  if (!path || path->list_.Count() != list_.Count()) return false;
  for (size_t i = 0; i < list_.Count(); ++i) {
    const SvgPathSegment& a = list_.Segment(i);
    const SvgPathSegment& b = path->list_.Segment(i);
    if (!a.SameShape(b) || !SvgPointsEqual(a.x, b.x) || !SvgPointsEqual(a.y, b.y) || !SvgPointsEqual(a.x1, b.x1) ||
        !SvgPointsEqual(a.y1, b.y1) || !SvgPointsEqual(a.x2, b.x2) || !SvgPointsEqual(a.y2, b.y2))
      return false;
  }
  return true;
}

Ref<SvgValue> SvgPathValue::Clone() const {
  Ref<SvgPathValue> copy = new SvgPathValue();
  copy->CopyFlagsFrom(*this);
  copy->list_ = list_;
  copy->list_.Compact();
  copy->source_ = source_;
  return copy;
}

Status SvgPathValue::PrintValue(WideString& out) const {
  // Kept text wins over the segments, which can print only their simplified form: quadratics as
  // cubics, everything absolute, and the line drawn by a close written out.
  if (!source_.empty()) {
    out += SvgPathCompactDecode(source_);
    return STATUS_OK;
  }
  NarrowString text;
  for (size_t i = 0; i < list_.Count(); ++i) {
    const SvgPathSegment& s = list_.Segment(i);
    const char letter = kSvgPathCommandLetters[static_cast<int>(s.kind)];
    // Lines and curves end without a space, since the next command letter ends the number: a
    // triangle prints as "M 0 0 L 10 0L 10 10L 0 0Z". %g keeps six significant digits, so 1234567
    // comes out as 1.23457e+06.
    switch (s.kind) {
      case Kind::Close: text += 'Z'; break;
      case Kind::MoveTo: AppendFormat(text, "%c %g %g ", letter, double{s.x}, double{s.y}); break;
      case Kind::LineTo: AppendFormat(text, "%c %g %g", letter, double{s.x}, double{s.y}); break;
      case Kind::CubicTo:
        AppendFormat(text, "%c %g %g %g %g %g %g", letter, double{s.x1}, double{s.y1}, double{s.x2}, double{s.y2},
                     double{s.x}, double{s.y});
        break;
      case Kind::ArcTo:
        AppendFormat(text, "%c %g %g %g %d %d %g %g", letter, double{s.x1}, double{s.y1}, double{s.x2},
                     int{s.large_arc}, int{s.sweep}, double{s.x}, double{s.y});
        break;
      default: break;
    }
  }
  out.append(text.begin(), text.end());
  return STATUS_OK;
}

namespace {

SvgPathSegment Segment(Kind kind, bool relative, float x = 0, float y = 0) {
  SvgPathSegment segment;
  // Relies on each relative kind following directly after its absolute one in the enumeration; a
  // kind inserted between them would break this.
  segment.kind = static_cast<Kind>(static_cast<int>(kind) + (relative ? 1 : 0));
  segment.x = x, segment.y = y;
  return segment;
}

}  // namespace

void SvgPathValue::MoveTo(float x, float y, bool relative, bool explicit_move) {
  SvgPathSegment move = Segment(Kind::MoveTo, relative, x, y);
  move.explicit_move = explicit_move;
  list_.Add(move);
}
void SvgPathValue::LineTo(float x, float y, bool relative) { list_.Add(Segment(Kind::LineTo, relative, x, y)); }
void SvgPathValue::HorizontalLineTo(float x, bool relative) { list_.Add(Segment(Kind::HorizontalTo, relative, x)); }
void SvgPathValue::VerticalLineTo(float y, bool relative) { list_.Add(Segment(Kind::VerticalTo, relative, 0, y)); }
void SvgPathValue::CurveTo(float x1, float y1, float x2, float y2, float x, float y, CurveForm form) {
  // For a smooth curve x1 and y1 are passed along but ignored, because AddSmoothCubic works out
  // the first control point itself.
  SvgPathSegment curve = Segment(form.smooth ? Kind::SmoothCubicTo : Kind::CubicTo, form.relative, x, y);
  curve.x1 = x1, curve.y1 = y1, curve.x2 = x2, curve.y2 = y2;
  list_.Add(curve);
}
void SvgPathValue::QuadTo(float x1, float y1, float x, float y, CurveForm form) {
  SvgPathSegment quad = Segment(form.smooth ? Kind::SmoothQuadTo : Kind::QuadTo, form.relative, x, y);
  quad.x1 = x1, quad.y1 = y1;
  list_.Add(quad);
}
void SvgPathValue::ArcTo(float rx, float ry, float rotation, bool large_arc, bool sweep, float x, float y,
                         bool relative) {
  SvgPathSegment arc = Segment(Kind::ArcTo, relative, x, y);
  // Arcs borrow the control point fields, in the layout that SvgArcCentre and AddArc read.
  arc.x1 = rx, arc.y1 = ry, arc.x2 = rotation;
  arc.large_arc = large_arc, arc.sweep = sweep;
  list_.Add(arc);
}
void SvgPathValue::Close() { list_.Add(Segment(Kind::Close, false)); }

// Goes through Add instead of copying the array, so that the bounds and the last move stay in
// step. Stored segments are absolute, so the appended path is not shifted to the current point.
void SvgPathValue::AppendAll(const SvgPathValue& other) {
  for (const SvgPathSegment& segment : other.list_.segments()) list_.Add(segment);
}

void SvgPathValue::Assign(const SvgPathValue& other) {
  CopyFlagsFrom(other);
  list_.CopyFrom(other.list_);
}

void SvgPathValue::SetSourceText(WideView text) { source_ = SvgPathCompactEncode(text); }

// Reading path data.

namespace {

class PathReader {
 public:
  PathReader(WideView text, SvgPathValue& path) : t_(text), path_(path) {}

  // Segments read before an error stay in the path; only the status tells that the rest was
  // dropped. ReadSegment also stops without setting status_ at a character that begins no segment,
  // which is why leftover text is tested here.
  Status Run() {
    while (ReadSegment()) {
    }
    t_.SkipSpace();
    if (IsError(status_) || !t_.AtEnd()) return SVG_STATUS_SYNTAX_ERROR;
    return STATUS_OK;
  }

 private:
  static std::optional<Kind> KindOfLetter(char32_t c) {
    // The search starts at 1 because index 0 belongs to Kind::None. A '?' in the table marks a
    // kind without a letter and must not match a '?' in the text.
    for (int kind = 1; kind < static_cast<int>(sizeof kSvgPathCommandLetters) - 1; ++kind)
      if (c == static_cast<char32_t>(kSvgPathCommandLetters[kind]) && c != '?') return static_cast<Kind>(kind);
    if (c == 'z') return Kind::Close;
    return std::nullopt;
  }

  void SkipSeparator() {
    t_.SkipSpace();
    t_.Accept(',');
    t_.SkipSpace();
  }

  bool Number(float& out) {
    double number = 0;
    if (!t_.ParseNumber(number)) {
      status_ = STATUS_ERROR;
      return false;
    }
    // Limited while still a double, since converting a value outside float's range would be
    // undefined. 1e39 becomes FLT_MAX, and a result that is not finite becomes 0.
    out = std::isfinite(number) ? static_cast<float>(std::clamp(number, double{-FLT_MAX}, double{FLT_MAX})) : 0;
    SkipSeparator();
    return true;
  }

  bool Flag(bool& out) {
    // Reads exactly one character and not a number, because flags may be written without
    // separators: in "a5 5 0 0110 20" the flags are 0 and 1 and the end point is 10 20.
    if (t_.current() != '0' && t_.current() != '1') {
      status_ = STATUS_ERROR;
      return false;
    }
    out = t_.current() == '1';
    t_.Advance();
    SkipSeparator();
    return true;
  }

  bool ReadSegment() {
    t_.SkipSpace();
    if (t_.AtEnd()) return false;
    Kind kind;
    const char32_t c = t_.current();
    if (const auto letter = KindOfLetter(c)) {
      kind = *letter;
      explicit_ = kind == Kind::MoveTo || kind == Kind::MoveToRel;
      t_.Advance();
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+') {
      // Numbers without a letter repeat the command before them, so there must be one, and a close
      // takes no numbers to repeat.
      if (previous_ == Kind::None || previous_ == Kind::Close) {
        status_ = STATUS_ERROR;
        return false;
      }
      // Further pairs after a move are lines: "M 0 0 10 10 20 20" gives one move and two lines.
      // previous_ then becomes the line kind, so the third pair repeats a line.
      kind = previous_ == Kind::MoveTo ? Kind::LineTo : previous_ == Kind::MoveToRel ? Kind::LineToRel : previous_;
      explicit_ = false;
    } else {
      return false;
    }
    previous_ = kind;
    SvgPathSegment s;
    s.kind = kind;
    s.explicit_move = explicit_;
    t_.SkipSpace();
    bool ok = true;
    switch (kind) {
      case Kind::Close: break;
      case Kind::MoveTo:
      case Kind::MoveToRel:
      case Kind::LineTo:
      case Kind::LineToRel:
      case Kind::SmoothQuadTo:
      case Kind::SmoothQuadToRel: ok = Number(s.x) && Number(s.y); break;
      case Kind::CubicTo:
      case Kind::CubicToRel:
        ok = Number(s.x1) && Number(s.y1) && Number(s.x2) && Number(s.y2) && Number(s.x) && Number(s.y);
        break;
      case Kind::QuadTo:
      case Kind::QuadToRel: ok = Number(s.x1) && Number(s.y1) && Number(s.x) && Number(s.y); break;
      case Kind::SmoothCubicTo:
      case Kind::SmoothCubicToRel: ok = Number(s.x2) && Number(s.y2) && Number(s.x) && Number(s.y); break;
      case Kind::HorizontalTo:
      case Kind::HorizontalToRel: ok = Number(s.x); break;
      case Kind::VerticalTo:
      case Kind::VerticalToRel: ok = Number(s.y); break;
      case Kind::ArcTo:
      case Kind::ArcToRel:
        ok = Number(s.x1) && Number(s.y1) && Number(s.x2) && Flag(s.large_arc) && Flag(s.sweep) && Number(s.x) &&
             Number(s.y);
        break;
      default: ok = false;
    }
    // A segment is added only when all its numbers were read: "M 0 0 L 10" keeps the move and
    // drops the line.
    if (!ok) return false;
    SkipSeparator();
    path_.list().Add(s);
    return true;
  }

  SvgTokenizer t_;
  SvgPathValue& path_;
  Kind previous_ = Kind::None;
  bool explicit_ = false;
  Status status_ = STATUS_OK;
};

}  // namespace

// Adds to what the path already holds; a caller that wants only the new text has to pass an empty
// path.
Status SvgParsePathInto(WideView text, SvgPathValue& path) {
  const Status status = PathReader(text, path).Run();
  path.list().Compact();
  return status;
}

Status SvgPathParse(WideView text, Ref<SvgPathValue>& out) {
  Ref<SvgPathValue> path = new SvgPathValue();
  const Status status = SvgParsePathInto(text, *path);
  // Set after an error as well, so that the part before the error can still be used.
  out = path;
  return status;
}

// Blends two paths segment by segment. Both need the same number of stored segments, which can
// differ from the number of commands written, as a close may add a line.
Status SvgPathInterpolate(SvgPathValue& result, const SvgPathValue& from, const SvgPathValue& to, float t) {
  const SvgPathSegmentList& a = from.list();
  const SvgPathSegmentList& b = to.list();
  if (a.Count() != b.Count()) return STATUS_NOT_SUPPORTED;
  // Decided before the loop, since the first Add makes the list non-empty.
  const bool fill = result.list().Count() == 0;
  const auto blend = [t](float x, float y) {
    // Works in double so that the difference of two large floats of opposite sign does not
    // overflow. From 10 to 20 at t = 0.25 gives 12.5; a t outside 0 to 1 extrapolates, and the
    // clamp keeps the result finite.
    return static_cast<float>(std::clamp(x + (double{y} - x) * t, double{-FLT_MAX}, double{FLT_MAX}));
  };
  for (size_t i = 0; i < a.Count(); ++i) {
    const SvgPathSegment& s = a.Segment(i);
    const SvgPathSegment& e = b.Segment(i);
    // A list being built cannot leave a gap without shifting the segments after it, so a mismatch
    // ends the call. In a list already built, the segment is left as it stands.
    if (s.kind != e.kind) {
      if (fill) return STATUS_NOT_SUPPORTED;
      continue;
    }
    SvgPathSegment blended;
    blended.kind = s.kind;
    // Without this flag Add would turn a move that follows another move into a line. The arc flags
    // cannot be blended and come from `from` for every t.
    blended.explicit_move = s.explicit_move;
    blended.large_arc = s.large_arc;
    blended.sweep = s.sweep;
    if (s.kind != Kind::Close) blended.x = blend(s.x, e.x), blended.y = blend(s.y, e.y);
    // For arcs these fields are the radii and the rotation, which blend like coordinates.
    if (s.kind == Kind::CubicTo || s.kind == Kind::ArcTo) {
      blended.x1 = blend(s.x1, e.x1), blended.y1 = blend(s.y1, e.y1);
      blended.x2 = blend(s.x2, e.x2), blended.y2 = blend(s.y2, e.y2);
    }
    if (fill) {
      result.list().Add(blended);
    } else if (i < result.list().Count()) {
      result.list().Segment(i) = blended;
    }
  }
  return STATUS_OK;
}

// The compact form of path text.

namespace {

// A pair takes one byte, with an index into this text in each half. There may be at most 15
// characters: the high half then stays below 15 and every pair byte below kFirstSingleCode.
constexpr std::u16string_view kPairAlphabet = u"0123456789.- l,";
// Characters stored in one byte when they cannot be paired. At most 14 fit before the codes would
// run into kWideUnit.
constexpr std::u16string_view kSingleCodes = u"cMhvsz CLA";
constexpr uint8_t kFirstSingleCode = 0xF0;
constexpr uint8_t kWideUnit = 0xFE;
constexpr uint8_t kNarrowCharacter = 0xFF;

}  // namespace

// "M 10 20" takes 4 bytes for 7 characters: M cannot be paired and gives 0xF1, then " 1", "0 " and
// "20" give 0xC1, 0x0C and 0x20. Pairs are tried first, and a character in neither table takes an
// escape of two or three bytes, so any text decodes to itself.
std::vector<uint8_t> SvgPathCompactEncode(WideView text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2 + 1);
  for (size_t i = 0; i < text.size();) {
    const size_t first = kPairAlphabet.find(text[i]);
    const size_t second = i + 1 < text.size() ? kPairAlphabet.find(text[i + 1]) : WideView::npos;
    if (first != WideView::npos && second != WideView::npos) {
      bytes.push_back(static_cast<uint8_t>(first << 4 | second));
      i += 2;
      continue;
    }
    const char16_t c = text[i++];
    if (const size_t single = kSingleCodes.find(c); single != WideView::npos) {
      bytes.push_back(static_cast<uint8_t>(kFirstSingleCode + single));
    } else if (c > 127) {
      // The high byte goes first, as the decoder expects: U+2212 is stored as 0xFE 0x22 0x12.
      bytes.insert(bytes.end(), {kWideUnit, static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    } else {
      bytes.insert(bytes.end(), {kNarrowCharacter, static_cast<uint8_t>(c)});
    }
  }
  return bytes;
}

WideString SvgPathCompactDecode(const std::vector<uint8_t>& bytes) {
  WideString text;
  text.reserve(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = bytes[i];
    if (byte < kFirstSingleCode) {
      text += kPairAlphabet[byte >> 4];
      // The low half can hold 15, which is no index into the alphabet; it is skipped so that the
      // lookup stays in range.
      if ((byte & 0xF) < kPairAlphabet.size()) text += kPairAlphabet[byte & 0xF];
    } else if (byte < kFirstSingleCode + kSingleCodes.size()) {
      text += kSingleCodes[byte - kFirstSingleCode];
    } else if (byte == kWideUnit && i + 2 < bytes.size()) {
      text += static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i + 2]);
      // Steps over the two bytes just used; the loop adds one for the escape itself. An escape cut
      // off at the end fails the length test above and adds no text.
      i += 2;
    } else if (byte == kNarrowCharacter && i + 1 < bytes.size()) {
      text += static_cast<char16_t>(bytes[i + 1]);
      i += 1;
    }
  }
  return text;
}

}  // namespace torvi
