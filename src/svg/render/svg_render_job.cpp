/*
 * Draws the invalid parts of an SVG document into a canvas and keeps account of what remains to be
 * drawn. SetRenderRect clips the invalid area to the requested rectangle and fills work_, whose
 * rectangles Render then takes from the back: each is cleared, walked by traversal_ and removed
 * from the invalid area once its walk has ended. Synchronous mode does this in one loop, while
 * time-sliced mode runs a state machine over step_ that posts itself a message whenever a walk
 * times out. Meanwhile display_bitmap_ holds the previous picture. Init must come first, and
 * FindChangedAreas, when used, before SetRenderRect.
 */
#include "svg/render/svg_render_job.h"

#include <algorithm>
#include <new>

#include "foundation/messages/message_handler.h"
#include "foundation/time/clock.h"
#include "images/bitmap.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_filters.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/svg_messages.h"
#include "svg/values/svg_status.h"

namespace torvi {

namespace {

// Widened before multiplying: 65536 by 65536 pixels would overflow an int.
int64_t Area(const Rect& rect) { return int64_t{rect.width} * rect.height; }

/// Transparent white, so that what is left unpainted blends like the page behind it.
constexpr Pixel kCleared = 0x00FFFFFF;

}  // namespace

// Defined here and not in the header, where SvgCanvas and Bitmap are only declared: the unique_ptr
// members need the complete types.
SvgRenderJob::SvgRenderJob() = default;

SvgRenderJob::~SvgRenderJob() {
  // Whoever listened may be going away too: the job stops without telling.
  listener_ = nullptr;
  Stop();
  // Stop cancels the callback only in time-sliced mode, and the mode may have been switched since
  // the message was posted. None may arrive for a destroyed job.
  Unschedule();
}

Status SvgRenderJob::Init(SvgDocumentContext* document, int width, int height, float scale) {
  if (!document || width <= 0 || height <= 0) return STATUS_ERROR;
  document_ = document;
  // A scale of zero, a negative one or NaN becomes 1, since ResetCanvasState divides by it.
  scale_ = scale > 0 ? scale : 1.0f;
  invalid_area_.SetBounds({0, 0, width, height});
  RETURN_IF_ERROR(SvgCanvas::Create({width, height}, canvas_));
  return invalid_area_.Reset();
}

Status SvgRenderJob::SetRenderRect(const Rect& area) {
  render_rect_ = area;
  SvgBeginFilterWork();
  if (canvas_) RETURN_IF_ERROR(canvas_->PrepareTarget(area));
  idle_ = false;
  // A run that finished leaves its step there; the new area is a new run.
  if (step_ == Step::Finish) step_ = Step::Prepare;
  // The copy must be taken now, before the first slice clears its part of the canvas.
  if (mode_ == SvgRenderMode::TimeSliced) RETURN_IF_ERROR(MakeDisplayBitmap());
  return CollectRects();
}

Status SvgRenderJob::MakeDisplayBitmap() {
  display_bitmap_.reset();
  if (!canvas_ || render_rect_.IsEmpty()) return STATUS_OK;
  // The bitmap is as large as the render rectangle, and its (0, 0) is that rectangle's origin;
  // GetBitmap relies on this.
  std::unique_ptr<Bitmap> bitmap = Bitmap::Create(render_rect_.GetSize());
  if (!bitmap) return STATUS_NO_MEMORY;
  canvas_->CopyToBitmap(render_rect_, *bitmap, render_rect_.Origin());
  display_bitmap_ = std::move(bitmap);
  return STATUS_OK;
}

bool SvgRenderJob::GetBitmap(const Rect& area, Bitmap& into) const {
  if (mode_ != SvgRenderMode::TimeSliced || step_ == Step::Finish || !display_bitmap_) {
    if (!canvas_) return false;
    canvas_->CopyToBitmap(area, into, area.Origin());
    return true;
  }
  // With a render rectangle {100,100,200,200} and an area {50,50,100,100}, `shown` is
  // {100,100,50,50}, `source` {0,0,50,50} and `target` {50,50,50,50}.
  const Rect shown = area.Intersection(render_rect_);
  if (shown.IsEmpty()) return false;
  const Rect source = shown.Offset(-render_rect_.x, -render_rect_.y);
  // `shown` lies inside `area`, so a smaller `into` cuts `target` only at the right and bottom,
  // and `source` needs no shift to match.
  const Rect target = shown.Offset(-area.x, -area.y).Intersection(into.Bounds());
  for (int y = target.y; !target.IsEmpty() && y < target.Bottom(); ++y) {
    const auto row = display_bitmap_->Row(source.y + (y - target.y));
    std::copy_n(row.begin() + source.x, target.width, into.Row(y).begin() + target.x);
  }
  return true;
}

Status SvgRenderJob::CollectRects() {
  SvgRectList& invalid = invalid_area_.invalid();
  // Joined first, so that fewer pieces reach the work list. The invalid area keeps them all until
  // RunSlice removes what was drawn.
  invalid.Merge();
  if (!invalid.ClipTo(render_rect_, work_)) return STATUS_NO_MEMORY;
  MergeRects(work_);
  return STATUS_OK;
}

void SvgRenderJob::MergeRects(std::vector<Rect>& rects) {
  const size_t n = rects.size();
  if (n <= 1) return;
  // The first four places get the rectangles with the extreme edges.
  const auto better = [](size_t place, const Rect& candidate, const Rect& current) {
    switch (place) {
      case 0: return candidate.x < current.x;
      case 1: return candidate.y < current.y;
      case 2: return candidate.Right() > current.Right();
      default: return candidate.Bottom() > current.Bottom();
    }
  };
  // Each place picks among the rectangles that earlier places left over, so one rectangle cannot
  // fill two places. With four or fewer this only reorders them.
  for (size_t place = 0; place < std::min<size_t>(4, n); ++place) {
    size_t chosen = place;
    for (size_t i = place + 1; i < n; ++i)
      if (better(place, rects[i], rects[chosen])) chosen = i;
    std::swap(rects[place], rects[chosen]);
  }
  // The others join whichever of the four grows least.
  for (size_t i = 4; i < rects.size(); ++i) {
    size_t best = 0;
    int64_t growth = INT64_MAX;
    for (size_t j = 0; j < 4; ++j) {
      const int64_t grown = Area(rects[j].Union(rects[i])) - Area(rects[j]);
      if (grown < growth) {
        growth = grown;
        best = j;
      }
    }
    // The place grows at once, and the next rectangle is measured against its new size.
    rects[best] = rects[best].Union(rects[i]);
  }
  if (rects.size() > 4) rects.resize(4);
  while (rects.size() >= 2) {
    size_t best_i = 0, best_j = 1;
    int64_t least = INT64_MAX;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        // Waste is what the union covers beyond the two areas, and is negative for a large
        // overlap. {0,0,10,10} and {110,0,10,10} waste 1200 - 200 = 1000 pixels and merge;
        // {0,0,10,10} and {490,490,10,10} waste 250000 - 200 = 249800 and stay apart.
        const int64_t waste = Area(rects[i].Union(rects[j])) - Area(rects[j]) - Area(rects[i]);
        if (waste < least) {
          least = waste;
          best_i = i;
          best_j = j;
        }
      }
    if (least > kMaxMergeWaste) break;
    rects[best_i] = rects[best_i].Union(rects[best_j]);
    rects.erase(rects.begin() + static_cast<ptrdiff_t>(best_j));
  }
}

