#include "svg/text/svg_text_painter.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "style/layout_properties.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_visitor.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_font_file.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"
#include "text/fonts/font_attributes.h"
#include "text/fonts/font_cache.h"
#include "vector/paths/vector_path.h"

namespace torvi {
namespace {

using T = SvgElementType;

/// The character positions that one element gives, from the index of its first character on.
struct PositionLists {
  size_t start = 0;
  const SvgValueList* x = nullptr;
  const SvgValueList* y = nullptr;
  const SvgValueList* dx = nullptr;
  const SvgValueList* dy = nullptr;
  const SvgValueList* rotate = nullptr;
};

using GlyphOutline = platform::GlyphOutline;

/// One element whose characters are drawn with its own style, in the system font that its style names, or else in
/// the built-in font of that kind.
struct TextRun {
  HtmlElement* element = nullptr;
  std::unique_ptr<LayoutProperties> own_style;
  const LayoutProperties* style = nullptr;
  Ref<Font> system_font;
  SvgFontFile* font = nullptr;
  /// Pixels to the em.
  float size = 0;
  float ascent = 0, descent = 0, x_height = 0;
  /// Where glyph origins lie below the current text position: what the dominant baseline asks.
  float baseline_offset = 0;
  bool hidden = false;
  std::unordered_map<char16_t, std::unique_ptr<GlyphOutline>> outlines;

  const GlyphOutline& GetOutline(char16_t c) {
    std::unique_ptr<GlyphOutline>& outline = outlines[c];
    if (outline) return *outline;
    outline = std::make_unique<GlyphOutline>();
    if (system_font && system_font->GetGlyphOutline(c, *outline)) return *outline;
    *outline = FromBuiltIn(font->GetGlyph(c), 1.0f / static_cast<float>(font->line_height()));
    return *outline;
  }

  static GlyphOutline FromBuiltIn(const SvgGlyph& glyph, float unit) {
    GlyphOutline outline;
    outline.advance = glyph.advance * unit;
    for (const SvgPathSegment& segment : glyph.outline->list().segments()) {
      const auto add = [&](GlyphOutline::Op op, std::initializer_list<float> points) {
        outline.ops.push_back(op);
        for (const float point : points) outline.points.push_back(point * unit);
      };
      switch (segment.kind) {
        case SvgPathSegmentKind::MoveTo: add(GlyphOutline::Op::Move, {segment.x, segment.y}); break;
        case SvgPathSegmentKind::LineTo: add(GlyphOutline::Op::Line, {segment.x, segment.y}); break;
        case SvgPathSegmentKind::QuadTo:
          add(GlyphOutline::Op::Quadratic, {segment.x1, segment.y1, segment.x, segment.y});
          break;
        case SvgPathSegmentKind::CubicTo:
          add(GlyphOutline::Op::Cubic, {segment.x1, segment.y1, segment.x2, segment.y2, segment.x, segment.y});
          break;
        default: break;
      }
    }
    return outline;
  }
};

struct PlacedGlyph {
  const GlyphOutline* outline = nullptr;
  size_t run = 0;
  float x = 0, y = 0, advance = 0, rotate = 0;
};

struct TextChunk {
  size_t first = 0;
  SvgTextAnchor anchor = SvgTextAnchor::Start;
};

class TextLayout {
 public:
  TextLayout(SvgVisitInfo& visit, SvgFontSet& fonts) : visit_(visit), fonts_(fonts) {}

  void Lay(HtmlElement& text, const LayoutProperties& style) {
    AddElement(text, &style, nullptr);
    if (!glyphs_.empty() && last_was_space_) glyphs_.pop_back();
    Anchor();
  }

  std::vector<TextRun>& runs() { return runs_; }
  const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }

 private:
  float ToUserUnits(const SvgValueList& list, size_t index, SvgDirection direction, const LayoutProperties& style) {
    const auto* length = list.ItemAs<SvgLengthValue>(index);
    if (!length) {
      const auto* number = list.ItemAs<SvgNumberValue>(index);
      return number ? number->value : 0;
    }
    SvgLengthContext lengths;
    if (visit_.viewport) {
      lengths.viewport_width = visit_.viewport->width;
      lengths.viewport_height = visit_.viewport->height;
    }
    lengths.font_size = style.specified_font_size;
    return SvgLengthToUserUnits(length->length, direction, lengths);
  }

