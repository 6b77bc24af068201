#pragma once

#include <memory>
#include <vector>

#include "foundation/messages/message_object.h"
#include "platform/geometry.h"
#include "svg/render/svg_invalid_area.h"
#include "svg/render/svg_traversal.h"
#include "svg/render/svg_visitor.h"

namespace torvi {

class Bitmap;
class LayoutProperties;
class SvgCanvas;
class SvgDocumentContext;

/// Who hears how a render job goes: the SVG image that shows the document.
class SvgRenderJobListener {
 public:
  virtual void OnAreaRendered(SvgCanvas& canvas, const Rect& area) = 0;
  /// Shows the partial picture of a long render.
  virtual void OnInvalidate(SvgCanvas& canvas, const Rect& area) = 0;
  virtual void OnFinished() = 0;
  virtual void OnAborted(Status status) = 0;

 protected:
  ~SvgRenderJobListener() = default;
};

enum class SvgRenderMode : uint8_t { Synchronous = 0, TimeSliced = 1 };

/// Renders an SVG document into the bitmap of its canvas, only the areas that became invalid, either at once or in
/// slices of about 100 ms that continue on SVG_MSG_RENDER_SLICE.
class SvgRenderJob final : public MessageObject {
 public:
  /// Rendering longer than this shows what is there so far.
  static constexpr double kProgressAfterMs = 1000.0;
  /// Pairs of invalid rectangles are merged while the union wastes no more than this many pixels.
  static constexpr int64_t kMaxMergeWaste = 39999;

  SvgRenderJob();
  ~SvgRenderJob() override;

  /// STATUS_ERROR without a document or for a size that is not positive.
  [[nodiscard]] Status Init(SvgDocumentContext* document, int width, int height, float scale);
  SvgDocumentContext* document() const { return document_; }
  SvgCanvas* canvas() const { return canvas_.get(); }
  float scale() const { return scale_; }
  Size size() const { return invalid_area_.bounds().GetSize(); }
  SvgInvalidArea& invalid_area() { return invalid_area_; }
  void SetListener(SvgRenderJobListener* listener) { listener_ = listener; }
  SvgRenderJobListener* listener() const { return listener_; }

  void SetMode(SvgRenderMode mode) { mode_ = mode; }
  SvgRenderMode mode() const { return mode_; }
  /// A time-sliced job stops its walks after their budget.
  void SetTimeBudget(bool on) { time_budget_ = on; }
  void SetProgressReports(bool on) { progress_reports_ = on; }
  bool IsIdle() const { return idle_; }
  bool IsComplete() const { return step_ == Step::Finish || (work_.empty() && !slice_running_); }
  /// A time-sliced run is under way between two slices: its walk holds nodes of the document, which must not
  /// change until the run is stopped.
  bool IsBetweenSlices() const { return !slice_running_ && (traversal_.IsResuming() || scheduled_); }
  bool IsSliceRunning() const { return slice_running_; }
  /// The document changed while a slice runs (what the walk itself set off): should the slice run out of time, its
  /// walk is not resumed, since the nodes on its stack may be gone, and the run stops.
  void AbandonCutWalk() { abandon_cut_walk_ = slice_running_; }

  /// The area to render, in the document's pixels; collects its invalid parts as the work to do.
  [[nodiscard]] Status SetRenderRect(const Rect& area);
  const Rect& render_rect() const { return render_rect_; }
  /// Marks invalid where the elements that changed since the last render are drawn now, by a walk that only measures
  /// them: an element that a script added was never drawn, so nothing else says where it goes. Only while the
  /// document needs rendering and no slice is pending; then before SetRenderRect.
  [[nodiscard]] Status FindChangedAreas(const LayoutProperties* root_style = nullptr);
  /// Renders the work list: all of it, or one slice in time-sliced mode. `root_style` may be null.
  [[nodiscard]] Status Render(const LayoutProperties* root_style = nullptr);
  /// Ends the run; during a slice, once the slice returns.
  void Stop();
  /// Moves the picture by (dx, dy) pixels.
  [[nodiscard]] Status Scroll(int dx, int dy);
  /// Marks what lies outside the render rectangle invalid.
  [[nodiscard]] Status InvalidateOutsideRenderRect();
  /// Copies the pixels to show for `area` into `into`, the area's origin at the bitmap's (0, 0): what the canvas
  /// holds, or, while a time-sliced run redraws the canvas, the last complete picture where it meets the render
  /// rectangle. False when there is nothing to show there.
  bool GetBitmap(const Rect& area, Bitmap& into) const;

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

  /// Merges neighbouring rectangles of a work list: at most four remain, then pairs whose union wastes little.
  static void MergeRects(std::vector<Rect>& rects);

 private:
  enum class Step : uint8_t { Prepare, Run, Finish };

  [[nodiscard]] Status CollectRects();
  /// Keeps what the canvas shows of the render rectangle, to be shown while the canvas is drawn again in slices.
  [[nodiscard]] Status MakeDisplayBitmap();
  [[nodiscard]] Status RenderAll(const LayoutProperties* root_style);
  [[nodiscard]] Status RenderStep(const LayoutProperties* root_style);
  void ResetCanvasState();
  [[nodiscard]] Status PrepareSlice(const Rect& rect);
  [[nodiscard]] Status RunSlice(const Rect& rect, const LayoutProperties* root_style);
  void Finish();
  void ReportProgress();
  [[nodiscard]] Status ScheduleContinue();
  void Unschedule();

  std::unique_ptr<SvgCanvas> canvas_;
  std::unique_ptr<Bitmap> display_bitmap_;
  SvgInvalidArea invalid_area_;
  SvgDocumentContext* document_ = nullptr;
  float scale_ = 1.0f;
  SvgRenderMode mode_ = SvgRenderMode::Synchronous;
  bool time_budget_ = false;
  bool progress_reports_ = false;
  bool slice_running_ = false;
  bool stop_requested_ = false;
  bool abandon_cut_walk_ = false;
  bool idle_ = true;
  bool scheduled_ = false;
  std::vector<Rect> work_;
  Rect render_rect_;
  SvgTraversal traversal_;
  SvgViewportSize viewport_;
  Step step_ = Step::Prepare;
  /// How many paint states the canvas had saved when the current rectangle's walk began.
  int paint_depth_ = 0;
  SvgRenderJobListener* listener_ = nullptr;
};

}  // namespace torvi
