/*
 * Ties an element to the loader of its URL and keeps four things in step: the visible count on the
 * image, the animation timer, the rows already repainted and the one load or error event. SetUrl
 * takes up a loader and SetDisplayed makes its picture visible; decoding then comes back through
 * OnPortionDecoded, which repaints, starts the animation and reports completion. Hide and
 * ReleaseLoader undo this. A set displayed_ stands for one visible count on the loader's image, so
 * code that changes displayed_ or loader_ must adjust that count too. Overlay addresses have no
 * loader and report their position to the platform hook instead.
 */
#include "document/tree/inline_image_ref.h"

#include <climits>

#include "document/document_canvas.h"
#include "document/document_context.h"
#include "document/document_parts.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/html_element.h"
#include "foundation/arithmetic.h"
#include "foundation/messages/message_handler.h"
#include "images/image_animation_timer.h"
#include "images/image_manager.h"
#include "images/platform_overlay_hook.h"
#include "prefs/collections/doc_prefs.h"

namespace torvi {
namespace {

// Kinds without a record here are not registered on the element, so it cannot find their reference
// this way.
std::optional<InternalAttr> LoadRecordAttr(InlineKind kind) {
  switch (kind) {
    case InlineKind::Image: return InternalAttr::ImageLoad;
    case InlineKind::BackgroundImage: return InternalAttr::SecondaryLoad;
    case InlineKind::Script: return InternalAttr::ScriptLoad;
    case InlineKind::StyleSheet: return InternalAttr::LinkLoad;
    case InlineKind::Generic: return InternalAttr::FrameLoad;
    default: return std::nullopt;
  }
}

/// Where `part` of an image lies when the image fills `displayed`, rounded outwards.
Rect DisplayedPart(const Rect& part, Size image, const Rect& displayed) {
  // An unscaled picture needs only the shift. Otherwise the edges are scaled and the far ones get
  // a pixel extra: rows 10 to 20 of a 100x50 image shown at (10, 20) in 200x100 become 20 to 41,
  // then 40 to 61 in the document.
  if (image == displayed.GetSize()) return part.Offset(displayed.Origin());
  const auto x = [&](int edge) { return MultiplyDivide(edge, displayed.width, image.width); };
  const auto y = [&](int edge) { return MultiplyDivide(edge, displayed.height, image.height); };
  return Rect::FromEdges(x(part.x), y(part.y), SaturatingAdd(x(part.Right()), 1), SaturatingAdd(y(part.Bottom()), 1))
      .Offset(displayed.Origin());
}

}  // namespace

// document_, parts_ and rendering_ come from one pointer and are null together, so a test of one
// covers all three. event_sent_ starts from the element's own flag, which keeps a new reference
// from repeating an event already fired.
InlineImageRef::InlineImageRef(HtmlElement& element, InlineKind kind, DocumentParts* document)
    : element_(element),
      kind_(kind),
      document_(document ? &document->GetFramesDocument() : nullptr),
      parts_(document),
      rendering_(document),
      event_sent_(element.GetBoolAttr(InternalAttr::LoadEventFired)) {
  if (const auto attr = LoadRecordAttr(kind)) element_.SetAttr(*attr, AttrValue::Pointer(this));
}

InlineImageRef::~InlineImageRef() {
  // Hide must come first: it gives back the visible count while the loader is still held, and
  // clears displayed_ so that ReleaseLoader does not give it back again.
  Hide();
  ReleaseLoader();
  // A later reference of the same kind may have taken over the record, which must then stay.
  if (const auto attr = LoadRecordAttr(kind_); attr && element_.GetLoadRecord(*attr) == this)
    element_.RemoveAttr(*attr);
}

bool InlineImageRef::ShowsAnimation() const {
  return document_ && DocPrefs::Get().Boolean(DocPref::ShowAnimation, rendering_->GetHostName());
}

bool InlineImageRef::IsOverlay() const { return IsImageKind(kind_) && url_.GetScheme() == SchemeType::Tv; }

Image InlineImageRef::GetImage() const {
  if (loader_) return loader_->GetImage();
  return IsOverlay() ? ImageManager::Get().GetOverlayImage() : Image();
}

void InlineImageRef::ReleaseLoader() {
  if (!loader_) return;
  StopAnimation();
  if (displayed_) loader_->GetImage().DecVisible(*this);
  loader_->RemoveReference(*this);
  loader_ = nullptr;
  // The next picture has to be repainted from its first row.
  repainted_line_ = 0;
}

void InlineImageRef::SetUrl(const Url& url) {
  url_ = url;
  const bool replaces_picture = static_cast<bool>(loader_);
  if (replaces_picture) {
    // A picture that a script swaps in plays from its start, whatever else shows it.
    shares_timer_ = false;
    event_sent_ = false;
  }
  // The new loader is held before the old one is released, so if both are the same it does not
  // lose its last reference in between.
  const Ref<ImageLoader> loader = IsImageKind(kind_) && !IsOverlay() ? ImageLoader::ForUrl(url) : nullptr;
  ReleaseLoader();
  if (!loader) return;
  loader->AddReference(*this);
  loader_ = loader;
  const Image image = loader_->GetImage();
  // ReleaseLoader took the count from the old image but left displayed_ set, so the new image
  // needs its own.
  if (displayed_) image.IncVisible(*this);
  if (replaces_picture) image.OnLoadAll();
  StartAnimation();
  SendLoadEventIfDecoded();
}

bool InlineImageRef::ChangeUrl(const Url& url) {
  // Without a loader there is nothing to compare, so the URL is always set anew. An overlay
  // address is taken over as well, but answered with false.
  if (loader_ && url_.FinalId() == url.FinalId()) return false;
  SetUrl(url);
  return !IsOverlay();
}

void InlineImageRef::SetDisplayed(const Rect& rect, bool extend) {
  if (IsOverlay()) {
    if (const DocumentCanvas* device = rendering_ ? rendering_->GetView().GetCanvas() : nullptr) {
      // Document coordinates become view coordinates: y 500 with the view scrolled by 200 is
      // reported as 300.
      PlatformOverlayHook::Get().ReportPosition(rect.Offset(-device->GetViewScrollPosition()));
      PlatformOverlayHook::Get().ReportVisibility(true);
    }
  } else if (!displayed_) {
    // Counted on the first display only, since Hide and ReleaseLoader each give back a single
    // count.
    GetImage().IncVisible(*this);
  }
  displayed_ = extend && displayed_ ? displayed_->Union(rect) : rect;
  StartAnimation();
  if (SvgPictureObject* drawing = loader_ ? loader_->GetSvgPicture() : nullptr) drawing->OnShown();
}

void InlineImageRef::Hide() {
  if (!displayed_) return;
  // Cleared before the calls below, so that nothing they set off takes the picture for a shown
  // one.
  displayed_.reset();
  StopAnimation();
  repainted_line_ = 0;
  if (loader_) loader_->GetImage().DecVisible(*this);
  if (!IsOverlay()) return;
  PlatformOverlayHook::Get().ReportPosition({0, INT_MIN, 0, 0});
  PlatformOverlayHook::Get().ReportVisibility(false);
}

void InlineImageRef::StartAnimation() {
  // Background pictures get no timer. Callers may ask at any time, as a timer that exists is only
  // scheduled again.
  if (kind_ != InlineKind::Image || !displayed_ || !document_ || !GetImage().IsAnimated()) return;
  if (timer_) return timer_->Schedule();
  timer_ = ImageAnimationTimer::Acquire(*this, shares_timer_);
}

void InlineImageRef::StopAnimation() {
  if (timer_) timer_->RemoveReference(*this);
  timer_ = nullptr;
}

void InlineImageRef::OnDataArrived() {
  if (loader_) loader_->OnDataArrived();
}

void InlineImageRef::LoadAll() { GetImage().OnLoadAll(); }

void InlineImageRef::SendLoadEventIfDecoded() {
  if (loader_ && loader_->GetImage().ImageDecoded()) SendEvent(true);
}

void InlineImageRef::DecodeUnshown() {
  if (displayed_ || !loader_) return;
  // Held as a handle, for the load event that decoding sends may point this reference elsewhere.
  const Image image = loader_->GetImage();
  // The image counts as visible just for this decoding. displayed_ stays empty, so
  // OnPortionDecoded repaints nothing but can still send the load event.
  image.IncVisible(*this);
  image.OnLoadAll();
  image.DecVisible(*this);
}

void InlineImageRef::OnError(Status status) {
  if (document_ && status == STATUS_NO_MEMORY) rendering_->GetView().GetTab()->RecordStatusCondition(status);
  SendEvent(false);
}

void InlineImageRef::SendEvent(bool loaded) {
  // A background says nothing about its element, and the events of a BODY are the window's.
  if (!document_ || event_sent_ || kind_ == InlineKind::BackgroundImage || element_.IsMatchingType(ElementType::Body))
    return;
  // Set before firing, for a handler may call SetUrl, which clears the flag for the new picture;
  // setting it afterwards would swallow that picture's event.
  event_sent_ = true;
  // Generated content reports to the parent it was made for.
  HtmlElement& target = element_.IsGenerated() && element_.parent() ? *element_.parent() : element_;
  target.FireLoadOrError(loaded ? DomEventType::Load : DomEventType::Error, *parts_);
}

void InlineImageRef::OnPortionDecoded() {
  if (displayed_) RepaintDecodedRows();
  StartAnimation();
  // Last, because the handler it runs may change the URL or hide the picture.
  SendLoadEventIfDecoded();
}

void InlineImageRef::RepaintDecodedRows() {
  const Image image = GetImage();
  const int last_line = image.GetLastDecodedLine();
  const int first_line = std::exchange(repainted_line_, last_line);
  // No new rows: the change is a frame of the animation, which AnimatedImageRepaint handles.
  if (image.IsAnimated() && first_line == last_line && kind_ == InlineKind::Image) return;
  if (kind_ == InlineKind::BackgroundImage) {
    // A background waits for the complete picture and is then repainted whole.
    if (image.ImageDecoded()) Invalidate(*displayed_, true);
  } else if (image.IsInterlaced() || image.IsBottomUp() || element_.IsSvg()) {
    // The new rows are spread over the picture, or counted from its foot; and a drawing may show its picture
    // turned or skewed, where a band of the displayed rectangle would miss them.
    Invalidate(*displayed_, true);
  } else if (first_line < last_line) {
    // Only the band since the last call: with 40 rows painted and 60 decoded, rows 40 to 60.
    Invalidate(DisplayedPart(Rect::FromEdges(0, first_line, image.Width(), last_line), image.GetSize(), *displayed_),
               true);
  }
}

void InlineImageRef::AnimatedImageRepaint() {
  const Image image = GetImage();
  if (displayed_) Invalidate(DisplayedPart(image.GetChangedRect(*this), image.GetSize(), *displayed_), false);
}

bool InlineImageRef::RepaintShown() {
  if (!displayed_ || !rendering_ || !rendering_->GetView().IsCurrent()) return false;
  Invalidate(*displayed_, false);
  return true;
}

void InlineImageRef::Invalidate(const Rect& rect, bool from_content) const {
  DocumentCanvas* const device =
      rendering_ && rendering_->GetView().IsCurrent() ? rendering_->GetView().GetCanvas() : nullptr;
  if (device) device->Invalidate(rect, from_content);
}

// A reference that is not displayed still marks its element dirty, but invalidates only an empty
// rectangle.
void InlineImageRef::Relayout() const {
  if (!rendering_) return;
  element_.MarkDirty(rendering_);
  if (DocumentCanvas* device = rendering_->GetView().GetCanvas()) device->Invalidate(DisplayedRect(), true);
}

void InlineImageRef::ForwardToDocument(MessageId message, MessageParam par1, MessageParam par2) const {
  if (rendering_) PostDelayedMessage(rendering_->GetView().GetMessageHandler(), message, par1, par2);
}

}  // namespace torvi
