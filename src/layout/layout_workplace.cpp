#include "layout/layout_workplace.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "display/paint_device.h"
#include "document/document_context.h"
#include "document/document_frame.h"
#include "document/document_frame_tree.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/pagination.h"
#include "foundation/scoped_value.h"
#include "foundation/services/screen_info.h"
#include "foundation/time/clock.h"
#include "layout/boxes/positioned_layout.h"
#include "layout/boxes/vertical_box.h"
#include "layout/cascade/box_builder.h"
#include "layout/cascade/style_cache.h"
#include "layout/interaction/view_geometry.h"
#include "layout/layout_context.h"
#include "layout/replaced/inline_frame_content.h"
#include "prefs/collections/display_prefs.h"
#include "style/counter_list.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// A layout that keeps dirtying itself goes on from the message that marking has posted.
constexpr int kMaxPasses = 8;

Size GetScreenSize() { return ScreenInfo::Get().GetRect().GetSize(); }

}  // namespace

LayoutWorkplace::LayoutWorkplace(DocumentParts* frames_doc)
    : frames_doc_(frames_doc),
      rendering_(DocumentContext(frames_doc).rendering),
      styles_(std::make_unique<StyleCache>()),
      counters_(std::make_unique<CounterList>()) {}

LayoutWorkplace::~LayoutWorkplace() = default;

HtmlElement* LayoutWorkplace::Root() const { return rendering_ ? rendering_->GetDocRoot() : nullptr; }
DocumentProfile* LayoutWorkplace::Profile() const { return rendering_ ? rendering_->GetProfile() : nullptr; }

VerticalBox* LayoutWorkplace::GetRootBox() const {
  LayoutBox* box = Root() ? Root()->layout_box() : nullptr;
  return box ? box->AsVerticalBox() : nullptr;
}

bool LayoutWorkplace::NeedsReflow() const {
  const HtmlElement* root = Root();
  if (!root) return false;
  return !root->layout_box() || boxes_removed_ || root->HasFlag(kDirtyFlags | ElementFlag::DescendantsNeedStyle) ||
         !root->HasFlag(ElementFlag::StyleValid) || laid_out_viewport_ != GetFrameSize() || AreFixedBoxesOutOfPlace();
}

bool LayoutWorkplace::HasDirtyFrames() const {
  if (!rendering_) return false;
  return std::ranges::any_of(rendering_->GetFrameTree().GetDocumentParts(), [](DocumentParts* document) {
    const DocumentRendering& inner = *DocumentContext(document).rendering;
    const DocumentFrame* frame = inner.GetFrameElement();
    const LayoutWorkplace* workplace = inner.GetLayoutWorkplace();
    return frame && frame->IsInReplacedContent() && workplace && workplace->NeedsReflow();
  });
}

Status LayoutWorkplace::Reflow(bool& completed, bool full, bool repeat) {
  completed = false;
  if (!Root() || !rendering_->GetView().GetVisualDevice()) return STATUS_OK;
  if (reflow_in_progress_) return STATUS_LAYOUT_INCOMPLETE;
  const double start = GetRuntimeMS();
  boxes_laid_out_ = 0;
  if (viewport_.width != 0) {
    const Size before{viewport_.width, viewport_.height};
    ViewportMetaComplete(viewport_, GetViewportScreenSize());
    if (before != Size{viewport_.width, viewport_.height}) Root()->MarkDirty(rendering_);
  }

  bool changed = false;
  for (int pass = 0; pass < kMaxPasses && (pass == 0 || (repeat && NeedsReflow())); ++pass) {
    const Status status = TrapFrame::Run([&] { changed |= RunPass(full && pass == 0); });
    if (IsError(status)) {
      AbandonLayout();
      return status;
    }
    RETURN_IF_ERROR(ReflowInlineFrames());
  }
  total_reflow_ms_ += GetRuntimeMS() - start;
  if (NeedsReflow()) return STATUS_OK;

  rendering_->GetLogicalDocument()->SetLayoutComplete();
  if (changed) {
    completed = true;
    ++reflow_count_;
    NotifyFrameElement();
  }
  return STATUS_OK;
}

