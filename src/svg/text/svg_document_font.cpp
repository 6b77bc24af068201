/*
 * Keeps the glyphs, metrics and kerning of a font in memory and hands out text glyph by glyph,
 * scaled to the size the font was made for. Glyph shapes and metrics are scaled when they are
 * stored, kerning only when it is looked up, so the units per em have to be set before the rest.
 * Measuring and drawing both go through GlyphAt, which takes the first stored glyph that matches,
 * moves the caller's index past it, and falls back on the missing glyph. Arabic forms and kerning
 * depend on the neighbouring characters, so the result can change with how the text is cut up.
 */
#include "svg/text/svg_document_font.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <optional>

#include "text/unicode/shaping.h"
#include "vector/paths/vector_path.h"

namespace torvi {
namespace {

bool IsArabic(char16_t c) { return c >= 0x0600 && c <= 0x06FF; }

/// The presentation form of a one-letter Arabic glyph for its form; 0 when it has none.
char16_t PresentationFormOf(WideView unicode, SvgArabicForm form) {
  // A glyph for several letters gets no presentation form, so FindGlyph can match it by its text
  // alone.
  if (unicode.size() != 1 || !IsArabic(unicode[0])) return 0;
  switch (form) {
    case SvgArabicForm::Initial: return ArabicPresentationForm(unicode[0], ArabicForm::Initial);
    case SvgArabicForm::Medial: return ArabicPresentationForm(unicode[0], ArabicForm::Medial);
    case SvgArabicForm::Terminal: return ArabicPresentationForm(unicode[0], ArabicForm::Final);
    case SvgArabicForm::Isolated: return ArabicPresentationForm(unicode[0], ArabicForm::Isolated);
    case SvgArabicForm::None: return 0;
  }
  return 0;
}

/// Whether the form suits a glyph of `length` characters at `index` of a text of `count`.
bool FormFits(SvgArabicForm form, size_t index, size_t length, size_t count) {
  // The place is judged in the text as passed, not in a word. In a text of three, a one-letter
  // glyph is initial at index 0, medial at 1 and terminal at 2; alone in a text of one it is
  // isolated.
  switch (form) {
    case SvgArabicForm::Initial: return index == 0 && length != count;
    case SvgArabicForm::Medial: return index != 0 && index + length < count;
    case SvgArabicForm::Terminal: return index != 0 && index + length == count;
    case SvgArabicForm::Isolated: return index == 0 && length == count;
    case SvgArabicForm::None: return false;
  }
  return false;
}

/// A g list matches when an item equals the start of the glyph's name, as long as the item is.
bool MatchesNames(const std::vector<WideString>& items, const SvgGlyphEntry& glyph) {
  // Empty items are passed over because every name starts with the empty string.
  return std::ranges::any_of(
      items, [&](const WideString& item) { return !item.empty() && WideView(glyph.name).starts_with(item); });
}

/// A u list matches a glyph's presentation form by an item's first character, or its text by an item that begins
/// with it.
bool MatchesCharacters(const std::vector<WideString>& items, const SvgGlyphEntry& glyph) {
  return std::ranges::any_of(items, [&](const WideString& item) {
    if (item.empty()) return false;
    if (glyph.presentation_form && item[0] == glyph.presentation_form) return true;
    // The direction is the reverse of that for names: the item "fi" matches the glyph "f", but the
    // item "f" does not match the glyph "fi". A glyph without text, such as the missing glyph,
    // must be kept out, or it would match every item.
    return !glyph.unicode.empty() && WideView(item).starts_with(glyph.unicode);
  });
}

bool PairApplies(const SvgKernPair& pair, const SvgGlyphEntry& first, const SvgGlyphEntry& second) {
  return (MatchesNames(pair.g1, first) || MatchesCharacters(pair.u1, first)) &&
         (MatchesNames(pair.g2, second) || MatchesCharacters(pair.u2, second));
}

/// Appends the cubic curves of an SVG arc from `from`, a quarter turn at the most to a curve; a degenerate arc is a
/// line.
void AppendArc(SvgPathValue& out, SvgPoint from, const SvgPathSegment& arc, float scale) {
  constexpr double kQuarterTurn = std::numbers::pi / 2;
  constexpr int kMostPieces = 4;
  // For an arc, x1 and y1 are the radii and x2 is the rotation in degrees. Radii and end point are
  // scaled here, while `from` must already be scaled.
  const float x2 = arc.x * scale, y2 = arc.y * scale;
  const double phi = arc.x2 * std::numbers::pi / 180;
  const std::optional<ArcEllipse> ellipse =
      ArcEllipseBetween({from.x, from.y}, {x2, y2}, arc.x1 * scale, arc.y1 * scale, phi,
                        {.large_arc = arc.large_arc, .sweep = arc.sweep});
  if (!ellipse) {
    out.LineTo(x2, y2, false);
    return;
  }
  const double cosine = std::cos(phi), sine = std::sin(phi);
  // A sweep of 3.5 radians is 2.23 quarter turns and takes three curves. The lower bound prevents
  // a division by zero for an empty sweep, and the upper one absorbs rounding just above a full
  // turn.
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(ellipse->sweep) / kQuarterTurn)), 1, kMostPieces);
  // This is the usual handle length for a cubic that follows a circular arc, about 0.552 of the
  // radius for a quarter turn. Its sign follows the step, so arcs in either direction work.
  const double step = ellipse->sweep / pieces, handle = 4.0 / 3.0 * std::tan(step / 4);
  const auto point = [&](double ex, double ey) {
    return SvgPoint{static_cast<float>(ellipse->cx + cosine * ex - sine * ey),
                    static_cast<float>(ellipse->cy + sine * ex + cosine * ey)};
  };
  const double rx = ellipse->rx, ry = ellipse->ry;
  for (int i = 0; i < pieces; ++i) {
    const double a0 = ellipse->start + step * i, a1 = a0 + step;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    // The handles lie on the tangents: forward from the start of the piece, and backward from its
    // end.
    const SvgPoint p1 = point(rx * (c0 - handle * s0), ry * (s0 + handle * c0));
    const SvgPoint p2 = point(rx * (c1 + handle * s1), ry * (s1 - handle * c1));
    // The last curve ends on the given end point itself, so rounding leaves no gap before the next
    // segment.
    const SvgPoint end = i + 1 == pieces ? SvgPoint{x2, y2} : point(rx * c1, ry * s1);
    out.CurveTo(p1.x, p1.y, p2.x, p2.y, end.x, end.y, {});
  }
}

}  // namespace

