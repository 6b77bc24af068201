// An HtmlDocument's life, size, painting and links.

#include "layout/interaction/html_document.h"

#include "display/paint_device.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/document_view.h"
#include "document/link_target.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "document/tree/image_maps.h"
#include "forms/vasp/vasp_manager.h"
#include "layout/layout_workplace.h"
#include "layout/paint/paint_document.h"
#include "layout/selection/search_matches.h"
#include "layout/selection/text_selection.h"
#include "layout/traversal/hit_test.h"
#include "prefs/collections/doc_prefs.h"

namespace torvi {
namespace {

/// Tells painting what a document has selected and found.
class DocumentHighlights final : public PaintHighlights {
 public:
  explicit DocumentHighlights(const HtmlDocument& document) : document_(document) {}

  // The selection is added after the search matches, so it comes last in the list for a text that
  // has both.
  void GetTextHighlights(const HtmlElement& text, std::vector<TextHighlight>& ranges) const override {
    if (const SearchMatches* matches = document_.GetSearchMatches()) matches->GetHighlights(text, ranges);
    if (!document_.HasSelection()) return;
    if (const std::optional<TextSpan> span = document_.GetTextSelection()->range().GetPartIn(text)) {
      ranges.push_back({span->start, span->end, TextHighlight::Kind::Selection});
    }
  }