Status SvgRenderJob::Render(const LayoutProperties* root_style) {
  if (!document_ || !canvas_) return STATUS_OK;
  switch (mode_) {
    case SvgRenderMode::Synchronous: return RenderAll(root_style);
    case SvgRenderMode::TimeSliced: return RenderStep(root_style);
  }
  return STATUS_ERROR;
}

void SvgRenderJob::ResetCanvasState() {
  canvas_->Reset(document_->tolerance());
  canvas_->values.transform = document_->GetCanvasTransform(scale_);
  canvas_->SetElement(nullptr);
  canvas_->SetHitElement(nullptr);
  // The viewport is in user units: 800 pixels at a scale of 2 give 400.
  viewport_ = {static_cast<float>(size().width) / scale_, static_cast<float>(size().height) / scale_};
}

Status SvgRenderJob::FindChangedAreas(const LayoutProperties* root_style) {
  if (!document_ || !canvas_ || !document_->HasFlag(SvgDocumentFlag::NeedsRender) || traversal_.IsResuming())
    return STATUS_OK;
  // Cleared before the walk, so that a change made during it can set the flag again.
  document_->SetFlag(SvgDocumentFlag::NeedsRender, false);
  // All of a new picture is to be drawn.
  const std::vector<Rect>& invalid = invalid_area_.invalid().rects();
  // Only a single rectangle equal to the bounds counts; pieces that together cover them still lead
  // to the walk.
  if (std::find(invalid.begin(), invalid.end(), invalid_area_.bounds()) != invalid.end()) return STATUS_OK;
  ResetCanvasState();
  canvas_->BeginBoundsOnly();
  // A traversal of its own, run without a time limit, leaves traversal_ alone and always ends
  // within this call.
  SvgTraversal walk;
  Status status = walk.SetUpPaint(document_->root(), document_, canvas_.get(), &viewport_, nullptr,
                                  SvgVisitFlag::FindChanged, &invalid_area_);
  if (IsOk(status)) status = walk.Run(false, root_style);
  canvas_->EndHitTest();
  if (IsOk(status) || status == SVG_STATUS_NOT_RENDERED) return STATUS_OK;
  // A walk cut short may have missed an element that changed: all of the picture is drawn again.
  RETURN_IF_ERROR(invalid_area_.Reset());
  return status;
}

