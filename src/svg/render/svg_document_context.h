#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "document/dom_event_type.h"
#include "foundation/containers/flags.h"
#include "platform/geometry.h"
#include "svg/render/svg_element_context.h"
#include "svg/values/svg_geometry.h"

namespace torvi {

class FramesDocument;
class LogicalDocument;
class SvgImage;
class Url;
class SvgDependencyTable;
class SvgDocumentFontRegistry;
class SvgRenderJob;
class SvgTextSelection;

enum class SvgDocumentFlag : uint16_t {
  NeedsRender = 0x001,
  HasUse = 0x100,  ///< A use element has drawn a copy of another element.
  HasTref = 0x200,
  Panning = 0x400,
  FixedViewportOrigin = 0x800,
  DrawnAsImage = 0x1000,      ///< By an image element of another SVG document.
  DrawnAsAnimation = 0x2000,  ///< By an animation element of another SVG document.
};
using SvgDocumentFlags = Flags<SvgDocumentFlag>;

/// The hub of one SVG document: the element context of its outermost svg element, with the document's image, the
/// user's zoom, rotation and pan, and what rendering needs to know about the document.
class SvgDocumentContext final : public SvgElementContext {
 public:
  /// Frames are paced at this period less the median render latency.
  static constexpr int kFramePeriodMs = 35;
  static constexpr int kLatencySamples = 20;
  /// The curve tolerance in hundredths of a pixel.
  static constexpr int kDefaultTolerance = 25;
  /// A pan further than this in one step draws the whole picture again.
  static constexpr int kMaxScrollPixels = 1 << 20;
  /// The deepest an element (or text) may lie below the outermost svg, counting both, to belong to the drawing.
  /// Parsed documents never reach it, for the parser lays deeper elements side by side; a script may nest far
  /// deeper, and what lies below is not drawn, so that every walk between an element and its drawing stays short.
  static constexpr int kMaxDepth = 300;

  /// Makes the context and attaches it to `root`; null when memory is short.
  static SvgDocumentContext* Create(HtmlElement& root, LogicalDocument* document);
  ~SvgDocumentContext() override;

  SvgDocumentContext* AsDocumentContext() override { return this; }
  /// The document context of the outermost svg element above `element`, or null, as it is when the element lies
  /// deeper than `kMaxDepth` below it.
  static SvgDocumentContext* Find(const HtmlElement& element);

  HtmlElement& root() const { return root_; }
  LogicalDocument* logical_document() const;
  /// The svg now lies in `document`, whose view draws and repaints it.
  void MoveToDocument(LogicalDocument* document);
  SvgImage* image() const { return image_.get(); }
  void SetImage(std::unique_ptr<SvgImage> image);
  /// The render job that the engine keeps for this document; null when it has none.
  SvgRenderJob* GetRenderJob() const;

  bool HasFlag(SvgDocumentFlag flag) const { return flags_.Has(flag); }
  void SetFlag(SvgDocumentFlag flag, bool on = true) { flags_.Set(flag, on); }

  /// Some element of the document has externalResourcesRequired, so that what it holds is drawn only once loaded;
  /// looked for in the tree when not known.
  bool HasResourceRequirements();
  void NoteResourceRequirements() { has_resource_requirements_ = true; }
  /// Elements came that may have the attribute: it is looked for again when next needed.
  void ForgetResourceRequirements() {
    if (has_resource_requirements_ == false) has_resource_requirements_.reset();
  }

