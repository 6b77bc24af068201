#include "svg/render/svg_document_image.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "foundation/core/status_condition.h"
#include "foundation/time/clock.h"
#include "images/bitmap.h"
#include "layout/boxes/layout_box.h"
#include "prefs/input/input_action.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_image_element.h"
#include "svg/svg_document_manager.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_viewport.h"

namespace torvi {
namespace {

/// What the picture measures when its root does not say.
constexpr Size kDefaultSize{300, 150};

/// A side in pixels; nothing for a percentage, which follows the box that shows the picture.
std::optional<int> GetSide(const HtmlElement& root, SvgAttr attribute, SvgDirection direction, float font_size) {
  const std::optional<SvgLength> length = SvgGetLength(root, attribute);
  if (!length || length->unit == SvgLengthUnit::Percent) return std::nullopt;
  const float pixels = SvgLengthToUserUnits(*length, direction, {.font_size = font_size});
  if (!std::isfinite(pixels)) return std::nullopt;
  return static_cast<int>(std::clamp<float>(std::floor(pixels), 0, kMaxLengthPixels));
}

/// A side that the root leaves out is all of what holds the drawing.
std::optional<int> GetPercentSide(const HtmlElement& root, SvgAttr attribute) {
  const std::optional<SvgLength> length = SvgGetLength(root, attribute);
  if (!length) return 100;
  if (length->unit != SvgLengthUnit::Percent || !std::isfinite(length->value)) return std::nullopt;
  return static_cast<int>(std::clamp<float>(std::floor(length->value), 0, kMaxLengthPixels));
}

}  // namespace

bool SvgEngine::AllowsScripting(const FramesDocument& document) {
  for (const FrameElement* frame = document.GetFrameElement(); frame; frame = frame->GetOwner().GetFrameElement()) {
    const HtmlElement* element = frame->GetElement();
    // A picture, an SVG image, and a document that SVG references were loaded for, are shown and never run.
    if (element && (element->IsAnyOf(ElementType::Img, SvgElementType::Image, SvgElementType::FeImage) ||
                    SvgDocumentContext::IsExternalHolder(*element)))
      return false;
  }
  return true;
}

FramesDocument* SvgDocumentImage::ShownIn() const {
  LogicalDocument* tree = document_.logical_document();
  return tree ? tree->frames_document() : nullptr;
}

bool SvgDocumentImage::OnInputAction(InputAction& action) {
  FramesDocument* frames = ShownIn();
  return frames && SvgEngine::HandleAction(*frames, document_, action);
}

void SvgDocumentImage::OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) {
  InputContext::OnFocusLost(new_context, old_context, reason);
  if (old_context != this || new_context == GetParentInputContext()) return;
  if (FramesDocument* frames = ShownIn()) SvgEngine::ClearSelection(*frames);
}

void SvgDocumentImage::Focus() {
  FramesDocument* frames = ShownIn();
  PaintDevice* device = frames ? frames->GetVisualDevice() : nullptr;
  if (!device) return;
  InputContext& view = device->GetViews().GetInputContext();
  if (GetParentInputContext() != &view) SetParentInputContext(&view);
  SetFocus(FocusReason::Mouse);
}

SvgDocumentImage::SvgDocumentImage(SvgDocumentContext& document) : document_(document), manager_(FindManager()) {
  if (manager_) manager_->AddImage(*this);
}

SvgDocumentImage::~SvgDocumentImage() {
  if (SvgRenderJob* job = document_.GetRenderJob()) job->SetListener(nullptr);
  if (SvgEngine* engine = SvgEngine::TryGet()) engine->ImageCacheRemove(document_);
  if (manager_) manager_->RemoveImage(*this);
}

void SvgDocumentImage::MoveToManager() {
  SvgDocumentManager* manager = FindManager();
  if (manager == manager_) return;
  if (manager_) manager_->RemoveImage(*this);
  manager_ = manager;
  if (manager_) manager_->AddImage(*this);
}