/// True if anything was laid out.
bool LayoutWorkplace::RunPass(bool full) {
  HtmlElement& root = *Root();
  if (full) {
    root.MarkSiblingsForRestyle(rendering_);
    root.SetFlag(kDirtyFlags);
  }
  LayoutContext context(*this);
  const bool changed = ReflowRoot(context);
  boxes_laid_out_ += context.boxes_laid_out;
  ProcessDirtyElements();
  if (!changed) return false;
  if (LogicalDocument* logical_document = rendering_->GetLogicalDocument()) counters_->Update(*logical_document);
  // A scrollbar that comes or goes changes the view, which the next pass takes into account.
  rendering_->GetViewPosition().RecalculateLayoutViewSize(ViewSizeChange::KeepPosition);
  if (context.paginate) LayOutFramesOnPages();
  return true;
}

/// The documents of inline frames are laid into this document's pages anew, from where their frames now lie.
void LayoutWorkplace::LayOutFramesOnPages() {
  for (DocumentParts* document : rendering_->GetFrameTree().GetDocumentParts()) {
    DocumentRendering& inner = *DocumentContext(document).rendering;
    const DocumentFrame* frame = inner.GetFrameElement();
    const HtmlElement* element = frame && inner.IsInlineFrame() ? frame->GetElement() : nullptr;
    const std::optional<int> top = element ? InlineFrameContent::GetContentTop(*element) : std::nullopt;
    if (top && !inner.IsReflowing()) inner.GetPages().SetPageOffset(*top);
  }
}

bool LayoutWorkplace::ReflowRoot(LayoutContext& context) {
  HtmlElement& root = *Root();
  if (!root.HasFlag(ElementFlag::StyleValid)) LoadSkippedStyleSheets();
  // Media queries may now match otherwise.
  if (root.layout_box() && laid_out_viewport_ != GetFrameSize()) root.MarkSiblingsForRestyle(rendering_);
  RestylePending();
  if (!NeedsReflow()) return false;

  // A reflow can come in the middle of painting.
  PaintDevice& device = *context.device;
  const PaintDevice::DrawState state = device.GetDrawState();
  const ScopedValue in_progress(reflow_in_progress_, true);
  context.geometry_changed = std::exchange(boxes_removed_, true);
  if (root.IsPropsDirty()) counters_->Clear();
  BoxBuilder builder(context);
  builder.Run(root);

  const Rect old_extent = document_extent_;
  if (VerticalBox* box = GetRootBox()) LayoutRootBox(context, *box);
  laid_out_viewport_ = GetFrameSize();
  boxes_removed_ = false;
  device.SetDrawState(state);
  RepaintChanges(context, builder, old_extent);
  return true;
}