Status SvgRenderJob::PrepareSlice(const Rect& rect) {
  canvas_->FillRect(kCleared, &rect);
  ResetCanvasState();
  return traversal_.SetUpPaint(document_->root(), document_, canvas_.get(), &viewport_, nullptr,
                               SvgVisitFlag::RecordScreenRects, &invalid_area_);
}

Status SvgRenderJob::RunSlice(const Rect& rect, const LayoutProperties* root_style) {
  canvas_->SetClipRect(rect);
  // While this is set, Stop only leaves a request, which RenderStep reads after the slice. The
  // flags below are cleared here, so they speak of this slice alone.
  slice_running_ = true;
  stop_requested_ = false;
  abandon_cut_walk_ = false;
  const Status status = traversal_.Run(mode_ == SvgRenderMode::TimeSliced && time_budget_,
                                       traversal_.IsResuming() ? nullptr : root_style);
  slice_running_ = false;
  canvas_->SetClipRect({0, 0, canvas_->width(), canvas_->height()});
  // The rectangle stays invalid after a time-out: it counts as drawn only when its walk has ended.
  if (status == SVG_STATUS_TIMEOUT) return status;
  if (!traversal_.IsResuming() && !invalid_area_.invalid().Remove(rect)) return STATUS_NO_MEMORY;
  return IsError(status) && status != SVG_STATUS_NOT_RENDERED ? status : STATUS_OK;
}

// Adds the whole picture and cuts the render rectangle out: bounds of 800 by 600 with
// {0,0,800,200} rendered leave {0,200,800,400}. Invalid parts inside the render rectangle are
// forgotten as well, so rendering calls this only once they are drawn.
Status SvgRenderJob::InvalidateOutsideRenderRect() {
  if (!invalid_area_.invalid().Add(invalid_area_.bounds())) return STATUS_NO_MEMORY;
  return invalid_area_.invalid().Remove(render_rect_) ? STATUS_OK : STATUS_NO_MEMORY;
}

Status SvgRenderJob::RenderAll(const LayoutProperties* root_style) {
  Status result = STATUS_OK;
  while (!work_.empty()) {
    const Rect rect = work_.back();
    result = PrepareSlice(rect);
    if (IsOk(result)) result = RunSlice(rect, root_style);
    work_.pop_back();
    if (IsError(result)) {
      Stop();
      return result;
    }
  }
  // Only the render rectangle was drawn; the rest of the document is still to be drawn when it is shown.
  const Rect drawn = render_rect_;
  if (drawn != invalid_area_.bounds()) RETURN_IF_ERROR(InvalidateOutsideRenderRect());
  Finish();
  return STATUS_OK;
}