// The caller's `out` is replaced only once the whole path is built; when memory runs out it keeps
// what it had.
Status SvgScaledGlyphPath(const SvgPathValue& source, float scale, Ref<SvgPathValue>& out) {
  Ref<SvgPathValue> path(new (std::nothrow) SvgPathValue);
  if (!path) return STATUS_NO_MEMORY;
  SvgPoint current;
  for (const SvgPathSegment& segment : source.list().segments()) {
    switch (segment.kind) {
      case SvgPathSegmentKind::MoveTo: path->MoveTo(segment.x * scale, segment.y * scale, false); break;
      case SvgPathSegmentKind::LineTo: path->LineTo(segment.x * scale, segment.y * scale, false); break;
      case SvgPathSegmentKind::CubicTo:
        path->CurveTo(segment.x1 * scale, segment.y1 * scale, segment.x2 * scale, segment.y2 * scale, segment.x * scale,
                      segment.y * scale, {});
        break;
      case SvgPathSegmentKind::ArcTo: AppendArc(*path, current, segment, scale); break;
      case SvgPathSegmentKind::Close: path->Close(); break;
      default: break;
    }
    // Read back from the new path, so it is already scaled, as AppendArc expects of its start
    // point.
    current = path->list().CurrentPoint();
  }
  out = std::move(path);
  return STATUS_OK;
}

SvgDocumentFont::SvgDocumentFont(float scale_reference) : scale_reference_(scale_reference) { ComputeDefaultMetrics(); }

SvgDocumentFont::~SvgDocumentFont() = default;