void LayoutWorkplace::LayoutRootBox(LayoutContext& context, VerticalBox& root) {
  Size viewport = GetFrameSize();
  if (CanUseView()) {
    const MinMaxWidths& widths = root.GetContentMinMaxWidths(context);
    const int wanted = std::min(widths.maximum, GetRootViewHeightBasis());
    viewport.width = std::max({wanted, widths.normal_minimum, GetRootViewWidth()});
  }
  LayoutPages(context, root, viewport);

  const std::optional<Size> seen = context.paginate ? std::nullopt : GetSeenSize();
  const auto place_positioned = [&](int squeeze_percent) {
    PositionedLayout positioned(context, viewport, seen.value_or(viewport), squeeze_percent);
    positioned.Run(root);
    fixed_boxes_seen_ = positioned.placed_fixed() ? seen : std::nullopt;
    return std::pair(positioned.extent(), positioned.minimum_width());
  };
  auto [extent, minimum_width] = place_positioned(100);
  // A root that may grow widens to hold the boxes placed at a fixed left edge with a fixed width.
  if (CanUseView() && minimum_width > viewport.width) {
    viewport.width = minimum_width;
    root.SetNeedsLayout();
    LayoutPages(context, root, viewport);
    std::tie(extent, minimum_width) = place_positioned(100);
  }
  // Pages that are built of absolutely positioned boxes are narrowed as a whole.
  if (rendering_->GetDisplayMode().GetMode().UsesMinimumWidth())
    rendering_->GetDisplayMode().SetMinimumWidth(minimum_width);
  if (rendering_->IsNarrowerThanMinimum())
    extent = place_positioned(viewport.width * 100 / std::max(minimum_width, 1)).first;

  // A stacked inline frame keeps the height that it has grown to: a document that got shorter fills it, so that the
  // frame does not shrink and the page below it stays where the reader saw it.
  if (const int frame_height = GetStackedFrameHeight(); root.GetHeight() < frame_height)
    root.EndLayout(context, frame_height);
  extent = extent.Union(root.GetBoundingRect());
  const LayoutBox* top = root.FirstChildBox();
  const LayoutBox* body = Profile()->body_element() ? Profile()->body_element()->layout_box() : nullptr;
  const bool is_rtl = (top && top->style().IsRtl()) || (body && body->style().IsRtl());
  const int right = is_rtl ? root.GetWidth() : std::max(extent.Right(), root.GetWidth());
  document_extent_ = Rect::FromEdges(is_rtl ? std::min(extent.x, 0) : 0, 0, right, std::max(extent.Bottom(), 0));
}

/// A paged document is laid out from its first page again for each earlier place that a pass chose to end a page,
/// until a pass keeps to the places chosen before it.
void LayoutWorkplace::LayoutPages(LayoutContext& context, VerticalBox& root, Size viewport) {
  const LayoutSpace space{{viewport.width, viewport.height}, SaturateWidth(viewport.width)};
  const bool paginate = context.paginate;
  context.page_breaks.clear();
  do {
    if (paginate) {
      context.paginate = true;
      context.page_inserted = false;
      rendering_->GetPages().Reset();
      root.SetNeedsLayout();
      if (LayoutBox* child = root.FirstChildBox()) child->SetNeedsLayout();
    }
    root.Layout(context, space);
  } while (context.page_inserted);
  context.paginate = paginate;
}

void LayoutWorkplace::RepaintChanges(const LayoutContext& context, const BoxBuilder& builder, const Rect& old_extent) {
  if (builder.changed_widely() || context.geometry_changed || document_extent_ != old_extent) {
    context.device->Invalidate(context.device->GetScroller().GetVisibleDocumentRect(), true);
    return;
  }
  for (const LayoutBox* box : builder.changed_boxes()) box->Invalidate(*rendering_);
}

void LayoutWorkplace::LoadSkippedStyleSheets() {
  DocumentProfile& profile = *Profile();
  if (const DocumentTab* window = rendering_->GetView().GetTab()) profile.SetViewMode(window->GetDocumentMode());
  if (profile.style_blocked() && profile.WantsAuthorStyle()) profile.LoadStyleLinks();
}

/// Memory ran out in the middle of a pass: no boxes are better than half-made ones.
void LayoutWorkplace::AbandonLayout() {
  HtmlElement& root = *Root();
  const ScopedValue in_progress(reflow_in_progress_, true);
  for (HtmlElement* element = &root; element; element = element->Next()) {
    if (element->layout_box()) element->DetachLayoutBox(frames_doc_);
    element->ClearFlag(kDirtyFlags);
  }
  dirty_elements_.clear();
  boxes_removed_ = false;
  document_extent_ = {};
}

Status LayoutWorkplace::ReflowInlineFrames() {
  for (DocumentParts* document : rendering_->GetFrameTree().GetDocumentParts()) {
    DocumentRendering& inner = *DocumentContext(document).rendering;
    const DocumentFrame* frame = inner.GetFrameElement();
    const LayoutWorkplace* workplace = inner.GetLayoutWorkplace();
    if (!frame || !frame->IsInReplacedContent() || !workplace || !workplace->NeedsReflow()) continue;
    if (!inner.IsReflowing()) RETURN_IF_ERROR(inner.Reflow({.until_done = true}));
  }
  return STATUS_OK;
}