 private:
  const HtmlDocument& document_;
};

const VerticalBox* GetRootBox(const DocumentRendering& document) {
  const LayoutWorkplace* workplace = document.GetLayoutWorkplace();
  return workplace ? workplace->GetRootBox() : nullptr;
}

// Empty until there is a root box, so the size can be asked for before the first layout.
Rect GetExtent(const DocumentRendering& document) {
  return GetRootBox(document) ? document.GetLayoutWorkplace()->GetDocumentExtent() : Rect{};
}

// Every way of having no link gives an empty URL, which is what the callers test for.
LinkTarget GetLinkOf(DocumentParts& document, const HtmlElement* element) {
  if (!element || element->HasAttr(HtmlAttr::Nohref)) return {};
  Url url = element->GetLinkUrl(&document);
  if (url.IsEmpty()) return {};
  return {std::move(url), WideString(element->GetLinkTarget())};
}

void PrefillLogin(DocumentParts& document) {
  if (VaspManager* passwords = VaspManager::TryGet()) passwords->PrefillDocument(document);
}

}  // namespace

HtmlDocument::HtmlDocument(DocumentParts& parts, DocumentRendering& rendering)
    : parts_(parts), rendering_(rendering), events_(rendering.GetEvents()) {}

HtmlDocument::~HtmlDocument() = default;

// Marks an element that one of the interaction pointers is about to hold. It passes null through
// and returns its argument, so it can wrap the value of an assignment.
HtmlElement* HtmlDocument::Remember(HtmlElement* element) {
  if (element) element->SetFlag(ElementFlag::InInteractionState);
  return element;
}

// Null is allowed, so callers can pass on a pointer they have just exchanged without testing it.
void HtmlDocument::Restyle(HtmlElement* element, PseudoClassChanges pseudo_classes) {
  LayoutWorkplace* workplace = rendering_.GetLayoutWorkplace();
  if (element && workplace) workplace->UpdatePseudoClasses(*element, pseudo_classes);
}

void HtmlDocument::SetShown(bool shown) {
  PaintDevice* device = rendering_.GetView().GetVisualDevice();
  // The exchange comes first, so the new state is recorded even if there is no device to act on.
  if (std::exchange(shown_, shown) == shown || !device) return;
  if (shown) {
    device->SetColor(kCssBlack);
    device->InvalidateAll();
  } else {
    device->StopSound();
    queued_actions_.clear();
    pending_pointer_events_ = 0;
  }
}

// Returns the interaction state to that of a document that has not been loaded. The flags have to
// be cleared before the pointers are reset, as the pointers are the way to the flagged elements.
void HtmlDocument::Free() {
  for (HtmlElement* element : {current_element_, highlighted_element_, hovered_element_, active_element_}) {
    if (!element) continue;
    // The ancestors are included because an element's state, such as hover, can be flagged on them
    // as well.
    for (HtmlElement& each : SelfAndAncestors(*element)) {
      each.ClearFlag({ElementFlag::Hover, ElementFlag::Focus, ElementFlag::Active});
    }
  }
  current_element_ = highlighted_element_ = highlighted_area_ = highlight_box_element_ = target_element_ = nullptr;
  hovered_element_ = hovered_map_image_ = active_element_ = navigation_container_ = nullptr;
  selection_form_element_ = captured_form_element_ = nullptr;
  selection_.reset();
  search_selection_.reset();
  matches_.reset();
  // Makes the next OnLoadFinished count as the first again, with its login prefill and sound.
  load_finished_ = false;
}

// Resets the pointers to an element that is going away. The list matches the pointers reset in
// Free; a new element pointer has to be added to both, or it would outlive its element.
void HtmlDocument::ElementRemoved(HtmlElement& element) {
  // An area is drawn on the image that holds the frame and means nothing without it. The test must
  // come before the loop, which resets the box element.
  if (&element == highlight_box_element_) highlighted_area_ = nullptr;
  for (HtmlElement** reference : {&current_element_, &highlighted_element_, &highlighted_area_, &highlight_box_element_,
                                  &target_element_, &hovered_element_, &hovered_map_image_, &active_element_,
                                  &navigation_container_, &selection_form_element_, &captured_form_element_}) {
    if (*reference == &element) *reference = nullptr;
  }
}

void HtmlDocument::OnElementRemoved(HtmlElement& element) {
  // The ancestors stay hovered until the pointer leaves them.
  if (hovered_element_ && element.IsAncestorOf(hovered_element_)) RestoreHoverElement(element.ParentActual());
  if (selection_) selection_->ElementRemoved(element);
  if (search_selection_) search_selection_->ElementRemoved(element);
  if (matches_) matches_->ElementRemoved(element);
}

void HtmlDocument::OnElementLayoutRemoved(HtmlElement& element) {
  if (&element == navigation_container_) navigation_container_ = nullptr;
}

void HtmlDocument::OnLoadFinished() {
  // The exchange returns the earlier value, so the block below runs once per load, however often
  // this is called.
  const bool is_first = !std::exchange(load_finished_, true);
  if (is_first) {
    PrefillLogin(parts_);
    PlayBackgroundSound();
  }
}

void HtmlDocument::OnLoaded() { PlayBackgroundSound(); }

void HtmlDocument::OnLoadStopped() {
  if (PaintDevice* device = shown_ ? rendering_.GetView().GetVisualDevice() : nullptr)
    device->GetRepaints().ReleaseUpdateLock();
}

void HtmlDocument::StyleChanged() {
  if (HtmlElement* root = rendering_.GetDocRoot()) root->DocumentStyleChanged(&rendering_);
  // The search is reset only if it has matches to lose.
  if (matches_) rendering_.GetView().GetTab()->ResetTextSearch();
}

void HtmlDocument::PlayBackgroundSound() {
  const DocumentProfile* profile = rendering_.GetProfile();
  const HtmlElement* sound = profile ? profile->bgsound_element() : nullptr;
  PaintDevice* device = rendering_.GetView().GetVisualDevice();
  const WideView host = rendering_.GetHostName();
  // Both preferences must allow the sound, and both are looked up for the document's host.
  if (!sound || !device || !DocPrefs::Get().Boolean(DocPref::PlayBackgroundSound, host) ||
      !DocPrefs::Get().Boolean(DocPref::SoundsEnabled, host)) {
    return;
  }
  const Url url = sound->GetUrlAttr(HtmlAttr::Src).Final();
  // A sound that has no address or cannot be brought into the cache is skipped silently.
  if (url.IsEmpty() || IsError(url.EnsureCacheLoaded())) return;
  // A file of any type other than these two plays nothing.
  if (url.GetContentType() == ContentType::Wav) device->PlayWaveSound(url.LocalFilePath());
  if (url.GetContentType() == ContentType::Midi) device->PlayMidiSound(url.LocalFilePath());
}

int HtmlDocument::GetDocumentWidth() const { return GetExtent(rendering_).Right(); }
int HtmlDocument::GetDocumentHeight() const { return GetExtent(rendering_).Bottom(); }
// Content that reaches left of the origin has a negative x: an extent starting at -30 gives 30.
int HtmlDocument::GetNegativeOverflow() const { return -GetExtent(rendering_).x; }

// Paints the part of the document within `rect` and returns whether there was a layout to paint.
bool HtmlDocument::Display(const Rect& rect, PaintDevice& device) {
  const DocumentHighlights highlights(*this);
  PaintResult result;
  const Status status = PaintDocument(parts_, device, rect, &highlights, result);
  // Tested before RaiseIfError, so an unfinished layout is answered with a cleared rectangle and
  // false instead of being raised.
  if (status == STATUS_LAYOUT_INCOMPLETE || !GetRootBox(rendering_)) {
    // The reflow that is still due repaints the view.
    device.ClearRect(rect);
    return false;
  }
  RaiseIfError(status);
  // Stays set once fixed content was seen, since a later paint of another part may not come across
  // it.
  has_fixed_content_ |= result.has_fixed_content;
  // The frame goes on after the content, which would otherwise cover it.
  RepaintHighlight(true);
  return true;
}

void HtmlDocument::Blink() { InvalidateBlinkingText(parts_); }

// Returns the first element from `start` onwards whose usemap attribute leads to this very map, or
// null if there is none.
HtmlElement* HtmlDocument::FindMapUser(const HtmlElement& map, HtmlElement* start) {
  return FindElement(ElementRange<&HtmlElement::NextActual>(start), [&map](const HtmlElement& element) {
    return element.HasAttr(HtmlAttr::Usemap) && FindImageMap(element) == &map;
  });
}

LinkTarget HtmlDocument::GetLinkAtPoint(Point position) {
  const HitTestResult hit = HitTestDocument(parts_, position);
  const HtmlElement* element = hit.GetElement();
  // The area under the point goes before any link around the image. An area without a link, for
  // example one with nohref, lets the search go on from the image itself and up through its
  // ancestors.
  if (const HtmlElement* area = element ? GetUsemapTarget(*element, hit.offset) : nullptr) {
    if (LinkTarget link = GetLinkOf(parts_, area); !link.url.IsEmpty()) return link;
  }
  for (; element; element = element->IsActual() ? element->ParentActualFollowingAux() : element->parent()) {
    if (LinkTarget link = GetLinkOf(parts_, element); !link.url.IsEmpty()) return link;
  }
  return {};
}

LinkTarget HtmlDocument::GetCurrentLink() {
  // The area is asked first, because the highlighted element is then only the image that shows it.
  return GetLinkOf(parts_, highlighted_area_ ? highlighted_area_ : highlighted_element_);
}

}  // namespace torvi
