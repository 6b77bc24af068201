/*
 * Turns a walk over a document's boxes into drawing on a paint device. DocumentTraverse reports
 * boxes, lines and words to a PaintTraversal, which draws backgrounds, borders and outlines itself
 * and leaves text to its TextPainter. Clips and opacity layers opened by an Enter method are
 * recorded on a stack, and the matching Leave method closes the top one, so both must test the
 * same conditions. PaintDocument paints canvas and boxes, PaintElementBoxes the boxes alone, while
 * InvalidateBlinkingText uses a second traversal that just requests repainting.
 */
#include "layout/paint/paint_traversal.h"

#include "display/paint_device.h"
#include "document/document_rendering.h"
#include "document/document_view.h"
#include "document/html_element.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/cascade/style_cache.h"
#include "layout/content/marquee_container.h"
#include "layout/content/scrollable_container.h"
#include "layout/inline/first_line_styles.h"
#include "layout/layout_workplace.h"
#include "layout/paint/box_decorations.h"
#include "prefs/collections/font_color_prefs.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// Asks for the blinking words to be painted again.
class BlinkTraversal final : public TraversalObject {
 public:
  explicit BlinkTraversal(DocumentParts& frames_doc)
      : TraversalObject(frames_doc, TraversalPass::Background), device_(rendering().GetView().GetVisualDevice()) {
    if (device_) SetArea(device_->GetScroller().GetVisibleDocumentRect());
  }

  /// Null when the document has no view to paint again.
  PaintDevice* device() const { return device_; }

  // One request covers the whole run, so its words need no visit. The device is not tested here:
  // InvalidateBlinkingText starts no traversal without one.
  bool EnterTextBox(const TraversalTextRun& run) override {
    if (run.style.blinks) device_->Invalidate(run.rect.Offset(GetTranslation()));
    return false;
  }

 private:
  PaintDevice* device_;
};

}  // namespace

PaintTraversal::PaintTraversal(DocumentParts& frames_doc, PaintDevice& device, const Rect& area,
                               const PaintHighlights* highlights, PaintResult& result, bool paints_canvas)
    : VisualTraversalObject(frames_doc, device, area, TraversalPass::Background),
      painted_area_(area),
      result_(result),
      text_(rendering(), device, highlights),
      paints_canvas_(paints_canvas) {}

PaintTraversal::~PaintTraversal() {
  while (!opened_.empty()) Close();
}

void PaintTraversal::Begin() {
  // Boxes are looked for in a grown area, since ink can reach out of a box's rectangle: with an
  // overflow of 3, an area from 100 to 200 is searched from 97 to 203. The canvas keeps the area
  // as given.
  SetArea(painted_area_.Inset(-rendering().GetLayoutWorkplace()->styles().ink_overflow()));
  if (paints_canvas_) PaintCanvas(rendering(), device(), painted_area_);
}

void PaintTraversal::Close() {
  const Opened opened = opened_.back();
  opened_.pop_back();
  if (opened == Opened::Clip) device().EndClipping();
  if (opened == Opened::Layer) device().EndOpacityLayer();
}

/// False if the box cannot be seen at all.
bool PaintTraversal::OpenOpacityLayer(const LayoutBox& box) {
  const uint8_t opacity = box.style().opacity;
  // Nothing has been pushed yet, so a box refused here must get no Leave call: its Close would pop
  // the entry of an outer box.
  if (opacity == 0) return false;
  // The entry goes in before the layer begins and turns into Layer only if the device did begin
  // one. Close then pops an entry either way and ends just what was started.
  opened_.push_back(Opened::Nothing);
  Rect rect = painted_area_.Offset(-GetTranslation());
  // The layer shrinks to the box and its ink, unless z descendants, which may lie elsewhere, have
  // to fit in it as well.
  if (box.IsVerticalBox() && !box.tree_flags().has_z_descendants) {
    const int ink = rendering().GetLayoutWorkplace()->styles().ink_overflow();
    rect = rect.Intersection(box.AsVerticalBox()->GetBoundingRect().Inset(-ink));
  }
  if (device().BeginOpacityLayer(rect, opacity)) opened_.back() = Opened::Layer;
  return true;
}