  /// The value that the innermost element giving one for this character gives.
  std::optional<float> Lookup(const SvgValueList* PositionLists::*list, size_t index, SvgDirection direction,
                              const LayoutProperties& style) {
    for (auto lists = positions_.rbegin(); lists != positions_.rend(); ++lists) {
      const SvgValueList* values = (*lists).*list;
      if (!values || index < lists->start) continue;
      const size_t offset = index - lists->start;
      if (offset < values->Count()) return ToUserUnits(*values, offset, direction, style);
      // A rotate list goes on applying its last value.
      if (list == &PositionLists::rotate && values->Count() > 0)
        return ToUserUnits(*values, values->Count() - 1, direction, style);
    }
    return std::nullopt;
  }

  static bool PreservesSpace(const HtmlElement& element) {
    for (const HtmlElement* node = &element; node; node = node->parent())
      if (const auto space = node->FindTextAttr(XmlAttr::Space)) return *space == u"preserve";
    return false;
  }

  void AddElement(HtmlElement& element, const LayoutProperties* inherited_style, const LayoutProperties* parent) {
    TextRun run;
    run.element = &element;
    if (parent) {
      run.own_style = std::make_unique<LayoutProperties>();
      if (LogicalDocument* document = element.GetRootDocument())
        run.own_style->Compute(element, *parent, document->profile());
      else
        run.own_style->InheritFrom(*parent);
      run.style = run.own_style.get();
    } else {
      run.style = inherited_style;
    }
    if (run.style->display == Display::None) return;
    FontAttributes request;
    request.font_number = run.style->font_number;
    request.weight = run.style->font_weight;
    request.italic = run.style->font_style != FontSlant::Normal;
    run.font = fonts_.Choose(request);
    if (!run.font || run.font->line_height() == 0) return;
    run.size = run.style->specified_font_size;
    request.size = std::max(1, static_cast<int>(std::lround(run.size)));
    if (FontCache* cache = FontCache::TryGet()) run.system_font = cache->GetFont(request);
    if (run.system_font) {
      const float unit = run.size / static_cast<float>(request.size);
      run.ascent = static_cast<float>(run.system_font->Ascent()) * unit;
      run.descent = static_cast<float>(run.system_font->Descent()) * unit;
      run.x_height = static_cast<float>(run.system_font->XHeight()) * unit;
    } else {
      run.ascent = run.font->ascent() / static_cast<float>(run.font->line_height()) * run.size;
      run.descent = run.font->descent() / static_cast<float>(run.font->line_height()) * run.size;
      run.x_height = run.size / 2;
    }
    // A tspan keeps the baseline of the element it lies in unless it chooses one itself.
    const SvgDominantBaseline baseline = run.style->svg_own.dominant_baseline;
    run.baseline_offset = baseline != SvgDominantBaseline::Auto ? BaselineOffset(baseline, run)
                          : parent && !runs_.empty()            ? runs_[parent_run_].baseline_offset
                                                                : 0;
    run.hidden = !run.style->IsVisible();
    const LayoutProperties& style = *run.style;
    const size_t index = runs_.size();
    runs_.push_back(std::move(run));
    const size_t outer_run = std::exchange(parent_run_, index);

    positions_.push_back(
        {characters_, SvgGetValue<SvgValueList>(element, SvgAttr::X), SvgGetValue<SvgValueList>(element, SvgAttr::Y),
         SvgGetValue<SvgValueList>(element, SvgAttr::Dx), SvgGetValue<SvgValueList>(element, SvgAttr::Dy),
         SvgGetValue<SvgValueList>(element, SvgAttr::Rotate)});
    const float shift = BaselineShift(style);
    baseline_ += shift;
    for (HtmlElement* child = element.first_child(); child; child = child->next()) {
      if (child->IsText()) {
        AddText(child->GetText(), index, PreservesSpace(element));
      } else if (child->IsAnyOf(T::Tspan, T::A, T::TextPath)) {
        AddElement(*child, nullptr, runs_[index].style);
      }
    }
    baseline_ -= shift;
    positions_.pop_back();
    parent_run_ = outer_run;
  }

