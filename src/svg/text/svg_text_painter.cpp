#include "svg/text/svg_text_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "foundation/services/ui_info.h"
#include "foundation/unicode/character_class.h"
#include "style/layout_properties.h"
#include "svg/animation/svg_motion_path.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_element_context.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/render/svg_references.h"
#include "svg/render/svg_visitor.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_document_font.h"
#include "svg/text/svg_document_font_registry.h"
#include "svg/text/svg_editable_text.h"
#include "svg/text/svg_font_file.h"
#include "svg/text/svg_text_selection.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_value_classes.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"
#include "text/bidi/bidi_calculation.h"
#include "text/fonts/font_attributes.h"
#include "text/fonts/font_cache.h"
#include "text/unicode/shaping.h"
#include "text/unicode/text_boundaries.h"
#include "vector/paths/vector_path.h"

namespace torvi {

using T = SvgElementType;

bool SvgIsTextRoot(const HtmlElement& element) { return element.IsAnyOf(T::Text, T::TextArea); }

bool SvgIsTextContent(const HtmlElement& element) {
  return element.IsAnyOf(T::Text, T::Tref, T::Tspan, T::TextPath, T::TextArea, T::AltGlyph, T::Tbreak);
}

HtmlElement* SvgFindTextRoot(HtmlElement* element) {
  for (HtmlElement* node = element; node && (node->IsSvg() || node->IsText()); node = node->parent())
    if (node->IsSvg() && SvgIsTextRoot(*node)) return node;
  return nullptr;
}

bool SvgIsEditableText(const HtmlElement& element) {
  const HtmlElement* root = SvgFindTextRoot(const_cast<HtmlElement*>(&element));
  if (!root) return false;
  const std::optional<WideString> editable = root->GetAttrAsText(SvgAttr::Editable);
  return editable && *editable == u"simple";
}

namespace {

bool PreservesSpace(const HtmlElement& element) {
  for (const HtmlElement* node = &element; node; node = node->parent())
    if (const auto space = node->FindTextAttr(XmlAttr::Space)) return *space == u"preserve";
  return false;
}

/// The text of the element that a tref names: its text nodes in document order.
WideString ReferencedText(HtmlElement& tref) {
  WideString text;
  HtmlElement* target = SvgGetHrefTarget(SvgDocumentContext::Find(tref), tref);
  if (!target) return text;
  for (const HtmlElement& node : Subtree(*target))
    if (node.IsText()) text += node.GetText();
  return text;
}

/// Whether a child of a text content element carries characters that are laid out. The walks over a text's
/// children stop at the first SVG element that its parent does not take, as the paint walk does.
bool IsLaidOutChild(const HtmlElement& child) {
  return child.IsText() || child.IsAnyOf(T::Tspan, T::A, T::TextPath, T::Tref, T::Tbreak, T::AltGlyph);
}

void VisitLeaves(HtmlElement& element, bool preserve, const std::function<void(HtmlElement&, WideView, bool)>& visit,
                 int depth) {
  static constexpr int kDepthLimit = 64;
  if (depth > kDepthLimit) return;
  const auto list = SvgTextChildList(element);
  for (HtmlElement* child = element.first_child(); child; child = child->next()) {
    if (list && !SvgPassesChildList(*list, *child)) break;
    if (!IsLaidOutChild(*child)) continue;
    if (child->IsText()) {
      visit(*child, child->GetText(), preserve);
    } else if (child->IsMatchingType(T::Tref)) {
      const WideString text = ReferencedText(*child);
      visit(*child, text, PreservesSpace(*child));
    } else if (child->IsMatchingType(T::Tbreak)) {
      visit(*child, {}, preserve);
    } else {
      VisitLeaves(*child, PreservesSpace(*child), visit, depth + 1);
    }
  }
}

/// One character that layout keeps: where it came from, after white space has been collapsed.
struct SourceChar {
  char16_t c = 0;
  HtmlElement* leaf = nullptr;
  size_t offset = 0;
};

/// Collapses white space as SVG does unless xml:space preserves it: line feeds go, tabs become spaces, and runs of
/// spaces become one; nothing leads the text.
class SpaceCollapser {
 public:
  template <class Add>
  void Feed(HtmlElement& leaf, WideView text, bool preserve, Add add) {
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      if (c == u'\n' || c == u'\r') {
        if (!preserve) continue;
        c = u' ';
      }
      if (c == u'\t') c = u' ';
      if (!preserve && c == u' ' && (!any_ || last_was_space_)) continue;
      add(SourceChar{c, &leaf, i});
      any_ = true;
      last_was_space_ = c == u' ';
    }
  }
  /// A line break of a textArea: spaces after it collapse as at the start.
  void Break() { last_was_space_ = true; }
  bool last_was_space() const { return last_was_space_; }

 private:
  bool any_ = false;
  bool last_was_space_ = false;
};

/// The characters of the root in order, and for each the index of the tbreak before which it stands.
std::vector<SourceChar> CollectChars(HtmlElement& root) {
  std::vector<SourceChar> chars;
  SpaceCollapser collapser;
  SvgForEachTextLeaf(root, [&](HtmlElement& leaf, WideView text, bool preserve) {
    if (leaf.IsMatchingType(T::Tbreak)) {
      chars.push_back({u'\n', &leaf, 0});
      collapser.Break();
      return;
    }
    collapser.Feed(leaf, text, preserve, [&](const SourceChar& c) { chars.push_back(c); });
  });
  if (!chars.empty() && chars.back().c == u' ') chars.pop_back();
  return chars;
}

/// Where a point lies among the characters: the index of the first character at or after it.
size_t IndexOfPoint(const std::vector<SourceChar>& chars, SvgTextPoint point, bool at_end_if_empty) {
  if (point.IsEmpty()) return at_end_if_empty ? chars.size() : 0;
  for (size_t i = 0; i < chars.size(); ++i)
    if (chars[i].leaf == point.node && chars[i].offset >= point.offset) return i;
  // After the last kept character of its leaf, or of a leaf further on.
  size_t after = SIZE_MAX;
  for (size_t i = 0; i < chars.size(); ++i)
    if (chars[i].leaf == point.node) after = i + 1;
  if (after != SIZE_MAX) return after;
  for (size_t i = 0; i < chars.size(); ++i)
    if (point.node->Precedes(chars[i].leaf)) return i;
  return chars.size();
}

}  // namespace

void SvgForEachTextLeaf(HtmlElement& root, const std::function<void(HtmlElement&, WideView, bool)>& visit) {
  VisitLeaves(root, PreservesSpace(root), visit, 0);
}

WideString SvgCollectText(HtmlElement& root, SvgTextPoint from, SvgTextPoint to) {
  const std::vector<SourceChar> chars = CollectChars(root);
  const size_t first = IndexOfPoint(chars, from, false), last = IndexOfPoint(chars, to, true);
  WideString text;
  for (size_t i = first; i < last && i < chars.size(); ++i) text += chars[i].c;
  return text;
}

bool SvgTextPointPrecedes(SvgTextPoint a, SvgTextPoint b) {
  if (a.node == b.node) return a.offset < b.offset;
  if (a.IsEmpty() || b.IsEmpty()) return false;
  return a.node->Precedes(b.node);
}