  int tolerance() const { return tolerance_; }
  void SetTolerance(int tolerance) { tolerance_ = tolerance; }
  float scale() const { return scale_; }
  /// Stores the zoom and invalidates the whole document.
  void SetScale(float scale);
  float rotation() const { return rotation_; }
  void SetRotation(float degrees);
  SvgPoint pan() const { return pan_; }
  void SetPan(SvgPoint pan);
  /// Where the pointer that pans was last, in the coordinates of the document that shows the picture.
  SvgPoint pan_anchor() const { return pan_anchor_; }
  void SetPanAnchor(SvgPoint point) { pan_anchor_ = point; }
  /// Moves the pan by the pointer's way from the anchor on the axes asked for, and takes the point as the anchor.
  /// The axes along which a pan follows the pointer.
  struct PanAxes {
    bool x = false;
    bool y = false;
  };
  void PanTo(SvgPoint point, PanAxes axes);
  /// The view of the picture moved by (dx, dy) pixels of its render job, so what is drawn moves by (-dx, -dy): the
  /// pixels drawn already move with it and only the strips that come into view are drawn again. Without a drawn
  /// picture all of it is drawn again.
  void OnScroll(int dx, int dy);
  /// The user's zoom, rotation and pan as one matrix.
  SvgMatrix GetUserTransform() const;
  /// Where the root's user space lands in the pixels of a render job at `scale`: the user transform, then the scale.
  SvgMatrix GetCanvasTransform(float scale) const;
  /// The fragment that names the view shown, when the user went to one after the document was loaded.
  const std::optional<WideString>& view_fragment() const { return view_fragment_; }
  void SetViewFragment(WideView fragment) { view_fragment_ = WideString(fragment); }
  /// The image, animation or foreignObject of another drawing that draws this document at the moment, or null.
  /// Its preserveAspectRatio places the drawing in the area it gives.
  HtmlElement* drawn_by() const { return drawn_by_; }
  void SetDrawnBy(HtmlElement* element) { drawn_by_ = element; }

  double start_time() const { return start_time_; }
  void SetStartTime(double milliseconds) { start_time_ = milliseconds; }
  /// The document time of the animations in milliseconds at clock time `now`: 0 before they started, the time they
  /// stopped at while paused.
  int64_t AnimationTime(double now) const;
  /// The document time up to which the begins, ends and repeats of its animations were told as events.
  std::optional<int64_t> timing_events_sent() const { return timing_events_sent_; }
  /// A begin, end or repeat told at that very time. An event can still begin an animation at the time of the last
  /// frame, so those told then are kept to tell only the new ones at the next frame.
  struct SentTimingEvent {
    const HtmlElement* element;
    DomEventType type;
    bool operator==(const SentTimingEvent&) const = default;
  };
  const std::vector<SentTimingEvent>& timing_events_at_sent_time() const { return timing_events_at_sent_time_; }
  void SetTimingEventsSent(int64_t time, std::vector<SentTimingEvent> told_at_time) {
    timing_events_sent_ = time;
    timing_events_at_sent_time_ = std::move(told_at_time);
  }
  /// Moves the animation clock to `time`, paused or not; starts it when it has not started.
  void SeekAnimations(int64_t time, double now);
  bool animations_paused() const { return paused_at_ >= 0; }
  /// Stops the clock where it is, or lets it run on from there.
  void PauseAnimations(bool pause, double now);
  /// The same while the document is not shown: showing it again resumes only what hiding it paused.
  void PauseAnimationsForView(bool hidden, double now);
  /// When the render now running began, for its progress reports.
  double rendering_started() const { return rendering_started_; }
  void SetRenderingStarted(double milliseconds) { rendering_started_ = milliseconds; }

  /// The period less the median latency: 1 for slow documents, at most 35.
  int GetFrameDelay() const;
  /// The time from the last request to draw the picture again to the paint that follows is a sample of the latency.
  void NoteRepaintRequested(double now) { repaint_requested_at_ = now; }
  void NotePainted(double now);

  /// The document is about to change: a render that runs in slices is stopped, since its walk holds nodes that
  /// the change may free, and all of the picture is drawn again, at once.
  void CancelRendering();
  /// The last render run was stopped by a change, so the next one does not stop for its time budget.
  bool render_cancelled() const { return render_cancelled_; }
  void SetRenderCancelled(bool cancelled) { render_cancelled_ = cancelled; }

  /// Marks the document for rendering again and asks the engine's job to redraw `area` (everything when empty).
  void InvalidateAll();
  /// The element changed: its old screen rectangle and its new one are drawn again.
  void InvalidateElement(HtmlElement& element);