  /// How far below the text position the alphabetic baseline lies for the baseline asked for.
  static float BaselineOffset(SvgDominantBaseline baseline, const TextRun& run) {
    using enum SvgDominantBaseline;
    switch (baseline) {
      case Middle: return run.x_height / 2;
      case Central: return (run.ascent - run.descent) / 2;
      case TextBeforeEdge:
      case Hanging: return run.ascent * (baseline == Hanging ? 0.8f : 1.0f);
      case Mathematical: return run.ascent / 2;
      case TextAfterEdge:
      case Ideographic: return -run.descent;
      default: return 0;
    }
  }

  /// Positive moves the glyphs up.
  static float BaselineShift(const LayoutProperties& style) {
    const CssValue& shift = style.svg_own.baseline_shift;
    const float size = style.specified_font_size;
    if (shift.Is(CssKeyword::Sub)) return -0.2f * size;
    if (shift.Is(CssKeyword::Super)) return 0.4f * size;
    if (!shift.IsNumber()) return 0;
    return shift.unit() == CssUnit::Percent ? shift.number() / 100 * size * 1.1f : shift.number();
  }

  void AddText(WideView text, size_t run_index, bool preserve) {
    for (char16_t c : text) {
      if (c == u'\n' || c == u'\r') {
        if (!preserve) continue;
        c = u' ';
      }
      if (c == u'\t') c = u' ';
      if (!preserve && c == u' ' && (glyphs_.empty() || last_was_space_)) continue;
      AddCharacter(c, run_index);
      last_was_space_ = c == u' ';
    }
  }

  void AddCharacter(char16_t c, size_t run_index) {
    TextRun& run = runs_[run_index];
    const LayoutProperties& style = *run.style;
    const size_t index = characters_++;
    const auto x = Lookup(&PositionLists::x, index, SvgDirection::Horizontal, style);
    const auto y = Lookup(&PositionLists::y, index, SvgDirection::Vertical, style);
    if (x) pen_x_ = *x;
    if (y) pen_y_ = *y;
    // The font's own kerning, unless the style gives the space between glyphs itself.
    if (!x && !glyphs_.empty() && previous_run_ == run_index) {
      if (style.svg.kerning)
        pen_x_ += *style.svg.kerning;
      else if (run.system_font)
        pen_x_ += run.system_font->GetGlyphKerning(previous_, c) * run.size;
    }
    previous_ = c;
    previous_run_ = run_index;
    if (x || y || chunks_.empty()) chunks_.push_back({glyphs_.size(), style.svg.text_anchor});
    pen_x_ += Lookup(&PositionLists::dx, index, SvgDirection::Horizontal, style).value_or(0);
    pen_y_ += Lookup(&PositionLists::dy, index, SvgDirection::Vertical, style).value_or(0);
    const GlyphOutline& outline = run.GetOutline(c);
    float advance = outline.advance * run.size + style.svg.letter_spacing;
    if (c == u' ') advance += style.svg.word_spacing;
    glyphs_.push_back({&outline, run_index, pen_x_, pen_y_ - baseline_ + run.baseline_offset, advance,
                       Lookup(&PositionLists::rotate, index, SvgDirection::Other, style).value_or(0)});
    pen_x_ += advance;
  }

  /// Moves each chunk back by its width, or half of it, as its anchor asks.
  void Anchor() {
    for (size_t i = 0; i < chunks_.size(); ++i) {
      const size_t first = chunks_[i].first;
      const size_t end = i + 1 < chunks_.size() ? chunks_[i + 1].first : glyphs_.size();
      if (first >= end || chunks_[i].anchor == SvgTextAnchor::Start) continue;
      const float width = glyphs_[end - 1].x + glyphs_[end - 1].advance - glyphs_[first].x;
      const float shift = chunks_[i].anchor == SvgTextAnchor::Middle ? width / 2 : width;
      for (size_t g = first; g < end; ++g) glyphs_[g].x -= shift;
    }
  }