// One call may draw several rectangles: a walk that ends in time leads straight to the next, and
// only a time-out hands control back to the message loop before the work is done.
Status SvgRenderJob::RenderStep(const LayoutProperties* root_style) {
  for (;;) {
    switch (step_) {
      case Step::Prepare:
        if (work_.empty()) {
          if (render_rect_ != invalid_area_.bounds()) RETURN_IF_ERROR(InvalidateOutsideRenderRect());
          // Set before Finish runs, so that a listener asking for pixels in OnAreaRendered gets
          // the new canvas and not the old picture.
          step_ = Step::Finish;
          break;
        }
        RETURN_IF_ERROR(PrepareSlice(work_.back()));
        // Taken after the canvas state is reset and before the walk saves any of its own, this is
        // the depth to which Stop unwinds.
        paint_depth_ = canvas_->depth();
        step_ = Step::Run;
        break;
      case Step::Run: {
        const Status status = RunSlice(work_.back(), root_style);
        if (status == SVG_STATUS_TIMEOUT) {
          // A run that cannot go on is ended, or the picture would wait for it for ever.
          if (const Status posted = ScheduleContinue(); IsError(posted)) {
            Stop();
            return posted;
          }
          // Comes after scheduling on purpose: Stop also cancels the message just posted.
          if (stop_requested_ || abandon_cut_walk_) Stop();
          return status;
        }
        if (IsError(status)) {
          if (listener_) listener_->OnAborted(status);
          if (stop_requested_) Stop();
          return status;
        }
        work_.pop_back();
        step_ = Step::Prepare;
        if (stop_requested_) {
          Stop();
          return STATUS_OK;
        }
        break;
      }
      case Step::Finish: Finish(); return STATUS_OK;
    }
  }
}

void SvgRenderJob::Finish() {
  if (canvas_) canvas_->DropClearLayer();
  // The job still uses its members after this call, so the listener must not destroy it there.
  if (listener_ && canvas_) listener_->OnAreaRendered(*canvas_, render_rect_);
  if (mode_ == SvgRenderMode::TimeSliced) {
    display_bitmap_.reset();
    Unschedule();
  }
}

void SvgRenderJob::ReportProgress() {
  if (!progress_reports_ || !listener_ || !document_ || !canvas_) return;
  // Measured from the start of the document's rendering, not of this slice, so a long run reports
  // after each later time-out.
  if (GetRuntimeMS() - document_->rendering_started() > kProgressAfterMs)
    listener_->OnInvalidate(*canvas_, render_rect_);
}

Status SvgRenderJob::ScheduleContinue() {
  MessageHandler* handler = MainMessageHandler();
  if (!handler) return STATUS_ERROR;
  // The callback is registered once per run, while the message is posted anew for every slice. If
  // posting fails, scheduled_ stays set, and the caller's Stop undoes the registration.
  if (!scheduled_) {
    handler->SetCallBack(this, SVG_MSG_RENDER_SLICE, ToMessageParam(this));
    scheduled_ = true;
  }
  return PostDelayedMessage(handler, SVG_MSG_RENDER_SLICE, ToMessageParam(this), 0, 1) ? STATUS_OK : STATUS_NO_MEMORY;
}

void SvgRenderJob::Unschedule() {
  if (!scheduled_) return;
  scheduled_ = false;
  if (MessageHandler* handler = MainMessageHandler()) {
    handler->UnsetCallBacks(this);
    RemoveDelayedMessage(handler, SVG_MSG_RENDER_SLICE, ToMessageParam(this), 0);
  }
}

void SvgRenderJob::Stop() {
  // RenderStep and RenderAll still hold the back of work_ during a slice and the walk is on the
  // call stack, so neither may be cleared yet.
  if (slice_running_) {
    stop_requested_ = true;
    return;
  }
  work_.clear();
  idle_ = true;
  if (canvas_) canvas_->DropClearLayer();
  if (mode_ == SvgRenderMode::TimeSliced) {
    // The states that the elements open on the walk's stack saved on the canvas go with the walk.
    if (traversal_.IsResuming() && canvas_)
      while (canvas_->depth() > paint_depth_) IgnoreStatus(canvas_->Pop());
    // Only after the pops above, which depend on the walk still being suspended.
    traversal_.Reset();
    step_ = Step::Prepare;
    Unschedule();
  }
  if (listener_) listener_->OnFinished();
}

Status SvgRenderJob::Scroll(int dx, int dy) {
  if (canvas_) RETURN_IF_ERROR(canvas_->MoveTarget(dx, dy));
  // The invalid rectangles move with the pixels, or they would mark the wrong part of the picture.
  invalid_area_.Offset(dx, dy);
  return STATUS_OK;
}

void SvgRenderJob::HandleCallback(MessageId message, MessageParam par1, MessageParam) {
  if (message != SVG_MSG_RENDER_SLICE || par1 != ToMessageParam(this)) return;
  // No root style is kept between slices, so a walk begun from here starts with null. A partial
  // picture is offered only after a time-out, since a finished run has reported through Finish.
  if (RenderStep(nullptr) == SVG_STATUS_TIMEOUT) ReportProgress();
}

}  // namespace torvi
