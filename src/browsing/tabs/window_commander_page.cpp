// What the embedder asks of the page that a tab shows.
#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "browsing/tabs/window_commander.h"
#include "document/document_profile.h"
#include "document/document_selection.h"
#include "document/html_element.h"
#include "document/link_relation.h"
#include "document/tree/markup_text.h"
#include "foundation/core/status_condition.h"
#include "foundation/services/clipboard.h"
#include "images/bitmap.h"
#include "images/image_loader.h"
#include "layout/interaction/html_document.h"
#include "style/document_style_sheets.h"
#include "style/style_sheet.h"

namespace torvi {
namespace {

// Null both without a document and for a document without a profile, so callers need only one
// test.
DocumentProfile* ProfileOf(const Tab& window) {
  return window.GetCurrentDocument() ? window.GetCurrentDocument()->GetProfile() : nullptr;
}

/// The sheets that the user can choose among.
std::vector<StyleSheet*> TitledSheets(const Tab& window) {
  std::vector<StyleSheet*> sheets;
  if (const DocumentProfile* profile = ProfileOf(window)) {
    for (const Ref<StyleSheet>& sheet : DocumentStyleSheets::Of(*profile).sheets()) {
      // Callers read owner() without a test of their own and rely on this filter. The pointers are
      // borrowed from the profile's sheets, so use them at once and don't store them.
      if (sheet->kind() != StyleSheet::Kind::Persistent && sheet->owner()) sheets.push_back(sheet.get());
    }
  }
  return sheets;
}

// Gathers the text in document order, with the first non-empty image alternative as a fallback. An
// area has no content to walk, so its title serves.
WideString TextOfLink(const HtmlElement& link) {
  if (link.IsMatchingType(ElementType::Area)) return WideString(link.GetTitle());
  WideString text;
  WideView alternative;
  // The walk starts at the link itself, so IsAncestorOf has to hold for the link too. It ends at
  // the first node outside the link.
  for (const HtmlElement* node = &link; node && link.IsAncestorOf(node);) {
    text += node->GetText();
    if (node->IsMatchingType(ElementType::Img) && alternative.empty()) alternative = node->GetTextAttr(HtmlAttr::Alt);
    // What these elements contain is not text of the link, so the walk goes to the next sibling
    // instead of down into them.
    const bool skipped =
        node->IsAnyOf(ElementType::Style, ElementType::Select, ElementType::Script, ElementType::Textarea);
    node = skipped ? node->NextSibling() : node->Next();
  }
  // The alternative counts only when there is nothing but white space: a lone image with the
  // alternative "Home" gives "Home", but with the text "Go" beside it the result is "Go".
  return CollapseWhitespace(IsWhiteSpaceText(text) ? alternative : text);
}

/// Keeps an image decoded for a scope.
class VisibleImage final : public ImageListener {
 public:
  // The object itself is the listener, and the destructor must hand in the same one to undo the
  // count. That is why a named local is needed for as long as the pixels are read.
  explicit VisibleImage(const Image& image) : image_(image) { image_.IncVisible(*this); }
  ~VisibleImage() override { image_.DecVisible(*this); }