SvgDocumentManager* SvgDocumentImage::FindManager() const {
  LogicalDocument* document = document_.logical_document();
  return document ? document->svg_manager() : nullptr;
}

HtmlElement& SvgDocumentImage::GetRootElement() { return document_.root(); }

const LayoutProperties* SvgDocumentImage::ComputeRootStyle() {
  LogicalDocument* document = document_.logical_document();
  if (!document) return nullptr;
  LayoutCascadeChain chain;
  root_style_ =
      std::make_unique<LayoutProperties>(LayoutCascadeInit(document_.root(), chain, document->profile()).props());
  return root_style_.get();
}

std::optional<Size> SvgDocumentImage::GetViewBoxSize() const {
  const std::optional<SvgRect> view_box = SvgGetViewBox(document_.root());
  if (!view_box || !(view_box->width > 0) || !(view_box->height > 0)) return std::nullopt;
  return Size{SaturateCast<int>(std::round(view_box->width * 1000)),
              SaturateCast<int>(std::round(view_box->height * 1000))};
}

SvgImage::Dimensions SvgDocumentImage::GetDimensions() {
  const LayoutProperties* style = ComputeRootStyle();
  const float font_size = style ? style->specified_font_size : 16;
  Dimensions dimensions{GetSide(document_.root(), SvgAttr::Width, SvgDirection::Horizontal, font_size),
                        GetSide(document_.root(), SvgAttr::Height, SvgDirection::Vertical, font_size),
                        {}};
  if (const auto view_box = GetViewBoxSize())
    dimensions.ratio = *view_box;
  else if (dimensions.width >= 1 && dimensions.height >= 1)
    dimensions.ratio = {*dimensions.width, *dimensions.height};
  dimensions.width_percent = GetPercentSide(document_.root(), SvgAttr::Width);
  dimensions.height_percent = GetPercentSide(document_.root(), SvgAttr::Height);
  return dimensions;
}

void SvgDocumentImage::OnViewportChanged() { document_.InvalidateAll(); }

void SvgDocumentImage::OnZoomChanged() { document_.InvalidateAll(); }

void SvgDocumentImage::Paint(PaintDevice& device, const Rect& viewport, const Rect& area) {
  const Rect visible = area.Intersection(viewport);
  if (visible.IsEmpty() || viewport.IsEmpty()) return;
  const float scale = static_cast<float>(device.GetScale()) / 100.0f;
  const Size screen{std::max(device.ScaleToScreen(viewport.width), 1),
                    std::max(device.ScaleToScreen(viewport.height), 1)};
  SvgEngine* engine = SvgEngine::TryGet();
  SvgRenderJob* job = engine ? engine->GetRenderJob(document_, screen.width, screen.height, scale) : nullptr;
  if (!job) return;
  // A job that no longer reports here is new, or was reset: nothing of a run is under way for this picture.
  if (job->listener() != this) {
    render_state_ = RenderState::Idle;
    pending_ = {};
  }
  // In the pixels of the screen, which parts painted at different times must share: scaling a part of the picture
  // on its own would round its edges to other pixels than the rest.
  const Rect frame = device.ScaleRectToScreen(viewport);
  const Rect local = device.ScaleRectToScreen(visible).Offset(-frame.Origin()).Intersection(Rect::At({}, screen));
  if (local.IsEmpty()) return;
  if (!job->IsComplete() && !job->render_rect().Contains(local)) pending_ = pending_.Union(local);
  const PaintCall call{device, viewport, local};
  struct Painting {
    const PaintCall*& current;
    ~Painting() { current = nullptr; }
  } const painting{painting_ = &call};
  switch (render_state_) {
    case RenderState::Rendering:
      if (job->IsBetweenSlices()) {
        Blit(call, *job, local);
        return;
      }
      // A run that failed on its way left nothing to wait for.
      render_state_ = RenderState::Idle;
      break;
    // Finishing reports the area, which is shown then.
    case RenderState::AreaReady: IgnoreStatus(job->Render(ComputeRootStyle())); return;
    case RenderState::Idle: break;
  }
  const LayoutProperties* root_style = ComputeRootStyle();
  if (IsError(job->FindChangedAreas(root_style))) return;
  // What changed beyond the part painted now is shown by another paint.
  Rect changed;
  job->invalid_area().TakeChangedUnion(changed);
  if (!changed.IsEmpty() && !local.Contains(changed)) Repaint();
  if (job->mode() != SvgRenderMode::TimeSliced) {
    job->SetListener(nullptr);
    job->Stop();
    job->SetMode(SvgRenderMode::TimeSliced);
  }
  // After a change cut a run short, the next one is drawn whole, or a document that keeps changing would never be.
  job->SetTimeBudget(!document_.render_cancelled());
  job->SetProgressReports(true);
  document_.SetRenderingStarted(GetRuntimeMS());
  if (IsError(job->SetRenderRect(local))) return;
  job->SetListener(this);
  render_state_ = RenderState::Rendering;
  if (SvgCanvas* canvas = job->canvas()) canvas->EndHitTest();
  const Status status = job->Render(root_style);
  // Until the run ends, the last complete picture stays in view.
  if (status == SVG_STATUS_TIMEOUT) Blit(call, *job, local);
}

