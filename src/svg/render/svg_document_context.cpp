/*
 * Holds the state of one SVG picture, from its view transform and animation clock to its fonts and
 * the outside documents it refers to. A change ends up in InvalidateAll or InvalidateElement,
 * which cancel a run of drawing under way, mark what is stale and ask the document's manager for a
 * repaint. The delay of that repaint comes from latencies that NotePainted measured earlier. The
 * render job is looked up in the engine at each use and may be null. References into other
 * documents are resolved through frames attached to elements of the tree.
 */
#include "svg/render/svg_document_context.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "document/tree/element_range.h"
#include "foundation/time/clock.h"
#include "prefs/collections/display_prefs.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_image.h"
#include "svg/render/svg_references.h"
#include "svg/render/svg_render_job.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_dependency_table.h"
#include "svg/svg_document_manager.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_document_font_registry.h"
#include "svg/text/svg_editable_text.h"
#include "svg/text/svg_text_selection.h"
#include "svg/values/svg_attribute.h"
#include "url/url.h"

namespace torvi {

SvgDocumentContext::SvgDocumentContext(HtmlElement& root, LogicalDocument* document)
    : root_(root), document_(document) {
  if (const DisplayPrefs* prefs = DisplayPrefs::TryGet()) tolerance_ = prefs->Integer(DisplayPref::SvgRenderingQuality);
}

SvgDocumentContext::~SvgDocumentContext() {
  // The engine's image cache and selection may refer to this context, so both are told before the
  // members are destroyed. TryGet allows for an engine that does not exist.
  if (SvgEngine* engine = SvgEngine::TryGet()) {
    engine->ImageCacheRemove(*this);
    engine->ForgetSelection(*this);
  }
}

// The root element takes ownership, so the returned pointer must not be deleted by the caller. It
// is taken before the move empties `context`, and is null only when the allocation fails.
SvgDocumentContext* SvgDocumentContext::Create(HtmlElement& root, LogicalDocument* document) {
  std::unique_ptr<SvgDocumentContext> context(new (std::nothrow) SvgDocumentContext(root, document));
  if (!context) return nullptr;
  SvgDocumentContext* made = context.get();
  root.SetSvgContext(std::move(context));
  return made;
}

// Climbs through SVG and text nodes and keeps the last svg element met, so an element in a nested
// svg gets the context of the outermost one. The first other ancestor, such as an HTML block
// around an inline picture, ends the climb.
SvgDocumentContext* SvgDocumentContext::Find(const HtmlElement& element) {
  const HtmlElement* outermost = nullptr;
  int depth = 0;
  for (const HtmlElement* node = &element; node; node = node->parent()) {
    if (node->IsMatchingType(SvgElementType::Svg))
      outermost = node;
    else if (!node->IsSvg() && !node->IsText())
      break;
    // A chain deeper than the limit gives null even when an svg element was already found, since
    // the outermost one is then unknown.
    if (++depth > kMaxDepth) return nullptr;
  }
  if (!outermost) return nullptr;
  SvgElementContext* context = SvgElementContext::Get(*outermost);
  return context ? context->AsDocumentContext() : nullptr;
}

LogicalDocument* SvgDocumentContext::logical_document() const {
  return document_ ? document_ : root_.GetRootDocument();
}

void SvgDocumentContext::MoveToDocument(LogicalDocument* document) {
  if (document_ == document) return;
  document_ = document;
  // The image may be null or of another kind; the cast gives null for both, and nothing is moved.
  if (auto* picture = dynamic_cast<SvgDocumentImage*>(image_.get())) picture->MoveToManager();
}

void SvgDocumentContext::SetImage(std::unique_ptr<SvgImage> image) { image_ = std::move(image); }

SvgRenderJob* SvgDocumentContext::GetRenderJob() const {
  SvgEngine* engine = SvgEngine::TryGet();
  return engine ? engine->FindRenderJob(*this) : nullptr;
}

void SvgDocumentContext::SetScale(float scale) {
  scale_ = scale;
  InvalidateAll();
}

void SvgDocumentContext::SetRotation(float degrees) {
  rotation_ = degrees;
  InvalidateAll();
}

void SvgDocumentContext::SetPan(SvgPoint pan) {
  pan_ = pan;
  InvalidateAll();
}

// Pans by the distance from the anchor and moves the anchor along, so repeated calls during a drag
// each add only the newest step. With the anchor at x 100, a call with 110 pans by 10 and the next
// with 115 by 5. An axis that is switched off keeps its pan and its anchor.
void SvgDocumentContext::PanTo(SvgPoint point, PanAxes axes) {
  if (!axes.x && !axes.y) return;
  SvgPoint moved;
  if (axes.x) moved.x = point.x - pan_anchor_.x, pan_anchor_.x = point.x;
  if (axes.y) moved.y = point.y - pan_anchor_.y, pan_anchor_.y = point.y;
  pan_.x += moved.x;
  pan_.y += moved.y;
  // The pan is the last translation before the job's scale: the picture moves by it in the job's pixels, and the
  // pixels drawn already can move with it when that is a whole number of them.
  const SvgRenderJob* job = GetRenderJob();
  const float scale = job ? job->scale() : 1.0f;
  const float dx = moved.x * scale, dy = moved.y * scale;
  // Drawn pixels can only be reused for whole steps. At scale 1.5 a move of 2 is 3 pixels and can
  // scroll, while a move of 1 is 1.5 pixels and makes the picture be drawn anew. The upper bound
  // also keeps the conversion to int below in range.
  const bool whole = std::abs(dx - std::round(dx)) < 1e-3f && std::abs(dy - std::round(dy)) < 1e-3f &&
                     std::abs(dx) < static_cast<float>(kMaxScrollPixels) &&
                     std::abs(dy) < static_cast<float>(kMaxScrollPixels);
  if (!whole) {
    InvalidateAll();
    return;
  }
  // The signs turn because OnScroll takes the movement of the view: a picture that moves 3 pixels
  // to the right is a view that moves by -3.
  OnScroll(-static_cast<int>(std::round(dx)), -static_cast<int>(std::round(dy)));
}

void SvgDocumentContext::OnScroll(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // The run is cancelled before the pixels move, as it would otherwise go on drawing at the old
  // offset.
  CancelRendering();
  SvgRenderJob* job = GetRenderJob();
  // Without a job, a canvas or a target there are no pixels to move; then, or when the move fails,
  // the whole picture is drawn again.
  if (!job || !job->canvas() || !job->canvas()->HasTarget() || IsError(job->Scroll(-dx, -dy))) {
    InvalidateAll();
    return;
  }
  // Where each element was drawn moves with the pixels, so that culling and later invalidations stay right.
  for (HtmlElement& node : Subtree(root_))
    if (SvgElementContext* context = SvgElementContext::Get(node); context && context->IsScreenRectValid())
      context->SetScreenRect(context->screen_rect().Offset(-dx, -dy));
  // What comes into view at the edge that the picture moved away from is all that is drawn anew.
  const Rect bounds = job->invalid_area().bounds();
  Status status = STATUS_OK;
  // With bounds from x 0 to 200 and dx 3, the pixels move left by 3 and the strip from 197 to 200
  // becomes invalid. A diagonal scroll adds one strip for each axis.
  if (dx > 0) status = job->invalid_area().AddInvalid({bounds.Right() - dx, bounds.y, dx, bounds.height});
  if (dx < 0 && IsOk(status)) status = job->invalid_area().AddInvalid({bounds.x, bounds.y, -dx, bounds.height});
  if (dy > 0 && IsOk(status))
    status = job->invalid_area().AddInvalid({bounds.x, bounds.Bottom() - dy, bounds.width, dy});
  if (dy < 0 && IsOk(status)) status = job->invalid_area().AddInvalid({bounds.x, bounds.y, bounds.width, -dy});
  // A strip that could not be recorded would keep stale pixels, so the whole picture is
  // invalidated instead.
  if (IsError(status)) {
    InvalidateAll();
    return;
  }
  RequestRepaint();
}

// Scales and rotates first and then adds the pan, which is therefore not scaled here. With scale
// 2, no rotation and a pan of (10, 0), the point (5, 0) lands on (20, 0).
SvgMatrix SvgDocumentContext::GetUserTransform() const {
  SvgMatrix matrix;
  if (rotation_ != 0) {
    matrix = SvgMatrix::Rotation(rotation_);
    // The scale is uniform, so multiplying the four linear coefficients gives the same matrix
    // whichever of scaling and rotation comes first.
    matrix.a *= scale_, matrix.b *= scale_, matrix.c *= scale_, matrix.d *= scale_;
  } else {
    matrix.a = matrix.d = scale_;
  }
  matrix.e = pan_.x;
  matrix.f = pan_.y;
  return matrix;
}

int64_t SvgDocumentContext::AnimationTime(double now) const {
  // A time of zero or more in `paused_at_` marks a paused clock and wins over the running one. A
  // start time below zero reads as not started and gives 0, and a `now` before the start is held
  // at 0 as well.
  if (paused_at_ >= 0) return paused_at_;
  if (start_time_ < 0) return 0;
  return static_cast<int64_t>(std::max(0.0, now - start_time_));
}

void SvgDocumentContext::SeekAnimations(int64_t time, double now) {
  time = std::max<int64_t>(time, 0);
  if (paused_at_ >= 0) paused_at_ = time;
  // The start is placed so that the elapsed time equals `time` at this moment: seeking to 1200
  // when `now` is 5000 sets it to 3800, and at 5100 the clock reads 1300. A paused clock also has
  // its frozen time replaced.
  start_time_ = now - static_cast<double>(time);
}

void SvgDocumentContext::PauseAnimations(bool pause, double now) {
  if (pause == animations_paused()) return;
  if (pause) {
    // The time must be read while the clock still runs; AnimationTime returns the frozen value as
    // soon as `paused_at_` is set.
    paused_at_ = AnimationTime(now);
  } else {
    const int64_t time = paused_at_;
    // Cleared before the seek, since SeekAnimations would otherwise write the time back and leave
    // the clock paused.
    paused_at_ = -1;
    SeekAnimations(time, now);
  }
}

SvgMatrix SvgDocumentContext::GetCanvasTransform(float scale) const {
  SvgMatrix matrix = SvgMatrix::Scaling(scale, scale);
  // The user transform applies first and `scale` to its result, so the pan is multiplied by
  // `scale` too. PanTo counts on this when it converts a pan to pixels.
  matrix.MultiplyRight(GetUserTransform());
  return matrix;
}

void SvgDocumentContext::PauseAnimationsForView(bool hidden, double now) {
  if (hidden && !animations_paused()) {
    PauseAnimations(true, now);
    // Remembers that hiding the view caused the pause. A clock that was paused already is not
    // marked, and so stays paused when the view is shown again.
    paused_for_view_ = true;
  } else if (!hidden && paused_for_view_) {
    PauseAnimations(false, now);
    paused_for_view_ = false;
  }
}

// Takes the usual latency off the frame period, so that pictures appear about one period apart
// although painting comes late. Were the period 40 ms, a median latency of 15 would give a delay
// of 25, and one of 60 a delay of 1. Without samples the full period is used.
int SvgDocumentContext::GetFrameDelay() const {
  if (latency_count_ == 0) return kFramePeriodMs;
  float sorted[kLatencySamples];
  // nth_element reorders what it works on, so it gets a copy; the ring itself has to stay in order
  // of arrival for the oldest sample to be overwritten next.
  std::copy_n(latencies_, latency_count_, sorted);
  // For an even count this picks the lower of the two middle samples: index 1 of 4.
  const int middle = (latency_count_ - 1) / 2;
  std::nth_element(sorted, sorted + middle, sorted + latency_count_);
  const int median = std::max(0, static_cast<int>(sorted[middle]));
  return median < kFramePeriodMs + 1 ? kFramePeriodMs - median : 1;
}

void SvgDocumentContext::NotePainted(double now) {
  if (!repaint_requested_at_) return;
  const double latency = now - *repaint_requested_at_;
  // Each request yields at most one sample, because a later paint finds the time gone and returns
  // early.
  repaint_requested_at_.reset();
  // Written as a negation so that a NaN is dropped along with zero and negative latencies.
  if (!(latency > 0)) return;
  // The ring keeps the last samples.
  latencies_[latency_next_] = static_cast<float>(latency);
  latency_next_ = (latency_next_ + 1) % kLatencySamples;
  // The count stops at the ring's size, which is also the size of the array that GetFrameDelay
  // copies into.
  latency_count_ = std::min(latency_count_ + 1, kLatencySamples);
}

// What happens depends on the job: inside a slice the walk is only told not to continue later,
// between slices the run is stopped at once, and otherwise there is nothing to cancel.
void SvgDocumentContext::CancelRendering() {
  SvgRenderJob* job = GetRenderJob();
  if (!job) return;
  // A change that the walk itself sets off stops a run only when the walk would be kept: the run then ends where
  // the slice does, and the next one is drawn whole.
  if (job->IsSliceRunning()) {
    job->AbandonCutWalk();
    render_cancelled_ = true;
    return;
  }
  if (!job->IsBetweenSlices()) return;
  // Its listener, the picture, hears that the run ended and shows the area again.
  job->Stop();
  render_cancelled_ = true;
  // InvalidateAll calls back into this method, so Stop must have left the job no longer between
  // slices for the recursion to end.
  InvalidateAll();
}

// The fallback when a change cannot be narrowed to rectangles. Cancelling comes first, so that a
// run under way does not work on the invalid area while it is being reset.
void SvgDocumentContext::InvalidateAll() {
  CancelRendering();
  SetInvalidLevel(SvgInvalidLevel::Changed);
  SetFlag(SvgDocumentFlag::NeedsRender);
  if (SvgRenderJob* job = GetRenderJob()) IgnoreStatus(job->invalid_area().Reset());
  RequestRepaint();
}

void SvgDocumentContext::RequestRepaint() {
  // A picture drawn already is shown again at the next frame; one not drawn yet is drawn when it is first painted.
  if (!GetRenderJob()) return;
  LogicalDocument* tree = root_.GetRootDocument();
  if (SvgDocumentManager* manager = tree ? tree->svg_manager() : nullptr) {
    // The moment of the request is noted before scheduling; NotePainted later measures the latency
    // from it.
    NoteRepaintRequested(GetRuntimeMS());
    manager->ScheduleRepaint(static_cast<uint32_t>(GetFrameDelay()));
  }
}

void SvgDocumentContext::InvalidateElement(HtmlElement& element) {
  // A run under way would take the rectangles added now off the list as it draws over them with the old tree.
  CancelRendering();
  SvgElementContext* context = SvgElementContext::GetOrCreate(element);
  // The level cannot be recorded without a context, so a failed allocation widens the change to
  // the whole picture.
  if (!context) {
    InvalidateAll();
    return;
  }
  SvgRenderJob* job = GetRenderJob();
  // The rectangle is where the element was last drawn, which has to be painted over even if the
  // element moves or vanishes. An element without a valid one only has its level marked.
  if (job && context->IsScreenRectValid() && !context->screen_rect().IsEmpty())
    IgnoreStatus(job->invalid_area().AddInvalidAndUnion(context->screen_rect()));
  context->SetInvalidLevel(SvgInvalidLevel::Changed);
  // The mark on each SVG ancestor says that something below it changed although the ancestor
  // itself did not. The climb ends at the first parent outside SVG, and an ancestor whose context
  // cannot be made is passed over.
  for (HtmlElement* ancestor = element.parent(); ancestor && ancestor->IsSvg(); ancestor = ancestor->parent()) {
    SvgElementContext* above = SvgElementContext::GetOrCreate(*ancestor);
    if (!above) continue;
    // A filter spreads what changes below it over its region, which is drawn again whole.
    if (job && above->HasState(SvgContextState::Filtered) && above->IsScreenRectValid())
      IgnoreStatus(job->invalid_area().AddInvalidAndUnion(above->screen_rect()));
    above->SetInvalidLevel(SvgInvalidLevel::BelowChanged);
  }
  SetFlag(SvgDocumentFlag::NeedsRender);
  RequestRepaint();
}

// The result may be null: with `make` false when no table exists yet, and with `make` true when
// the picture's own table cannot be allocated. Callers have to check it.
SvgDependencyTable* SvgDocumentContext::GetDependencyTable(bool make) const {
  LogicalDocument* tree = root_.GetRootDocument();
  if (SvgDocumentManager* manager = tree ? tree->svg_manager() : nullptr)
    return make ? &manager->dependencies() : manager->FindDependencies();
  // A document without layout has no manager: the picture keeps its own table.
  if (!own_dependencies_ && make) own_dependencies_.reset(new (std::nothrow) SvgDependencyTable);
  return own_dependencies_.get();
}

// Growth past the limit is refused and leaves the count as it was: with a limit of 1000 and 990
// counted, adding 20 returns false and adding 10 succeeds. A decrease is accepted and held at 0.
bool SvgDocumentContext::CountInstanceElements(int change) {
  const int total = instance_elements_ + change;
  if (change > 0 && total > kMaxInstanceElements) return false;
  instance_elements_ = std::max(0, total);
  return true;
}

bool SvgDocumentContext::HasResourceRequirements() {
  // The tree is walked on the first call only, up to the first element with the attribute; the
  // answer is then kept, false included.
  if (!has_resource_requirements_) {
    has_resource_requirements_ = false;
    for (const HtmlElement& node : Subtree(root_))
      if (node.IsSvg() && node.HasAttr(SvgAttr::ExternalResourcesRequired)) {
        has_resource_requirements_ = true;
        break;
      }
  }
  return *has_resource_requirements_;
}

void SvgDocumentContext::AddDependency(HtmlElement& dependent, HtmlElement& target) {
  if (SvgDependencyTable* table = GetDependencyTable(true)) table->AddReference(dependent, target);
}

// Recognises the elements that GetExternalHolder inserts. A foreignObject from the document's own
// markup is not generated and so does not count.
bool SvgDocumentContext::IsExternalHolder(const HtmlElement& element) {
  return element.IsMatchingType(SvgElementType::ForeignObject) && element.IsGenerated();
}

// Looks in this document first, then in the documents that enclose it, and only then in a frame
// loaded for the address. Null means that nothing was found, which can change once that frame's
// document has loaded.
HtmlElement* SvgDocumentContext::ResolveReference(HtmlElement& referencing, const Url& url, WideView fragment) {
  LogicalDocument* tree = root_.GetRootDocument();
  if (!tree) return nullptr;
  if (url == tree->url()) return SvgFindElementByPointer(tree, fragment);
  FramesDocument* frames = tree->profile().frames_document();
  if (!frames) return nullptr;
  // A document that shows this one, however far out, is not loaded again inside it: references between documents
  // that name each other end there.
  for (FramesDocument* outer = frames; outer; outer = outer->GetParentDocument())
    if (outer->GetUrl() == url && outer->GetLogicalDocument())
      return SvgFindElementByPointer(outer->GetLogicalDocument(), fragment);
  HtmlElement* holder = GetExternalHolder(url, referencing);
  if (!holder) return nullptr;
  HtmlElement* found = SvgFindElementInFrame(*frames, *holder, fragment);
  // A shared holder is recorded as a target even though the fragment is not in it yet, which ties
  // the referencing element to that document. An element that holds the frame itself needs no
  // dependency on itself.
  if (!found && holder != &referencing) AddDependency(referencing, *holder);
  return found;
}

HtmlElement* SvgDocumentContext::ResolveExternalDocument(HtmlElement& referencing, const Url& url) {
  LogicalDocument* tree = root_.GetRootDocument();
  FramesDocument* frames = tree ? tree->profile().frames_document() : nullptr;
  if (!frames) return nullptr;
  // Unlike ResolveReference, this refuses a document that is already open around the picture. The
  // loop starts at the picture's own frames document, so a reference to itself gives null too.
  for (FramesDocument* outer = frames; outer; outer = outer->GetParentDocument())
    if (outer->GetUrl() == url) return nullptr;
  HtmlElement* holder = GetExternalHolder(url, referencing);
  return holder ? SvgFindElementInFrame(*frames, *holder, {}) : nullptr;
}

HtmlElement* SvgDocumentContext::GetExternalHolder(const Url& url, HtmlElement& referencing) {
  LogicalDocument* tree = root_.GetRootDocument();
  FramesDocument* frames = tree ? tree->profile().frames_document() : nullptr;
  // A reference names a document to read, never a script to run.
  if (!frames || url.IsEmpty() || url.GetScheme() == SchemeType::Javascript) return nullptr;
  // An element of these types can carry the frame itself, but only when its own reference is this
  // address and it lies in this tree. The frame is looked up first, so that a later call does not
  // load the document again.
  if (referencing.IsAnyOf(SvgElementType::Image, SvgElementType::ForeignObject, SvgElementType::FeImage,
                          SvgElementType::Animation) &&
      SvgEngine::Get().GetHrefUrl(referencing) == url && referencing.GetRootDocument() == tree) {
    if (!frames->GetFrameTree().FindByElement(referencing) &&
        !frames->CreateInlineFrame(0, 0, referencing, {.load_now = true}))
      return nullptr;
    return &referencing;
  }
  // A holder made earlier for the same address is reused, so several elements that refer to one
  // document share one frame.
  for (HtmlElement* child = root_.first_child(); child; child = child->next())
    if (IsExternalHolder(*child) && SvgEngine::Get().GetHrefUrl(*child) == url) return child;
  HtmlElement* holder = nullptr;
  try {
    std::unique_ptr<HtmlElement> made =
        HtmlElement::Construct(&tree->profile(), NamespaceIndex::Svg,
                               static_cast<ElementType>(SvgElementType::ForeignObject), {}, InsertionKind::Generated);
    const WideString address = url.UniName();
    AttrValue href = SvgEngine::Get().ParseAttribute(*made, frames, XLinkAttr::Href, address);
    // Nothing is in the tree yet at this point, so an address that does not parse just frees the
    // new element on return.
    if (href.kind() == AttrValueKind::None) return nullptr;
    // The address must be on the element, because the search above finds the holder again by it.
    made->SetAttr(XLinkAttr::Href, std::move(href));
    holder = &root_.AppendChild(std::move(made));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The frame is never shown: it only holds the document.
  if (!frames->CreateInlineFrame(0, 0, *holder, {.load_now = true})) return nullptr;
  return holder;
}

void SvgDocumentContext::OnResourceLoaded(FramesDocument& frames, HtmlElement& target) {
  CancelRendering();
  // The load concerns this picture when the target, other than the root, has a frame, or when the
  // root has at least one external holder. Otherwise only the cancelling above takes effect.
  bool holds = &target != &root_ && frames.GetFrameTree().FindByElement(target);
  for (HtmlElement* child = root_.first_child(); child && !holds; child = child->next())
    holds = IsExternalHolder(*child);
  if (!holds) return;
  // Copies of what the documents hold, and of what lay there before, are made again.
  DropAllUseInstances();
  if (SvgDependencyTable* table = GetDependencyTable())
    for (HtmlElement* child = root_.first_child(); child; child = child->next())
      if (IsExternalHolder(*child)) table->ForgetTarget(*child);
  InvalidateAll();
  if (SvgImage* image = image_.get()) image->Repaint();
}

SvgDocumentFontRegistry* SvgDocumentContext::GetFontRegistry() {
  if (font_registry_) return font_registry_.get();
  std::unique_ptr<SvgDocumentFontRegistry> registry(new (std::nothrow) SvgDocumentFontRegistry(this));
  // The registry is stored only after Collect succeeds, so a failure leaves none behind and the
  // next call tries again.
  if (!registry || IsError(registry->Collect(root_))) return nullptr;
  font_registry_ = std::move(registry);
  return font_registry_.get();
}

void SvgDocumentContext::DropFontRegistry() {
  if (!font_registry_) return;
  // Cancelled before the registry is freed, so that a run between slices does not carry on with
  // fonts that are gone. The next GetFontRegistry collects them anew.
  CancelRendering();
  font_registry_.reset();
  InvalidateAll();
}

SvgTextSelection* SvgDocumentContext::GetTextSelection() {
  // Made on first use and kept afterwards; null is returned when the allocation fails, and a later
  // call tries again.
  if (!text_selection_) text_selection_.reset(new (std::nothrow) SvgTextSelection(*this));
  return text_selection_.get();
}

}  // namespace torvi
