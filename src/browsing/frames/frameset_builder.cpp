// Building the frames of a FRAMESET from its markup, and loading them.

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "foundation/arithmetic.h"
#include "url/pages/notice_pages.h"
#include "url/url_api.h"
#include "url/url_origin.h"

namespace torvi {
namespace {

constexpr MultiLength kWholeSpace{100, MultiLength::Unit::Percent};

// Only direct children count. Their order in the markup decides which length or grid cell each one
// gets.
std::vector<HtmlElement*> FrameChildren(const HtmlElement& frameset) {
  std::vector<HtmlElement*> frames;
  for (HtmlElement& child : ActualChildren(frameset)) {
    if (child.IsAnyOf(ElementType::Frame, ElementType::Frameset)) frames.push_back(&child);
  }
  return frames;
}

/// A frame's document is read in the charset that its owner's headers or markup name, unless it names one, if both
/// are of one site. The charset that the owner fell back on, naming none, says nothing of the frame's bytes.
void InheritCharset(const FramesDocument& owner, const Url& url) {
  const std::string_view charset = owner.GetUrl().Charset();
  if (!charset.empty() && MayNameCharset(owner.GetUrl(), charset, url, charset)) url.SetCharsetHint(charset);
}

}  // namespace

// Works with AddFrames in a recursion: this method reads the lengths and AddFrames makes the
// children, each of which is built in turn. The recursion ends at a node that is no frameset or
// has no element. `reusable` may be null; otherwise frames are moved out of it and leave null
// entries behind.
void FrameElement::BuildFrameset(FrameList* reusable) {
  if (!is_frameset_ || !element_) return;
  const std::vector<MultiLength> rows = element_->GetFramesetItems(HtmlAttr::Rows);
  const std::vector<MultiLength> columns = element_->GetFramesetItems(HtmlAttr::Cols);
  const std::vector<HtmlElement*> elements = FrameChildren(*element_);
  rows_ = !rows.empty() || columns.empty();
  // With neither attribute there is a single length, so only the first child gets a frame, which
  // fills the space.
  if (rows.empty() && columns.empty()) return AddFrames(elements, {&kWholeSpace, 1}, reusable);
  if (rows.empty() || columns.empty()) return AddFrames(elements, rows_ ? rows : columns, reusable);

  // The grid is filled row by row, and rows without elements are not made. Three rows of two
  // columns with three elements give two rows: the first takes elements 0 and 1, the second takes
  // element 2.
  for (size_t i = 0; i < rows.size() && i * columns.size() < elements.size(); ++i) {
    FrameElement& row = AppendChild(std::make_unique<FrameElement>(owner_, Role::GridRow, nullptr, rows[i], this));
    row.rows_ = false;
    row.AddFrames(std::span(elements).subspan(i * columns.size()), columns, reusable);
  }
  NormalizePercentages();
}

void FrameElement::AddFrames(std::span<HtmlElement* const> elements, std::span<const MultiLength> lengths,
                             FrameList* reusable) {
  // Elements and lengths are paired by index, and whichever list is longer has its surplus
  // ignored. This also cuts a grid row's elements, which reach to the end of the list, to the
  // number of columns.
  for (size_t i = 0; i < std::min(elements.size(), lengths.size()); ++i) {
    std::unique_ptr<FrameElement> frame;
    if (reusable) {
      // Entries already taken are null, hence the test of `old` before its element is compared.
      const auto kept =
          std::ranges::find_if(*reusable, [&](const auto& old) { return old && old->element_ == elements[i]; });
      if (kept != reusable->end()) frame = std::move(*kept);
    }
    if (frame) {
      frame->Reset(lengths[i], this);
    } else if (owner_.MayAddFrame()) {
      frame = std::make_unique<FrameElement>(owner_, Role::Frame, elements[i], lengths[i], this);
    } else {
      // At the frame limit the remaining elements get no frame. A reused frame is not checked
      // against the limit.
      break;
    }
    AppendChild(std::move(frame)).BuildFrameset(reusable);
  }
  NormalizePercentages();
}

// Scales percentages down when they exceed 100 together, but never up: 80 and 120 become 40 and
// 60, while 30 and 40 stay. The saturating sum keeps huge values from overflowing.
void FrameElement::NormalizePercentages() {
  int sum = 0;
  for (const auto& child : children_) {
    if (child->length_.unit == MultiLength::Unit::Percent) sum = SaturatingAdd(sum, child->length_.value);
  }
  for (const auto& child : children_) {
    MultiLength& length = child->length_;
    if (sum > 100 && length.unit == MultiLength::Unit::Percent) length.value = MultiplyDivide(length.value, 100, sum);
  }
}

void FrameElement::LoadNewFrames() {
  for (FrameElement* node : GetSubtree()) {
    // Load sets `load_started_` only once it gets past its first check, so a frame that was
    // refused there is tried again by the next call.
    if (!node->is_frameset_ && !node->load_started_) node->Load();
  }
}

void FrameElement::LoadFrames() {
  for (FrameElement* node : GetSubtree()) {
    // A frame with a document reloads the address that it shows now, which may differ from the one
    // in its element; an empty frame starts from its element.
    if (const FramesDocument* document = node->GetCurrentDocument()) {
      node->manager_->OpenURL(Url(document->GetDocumentUrl()), Url(node->manager_->GetCurrentUrl()),
                              {.user_initiated = true, .reload = true, .from_document = true});
    } else if (!node->is_frameset_) {
      node->Load();
    }
  }
}

Url FrameElement::GetSourceUrl() const {
  if (!element_) return manager_->GetShownUrl();
  if (!element_->IsHtml()) return element_->IsSvg() ? SvgSupport::Get().GetHrefUrl(*element_) : Url();
  const HtmlAttr attribute = element_->IsMatchingType(ElementType::Object) ? HtmlAttr::Data : HtmlAttr::Src;
  // An empty attribute gives an empty address, which Load turns into a blank page, and is not
  // resolved as a reference.
  return element_->GetTextAttr(attribute).empty() ? Url() : element_->GetUrlAttr(attribute);
}

void FrameElement::Load() {
  if (!owner_.IsCurrent() || !owner_.GetProfile()) return;
  load_started_ = true;
  Url url = GetSourceUrl();
  if (url.IsEmpty() || (url.GetScheme() == SchemeType::Javascript && !owner_.GetScripts().IsScriptingAllowed())) {
    url = UrlApi::GetUrlNarrow("about:blank");
  } else {
    InheritCharset(owner_, url);
  }

  const Url owner_url = owner_.GetUrl();
  const bool own_page = owner_url.HasMark(UrlMark::Generated);
  // A blank frame is never blocked, nor is any frame of an owner whose address is marked as
  // generated.
  const bool blocked = !own_page && !url.IsInternalPage("blank") && owner_.IsExternalEmbedBlocked(url);
  const bool replaced = blocked || DocumentManager::IsHandOffScheme(url);
  if (replaced) {
    using Mode = NoticePageGenerator::Mode;
    const Url notice = UrlApi::GetNewUniqueUrl();
    // The notice is generated from the address that was asked for, so this must come before `url`
    // is overwritten. When both reasons apply, blocking decides the mode.
    RaiseIfError(NoticePageGenerator(notice, url, blocked ? Mode::BlockedContent : Mode::CannotShow).Generate());
    url = notice;
  }

  const DocumentManager& outer = *owner_.GetDocManager();
  // The frame's load joins the owner's current history step. This and the reload state are set
  // before OpenURL starts the load.
  if (const HistoryElement* step = outer.GetCurrentElement()) manager_->SetForcedHistoryNumber(step->number);
  manager_->SetReloadState(outer.IsReloadStateSet());
  manager_->SetReloadParameters(outer.GetReloadParameters());
  manager_->OpenURL(url, owner_url,
                    {.user_initiated = outer.GetExpirySetting() != ExpirySetting::Never,
                     .reload = outer.IsReloadStateSet(),
                     .from_history = outer.GetHistoryDirection() != HistoryDirection::None,
                     .trusted_source = replaced});
}

}  // namespace torvi