void SvgDocumentImage::Blit(const PaintCall& call, SvgRenderJob& job, const Rect& area) {
  SvgEngine* engine = SvgEngine::TryGet();
  if (!engine || !job.canvas() || area.IsEmpty()) return;
  // One bitmap serves every paint of every picture: a frame of an animation allocates nothing.
  if (Bitmap* bitmap = engine->EnsureRenderBitmap(area.GetSize())) return BlitPiece(call, job, area, *bitmap);

  // Memory is short for the whole area: it is drawn in pieces of the shared bitmap as it is, or without one, of the
  // largest band of the area's width that can be had.
  constexpr int kLeastBandHeight = 32;
  std::unique_ptr<Bitmap> band;
  Bitmap* pieces = engine->GetRenderBitmap();
  for (int height = area.height / 2; !pieces && height >= kLeastBandHeight; height /= 2) {
    band = Bitmap::Create({area.width, height});
    pieces = band.get();
  }
  if (!pieces || pieces->Width() <= 0 || pieces->Height() <= 0) return RecordStatusCondition(STATUS_NO_MEMORY);
  for (int y = area.y; y < area.Bottom(); y += pieces->Height()) {
    for (int x = area.x; x < area.Right(); x += pieces->Width()) {
      const Rect piece{x, y, std::min(pieces->Width(), area.Right() - x),
                       std::min(pieces->Height(), area.Bottom() - y)};
      BlitPiece(call, job, piece, *pieces);
    }
  }
  RecordStatusCondition(STATUS_SOFT_NO_MEMORY);
}

void SvgDocumentImage::BlitPiece(const PaintCall& call, SvgRenderJob& job, const Rect& area, Bitmap& bitmap) {
  const Rect shown = Rect::At({}, area.GetSize());
  bitmap.Fill(0, shown);
  if (!job.GetBitmap(area, bitmap)) return;
  const PaintDevice::UnscaledState unscaled = call.device.PushUnscaledState(call.viewport);
  call.device.BlitImage(bitmap, shown, area.Offset(unscaled.screen_rect.Origin()));
  call.device.PopUnscaledState(unscaled);
}

void SvgDocumentImage::Flush() {
  if (std::exchange(pending_, Rect{}).IsEmpty()) return;
  Repaint();
}