// The defaults are fractions of the em, so the units cancel out: a reference of 16 gives an ascent
// of 16, an underline position of -2 and thicknesses of about 1.33. The advance metrics are not
// touched.
void SvgDocumentFont::ComputeDefaultMetrics() {
  const float s = scale_reference_, u = units_per_em_;
  auto set = [&](SvgFontMetric metric, float value) { metrics_[static_cast<size_t>(metric)] = s * value / u; };
  set(SvgFontMetric::Ascent, u);
  set(SvgFontMetric::Descent, 0);
  set(SvgFontMetric::UnderlinePosition, -u * 0.125f);
  set(SvgFontMetric::OverlinePosition, u * 9.0f * 0.1f);
  set(SvgFontMetric::StrikethroughPosition, u * 0.33333334f);
  for (const SvgFontMetric thickness :
       {SvgFontMetric::UnderlineThickness, SvgFontMetric::OverlineThickness, SvgFontMetric::StrikethroughThickness})
    set(thickness, u * 0.083333336f);
}

void SvgDocumentFont::SetUnitsPerEm(float value) {
  // Written as a negation so that NaN is refused too; a refused value leaves the font as it was.
  if (!(value > 0) || !std::isfinite(value)) return;
  units_per_em_ = value;
  // This overwrites the same metrics if SetMetric has set them before, and glyphs already stored
  // are not scaled again.
  ComputeDefaultMetrics();
}

void SvgDocumentFont::SetMetric(SvgFontMetric metric, float font_units) {
  metrics_[static_cast<size_t>(metric)] = font_units * Scale();
}

// The sign is dropped, so a descent given as negative or as positive counts the same: -3.7 gives
// 3.
int SvgDocumentFont::Descent() const { return static_cast<int>(std::fabs(metric(SvgFontMetric::Descent))); }

int SvgDocumentFont::ExcessHeight() const {
  const int excess = Ascent() + Descent() - static_cast<int>(units_per_em_);
  return std::max(excess, 0);
}

Status SvgDocumentFont::SetGlyphShape(SvgGlyphEntry& entry, const SvgPathValue* outline,
                                      std::optional<float> horizontal_advance, std::optional<float> vertical_advance) {
  if (outline) RETURN_IF_ERROR(SvgScaledGlyphPath(*outline, Scale(), entry.outline));
  // An advance that is not given stays unset, which lets AdvanceOf use the advance of the whole
  // font.
  if (horizontal_advance) entry.horizontal_advance = *horizontal_advance * Scale();
  if (vertical_advance) entry.vertical_advance = *vertical_advance * Scale();
  return STATUS_OK;
}

Status SvgDocumentFont::AddGlyph(WideView unicode, WideView name, const SvgPathValue* outline,
                                 std::optional<float> horizontal_advance, std::optional<float> vertical_advance,
                                 SvgArabicForm form) {
  std::unique_ptr<SvgGlyphEntry> entry(new (std::nothrow) SvgGlyphEntry);
  if (!entry) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(SetGlyphShape(*entry, outline, horizontal_advance, vertical_advance));
  entry->unicode = unicode;
  entry->name = name;
  // The length counts UTF-16 units, so a single character stored as a surrogate pair sets this as
  // well.
  if (unicode.size() >= 2) has_ligatures_ = true;
  // A glyph without a stated form counts as isolated, and its presentation form is derived from
  // that, so this line must come before the next.
  entry->arabic_form = form == SvgArabicForm::None ? SvgArabicForm::Isolated : form;
  entry->presentation_form = PresentationFormOf(unicode, entry->arabic_form);
  glyphs_.push_back(std::move(entry));
  return STATUS_OK;
}

void SvgDocumentFont::SetMissingGlyph(const SvgPathValue* outline, std::optional<float> horizontal_advance,
                                      std::optional<float> vertical_advance) {
  // Cleared first, so that no outline or advance of an earlier missing glyph survives. If the new
  // outline cannot be stored, the glyph stays blank with the font's own advances.
  missing_glyph_ = {};
  IgnoreStatus(SetGlyphShape(missing_glyph_, outline, horizontal_advance, vertical_advance));
}

Status SvgDocumentFont::AddKernPair(bool horizontal, SvgKernPair pair) {
  (horizontal ? horizontal_kerning_ : vertical_kerning_).push_back(std::move(pair));
  return STATUS_OK;
}