void LayoutWorkplace::NotifyFrameElement() {
  const DocumentFrame* frame = rendering_ ? rendering_->GetFrameElement() : nullptr;
  // The frame's element lies in the document that holds the frame.
  DocumentRendering* owner = rendering_ ? rendering_->GetParentDocument() : nullptr;
  // Also a frame not yet known to show a drawing: its box decides again from what has arrived.
  if (!frame || !owner || !frame->GetElement()) return;
  if (LayoutBox* box = frame->GetElement()->layout_box()) box->OnInlineLoaded(*owner);
}

void LayoutWorkplace::ProcessDirtyElements() {
  for (size_t left = dirty_elements_.size(); left > 0 && !dirty_elements_.empty(); --left) {
    HtmlElement* element = dirty_elements_.extract(dirty_elements_.begin()).value();
    if (LayoutBox* box = element->layout_box()) box->OnInlineLoaded(*rendering_);
  }
}

void LayoutWorkplace::ResetLists() {
  dirty_elements_.clear();
  counters_->Clear();
}

void LayoutWorkplace::OnBoxRemoved(const LayoutBox& box) {
  if (reflow_in_progress_) return;
  HtmlElement& element = *box.GetElement();
  dirty_elements_.erase(&element);
  boxes_removed_ = true;
  if (!rendering_->IsBeingDeleted() && !rendering_->IsBeingFreed()) element.MarkDirty(rendering_);
}

void LayoutWorkplace::SetReflowingTree(bool reflowing) {
  reflowing_ = reflowing;
  if (!rendering_) return;
  for (DocumentParts* document : rendering_->GetFrameTree().GetDocumentParts()) {
    if (LayoutWorkplace* workplace = DocumentContext(document).workplace()) workplace->SetReflowingTree(reflowing);
  }
}

void LayoutWorkplace::MarkDirtyForFrame(bool reflowing) {
  const DocumentRendering* document = rendering_;
  while (document && document->IsInlineFrame()) document = document->GetParentDocument();
  LayoutWorkplace* top = document ? document->GetLayoutWorkplace() : nullptr;
  (top ? top : this)->SetReflowingTree(reflowing);
}

/// The size that the document is offered. A frame that grows to fit its document offers its size from before.
Size LayoutWorkplace::GetFrameSize() const {
  const DocumentView& shown = rendering_->GetView();
  // The modes that fit pages to the screen lay them out to the view, whatever width a page asks for.
  const bool takes_viewport = rendering_->GetDisplayMode().GetMode().layout == LayoutMode::Normal;
  if (viewport_.width != 0 && takes_viewport && shown.IsTopDocument()) return {viewport_.width, viewport_.height};
  const Size view{shown.GetViewWidth(), shown.GetViewHeight()};
  const DocumentFrame* frame = rendering_->GetFrameElement();
  if (!frame) return view;
  // Stacked frames have no scroll bars and take the height of the page that they show, which is laid out for none.
  // A drawing that an inline frame shows is drawn to the frame's size instead.
  const bool stacked = rendering_->GetDisplayMode().GetMode().AreFramesStacked();
  if (stacked && !frame->IsInReplacedContent()) return {view.width, 0};
  // Smart frames lay their pages out for the size that the frame had before it grew: a frame of a frameset the
  // size that frameset layout gave it, an inline frame the size that it was made with.
  if (!rendering_->GetDisplayMode().GetMode().AreFramesSmart()) return view;
  if (frame->IsInlineFrame()) return frame->IsInReplacedContent() ? view : frame->GetNaturalSize();
  return frame->GetNaturalSize().IsEmpty() ? view : frame->GetNaturalSize();
}