void SvgDocumentImage::Repaint() {
  // The device takes what is asked for within the area it paints now as part of this pass, which is over for the
  // picture: a run that ended undrawn, or a part left for later, would then never be shown.
  if (painting_) {
    PaintDevice& device = painting_->device;
    device.GetRepaints().AddDeferredArea(painting_->viewport.Offset(device.GetTranslation()));
    return;
  }
  LogicalDocument* document = document_.logical_document();
  FramesDocument* frames_document = document ? document->frames_document() : nullptr;
  LayoutBox* box = document_.root().layout_box();
  if (frames_document && box) box->Invalidate(*frames_document);
}

bool SvgDocumentImage::IsOriginClean() { return SvgLoadsOnlyOwnImages(GetRootElement()); }

std::unique_ptr<Bitmap> SvgDocumentImage::RenderToBitmap(Size size) {
  const Dimensions dimensions = GetDimensions();
  const Size own{dimensions.width.value_or(kDefaultSize.width), dimensions.height.value_or(kDefaultSize.height)};
  const Size ratio = dimensions.ratio.IsEmpty() ? own : dimensions.ratio;
  if (size.width < 0 && size.height < 0) size = own;
  if (size.width < 0)
    size.width =
        SaturateCast<int>(std::round(static_cast<double>(size.height) * ratio.width / std::max(ratio.height, 1)));
  if (size.height < 0)
    size.height =
        SaturateCast<int>(std::round(static_cast<double>(size.width) * ratio.height / std::max(ratio.width, 1)));
  if (size.width <= 0 || size.height <= 0) return nullptr;

  SvgRenderJob job;
  if (IsError(job.Init(&document_, size.width, size.height, 1.0f))) return nullptr;
  document_.InvalidateAll();
  const Rect whole = Rect::At({}, size);
  if (IsError(job.SetRenderRect(whole)) || IsError(job.InvalidateOutsideRenderRect())) return nullptr;
  if (IsError(job.Render(ComputeRootStyle())) || !job.canvas()) return nullptr;
  std::unique_ptr<Bitmap> bitmap = Bitmap::Create(size);
  if (bitmap) job.canvas()->CopyToBitmap(whole, *bitmap);
  document_.InvalidateAll();
  return bitmap;
}

void SvgDocumentImage::OnAreaRendered(SvgCanvas&, const Rect& area) {
  SvgRenderJob* job = document_.GetRenderJob();
  if (!job) return;
  if (painting_ && (painting_->area.Contains(area) ||
                    (render_state_ == RenderState::AreaReady && painting_->area.SharesPixel(area)))) {
    // Only the render rectangle is drawn; the rest of the paint area is drawn by the paint that follows.
    Blit(*painting_, *job, painting_->area.Intersection(area));
    document_.NotePainted(GetRuntimeMS());
    if (!area.Contains(painting_->area)) pending_ = pending_.Union(painting_->area);
  } else if (!painting_ && document_.root().layout_box()) {
    // Finished between paints: the next paint shows it.
    render_state_ = RenderState::AreaReady;
    Repaint();
    return;
  } else if (painting_) {
    pending_ = pending_.Union(painting_->area);
  }
  render_state_ = RenderState::Idle;
  document_.SetRenderCancelled(false);
  job->SetListener(nullptr);
  job->Stop();
  Flush();
}

void SvgDocumentImage::OnInvalidate(SvgCanvas&, const Rect&) { Repaint(); }

void SvgDocumentImage::OnFinished() {
  render_state_ = RenderState::Idle;
  if (const SvgRenderJob* job = document_.GetRenderJob()) pending_ = pending_.Union(job->render_rect());
  Flush();
}

void SvgDocumentImage::OnAborted(Status status) {
  // A picture that memory ran out for stays undrawn, and the user hears why.
  RecordStatusCondition(status);
  render_state_ = RenderState::Idle;
  if (SvgRenderJob* job = document_.GetRenderJob()) {
    job->SetListener(nullptr);
    job->Stop();
  }
}

}  // namespace torvi