  SvgVisitInfo& visit_;
  SvgFontSet& fonts_;
  std::vector<TextRun> runs_;
  std::vector<PlacedGlyph> glyphs_;
  std::vector<TextChunk> chunks_;
  std::vector<PositionLists> positions_;
  size_t characters_ = 0;
  size_t parent_run_ = 0;
  char16_t previous_ = 0;
  size_t previous_run_ = SIZE_MAX;
  float pen_x_ = 0, pen_y_ = 0, baseline_ = 0;
  bool last_was_space_ = false;
};

/// The glyph's outline in user units, y pointing down, turned about its origin.
Status AppendGlyph(const PlacedGlyph& placed, float size, float tolerance, VectorPath& path) {
  const float radians = placed.rotate * 3.14159265f / 180;
  const float cosine = std::cos(radians), sine = std::sin(radians);
  const std::vector<float>& points = placed.outline->points;
  size_t next = 0;
  const auto take = [&] {
    const float x = points[next] * size, y = -points[next + 1] * size;
    next += 2;
    return std::pair{placed.x + x * cosine - y * sine, placed.y + x * sine + y * cosine};
  };
  bool open = false;
  for (const GlyphOutline::Op op : placed.outline->ops) {
    switch (op) {
      case GlyphOutline::Op::Move: {
        if (open) RETURN_IF_ERROR(path.ClosePath(true));
        const auto [x, y] = take();
        RETURN_IF_ERROR(path.MoveTo(x, y));
        open = true;
        break;
      }
      case GlyphOutline::Op::Line: {
        const auto [x, y] = take();
        RETURN_IF_ERROR(path.LineTo(x, y));
        break;
      }
      case GlyphOutline::Op::Quadratic: {
        const auto [x1, y1] = take();
        const auto [x, y] = take();
        RETURN_IF_ERROR(path.QuadTo(x, y, x1, y1, tolerance));
        break;
      }
      case GlyphOutline::Op::Cubic: {
        const auto [x1, y1] = take();
        const auto [x2, y2] = take();
        const auto [x, y] = take();
        RETURN_IF_ERROR(path.CubicTo(x, y, x1, y1, x2, y2, tolerance));
        break;
      }
    }
  }
  return open ? path.ClosePath(true) : STATUS_OK;
}

void AddCell(const PlacedGlyph& placed, const TextRun& run, SvgBounds& box) {
  box.Include(placed.x, placed.y - run.ascent);
  box.Include(placed.x + placed.advance, placed.y + run.descent);
}

/// Draws the glyphs from `first` up to the next run, with that run's paint.
Status DrawRun(SvgVisitInfo& visit, SvgCanvas& canvas, const TextRun& run, std::span<const PlacedGlyph> glyphs) {
  VectorPath path;
  const float tolerance = canvas.UserTolerance();
  for (const PlacedGlyph& placed : glyphs) RETURN_IF_ERROR(AppendGlyph(placed, run.size, tolerance, path));
  if (path.SegmentCount() == 0) return STATUS_OK;
  if (run.element == visit.element) return canvas.DrawPath(path);
  // A tspan is painted as its own style says, over the state of the text element.
  SvgPaintState& state = *visit.paint_state;
  RETURN_IF_ERROR(state.Push());
  SvgVisitInfo own = visit;
  own.element = own.node = run.element;
  own.style = run.style;
  Status status = state.ComputeFromStyle(own);
  if (IsOk(status)) status = canvas.DrawPath(path);
  IgnoreStatus(state.Pop());
  return status;
}

}  // namespace

Status SvgDrawText(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box) {
  SvgEngine* engine = SvgEngine::TryGet();
  if (!engine || !visit.style || !visit.element) return STATUS_OK;
  SvgFontSet& fonts = engine->built_in_fonts();
  if (IsError(fonts.Load())) return STATUS_OK;
  TextLayout layout(visit, fonts);
  layout.Lay(*visit.element, *visit.style);
  const std::vector<PlacedGlyph>& glyphs = layout.glyphs();
  for (const PlacedGlyph& placed : glyphs) AddCell(placed, layout.runs()[placed.run], box);
  if (!canvas) return STATUS_OK;
  for (size_t first = 0; first < glyphs.size();) {
    size_t end = first + 1;
    while (end < glyphs.size() && glyphs[end].run == glyphs[first].run) ++end;
    const TextRun& run = layout.runs()[glyphs[first].run];
    if (!run.hidden) RETURN_IF_ERROR(DrawRun(visit, *canvas, run, std::span(glyphs).subspan(first, end - first)));
    first = end;
  }
  return STATUS_OK;
}

}  // namespace torvi