int LayoutWorkplace::GetStackedFrameHeight() const {
  const DocumentFrame* frame = rendering_->GetFrameElement();
  if (!frame || !frame->IsInlineFrame() || frame->IsInReplacedContent() ||
      !rendering_->GetDisplayMode().GetMode().AreFramesStacked())
    return 0;
  return rendering_->GetView().GetViewHeight();
}

/// The part of the page that the user sees, where that is not what the page is laid out for: where zooming does not
/// lay the page out anew, a view zoomed in shows less of it, and one zoomed out more. Fixed boxes keep to it, so that
/// a footer or a button at the right edge stays on the screen at every zoom.
std::optional<Size> LayoutWorkplace::GetSeenSize() const {
  const DocumentView& shown = rendering_->GetView();
  const PaintDevice* const device = shown.GetVisualDevice();
  if (!device || !device->LaysOutAtScreenScale() || !shown.IsTopDocument() || !device->GetViews().GetPlatformView())
    return std::nullopt;
  const Size seen = GetOwnVisibleRect(*rendering_).GetSize();
  return seen.IsEmpty() ? std::nullopt : std::optional(seen);
}

Size LayoutWorkplace::GetViewportScreenSize() const {
  // Where zooming does not lay the page out anew, the view holds as much of the page as the zoom shows, and a page
  // that is as wide as the device is as wide as that: laid out for the screen's pixels, it would fill only a part of
  // the view when zoomed out, and reach past it when zoomed in.
  const DocumentView& shown = rendering_->GetView();
  const PaintDevice* const device = shown.GetVisualDevice();
  const Size view{shown.GetViewWidth(), shown.GetViewHeight()};
  if (device && device->LaysOutAtScreenScale() && shown.IsTopDocument() && !view.IsEmpty()) return view;
  return GetScreenSize();
}

bool LayoutWorkplace::CanUseView() const {
  const DocumentTab* window = rendering_ ? rendering_->GetView().GetTab() : nullptr;
  return window && window->GetFlexRootMaxWidth() != 0 &&
         rendering_->GetDisplayMode().GetMode().layout == LayoutMode::Normal && !handheld_ && viewport_.width == 0 &&
         rendering_->GetView().IsTopDocument();
}

int LayoutWorkplace::GetViewportWidth() const {
  if (CanUseView() && GetRootBox()) return GetRootBox()->GetWidth();
  return rendering_ ? GetFrameSize().width : 0;
}

int LayoutWorkplace::GetViewportHeight() const { return rendering_ ? GetFrameSize().height : 0; }

int LayoutWorkplace::GetRootViewWidth() const {
  // The least width that the user sets for a root that grows holds in place of the view's, even below it.
  const int least = CanUseView() ? DisplayPrefs::Get().Integer(DisplayPref::FlexRootMinWidth) : 0;
  if (least > 0) return least;
  return rendering_ ? GetFrameSize().width : 0;
}

int LayoutWorkplace::GetRootViewHeightBasis() const {
  return CanUseView() ? rendering_->GetView().GetTab()->GetFlexRootMaxWidth() : GetViewportWidth();
}

void LayoutWorkplace::SetHandheldDocument() {
  if (!std::exchange(handheld_, true) && Root()) Root()->MarkPropsDirty(rendering_);
}

void LayoutWorkplace::SetViewportMeta(WideView content) {
  ViewportMetaParseText(viewport_, content);
  ViewportMetaComplete(viewport_, GetViewportScreenSize());
  if (!Root()) return;
  Root()->MarkDirty(rendering_);
  DocumentTab* window = rendering_->GetView().GetTab();
  if (!window || !rendering_->GetView().IsTopDocument()) return;
  const auto percent = [](double scale) { return static_cast<int>(scale * 100); };
  window->NotifyViewportChanged({percent(viewport_.initial_scale), percent(viewport_.minimum_scale),
                                 percent(viewport_.maximum_scale), viewport_.user_scalable, true});
}

void LayoutWorkplace::HandleLayoutModeChange() {
  if (!Root()) return;
  Root()->MarkSiblingsForRestyle(rendering_);
  Root()->MarkPropsDirty(rendering_);
}

}  // namespace torvi