void PaintTraversal::AddOutline(const LayoutBox& box, const LayoutProperties& style, const Rect& rect) {
  const Outline& outline = style.outline;
  if (outline.width == 0) return;
  // The device drops empty rectangles, but an empty box has an outline too.
  const int growth = rect.IsEmpty() ? 1 : 0;
  // An empty rectangle at 10 with an offset of 2 is grown to start at 9 and gets an offset of 1,
  // so the outline still begins at 8.
  device().BeginOutline(outline.width, outline.color ? PaintColor(*outline.color) : PaintColor::Invert(), outline.style,
                        box.GetElement(), outline.offset - growth);
  device().AddOutlineRect(rect.Inset(-growth));
  device().EndOutline();
}

bool PaintTraversal::EnterVerticalBox(VerticalBox& box) {
  if (pass() != TraversalPass::Background) return true;
  // Noted before the opacity test, so a fixed box that is fully transparent counts too.
  result_.has_fixed_content |= box.IsFixedPositionedBox();
  if (box.style().opacity < 255 && !OpenOpacityLayer(box)) return false;
  // Tested after the layer is open and answered with true, because visible descendants of a hidden
  // box still have to be painted, and with its opacity.
  if (!box.style().IsVisible() || box.IsRootBox()) return true;

  box.PaintBackgroundAndBorders(rendering(), device());
  if (Container* container = box.GetContainer()) container->PaintFace(frames_doc(), device());
  AddOutline(box, box.style(), {0, 0, box.GetWidth(), box.GetHeight()});
  return true;
}

void PaintTraversal::LeaveVerticalBox(VerticalBox& box) {
  if (pass() == TraversalPass::Background && box.style().opacity < 255) Close();
}

bool PaintTraversal::EnterInlineLayer(InlineContentBox& box) {
  return box.style().opacity == 255 || OpenOpacityLayer(box);
}

void PaintTraversal::LeaveInlineLayer(InlineContentBox& box) {
  if (box.style().opacity < 255) Close();
}

bool PaintTraversal::EnterClip(const Rect& clip) {
  if (!clip.SharesPixel(GetLocalArea())) return false;
  opened_.push_back(Opened::Nothing);
  device().BeginClipping(clip);
  opened_.back() = Opened::Clip;
  return true;
}

bool PaintTraversal::EnterScrollable(ScrollableContainer& scrollable) {
  if (pass() == TraversalPass::Background && scrollable.style().IsVisible()) scrollable.PaintScrollbars(device());
  return true;
}

bool PaintTraversal::EnterLine(const LineInfo& line) {
  const FirstLineStyles* styles = line.is_first ? line.container.first_line_styles() : nullptr;
  if (styles && styles->first_line().IsVisible() && !styles->first_line().background.color.IsTransparent()) {
    device().FillRectWithColor(line.rect, styles->first_line().background.color);
  }
  // Needed for lines without first-line styles too, since LeaveLine drops one entry for each line.
  text_.EnterLine(line);
  return true;
}

void PaintTraversal::LeaveLine(const LineInfo&) { text_.LeaveLine(); }

bool PaintTraversal::EnterInlineBox(const InlineFragment& fragment) {
  const LayoutProperties& style = fragment.style;
  const HtmlElement& element = *fragment.box.GetElement();
  if (fragment.rect.IsEmpty()) return true;
  if (!style.IsVisible()) return true;

  Sides<BorderEdge> border = style.border;
  // An inline box broken over lines has side borders only where it really starts and ends. A
  // middle piece gets none, and its background area reaches both ends of the fragment.
  if (!fragment.has_left_edge) border.left.width = 0;
  if (!fragment.has_right_edge) border.right.width = 0;
  const BoxEdges widths{border.top.width, border.right.width, border.bottom.width, border.left.width};
  // Right-to-left boxes start at their right edge, so there a missing right edge marks a later
  // piece.
  const bool is_continued = !(style.IsRtl() ? fragment.has_right_edge : fragment.has_left_edge);
  PaintBackground(rendering(), device(), element, style.background, fragment.rect, widths.Inside(fragment.rect),
                  is_continued);
  PaintBorders(device(), fragment.rect, border);
  AddOutline(fragment.box, style, fragment.rect);
  return true;
}