  /// Which elements refer to which, kept by the manager of the document that holds the picture; made when `make`
  /// asks for it. Null when there is none, or the root is in no document.
  SvgDependencyTable* GetDependencyTable(bool make = false) const;
  /// Records that `dependent` refers to `target`, so that it is drawn again when `target` changes.
  void AddDependency(HtmlElement& dependent, HtmlElement& target);
  /// Removes the instance elements below `receiver` (a use, or the element that stands for one inside another
  /// use's instance), so that the next paint builds them again; where they were drawn is drawn again.
  void DropUseInstance(HtmlElement& receiver);
  /// Drops the instances of every use that refers to `element` or to one of its ancestors, and of the uses that
  /// refer to those uses in turn.
  void RebuildUsesOf(HtmlElement& element);
  /// Drops every instance of the document, for a change (such as an id) after which any reference may resolve anew.
  void DropAllUseInstances();

  /// A walk over the tree holds its nodes on its stack: while one runs, instances that are to be dropped stay, and
  /// all of them are dropped when the last walk ends. A picture decoded while it is drawn reports its load then.
  class WalkScope {
   public:
    explicit WalkScope(SvgDocumentContext* document) : document_(document) {
      if (document_) ++document_->walks_;
    }
    ~WalkScope() {
      if (document_) document_->EndWalk();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    SvgDocumentContext* document_;
  };

  /// The element with the id `fragment` in the document at `url`: this one, one that shows this one, or another
  /// loaded into a hidden frame for it. Null while that document has not arrived; `referencing` is then recorded as
  /// depending on the frame's element, and is drawn again when the document is there.
  HtmlElement* ResolveReference(HtmlElement& referencing, const Url& url, WideView fragment);
  /// The root element of the document at `url` that `referencing` (an image) shows; null while it has not arrived,
  /// and for this document or one that shows it, which would draw themselves inside themselves.
  HtmlElement* ResolveExternalDocument(HtmlElement& referencing, const Url& url);
  /// The element whose hidden frame loads the document at `url` for this one: image and foreignObject elements
  /// load their own, other references share one per address, made on first use. Null when no frame can be made.
  HtmlElement* GetExternalHolder(const Url& url, HtmlElement& referencing);
  /// The document of a hidden frame has arrived at `target`, the element that shows it or the root for the frames
  /// that references share: what refers into other documents is drawn again.
  void OnResourceLoaded(FramesDocument& frames, HtmlElement& target);
  /// Whether the element is a hidden frame's holder that this document made.
  static bool IsExternalHolder(const HtmlElement& element);

  /// Counts instance elements made (positive) or freed; false, counting nothing, when the document would hold more
  /// than it may.
  bool CountInstanceElements(int change);

  /// The fonts that the document defines, gathered on first use; null when memory is short.
  SvgDocumentFontRegistry* GetFontRegistry();
  /// A font element changed: the fonts are gathered again when next asked for.
  void DropFontRegistry();
  /// The selected text of the document; null when memory is short.
  SvgTextSelection* GetTextSelection();
  SvgTextSelection* text_selection() const { return text_selection_.get(); }

 private:
  SvgDocumentContext(HtmlElement& root, LogicalDocument* document);
  /// Has the document's manager show the picture again after the frame delay.
  void RequestRepaint();
  void EndWalk();

  HtmlElement& root_;
  LogicalDocument* document_;
  std::unique_ptr<SvgImage> image_;
  SvgDocumentFlags flags_ = SvgDocumentFlag::NeedsRender;
  int tolerance_ = kDefaultTolerance;
  float scale_ = 1.0f;
  float rotation_ = 0;
  SvgPoint pan_;
  double start_time_ = -1.0;
  std::optional<int64_t> timing_events_sent_;
  std::vector<SentTimingEvent> timing_events_at_sent_time_;
  int64_t paused_at_ = -1;
  bool paused_for_view_ = false;
  SvgPoint pan_anchor_;
  std::optional<WideString> view_fragment_;
  HtmlElement* drawn_by_ = nullptr;
  double rendering_started_ = 0;
  bool render_cancelled_ = false;
  float latencies_[kLatencySamples] = {};
  int latency_count_ = 0;
  std::optional<double> repaint_requested_at_;
  int instance_elements_ = 0;
  int walks_ = 0;
  bool drop_instances_after_walks_ = false;
  std::optional<bool> has_resource_requirements_;
  int latency_next_ = 0;
  std::unique_ptr<SvgDocumentFontRegistry> font_registry_;
  std::unique_ptr<SvgTextSelection> text_selection_;
  mutable std::unique_ptr<SvgDependencyTable> own_dependencies_;
};

}  // namespace torvi