// The first match in the order of adding wins, not the longest. With "fi" added before "f", the
// text "fin" yields the ligature and moves the index to 2; added the other way round, "f" would
// always be taken first. The index stays put when nothing matches.
const SvgGlyphEntry* SvgDocumentFont::FindGlyph(WideView text, size_t& index) const {
  if (index >= text.size()) return nullptr;
  const char16_t c = text[index];
  for (const std::unique_ptr<SvgGlyphEntry>& glyph : glyphs_) {
    // Text that already holds presentation forms is matched by that one character, whatever the
    // glyph's own text is.
    const size_t length = glyph->presentation_form == c ? 1 : glyph->unicode.size();
    // A glyph of no characters would match everywhere without moving on.
    if (length == 0) continue;
    const bool matches = glyph->presentation_form == c ||
                         (length <= text.size() - index && text.substr(index, length) == WideView(glyph->unicode));
    if (!matches) continue;
    // Letters from the basic Arabic block must also suit their place: a two-letter isolated glyph
    // is passed over at the start of a text of five, where an initial one is taken.
    if (IsArabic(c) && glyph->presentation_form != c && !FormFits(glyph->arabic_form, index, length, text.size()))
      continue;
    index += length;
    return glyph.get();
  }
  return nullptr;
}

std::optional<float> SvgDocumentFont::FindKern(bool horizontal, const SvgGlyphEntry& first,
                                               const SvgGlyphEntry& second) const {
  // The first pair that applies decides, so pairs added earlier take precedence.
  for (const SvgKernPair& pair : horizontal ? horizontal_kerning_ : vertical_kerning_)
    if (PairApplies(pair, first, second)) return pair.amount * Scale();
  return std::nullopt;
}

float SvgDocumentFont::AdvanceOf(const SvgGlyphEntry& glyph, bool horizontal) const {
  // An advance of zero set on the glyph counts as given and is not replaced by the font's.
  if (horizontal) return glyph.horizontal_advance.value_or(metric(SvgFontMetric::HorizontalAdvance));
  return glyph.vertical_advance.value_or(metric(SvgFontMetric::VerticalAdvance));
}

const SvgGlyphEntry& SvgDocumentFont::GlyphAt(WideView text, size_t& index) const {
  if (const SvgGlyphEntry* glyph = FindGlyph(text, index)) return *glyph;
  // Moving on even without a match is what lets loops over a text come to an end.
  ++index;
  return missing_glyph_;
}

int SvgDocumentFont::TextWidth(WideView text, float spacing) const {
  float pen = 0, width = 0;
  for (size_t index = 0; index < text.size();) {
    const float advance = AdvanceOf(GlyphAt(text, index), true);
    // The spacing after the last glyph is not counted: two advances of 10 with a spacing of 2 give
    // 22. Keeping the maximum, with the pen held at zero or above, stops a large negative spacing
    // from shrinking the width below that of a glyph already placed.
    width = std::max(width, pen + advance);
    pen = std::max(pen + advance + spacing, 0.0f);
  }
  return static_cast<int>(width);
}

// When true, the text must not be passed in pieces: a ligature needs the characters after it,
// kerning the next glyph, and an Arabic letter its place.
bool SvgDocumentFont::NeedsWholeText(WideView text) const {
  return has_ligatures_ || HasKerning() || std::ranges::any_of(text, IsArabic);
}

// A glyph without an outline, such as a space may be, leaves `outline` as the caller passed it, so
// it should be empty on entry.
Status SvgDocumentFont::NextGlyph(WideView text, size_t& index, bool horizontal, float& advance,
                                  Ref<SvgPathValue>& outline) {
  if (text.empty() || index >= text.size()) return STATUS_BAD_ARGUMENT;
  const SvgGlyphEntry& glyph = GlyphAt(text, index);
  advance = AdvanceOf(glyph, horizontal);
  if (glyph.outline) {
    // The caller receives its own copy and can change it without altering the font's glyph.
    Ref<SvgPathValue> copy(new (std::nothrow) SvgPathValue);
    if (!copy) return STATUS_ERROR;
    copy->Assign(*glyph.outline);
    outline = std::move(copy);
  }
  if (HasKerning() && index < text.size()) {
    // The next glyph is looked up with a separate index, so that the caller's stays in front of
    // it. A positive kern draws the two together: an advance of 10 with a kern of 2 becomes 8. The
    // last glyph of the text has no partner and keeps its full advance.
    size_t next_index = index;
    const SvgGlyphEntry& next = GlyphAt(text, next_index);
    if (const std::optional<float> kern = FindKern(horizontal, glyph, next)) advance -= *kern;
  }
  return STATUS_OK;
}

}  // namespace torvi