bool PaintTraversal::EnterTextBox(const TraversalTextRun& run) {
  text_.BeginRun(run);
  return true;
}

void PaintTraversal::HandleWord(const TraversalTextRun& run, const WordInfo& word) {
  const Rect area = GetLocalArea();
  // The space widens the word on both sides: with an area ending at 200, a word at 203 with a
  // space of 4 is still painted, as 199 lies inside.
  if (word.x - word.space <= area.Right() && word.x + word.width + word.space >= area.x) text_.PaintWord(run, word);
}

void PaintTraversal::HandleListMarker(VerticalBox& item, const ListItemMarker& marker) {
  if (item.style().IsVisible()) marker.Paint(rendering(), device(), item, text_.GetTextColor(item.style()));
}

void PaintTraversal::HandleReplacedContent(LayoutContent& content) {
  content.Paint(rendering(), device(), painted_area_.Offset(-GetTranslation()));
}

void PaintTraversal::HandleMarquee(MarqueeContainer& marquee) {
  if (pass() == TraversalPass::Background) marquee.Advance(rendering(), GetTranslation());
}

void PaintTraversal::HandleCollapsedBorders(LayoutContent& table) { HandleReplacedContent(table); }

Status PaintDocument(DocumentParts& frames_doc, PaintDevice& device, const Rect& area,
                     const PaintHighlights* highlights, PaintResult& result) {
  PaintTraversal traversal(frames_doc, device, area, highlights, result);
  HtmlElement* root = traversal.rendering().GetDocRoot();
  if (!root) return STATUS_LAYOUT_INCOMPLETE;
  return DocumentTraverse(traversal, *root, true);
}

Status PaintElementBoxes(DocumentParts& frames_doc, PaintDevice& device, HtmlElement& root, const Rect& area) {
  PaintResult result;
  PaintTraversal traversal(frames_doc, device, area, nullptr, result, false);
  return DocumentTraverse(traversal, root, true);
}

void PaintCanvas(DocumentRendering& document, PaintDevice& device, const Rect& area) {
  const LayoutWorkplace* workplace = document.GetLayoutWorkplace();
  // Missing or stale boxes leave the pointer null; at most the preference colour is then drawn.
  const VerticalBox* box = workplace && !workplace->AreBoxesStale() ? FindCanvasBackgroundBox(document) : nullptr;
  const bool is_opaque = box && box->style().background.color.IsOpaque();
  // The page around an inline frame shows through it.
  if (!is_opaque && !document.IsInlineFrame()) {
    const uint32_t color = FontColorPrefs::Get().GetColor(ColorPref::Background, document.GetHostName());
    device.DrawBackgroundColor(document.GetDocRoot(), area, CssColor::FromRgb(color));
  }
  if (!box) return;
  const VerticalBox& top = *workplace->GetRootBox()->FirstChildBox()->AsVerticalBox();
  // The background covers at least the visible part of the document, but is positioned by the
  // padding rectangle of the top box, moved from that box's coordinates to those of its parent.
  const Rect canvas = area.Union(device.GetScroller().GetVisibleDocumentRect());
  PaintBackground(document, device, *box->GetElement(), box->style().background, canvas,
                  top.GetPaddingRect().Offset(top.rect().Origin()));
}

void InvalidateBlinkingText(DocumentParts& frames_doc) {
  BlinkTraversal traversal(frames_doc);
  HtmlElement* root = traversal.rendering().GetDocRoot();
  if (!traversal.device() || !root) return;
  IgnoreStatus(DocumentTraverse(traversal, *root, false));
}

}  // namespace torvi