 private:
  Image image_;
};

}  // namespace

WideString WindowCommander::GetCurrentUrlName(bool with_password) const {
  return window_->GetCurrentUrl().UniNameWithRelative(with_password ? NameForm::WithPassword
                                                                    : NameForm::WithoutPassword);
}

const WideString& WindowCommander::GetTitle() const { return window_->GetTitle(); }

SecurityMode WindowCommander::GetSecurityMode() const {
  const SecurityLevel level = window_->GetSecurityLevel();
  // Every level but Unknown is carried over by its number, so the two enumerations must agree on
  // those values.
  return level == SecurityLevel::Unknown ? SecurityMode::Unknown : static_cast<SecurityMode>(level);
}

bool WindowCommander::HasFavicon() const { return window_->HasFavicon(); }

std::optional<FaviconBitmap> WindowCommander::GetFaviconBitmap() const {
  const Image image = window_->GetFavicon();
  // Must come before the load and the lock: GetBitmap is given this same listener. Locals are
  // destroyed in reverse order, so the bitmap is unlocked before the image stops being visible.
  VisibleImage visible(image);
  image.OnLoadAll();
  const Image::BitmapLock bitmap = image.GetBitmap(&visible);
  if (!bitmap) return std::nullopt;
  // As size_t, so that the pixel count and the row offsets below are not computed in int.
  const auto width = static_cast<size_t>(bitmap->Width());
  FaviconBitmap icon{bitmap->GetSize(), std::vector<uint32_t>(width * bitmap->Height())};
  // Rows are packed without padding. In an icon 16 pixels wide, row 2 fills the pixels from 32 to
  // 47.
  for (int y = 0; y < bitmap->Height(); ++y) bitmap->GetLine(std::span(icon.pixels).subspan(y * width, width), y);
  return icon;
}

std::optional<WideString> WindowCommander::GetFaviconUrl() const {
  return HasFavicon() ? std::optional(window_->GetFaviconUrl().UniName()) : std::nullopt;
}

int WindowCommander::GetLinkElementCount() const {
  // Zero without a profile, which makes the range check in GetLinkElement reject every index
  // before it reads the profile.
  return ProfileOf(*window_) ? static_cast<int>(ProfileOf(*window_)->link_records().size()) : 0;
}

std::optional<LinkElementInfo> WindowCommander::GetLinkElement(int index) const {
  if (index < 0 || index >= GetLinkElementCount()) return std::nullopt;
  const LinkRelation& link = ProfileOf(*window_)->link_records()[index];
  return LinkElementInfo{link.kind(), WideString(link.GetTitle()), link.GetHrefUrl().UniNameWithRelative(),
                         WideString(link.GetRel()), WideString(link.GetType())};
}

/// Of the sheets that share a title, the last stands for their set, in its place.
std::optional<StyleSheetSetInfo> WindowCommander::GetStyleSheetSet(int index) const {
  const std::vector<StyleSheet*> sheets = TitledSheets(*window_);
  // Counts the sets passed so far, not the sheets.
  int sets = 0;
  for (auto each = sheets.begin(); each != sheets.end(); ++each) {
    const WideView title = (*each)->owner()->GetTitle();
    const auto same_title = [title](const StyleSheet* later) { return later->owner()->GetTitle() == title; };
    // The order of the two tests matters: a sheet with a later namesake is skipped before the
    // counter moves. With the titles A, B, A the first A is passed over, B is set 0 and the last A
    // is set 1. A negative index matches nothing and ends in nullopt.
    if (std::any_of(each + 1, sheets.end(), same_title) || sets++ != index) continue;
    return StyleSheetSetInfo{(*each)->kind() == StyleSheet::Kind::Alternate, WideString(title), !(*each)->IsEnabled(),
                             (*each)->options().base_url.UniName()};
  }
  return std::nullopt;
}

void WindowCommander::SelectStyleSheetSet(WideView title) {
  // Sheets that share the title are switched on together and the other choosable ones off; a title
  // that none of them has switches them all off. Persistent sheets are not in the list and keep
  // their state.
  for (StyleSheet* sheet : TitledSheets(*window_)) sheet->SetEnabled(sheet->owner()->GetTitle() == title);
  window_->ReformatCurrentDocument();
}

std::optional<HighlightedLink> WindowCommander::GetHighlightedLink() const {
  // This looks in the active frame, while the selection and script calls below use the tab's
  // current document.
  FramesDocument* document = window_->GetActiveFrameDocument();
  const HtmlElement* element = document ? document->GetSelection().GetHighlightedElement() : nullptr;
  if (!element) return std::nullopt;
  // An area of an image map is highlighted on its picture, but the area is the link that the text names.
  const HtmlDocument* page = document->GetActiveDocument()->GetHtmlDocument();
  // The area is used only while the page's highlighted element is the one found above, so that an
  // area belonging to another element does not supply the text.
  const HtmlElement* area = page && page->GetHighlightedElement() == element ? page->GetHighlightedArea() : nullptr;
  // The address comes from the document's current link, and only the text from the element.
  return HighlightedLink{document->GetLinks().GetCurrentLink().url.UniNameWithRelative(),
                         TextOfLink(area ? *area : *element)};
}

Status WindowCommander::ExecuteScript(WideView text) {
  return window_->GetCurrentDocument() ? window_->GetCurrentDocument()->GetScripts().RunScriptText(text) : STATUS_ERROR;
}

bool WindowCommander::Search(WideView text, const TextSearchOptions& options, bool advance) {
  return window_->FindText(text, options, advance);
}

bool WindowCommander::HasSelection() const {
  return window_->GetCurrentDocument() && window_->GetCurrentDocument()->GetSelection().HasSelection();
}

WideString WindowCommander::GetSelectedText() const {
  // HasSelection also covers the tab without a document, so the pointer can be used here.
  return HasSelection() ? window_->GetCurrentDocument()->GetSelection().GetSelectedText() : WideString();
}

void WindowCommander::CopySelection() {
  // Without a selection the clipboard keeps what it has. A failure to set it is recorded, as there
  // is no result to return it in.
  if (HasSelection()) RecordStatusCondition(Clipboard::Get().SetText(GetSelectedText()));
}

bool WindowCommander::HasContextImage() const {
  // The TabManager keeps one target for all tabs, so it may belong to another tab or to a page
  // that has since been left. Both are ruled out before the image counts as this window's.
  const ContextMenuTarget& target = TabManager::Get().GetContextMenuTarget();
  return target.image_element && target.document && target.document->GetTab() == window_ &&
         target.document->IsCurrent();
}

bool WindowCommander::LoadContextImage() {
  if (!HasContextImage()) return false;
  const ContextMenuTarget& target = TabManager::Get().GetContextMenuTarget();
  // This changes the tab's image mode and is not undone afterwards, so the tab stays in Cached
  // mode once the image has been asked for.
  if (!window_->ShowsImages()) window_->SetShowImages(ImageMode::Cached);
  const InlineLoadResult result = target.document->GetDocManager()->GetCurrentDocument()->LoadInline(
      target.image_element->GetImageUrl(), InlineKind::Image, *target.image_element,
      {.load_now = true, .force_images = true});
  // An image that was already loaded counts as success too; any other result is false.
  return result == InlineLoadResult::Loading || result == InlineLoadResult::Loaded;
}

}  // namespace torvi