namespace {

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

GlyphOutline FromPath(const SvgPathValue* path, float advance, float unit) {
  GlyphOutline outline;
  outline.advance = advance * unit;
  if (!path) return outline;
  for (const SvgPathSegment& segment : path->list().segments()) {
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

/// The first family of the style that the document defines a font for.
SvgDocumentFont* FindDocumentFont(SvgDocumentContext* document, const LayoutProperties& style) {
  if (!document || style.font_family.IsEmpty()) return nullptr;
  SvgDocumentFontRegistry* registry = document->GetFontRegistry();
  if (!registry || registry->family_count() == 0) return nullptr;
  const auto create = [&](WideView name) {
    return registry->CreateFont(name, style.specified_font_size, style.font_weight,
                                style.font_variant == FontVariant::SmallCaps, style.font_style != FontSlant::Normal);
  };
  if (style.font_family.items().empty()) return create(style.font_family.text());
  for (const CssValue& family : style.font_family.items())
    if (SvgDocumentFont* font = create(family.text())) return font;
  return nullptr;
}

/// The pixel size at which a system font gives the metrics of text of every size.
constexpr int kMetricsSize = 256;

/// One element whose characters are drawn with its own style, in a font of the document, the system font that its
/// style names, or else the built-in font of that kind.
struct TextRun {
  HtmlElement* element = nullptr;
  std::unique_ptr<LayoutProperties> own_style;
  const LayoutProperties* style = nullptr;
  Ref<Font> system_font;
  SvgFontFile* font = nullptr;
  SvgDocumentFont* document_font = nullptr;
  /// Pixels to the em.
  float size = 0;
  float ascent = 0, descent = 0, x_height = 0;
  /// Where glyph origins lie below the current text position: what the dominant baseline asks.
  float baseline_offset = 0;
  bool hidden = false;
  /// The textPath that the characters follow, or null.
  HtmlElement* text_path = nullptr;
  /// The lines that this element and those around it ask to be drawn through its glyphs: for each, the run of the
  /// element that asks, in whose paint it is drawn.
  struct DecorationOwners {
    std::optional<size_t> underline, overline, line_through;
    bool IsEmpty() const { return !underline && !overline && !line_through; }
  } decoration;
  /// Where the system font draws its lines, with the em as unit.
  std::optional<platform::DecorationLines> lines;
  std::unordered_map<char16_t, std::unique_ptr<GlyphOutline>> outlines;
  std::vector<std::unique_ptr<GlyphOutline>> document_outlines;

  const GlyphOutline& GetOutline(char16_t c) {
    std::unique_ptr<GlyphOutline>& outline = outlines[c];
    if (outline) return *outline;
    outline = std::make_unique<GlyphOutline>();
    if (system_font && system_font->GetGlyphOutline(c, *outline)) return *outline;
    const SvgGlyph& glyph = font->GetGlyph(c);
    *outline = FromPath(glyph.outline.get(), glyph.advance, 1.0f / static_cast<float>(font->line_height()));
    return *outline;
  }
};

struct PlacedGlyph {
  const GlyphOutline* outline = nullptr;
  size_t run = 0;
  /// The characters that the glyph stands for: [first, first + count) of the layout's characters.
  size_t first = 0, count = 1;
  float x = 0, y = 0, advance = 0, rotate = 0;
  /// Horizontal scale that textLength asks of the glyph.
  float stretch = 1;
  /// Of the run's font size: small capitals draw what is not upper case as capitals at 0.8.
  float size_factor = 1;
  bool hidden = false;
  /// A soft hyphen inside a textArea line, which takes no room and is not drawn.
  bool unbroken_hyphen = false;
  /// Turned by glyph orientation (vertical text keeps the others upright).
  bool turned = false;
  /// Shown right to left by the bidirectional order: its logical end is its left edge.
  bool right_to_left = false;
  /// The textArea line, from 0.
  size_t line = 0;
};

SvgRect CellOf(const PlacedGlyph& placed, const TextRun& run, bool vertical);

struct TextChunk {
  size_t first = 0;
  SvgTextAnchor anchor = SvgTextAnchor::Start;
};

/// The lengths of the element's user space: its viewport and font size.
SvgLengthContext LengthsOf(const SvgVisitInfo& visit) {
  SvgLengthContext lengths;
  if (visit.viewport) {
    lengths.viewport_width = visit.viewport->width;
    lengths.viewport_height = visit.viewport->height;
  }
  if (visit.style) lengths.font_size = visit.style->specified_font_size;
  return lengths;
}

class TextLayout {
 public:
  TextLayout(SvgVisitInfo& visit, SvgFontSet& fonts) : visit_(visit), fonts_(fonts) {}

  Status LayOut(HtmlElement& text, const LayoutProperties& style) {
    area_ = text.IsMatchingType(T::TextArea);
    vertical_ = style.svg.writing_mode == SvgWritingMode::TbRl || style.svg.writing_mode == SvgWritingMode::Tb;
    AddElement(text, &style, nullptr);
    if (!chars_.empty() && chars_.back().c == u' ') {
      chars_.pop_back();
      char_runs_.pop_back();
    }
    RETURN_IF_ERROR(Shape());
    if (area_) return Wrap(text, style);
    Position();
    AdjustLengths();
    for (size_t i = 0; i < chunks_.size(); ++i) Reorder(i);
    Anchor();
    return FollowPaths();
  }

  std::vector<TextRun>& runs() { return runs_; }
  std::vector<PlacedGlyph>& glyphs() { return glyphs_; }

  /// A textArea's width or height: a length, or nothing for auto.
  static std::optional<float> AreaLength(const HtmlElement& area, SvgAttr attr, SvgDirection direction,
                                         const SvgLengthContext& lengths) {
    const std::optional<WideString> text = area.GetAttrAsText(attr);
    if (!text || *text == u"auto") return std::nullopt;
    SvgValueRef value;
    if (IsError(SvgEngine::ParseAttributeValue(nullptr, nullptr, SvgValueKind::Length, attr, *text, value)) || !value ||
        value->kind() != SvgValueKind::Length)
      return std::nullopt;
    const float length = SvgLengthToUserUnits(static_cast<const SvgLengthValue&>(*value).length, direction, lengths);
    return std::isfinite(length) && length >= 0 ? std::optional(length) : std::nullopt;
  }
  const std::vector<SourceChar>& chars() const { return chars_; }
  bool vertical() const { return vertical_; }

 private:
  float ToUserUnits(const SvgValueList& list, size_t index, SvgDirection direction, const LayoutProperties& style) {
    const auto* length = list.ItemAs<SvgLengthValue>(index);
    if (!length) {
      const auto* number = list.ItemAs<SvgNumberValue>(index);
      return number ? number->value : 0;
    }
    return SvgLengthToUserUnits(length->length, direction, LengthContext(style.specified_font_size));
  }

  /// The value that the innermost element giving one for this character gives.
  std::optional<float> Lookup(const SvgValueList* PositionLists::*list, size_t index, SvgDirection direction,
                              const LayoutProperties& style) {
    // Elements are listed after their descendants, so the innermost comes first.
    for (auto lists = element_positions_.begin(); lists != element_positions_.end(); ++lists) {
      const SvgValueList* values = (*lists).*list;
      if (!values || index < lists->start || index >= lists->end) continue;
      const size_t offset = index - lists->start;
      if (offset < values->Count()) return ToUserUnits(*values, offset, direction, style);
      // A rotate list goes on applying its last value to the characters it has no number for (SVG 1.1 §10.4).
      if (list == &PositionLists::rotate && values->Count() > 0)
        return ToUserUnits(*values, values->Count() - 1, direction, style);
    }
    return std::nullopt;
  }

  /// Lays out an element `depth` levels below the text root, and what it holds. A script may nest text content far
  /// deeper than a drawing is drawn: what lies deeper than that below the root is left out.
  void AddElement(HtmlElement& element, const LayoutProperties* inherited_style, const LayoutProperties* parent,
                  int depth = 0) {
    if (depth >= SvgDocumentContext::kMaxDepth) return;
    TextRun run;
    if (!StartRun(element, inherited_style, parent, run)) return;
    const LayoutProperties& style = *run.style;
    const size_t index = runs_.size();
    runs_.push_back(std::move(run));
    const size_t outer_run = std::exchange(parent_run_, index);

    const size_t list_index = positions_.size();
    if (!area_) positions_.push_back(ReadPositionLists(element));
    // A textPath starts a chunk of its own at the start of its path.
    if (element.IsMatchingType(T::TextPath)) path_starts_.push_back(chars_.size());
    const size_t first_char = chars_.size();
    const float shift = BaselineShift(style);
    baseline_ += shift;
    AddChildren(element, index, depth);
    baseline_ -= shift;
    if (!area_) {
      ElementPositions lists;
      static_cast<PositionLists&>(lists) = positions_[list_index];
      lists.end = chars_.size();
      element_positions_.push_back(lists);
    }
    elements_.push_back({&element, first_char, chars_.size(), index});
    parent_run_ = outer_run;
  }

  /// The run of an element's own style and font, which follows the run of the element it lies in; false for one that
  /// is not shown, or has no font to draw with.
  bool StartRun(HtmlElement& element, const LayoutProperties* inherited_style, const LayoutProperties* parent,
                TextRun& run) {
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
    if (run.style->display == Display::None) return false;
    FontAttributes request;
    request.font_number = run.style->font_number;
    request.weight = run.style->font_weight;
    request.italic = run.style->font_style != FontSlant::Normal;
    run.font = fonts_.Choose(request);
    run.document_font = FindDocumentFont(visit_.document, *run.style);
    if (!run.document_font && (!run.font || run.font->line_height() == 0)) return false;
    run.size = run.style->specified_font_size;
    MeasureFont(request, run);
    FollowEnclosingRun(element, parent != nullptr, run);
    return true;
  }

  /// The run's ascent, descent, x-height and decoration lines at its size. Outlines and kerning serve any size;
  /// whole-pixel metrics are taken at a large size, so that they keep the face's proportions for the small font
  /// sizes that scaled drawings use.
  static void MeasureFont(FontAttributes request, TextRun& run) {
    request.size = kMetricsSize;
    if (run.document_font) {
      run.ascent = run.document_font->metric(SvgFontMetric::Ascent) * run.size;
      run.descent = std::fabs(run.document_font->metric(SvgFontMetric::Descent)) * run.size;
      run.x_height = run.size / 2;
    } else if (FontCache* cache = FontCache::TryGet(); cache && (run.system_font = cache->GetFont(request))) {
      const float unit = run.size / static_cast<float>(request.size);
      run.ascent = static_cast<float>(run.system_font->Ascent()) * unit;
      run.descent = static_cast<float>(run.system_font->Descent()) * unit;
      run.x_height = static_cast<float>(run.system_font->XHeight()) * unit;
      run.lines = run.system_font->GetDecorationLines();
    } else {
      run.ascent = run.font->ascent() / static_cast<float>(run.font->line_height()) * run.size;
      run.descent = run.font->descent() / static_cast<float>(run.font->line_height()) * run.size;
      run.x_height = run.size / 2;
    }
  }

  /// Baseline, decorations and text path: a tspan keeps those of the element it lies in unless it asks for its own.
  void FollowEnclosingRun(HtmlElement& element, bool nested, TextRun& run) const {
    const TextRun* enclosing = nested && !runs_.empty() ? &runs_[parent_run_] : nullptr;
    const SvgDominantBaseline baseline = run.style->svg_own.dominant_baseline;
    run.baseline_offset = baseline != SvgDominantBaseline::Auto ? BaselineOffset(baseline, run)
                          : enclosing                           ? enclosing->baseline_offset
                                                                : 0;
    run.hidden = !run.style->IsVisible();
    if (enclosing) run.decoration = enclosing->decoration;
    const TextDecoration& asked = run.style->text_decoration;
    if (asked.underline) run.decoration.underline = runs_.size();
    if (asked.overline) run.decoration.overline = runs_.size();
    if (asked.line_through) run.decoration.line_through = runs_.size();
    run.text_path = element.IsMatchingType(T::TextPath) ? &element : enclosing ? enclosing->text_path : nullptr;
  }

  /// The element's x, y, dx, dy and rotate lists, which begin at the next character.
  PositionLists ReadPositionLists(const HtmlElement& element) const {
    return {chars_.size(),
            SvgGetValue<SvgValueList>(element, SvgAttr::X),
            SvgGetValue<SvgValueList>(element, SvgAttr::Y),
            SvgGetValue<SvgValueList>(element, SvgAttr::Dx),
            SvgGetValue<SvgValueList>(element, SvgAttr::Dy),
            SvgGetValue<SvgValueList>(element, SvgAttr::Rotate)};
  }

  /// The text, referenced text, breaks and nested elements of an element whose run is `index`.
  void AddChildren(HtmlElement& element, size_t index, int depth) {
    const bool preserve = PreservesSpace(element);
    const auto list = SvgTextChildList(element);
    for (HtmlElement* child = element.first_child(); child; child = child->next()) {
      if (list && !SvgPassesChildList(*list, *child)) break;
      if (!IsLaidOutChild(*child)) continue;
      if (child->IsText()) {
        AddText(*child, child->GetText(), index, preserve);
      } else if (child->IsMatchingType(T::Tref)) {
        const WideString text = ReferencedText(*child);
        AddText(*child, text, index, PreservesSpace(*child));
      } else if (child->IsMatchingType(T::Tbreak)) {
        if (area_) {
          AddChar({u'\n', child, 0}, index);
          collapser_.Break();
        }
      } else {
        AddElement(*child, nullptr, runs_[index].style, depth + 1);
      }
    }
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
    // sub and super move by half the font size, and a percentage is one of the font size.
    if (shift.Is(CssKeyword::Sub)) return -0.5f * size;
    if (shift.Is(CssKeyword::Super)) return 0.5f * size;
    if (!shift.IsNumber()) return 0;
    return shift.unit() == CssUnit::Percent ? shift.number() * 0.01f * size : shift.number();
  }

  void AddText(HtmlElement& leaf, WideView text, size_t run_index, bool preserve) {
    collapser_.Feed(leaf, text, preserve, [&](const SourceChar& c) { AddChar(c, run_index); });
  }

  void AddChar(const SourceChar& c, size_t run_index) {
    chars_.push_back(c);
    char_runs_.push_back(run_index);
    baselines_.push_back(baseline_);
  }

  /// Makes the glyphs of the characters: a document font shapes each word as a whole (its ligatures, kerning and
  /// Arabic forms), other fonts give a glyph per character.
  Status Shape() {
    SvgEngine* engine = SvgEngine::TryGet();
    for (size_t i = 0; i < chars_.size();) {
      TextRun& run = runs_[char_runs_[i]];
      if (chars_[i].c == u'\n') {
        glyphs_.push_back({nullptr, char_runs_[i], i, 1});
        ++i;
        continue;
      }
      if (!run.document_font || !engine) {
        if (ShapeCluster(run, i)) continue;
        char16_t c = chars_[i].c;
        float factor = 1;
        if (run.style->font_variant == FontVariant::SmallCaps && !UniIsUpper(c)) {
          c = UnicodeToUpper(c);
          factor = 0.8f;
        }
        PlacedGlyph glyph{&run.GetOutline(c), char_runs_[i], i, 1};
        glyph.size_factor = factor;
        glyphs_.push_back(glyph);
        ++i;
        continue;
      }
      // A word: the characters of one run up to a space or a line break; a space is a word of its own.
      size_t end = i + 1;
      if (chars_[i].c != u' ')
        while (end < chars_.size() && char_runs_[end] == char_runs_[i] && chars_[end].c != u' ' &&
               chars_[end].c != u'\n')
          ++end;
      WideString word;
      for (size_t k = i; k < end; ++k) word += chars_[k].c;
      SvgGlyphRun records;
      // Glyphs turn only by quarter turns: the angles of the style round to the nearest.
      const std::optional<float> vertical_angle = run.style->svg.glyph_orientation_vertical;
      const SvgGlyphOrientation orientation{
          SvgOrientValue::SnapToQuadrant(run.style->svg.glyph_orientation_horizontal),
          vertical_angle ? std::optional(SvgOrientValue::SnapToQuadrant(*vertical_angle)) : std::nullopt};
      RETURN_IF_ERROR(engine->glyph_runs().GetRun(*run.document_font, word, !vertical_, orientation, records));
      size_t at = i;
      for (const Ref<SvgGlyphRecord>& record : records) {
        if (at >= end) break;
        run.document_outlines.push_back(
            std::make_unique<GlyphOutline>(FromPath(record->outline.get(), record->advance, 1.0f)));
        PlacedGlyph glyph{run.document_outlines.back().get(), char_runs_[i], at,
                          std::min<size_t>(record->characters, end - at)};
        glyph.rotate = record->rotation;
        glyph.turned = record->rotation != 0;
        glyphs_.push_back(glyph);
        at += glyph.count;
      }
      i = end;
    }
    return STATUS_OK;
  }

  /// Arabic and the other scripts whose letters join: the characters of the run from `i` on take their contextual
  /// forms and ligatures, each shaped cluster one glyph. False, with nothing done, for text that needs no shaping.
  bool ShapeCluster(TextRun& run, size_t& i) {
    size_t end = i;
    while (end < chars_.size() && char_runs_[end] == char_runs_[i] && chars_[end].c != u'\n') ++end;
    WideString text;
    for (size_t k = i; k < end; ++k) text += chars_[k].c;
    if (!NeedsComplexShaping(text)) return false;
    TextShaper shaper;
    for (size_t at = 0; at < text.size();) {
      const ShapedCluster cluster = shaper.ShapeNextCluster(WideView(text).substr(at));
      const size_t consumed = std::max<size_t>(cluster.consumed, 1);
      // A joiner shows nothing.
      if (cluster.character != 0)
        glyphs_.push_back(
            {&run.GetOutline(cluster.character), char_runs_[i], i + at, std::min(consumed, text.size() - at)});
      at += consumed;
    }
    i = end;
    return true;
  }

  bool StartsChunk(size_t char_index, bool has_x, bool has_y) const {
    return (vertical_ ? has_y : has_x) || (has_x && has_y) ||
           std::ranges::find(path_starts_, char_index) != path_starts_.end();
  }

  void Position() {
    float pen_x = 0, pen_y = 0;
    char16_t previous = 0;
    size_t previous_run = SIZE_MAX;
    bool previous_sideways = false;
    for (size_t g = 0; g < glyphs_.size(); ++g) {
      PlacedGlyph& glyph = glyphs_[g];
      TextRun& run = runs_[glyph.run];
      const LayoutProperties& style = *run.style;
      const size_t index = glyph.first;
      const auto x = Lookup(&PositionLists::x, index, SvgDirection::Horizontal, style);
      const auto y = Lookup(&PositionLists::y, index, SvgDirection::Vertical, style);
      if (x) pen_x = *x;
      if (y) pen_y = *y;
      const bool path_start = std::ranges::find(path_starts_, index) != path_starts_.end();
      if (path_start && !x) pen_x = 0;
      if (path_start && !y) pen_y = 0;
      const char16_t c = chars_[index].c;
      // The font's own kerning, unless the style gives the space between glyphs itself. A glyph placed on its own is
      // not kerned against the one before; in vertical text only glyphs turned on their side, which stand in a
      // row as in horizontal text, are kerned.
      const bool sideways = vertical_ && (glyph.turned || SvgTurnsInVerticalText(c));
      if (!x && !y && (!vertical_ || (sideways && previous_sideways)) && g > 0 && previous_run == glyph.run &&
          !run.document_font) {
        float kern = 0;
        if (style.svg.kerning)
          kern = *style.svg.kerning;
        else if (run.system_font)
          kern = run.system_font->GetGlyphKerning(previous, c) * run.size;
        (vertical_ ? pen_y : pen_x) += kern;
      }
      previous = c;
      previous_run = glyph.run;
      previous_sideways = sideways;
      if (chunks_.empty() || StartsChunk(index, x.has_value(), y.has_value()))
        chunks_.push_back({g, style.svg.text_anchor});
      pen_x += Lookup(&PositionLists::dx, index, SvgDirection::Horizontal, style).value_or(0);
      pen_y += Lookup(&PositionLists::dy, index, SvgDirection::Vertical, style).value_or(0);
      const float horizontal_advance = glyph.outline ? glyph.outline->advance * run.size * glyph.size_factor : 0;
      const float rotate = Lookup(&PositionLists::rotate, index, SvgDirection::Other, style).value_or(0);
      float spacing = style.svg.letter_spacing;
      if (c == u' ') spacing += style.svg.word_spacing;
      if (vertical_) {
        // Upright glyphs stand centred on the line and advance by the em; turned ones advance by their width.
        const bool turned = glyph.turned || SvgTurnsInVerticalText(c);
        glyph.turned = turned;
        glyph.advance = (turned ? horizontal_advance : run.size) + spacing;
        glyph.rotate = (turned ? 90.0f : 0.0f) + rotate;
        // A glyph turned clockwise has its ascent to the right of its baseline, and its baseline a quarter of the
        // ascent to the left of the line, whatever the face's descent.
        glyph.x = turned ? pen_x - run.ascent / 4 : pen_x - horizontal_advance / 2;
        glyph.y = turned ? pen_y : pen_y + run.ascent;
        pen_y += glyph.advance;
        continue;
      }
      glyph.advance = horizontal_advance + spacing;
      glyph.rotate += rotate;
      glyph.x = pen_x;
      glyph.y = pen_y - baselines_[index] + run.baseline_offset;
      pen_x += glyph.advance;
    }
  }

  /// The extent of glyphs [first, end) along the writing direction.
  float Extent(size_t first, size_t end) const {
    if (first >= end) return 0;
    if (vertical_) return glyphs_[end - 1].y + glyphs_[end - 1].advance - glyphs_[first].y;
    float left = glyphs_[first].x, right = left;
    for (size_t g = first; g < end; ++g) {
      left = std::min(left, glyphs_[g].x);
      right = std::max(right, glyphs_[g].x + glyphs_[g].advance);
    }
    return right - left;
  }

  /// textLength: the glyphs of an element are spread, or spread and stretched, to take the length it gives.
  void AdjustLengths() {
    for (const ElementSpan& span : elements_) {
      const auto* length_value = SvgGetValue<SvgLengthValue>(*span.element, SvgAttr::TextLength);
      if (!length_value) continue;
      const float wanted =
          SvgLengthToUserUnits(length_value->length, vertical_ ? SvgDirection::Vertical : SvgDirection::Horizontal,
                               LengthContext(runs_[span.run].size));
      size_t first = glyphs_.size(), end = 0;
      for (size_t g = 0; g < glyphs_.size(); ++g)
        if (glyphs_[g].first >= span.first_char && glyphs_[g].first < span.end_char) {
          first = std::min(first, g);
          end = g + 1;
        }
      if (first >= end || !(wanted >= 0) || !std::isfinite(wanted)) continue;
      const float natural = Extent(first, end);
      if (!(natural > 0)) continue;
      const std::optional<WideString> adjust = span.element->GetAttrAsText(SvgAttr::LengthAdjust);
      const bool stretch = adjust && *adjust == u"spacingAndGlyphs";
      const size_t count = end - first;
      float moved = 0;
      for (size_t g = first; g < end; ++g) {
        PlacedGlyph& glyph = glyphs_[g];
        if (stretch) {
          const float factor = wanted / natural;
          (vertical_ ? glyph.y : glyph.x) =
              (vertical_ ? glyphs_[first].y : glyphs_[first].x) +
              ((vertical_ ? glyph.y : glyph.x) - (vertical_ ? glyphs_[first].y : glyphs_[first].x)) * factor;
          glyph.advance *= factor;
          if (!vertical_) glyph.stretch *= factor;
        } else {
          (vertical_ ? glyph.y : glyph.x) += moved;
          if (count > 1) moved += (wanted - natural) / static_cast<float>(count - 1);
        }
      }
      // What follows in the chunk moves with the end of the element.
      const float shift = wanted - natural;
      for (size_t g = end; g < glyphs_.size(); ++g) {
        if (IsChunkStart(g)) break;
        (vertical_ ? glyphs_[g].y : glyphs_[g].x) += shift;
      }
    }
  }

  bool IsChunkStart(size_t g) const {
    return std::ranges::any_of(chunks_, [&](const TextChunk& chunk) { return chunk.first == g; });
  }

  /// Puts the glyphs of a chunk in the order that the bidirectional algorithm shows them, from the chunk's start.
  void Reorder(size_t chunk_index) {
    if (vertical_) return;
    const size_t first = chunks_[chunk_index].first;
    const size_t end = chunk_index + 1 < chunks_.size() ? chunks_[chunk_index + 1].first : glyphs_.size();
    if (end - first < 1) return;
    const LayoutProperties& style = *runs_[glyphs_[first].run].style;
    bool any_right_to_left = style.IsRtl();
    // An override lays every character out in the element's direction, whatever its own.
    if (style.unicode_bidi == UnicodeBidi::BidiOverride && !style.IsRtl()) return;
    for (size_t g = first; g < end && !any_right_to_left; ++g) {
      const BidiCategory category = UnicodeBidiCategory(chars_[glyphs_[g].first].c);
      any_right_to_left = category == BidiCategory::R || category == BidiCategory::AL;
    }
    if (!any_right_to_left) return;
    BidiCalculation bidi(style.IsRtl() ? BidiDirection::RightToLeft : BidiDirection::LeftToRight,
                         style.unicode_bidi == UnicodeBidi::BidiOverride);
    for (size_t g = first; g < end; ++g)
      bidi.BidiResolve(UnicodeBidiCategory(chars_[glyphs_[g].first].c), 1, nullptr, static_cast<int>(g - first));
    bidi.FlushPending();
    std::vector<int> levels(end - first, style.IsRtl() ? 1 : 0);
    for (const BidiRun& run : bidi.Runs())
      for (int k = 0; k < run.amount && run.start + k < static_cast<int>(levels.size()); ++k)
        levels[static_cast<size_t>(run.start + k)] = run.level;
    std::vector<size_t> order(end - first);
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    ReorderByLevels(std::span(order), [&](size_t k) { return levels[k]; });
    float pen = glyphs_[first].x;
    std::vector<float> placed(end - first);
    for (const size_t k : order) {
      placed[k] = pen;
      pen += glyphs_[first + k].advance;
    }
    for (size_t k = 0; k < placed.size(); ++k) {
      glyphs_[first + k].x = placed[k];
      glyphs_[first + k].right_to_left = levels[k] % 2 == 1;
    }
  }

  /// Moves each chunk back by its width, or half of it, as its anchor asks. Right-to-left text starts at its right
  /// edge, so there the start and the end swap.
  void Anchor() {
    for (size_t i = 0; i < chunks_.size(); ++i) {
      const size_t first = chunks_[i].first;
      const size_t end = i + 1 < chunks_.size() ? chunks_[i + 1].first : glyphs_.size();
      if (first >= end) continue;
      const bool right_to_left = !vertical_ && runs_[glyphs_[first].run].style->IsRtl();
      const SvgTextAnchor anchor = chunks_[i].anchor;
      const float width = Extent(first, end);
      const float shift = anchor == SvgTextAnchor::Middle                   ? width / 2
                          : (anchor == SvgTextAnchor::End) != right_to_left ? width
                                                                            : 0;
      if (shift == 0) continue;
      for (size_t g = first; g < end; ++g) (vertical_ ? glyphs_[g].y : glyphs_[g].x) -= shift;
    }
  }

  /// The glyphs of a textPath stand on its path: each glyph's middle at its distance along it, turned to the path's
  /// direction there (vertical text turns a quarter less, so that the tops of its glyphs face the path's start).
  /// Glyphs beyond either end are not drawn.
  Status FollowPaths() {
    for (size_t g = 0; g < glyphs_.size();) {
      HtmlElement* text_path = runs_[glyphs_[g].run].text_path;
      if (!text_path) {
        ++g;
        continue;
      }
      size_t end = g;
      while (end < glyphs_.size() && runs_[glyphs_[end].run].text_path == text_path) ++end;
      RETURN_IF_ERROR(FollowPath(*text_path, g, end));
      g = end;
    }
    return STATUS_OK;
  }

  Status FollowPath(HtmlElement& text_path, size_t first, size_t end) {
    HtmlElement* target = SvgGetHrefTarget(visit_.document, text_path);
    const auto* data =
        target && target->IsMatchingType(T::Path) ? SvgGetValue<SvgPathValue>(*target, SvgAttr::D) : nullptr;
    if (!data || data->list().Count() == 0) {
      for (size_t g = first; g < end; ++g) glyphs_[g].hidden = true;
      return STATUS_OK;
    }
    Ref<SvgPathValue> copy = MakeRef<SvgPathValue>();
    copy->Assign(*data);
    SvgMotionPath path;
    path.SetTransform(SvgGetTransformMatrix(*target, SvgAttr::Transform));
    const float path_length = SvgGetNumber(*target, SvgAttr::PathLength, -1.0f);
    RETURN_IF_ERROR(path.SetPath(copy, path_length));
    const float total = path.length_scale() > 0 ? path.length_scale() : path.total_length();
    float offset = 0;
    if (const auto* start = SvgGetValue<SvgLengthValue>(text_path, SvgAttr::StartOffset)) {
      offset = start->length.unit == SvgLengthUnit::Percent ? start->length.value / 100 * total : start->length.value;
    }
    for (size_t g = first; g < end; ++g) {
      PlacedGlyph& glyph = glyphs_[g];
      // The middle of the glyph's advance on the straight line from the path's start, which is the line x = 0 in
      // vertical text and y = 0 otherwise; the glyph's origin keeps its place relative to it (dy, dx and baseline
      // shifts move it off the path).
      const SvgPoint middle = vertical_ ? SvgPoint{0, CellOf(glyph, runs_[glyph.run], true).y + glyph.advance / 2}
                                        : SvgPoint{glyph.x + glyph.advance / 2, 0};
      const float distance = offset + (vertical_ ? middle.y : middle.x);
      if (distance < 0 || distance > total) {
        glyph.hidden = true;
        continue;
      }
      // The glyph lies along the chord from where its advance starts on the path to where it ends.
      const SvgPoint point = path.PointAt(distance);
      const SvgPoint from = path.PointAt(distance - glyph.advance / 2), to = path.PointAt(distance + glyph.advance / 2);
      float angle = 0;
      if (from.x != to.x || from.y != to.y) {
        angle = std::atan2(to.y - from.y, to.x - from.x) * 180 / std::numbers::pi_v<float>;
      } else {
        path.PointAt(distance, &angle);
      }
      const float turn = vertical_ ? angle - 90 : angle;
      const float radians = turn * std::numbers::pi_v<float> / 180;
      const float cosine = std::cos(radians), sine = std::sin(radians);
      const float u = glyph.x - middle.x, v = glyph.y - middle.y;
      glyph.x = point.x + u * cosine - v * sine;
      glyph.y = point.y + u * sine + v * cosine;
      glyph.rotate += turn;
    }
    return STATUS_OK;
  }

  /// textArea: words fill lines as wide as the area, a tbreak ends a line, lines align as text-align asks, and
  /// lines that do not fit into a given height are not drawn.
  Status Wrap(HtmlElement& area, const LayoutProperties& style) {
    const SvgLengthContext lengths = LengthContext(style.specified_font_size);
    const auto place = [&](SvgAttr attr, SvgDirection direction) {
      return SvgGetLengthAttribute(area, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths).value_or(0);
    };
    const SvgPoint corner{place(SvgAttr::X, SvgDirection::Horizontal), place(SvgAttr::Y, SvgDirection::Vertical)};
    std::optional<float> width = AreaLength(area, SvgAttr::Width, SvgDirection::Horizontal, lengths);
    if (width && !(*width > 0)) width.reset();
    const std::optional<float> height = AreaLength(area, SvgAttr::Height, SvgDirection::Vertical, lengths);
    SetAdvances();
    std::vector<AreaLine> lines = BreakLines(width.value_or(std::numeric_limits<float>::infinity()));
    float line_top = corner.y;
    for (size_t l = 0; l < lines.size(); ++l) {
      AreaLine& line = lines[l];
      HideUnbrokenHyphens(line);
      Measure(line, style);
      float x = corner.x;
      if (width && style.text_align == TextAlign::Center) x += (*width - line.width) / 2;
      if (width && style.text_align == TextAlign::Right) x += *width - line.width;
      const bool fits = !height || line_top + line.height <= corner.y + *height + kAreaHeightSlack;
      Place(line, l, {x, line_top + line.ascent}, fits);
      line_top += line.height;
    }
    return STATUS_OK;
  }

  /// A line of a textArea, as a range of glyphs.
  struct AreaLine {
    size_t first = 0, end = 0;
    float width = 0, ascent = 0, height = 0;
  };
  /// A line just filling the area's height is kept, whatever rounding took from it.
  static constexpr float kAreaHeightSlack = 0.01f;

  bool IsAt(size_t glyph, char16_t c) const { return chars_[glyphs_[glyph].first].c == c; }
  /// Between two glyphs with no space between them.
  bool MayBreakBefore(size_t glyph) const {
    const char16_t before = chars_[glyphs_[glyph - 1].first].c, after = chars_[glyphs_[glyph].first].c;
    return before == kSoftHyphen || LineBreakBetween(before, after, false) == LineBreakOpportunity::Yes;
  }
  static constexpr char16_t kSoftHyphen = 0x00AD;

  /// Each glyph's advance with the letter and word spacing of its run.
  void SetAdvances() {
    for (PlacedGlyph& glyph : glyphs_) {
      const TextRun& run = runs_[glyph.run];
      float spacing = run.style->svg.letter_spacing;
      if (chars_[glyph.first].c == u' ') spacing += run.style->svg.word_spacing;
      glyph.advance = (glyph.outline ? glyph.outline->advance * run.size * glyph.size_factor : 0) + spacing;
    }
  }

  /// Lines of whole words no wider than `limit` where they can be; a line break ends a line and belongs to it.
  std::vector<AreaLine> BreakLines(float limit) const {
    std::vector<AreaLine> lines(1);
    float pen = 0;
    for (size_t g = 0; g < glyphs_.size();) {
      if (IsAt(g, u'\n')) {
        lines.back().end = g + 1;
        lines.push_back({g + 1, g + 1});
        pen = 0;
        ++g;
        continue;
      }
      const bool is_space = IsAt(g, u' ');
      size_t word_end = g + 1;
      // A line may also break inside a word where the line-break rules allow it, such as after a hyphen.
      if (!is_space)
        while (word_end < glyphs_.size() && !IsAt(word_end, u' ') && !IsAt(word_end, u'\n') &&
               !MayBreakBefore(word_end))
          ++word_end;
      float word = 0;
      // A soft hyphen takes room only where the line breaks after it.
      for (size_t k = g; k < word_end; ++k)
        if (!IsAt(k, kSoftHyphen)) word += glyphs_[k].advance;
      if (!is_space && pen > 0 && pen + word > limit) {
        lines.back().end = g;
        lines.push_back({g, g});
        pen = 0;
      }
      pen += word;
      lines.back().end = word_end;
      g = word_end;
    }
    return lines;
  }

  /// A soft hyphen shows only at the end of its line, where the line breaks after it.
  void HideUnbrokenHyphens(const AreaLine& line) {
    size_t visible_end = line.end;
    while (visible_end > line.first && (IsAt(visible_end - 1, u' ') || IsAt(visible_end - 1, u'\n'))) --visible_end;
    for (size_t g = line.first; g < line.end; ++g) {
      if (!IsAt(g, kSoftHyphen) || g + 1 == visible_end) continue;
      glyphs_[g].advance = 0;
      glyphs_[g].unbroken_hyphen = true;
    }
  }

  /// The line's ascent and height from its runs, or from the area's own style where it is empty, and its width
  /// without the spaces and break at its end.
  void Measure(AreaLine& line, const LayoutProperties& area_style) const {
    for (size_t g = line.first; g < line.end; ++g) {
      const TextRun& run = runs_[glyphs_[g].run];
      line.ascent = std::max(line.ascent, run.ascent);
      line.height = std::max(line.height, LineIncrement(*run.style, run.size));
    }
    if (line.height == 0) {
      line.ascent = runs_.empty() ? 0 : runs_[0].ascent;
      line.height = LineIncrement(area_style, area_style.specified_font_size);
    }
    size_t visible_end = line.end;
    while (visible_end > line.first && (IsAt(visible_end - 1, u' ') || IsAt(visible_end - 1, u'\n'))) --visible_end;
    for (size_t g = line.first; g < visible_end; ++g) line.width += glyphs_[g].advance;
  }

  /// line-increment, where "auto" is a little more than the font size.
  static float LineIncrement(const LayoutProperties& style, float font_size) {
    constexpr float kAutoLineIncrement = 1.2f;
    return style.svg.line_increment.value_or(font_size * kAutoLineIncrement);
  }

  /// Lays the line's glyphs from `origin` on its baseline; glyphs of a line that does not fit, and breaks, are hidden.
  void Place(const AreaLine& line, size_t number, SvgPoint origin, bool fits) {
    float x = origin.x;
    for (size_t g = line.first; g < line.end; ++g) {
      PlacedGlyph& glyph = glyphs_[g];
      glyph.x = x;
      glyph.y = origin.y - baselines_[glyph.first] + runs_[glyph.run].baseline_offset;
      glyph.line = number;
      glyph.hidden = !fits || chars_[glyph.first].c == u'\n' || glyph.unbroken_hyphen;
      x += glyph.advance;
    }
  }

  /// The lengths of this text's user space at a font size.
  SvgLengthContext LengthContext(float font_size) const {
    SvgLengthContext lengths = LengthsOf(visit_);
    lengths.font_size = font_size;
    return lengths;
  }

  /// The lists of one element and the end of its characters.
  struct ElementPositions : PositionLists {
    size_t end = 0;
  };
  /// The characters [first_char, end_char) of an element and the run of its own style.
  struct ElementSpan {
    HtmlElement* element = nullptr;
    size_t first_char = 0, end_char = 0, run = 0;
  };

  SvgVisitInfo& visit_;
  SvgFontSet& fonts_;
  bool area_ = false;
  bool vertical_ = false;
  std::vector<TextRun> runs_;
  std::vector<SourceChar> chars_;
  std::vector<size_t> char_runs_;
  std::vector<float> baselines_;
  std::vector<PlacedGlyph> glyphs_;
  std::vector<TextChunk> chunks_;
  std::vector<PositionLists> positions_;
  std::vector<ElementPositions> element_positions_;
  std::vector<ElementSpan> elements_;
  std::vector<size_t> path_starts_;
  SpaceCollapser collapser_;
  size_t parent_run_ = 0;
  float baseline_ = 0;
};

/// The glyph's outline in user units, y pointing down, stretched, turned about its origin and placed.
Status AppendGlyph(const PlacedGlyph& placed, float size, float tolerance, VectorPath& path) {
  const float radians = placed.rotate * std::numbers::pi_v<float> / 180;
  const float cosine = std::cos(radians), sine = std::sin(radians);
  const std::vector<float>& points = placed.outline->points;
  size_t next = 0;
  const auto take = [&] {
    const float x = points[next] * size * placed.stretch, y = -points[next + 1] * size;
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

/// The glyph's cell in user units: its advance wide, from the ascent to the descent (across the line in vertical
/// text).
SvgRect CellOf(const PlacedGlyph& placed, const TextRun& run, bool vertical) {
  if (vertical && !placed.turned)
    return {placed.x, placed.y - run.ascent, std::max(placed.advance, run.size), placed.advance};
  if (vertical) return {placed.x - run.descent, placed.y, run.ascent + run.descent, placed.advance};
  return {placed.x, placed.y - run.ascent, placed.advance, run.ascent + run.descent};
}

/// Fills and strokes the outlines of the glyphs: as one path, or one glyph after another under the even-odd rule,
/// which would cut holes where neighbouring glyphs overlap.
Status DrawOutlines(SvgCanvas& canvas, const TextRun& run, std::span<const PlacedGlyph> glyphs) {
  const float tolerance = canvas.UserTolerance();
  const bool one_by_one = canvas.values.fill_rule == SvgFillRule::EvenOdd;
  VectorPath path;
  for (const PlacedGlyph& placed : glyphs) {
    if (!placed.outline || placed.hidden) continue;
    RETURN_IF_ERROR(AppendGlyph(placed, run.size * placed.size_factor, tolerance, path));
    if (!one_by_one) continue;
    RETURN_IF_ERROR(canvas.DrawPath(path));
    path.Clear();
  }
  return canvas.DrawPath(path);
}

/// Draws the glyphs of one run, with that run's paint.
Status DrawRun(SvgVisitInfo& visit, SvgCanvas& canvas, const TextRun& run, std::span<const PlacedGlyph> glyphs,
               std::optional<uint32_t> colour) {
  if (std::ranges::none_of(glyphs, [](const PlacedGlyph& placed) { return placed.outline && !placed.hidden; }))
    return STATUS_OK;
  SvgPaintState& state = *visit.paint_state;
  if (run.element == visit.element && !colour) return DrawOutlines(canvas, run, glyphs);
  // A tspan is painted as its own style says, over the state of the text element; selected glyphs in the colour of
  // selected text.
  RETURN_IF_ERROR(state.Push());
  SvgVisitInfo own = visit;
  own.element = own.node = run.element;
  own.style = run.style;
  Status status = run.element == visit.element ? STATUS_OK : state.ComputeFromStyle(own);
  if (IsOk(status) && colour) {
    state.values.fill_kind = SvgPaintKind::Color;
    state.values.fill_color = SvgWithAlpha(*colour, kSvgOpaque);
    state.values.stroke_kind = SvgPaintKind::None;
  }
  if (IsOk(status)) status = DrawOutlines(canvas, run, glyphs);
  IgnoreStatus(state.Pop());
  return status;
}

/// Underlines, overlines and lines through the glyphs of one run on one line, where and as thick as its font says
/// (a twelfth of the size unless the font gives its own), each in the paint of the element that asks for it.
Status DrawDecorations(SvgVisitInfo& visit, SvgCanvas& canvas, std::span<const TextRun> runs, const TextRun& run,
                       std::span<const PlacedGlyph> glyphs) {
  if (run.decoration.IsEmpty()) return STATUS_OK;
  float left = std::numeric_limits<float>::infinity(), right = -left;
  for (const PlacedGlyph& glyph : glyphs) {
    if (glyph.hidden || glyph.rotate != 0) continue;
    left = std::min(left, glyph.x);
    right = std::max(right, glyph.x + glyph.advance);
  }
  if (!(right > left)) return STATUS_OK;
  const float size = run.size, baseline = glyphs.front().y;
  struct Placement {
    float position, thickness;
  };
  const auto place = [&](SvgFontMetric position, SvgFontMetric thickness, Placement fallback) {
    if (run.document_font) return Placement{run.document_font->metric(position), run.document_font->metric(thickness)};
    return fallback;
  };
  const platform::DecorationLines lines = run.lines.value_or(platform::DecorationLines{});
  const Placement under =
      run.lines ? Placement{lines.underline_position, lines.underline_thickness} : Placement{-0.125f, 1.0f / 12};
  const Placement through = lines.strikeout_thickness > 0
                                ? Placement{lines.strikeout_position, lines.strikeout_thickness}
                                : Placement{1.0f / 3, 1.0f / 12};
  const auto draw = [&](std::optional<size_t> owner, Placement placement) -> Status {
    if (!owner || *owner >= runs.size()) return STATUS_OK;
    const float height = placement.thickness * size, top = baseline - placement.position * size - height / 2;
    const TextRun& painter = runs[*owner];
    SvgPaintState& state = *visit.paint_state;
    RETURN_IF_ERROR(state.Push());
    SvgVisitInfo own = visit;
    own.element = own.node = painter.element;
    own.style = painter.style;
    Status status = painter.element == visit.element ? STATUS_OK : state.ComputeFromStyle(own);
    if (IsOk(status)) status = canvas.DrawRect(left, top, right - left, height, 0, 0);
    IgnoreStatus(state.Pop());
    return status;
  };
  RETURN_IF_ERROR(draw(run.decoration.underline,
                       place(SvgFontMetric::UnderlinePosition, SvgFontMetric::UnderlineThickness, under)));
  RETURN_IF_ERROR(draw(run.decoration.overline, place(SvgFontMetric::OverlinePosition, SvgFontMetric::OverlineThickness,
                                                      {0.9f, under.thickness})));
  return draw(run.decoration.line_through,
              place(SvgFontMetric::StrikethroughPosition, SvgFontMetric::StrikethroughThickness, through));
}

/// Covers the selected cells with the background colour of selected text.
Status DrawHighlight(SvgVisitInfo& visit, SvgCanvas& canvas, const std::vector<SvgRect>& cells) {
  if (cells.empty()) return STATUS_OK;
  SvgPaintState& state = *visit.paint_state;
  RETURN_IF_ERROR(state.Push());
  const UiInfo* ui = UiInfo::TryGet();
  state.values.fill_kind = SvgPaintKind::Color;
  // Without the user interface's colours, a blue.
  constexpr uint32_t kSelectionFallback = 0x00CC6633;
  state.values.fill_color =
      SvgWithAlpha(ui ? ui->GetSystemColor(SystemColor::SelectedBackground) : kSelectionFallback, kSvgOpaque);
  state.values.stroke_kind = SvgPaintKind::None;
  Status status = STATUS_OK;
  for (const SvgRect& cell : cells)
    if (IsOk(status)) status = canvas.DrawRect(cell.x, cell.y, cell.width, cell.height, 0, 0);
  IgnoreStatus(state.Pop());
  return status;
}

/// The caret line of edited text, before the character it stands at or after the last one.
Status DrawCaret(SvgVisitInfo& visit, SvgCanvas& canvas, TextLayout& layout, const SvgEditableText& editing,
                 HtmlElement& root) {
  const SvgCaret& caret = editing.caret();
  if (!caret.visible() || !editing.IsFocused()) return STATUS_OK;
  const std::vector<SourceChar>& chars = layout.chars();
  const size_t index = IndexOfPoint(chars, caret.position(), true);
  float x = 0, top = 0, bottom = 0;
  const std::vector<PlacedGlyph>& glyphs = layout.glyphs();
  const auto place = [&](const PlacedGlyph& glyph, bool after) {
    const TextRun& run = layout.runs()[glyph.run];
    const SvgRect cell = CellOf(glyph, run, layout.vertical());
    x = after ? glyph.x + glyph.advance : glyph.x;
    top = cell.y;
    bottom = cell.y + cell.height;
  };
  const auto glyph_at = std::ranges::find_if(
      glyphs, [&](const PlacedGlyph& glyph) { return index >= glyph.first && index < glyph.first + glyph.count; });
  if (glyph_at != glyphs.end()) {
    place(*glyph_at, false);
  } else if (!glyphs.empty()) {
    place(glyphs.back(), true);
  } else {
    // Empty text: at the element's own position, as high as its font, with its lengths resolved as its first
    // character's would be.
    const SvgLengthContext lengths = LengthsOf(visit);
    x = SvgGetLengthAttribute(root, SvgAttr::X, SvgDirection::Horizontal, SvgUnitsMode::UserSpaceOnUse, lengths)
            .value_or(0);
    const float y =
        SvgGetLengthAttribute(root, SvgAttr::Y, SvgDirection::Vertical, SvgUnitsMode::UserSpaceOnUse, lengths)
            .value_or(0);
    const float size = visit.style ? visit.style->specified_font_size : 16;
    top = root.IsMatchingType(T::TextArea) ? y : y - size * 0.8f;
    bottom = top + size;
  }
  SvgPaintState& state = *visit.paint_state;
  RETURN_IF_ERROR(state.Push());
  state.values.fill_kind = SvgPaintKind::Color;
  state.values.fill_color = 0xff000000;
  state.values.stroke_kind = SvgPaintKind::None;
  const Status status = canvas.DrawRect(x - 0.5f, top, 1.0f, bottom - top, 0, 0);
  IgnoreStatus(state.Pop());
  return status;
}

/// A textArea's box in user units; a size of auto is left out.
struct AreaBox {
  float x = 0;
  float y = 0;
  std::optional<float> width;
  std::optional<float> height;
};

AreaBox AreaBoxOf(const HtmlElement& area, const SvgVisitInfo& visit) {
  const SvgLengthContext lengths = LengthsOf(visit);
  const auto length = [&](SvgAttr attr, SvgDirection direction) {
    return SvgGetLengthAttribute(area, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths);
  };
  return {length(SvgAttr::X, SvgDirection::Horizontal).value_or(0),
          length(SvgAttr::Y, SvgDirection::Vertical).value_or(0),
          TextLayout::AreaLength(area, SvgAttr::Width, SvgDirection::Horizontal, lengths),
          TextLayout::AreaLength(area, SvgAttr::Height, SvgDirection::Vertical, lengths)};
}

/// Whether a point in user units lies inside a textArea's box; an auto size reaches without end.
bool InAreaBox(const HtmlElement& area, SvgPoint point, const SvgVisitInfo& visit) {
  const AreaBox box = AreaBoxOf(area, visit);
  return point.x >= box.x && point.y >= box.y && (!box.width || point.x <= box.x + *box.width) &&
         (!box.height || point.y <= box.y + *box.height);
}

/// In a hit test: the character cell under the point becomes the selection's pending point, and the root is hit. A
/// point inside a textArea's box but beside its text hits the area at the nearest character of the nearest line;
/// while the user drags a selection through this text, a point beside it moves the end to the nearest character too.
void HitTestCells(SvgVisitInfo& visit, SvgCanvas& canvas, TextLayout& layout) {
  SvgMatrix inverse = canvas.values.transform;
  if (!inverse.Invert()) return;
  const SvgPoint device = canvas.hit_point();
  const SvgPoint point = inverse.TransformPoint(device.x, device.y);
  SvgTextSelection* selection = visit.document ? visit.document->GetTextSelection() : nullptr;
  const PlacedGlyph* nearest = nullptr;
  float nearest_distance = std::numeric_limits<float>::infinity();
  bool inside = false;
  for (const PlacedGlyph& glyph : layout.glyphs()) {
    if (glyph.hidden) continue;
    const SvgRect cell = CellOf(glyph, layout.runs()[glyph.run], layout.vertical());
    const float dx = std::max({cell.x - point.x, 0.0f, point.x - cell.x - cell.width});
    const float dy = std::max({cell.y - point.y, 0.0f, point.y - cell.y - cell.height});
    // Across the lines counts far more than along them.
    const float distance = layout.vertical() ? dx * 1000 + dy : dy * 1000 + dx;
    if (distance < nearest_distance) {
      nearest = &glyph;
      nearest_distance = distance;
      inside = distance == 0;
    }
  }
  HtmlElement& root = *visit.element;
  const bool in_area = root.IsMatchingType(T::TextArea) && InAreaBox(root, point, visit);
  const bool dragging_here = selection && selection->IsDragging() && selection->root() == &root;
  if (inside || in_area) canvas.SetHitElement(&root);
  if (!nearest || !selection || !(inside || in_area || dragging_here)) return;
  const SvgRect cell = CellOf(*nearest, layout.runs()[nearest->run], layout.vertical());
  const bool after = layout.vertical() ? point.y > cell.y + cell.height / 2
                                       : (point.x > cell.x + cell.width / 2) != nearest->right_to_left;
  const SourceChar& c = layout.chars()[after ? nearest->first + nearest->count - 1 : nearest->first];
  selection->SetPendingPoint({c.leaf, after ? c.offset + 1 : c.offset});
}

/// The whole device pixels that a box in user units covers.
Rect DevicePixelsOf(const SvgMatrix& transform, const SvgBounds& box) {
  const SvgBounds device = SvgTransformBounds(transform, box.min_x, box.min_y, box.max_x, box.max_y);
  const auto whole = [](float value) { return static_cast<int>(std::clamp(value, -1e9f, 1e9f)); };
  return Rect::FromEdges(whole(std::floor(device.min_x)), whole(std::floor(device.min_y)),
                         whole(std::ceil(device.max_x)), whole(std::ceil(device.max_y)));
}

/// Adds the cells of the glyphs that are drawn.
void IncludeGlyphCells(TextLayout& layout, SvgBounds& box) {
  for (const PlacedGlyph& placed : layout.glyphs()) {
    if (placed.hidden) continue;
    const SvgRect cell = CellOf(placed, layout.runs()[placed.run], layout.vertical());
    box.Include(cell.x, cell.y);
    box.Include(cell.x + cell.width, cell.y + cell.height);
  }
}

/// Gives every element that lies inside the text root the box of the glyphs that its characters became, nested
/// elements' included, in the root's user units: what a script measures of a tspan, tref, textPath or a link. An
/// element that shows nothing gets an empty box.
Status SetPieceBoxes(HtmlElement& root, TextLayout& layout) {
  std::unordered_map<HtmlElement*, SvgBounds> boxes;
  const std::vector<SourceChar>& chars = layout.chars();
  for (const PlacedGlyph& placed : layout.glyphs()) {
    if (placed.hidden) continue;
    const SvgRect cell = CellOf(placed, layout.runs()[placed.run], layout.vertical());
    HtmlElement* last_leaf = nullptr;
    for (size_t i = placed.first; i < placed.first + placed.count && i < chars.size(); ++i) {
      if (chars[i].leaf == last_leaf) continue;
      last_leaf = chars[i].leaf;
      for (HtmlElement* piece = last_leaf; piece && piece != &root; piece = piece->parent()) {
        if (piece->IsText()) continue;
        SvgBounds& box = boxes[piece];
        box.Include(cell.x, cell.y);
        box.Include(cell.x + cell.width, cell.y + cell.height);
      }
    }
  }
  // As deep as the layout took in the text, and no deeper.
  const std::function<Status(HtmlElement&, int)> store = [&](HtmlElement& parent, int depth) {
    if (depth >= SvgDocumentContext::kMaxDepth) return STATUS_OK;
    for (HtmlElement* child = parent.first_child(); child; child = child->next()) {
      if (!child->IsSvg() || !(SvgIsTextContent(*child) || child->IsMatchingType(T::A))) continue;
      SvgElementContext* context = SvgElementContext::GetOrCreate(*child);
      if (!context) return STATUS_NO_MEMORY;
      const auto found = boxes.find(child);
      context->SetBox(found != boxes.end() ? found->second : SvgBounds());
      RETURN_IF_ERROR(store(*child, depth + 1));
    }
    return STATUS_OK;
  };
  return store(root, 0);
}

/// A textArea of a given size covers its whole box, where a press places the caret; its screen rectangle, in which
/// hit tests look, covers the box too.
void IncludeAreaBox(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box) {
  const AreaBox area = AreaBoxOf(*visit.element, visit);
  if (!area.width || !area.height) return;
  SvgBounds area_box;
  for (SvgBounds* bounds : {&box, &area_box}) {
    bounds->Include(area.x, area.y);
    bounds->Include(area.x + *area.width, area.y + *area.height);
  }
  if (canvas && !canvas->IsHitTesting()) canvas->AddDirtyRect(DevicePixelsOf(canvas->values.transform, area_box));
}

/// The root lays out and draws its descendants, which the walk never visits: what changed among them is drawn now.
void ClearDescendantLevels(HtmlElement& root) {
  for (HtmlElement& node : Subtree(root))
    if (SvgElementContext* context = &node != &root && node.IsSvg() ? SvgElementContext::Get(node) : nullptr)
      context->ClearLevel();
}

/// Edited text claims the room of its caret beside its glyphs, shown or not, so that a repaint of its old area
/// always covers where the caret blinks.
void ClaimCaretRoom(const SvgVisitInfo& visit, SvgCanvas& canvas, const SvgBounds& box) {
  SvgBounds room = box;
  const float size = visit.style->specified_font_size;
  if (room.IsEmpty()) {
    room.Include(0, -size);
    room.Include(size, size);
  }
  const float margin = std::max(2.0f, size / 8);
  room.Include(room.min_x - margin, room.min_y - margin);
  room.Include(room.max_x + margin, room.max_y + margin);
  canvas.AddDirtyRect(DevicePixelsOf(canvas.values.transform, room));
}

/// The characters [from, to) of the layout that the document's selection holds, when it lies in this text.
struct SelectedRange {
  size_t from = 0, to = 0;
  bool Holds(const PlacedGlyph& glyph) const { return glyph.first >= from && glyph.first < to; }
};

SelectedRange FindSelectedRange(const SvgVisitInfo& visit, TextLayout& layout) {
  SvgTextSelection* selection = visit.document ? visit.document->text_selection() : nullptr;
  if (!selection || selection->root() != visit.element || !selection->IsHighlightShown() || selection->IsEmpty())
    return {};
  SvgTextPoint first, last;
  selection->GetOrdered(first, last);
  return {IndexOfPoint(layout.chars(), first, false), IndexOfPoint(layout.chars(), last, true)};
}

/// The selection's background, then the glyphs: each stretch of one run, selected or not, in one path, selected
/// glyphs in the colour of selected text.
Status DrawGlyphs(SvgVisitInfo& visit, SvgCanvas& canvas, TextLayout& layout, SelectedRange selected) {
  std::vector<PlacedGlyph>& glyphs = layout.glyphs();
  std::vector<SvgRect> highlight;
  for (const PlacedGlyph& glyph : glyphs)
    if (!glyph.hidden && selected.Holds(glyph))
      highlight.push_back(CellOf(glyph, layout.runs()[glyph.run], layout.vertical()));
  if (!canvas.IsHitTesting()) RETURN_IF_ERROR(DrawHighlight(visit, canvas, highlight));
  const UiInfo* ui = UiInfo::TryGet();
  const uint32_t selected_colour = ui ? ui->GetSystemColor(SystemColor::SelectedText) : 0x00FFFFFF;
  for (size_t first = 0; first < glyphs.size();) {
    size_t end = first + 1;
    while (end < glyphs.size() && glyphs[end].run == glyphs[first].run &&
           selected.Holds(glyphs[end]) == selected.Holds(glyphs[first]))
      ++end;
    const TextRun& run = layout.runs()[glyphs[first].run];
    const std::optional<uint32_t> colour =
        selected.Holds(glyphs[first]) && !canvas.IsHitTesting() ? std::optional(selected_colour) : std::nullopt;
    if (!run.hidden)
      RETURN_IF_ERROR(DrawRun(visit, canvas, run, std::span(glyphs).subspan(first, end - first), colour));
    first = end;
  }
  return STATUS_OK;
}

/// Decorations run under each stretch of a run's glyphs on one line and baseline.
Status DrawLines(SvgVisitInfo& visit, SvgCanvas& canvas, TextLayout& layout) {
  if (layout.vertical() || canvas.IsHitTesting()) return STATUS_OK;
  std::vector<PlacedGlyph>& glyphs = layout.glyphs();
  for (size_t first = 0; first < glyphs.size();) {
    size_t end = first + 1;
    while (end < glyphs.size() && glyphs[end].run == glyphs[first].run && glyphs[end].line == glyphs[first].line &&
           glyphs[end].y == glyphs[first].y)
      ++end;
    const TextRun& run = layout.runs()[glyphs[first].run];
    if (!run.hidden)
      RETURN_IF_ERROR(
          DrawDecorations(visit, canvas, layout.runs(), run, std::span(glyphs).subspan(first, end - first)));
    first = end;
  }
  return STATUS_OK;
}

/// Edited text: hands the editor the cells as they were drawn, by which the caret moves from line to line, and
/// draws the caret.
Status DrawEditing(SvgVisitInfo& visit, SvgCanvas& canvas, TextLayout& layout, SvgEditableText& editing) {
  std::vector<SvgTextCell> cells;
  for (const PlacedGlyph& glyph : layout.glyphs()) {
    if (glyph.hidden) continue;
    const SourceChar& first = layout.chars()[glyph.first];
    const SourceChar& last = layout.chars()[glyph.first + glyph.count - 1];
    const SvgRect cell = CellOf(glyph, layout.runs()[glyph.run], layout.vertical());
    cells.push_back({{first.leaf, first.offset},
                     {last.leaf, last.offset + 1},
                     cell.x,
                     cell.y,
                     cell.width,
                     cell.height,
                     glyph.line});
  }
  editing.SetLayoutCells(std::move(cells));
  return DrawCaret(visit, canvas, layout, editing, *visit.element);
}

}  // namespace

Status SvgDrawText(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box) {
  SvgEngine* engine = SvgEngine::TryGet();
  if (!engine || !visit.style || !visit.element) return STATUS_OK;
  SvgFontSet& fonts = engine->built_in_fonts();
  IgnoreStatus(fonts.Load());
  TextLayout layout(visit, fonts);
  RETURN_IF_ERROR(layout.LayOut(*visit.element, *visit.style));
  IncludeGlyphCells(layout, box);
  RETURN_IF_ERROR(SetPieceBoxes(*visit.element, layout));
  if (visit.element->IsMatchingType(T::TextArea)) IncludeAreaBox(visit, canvas, box);
  if (!canvas) return STATUS_OK;
  if (canvas->hit_mode() == SvgHitMode::Paint) ClearDescendantLevels(*visit.element);
  // A walk that only measures collects the same rectangles as a paint, so the area and caret room count there too.
  if (!canvas->IsHitTesting() && SvgIsEditableText(*visit.element)) ClaimCaretRoom(visit, *canvas, box);
  if (canvas->hit_mode() == SvgHitMode::Point) {
    HitTestCells(visit, *canvas, layout);
    return STATUS_OK;
  }
  RETURN_IF_ERROR(DrawGlyphs(visit, *canvas, layout, FindSelectedRange(visit, layout)));
  RETURN_IF_ERROR(DrawLines(visit, *canvas, layout));
  SvgTextSelection* selection = visit.document ? visit.document->text_selection() : nullptr;
  if (selection && selection->editable() && &selection->editable()->root() == visit.element && !canvas->IsHitTesting())
    return DrawEditing(visit, *canvas, layout, *selection->editable());
  return STATUS_OK;
}

}  // namespace torvi
