// Which of a document's style sheets are loaded, and how they enter its cascade.

#include <algorithm>

#include "document/author_style_sheets.h"
#include "document/document_context.h"
#include "document/document_load_progress.h"
#include "document/document_load_state.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/style_engine.h"
#include "document/tree/element_range.h"
#include "document/tree/tree_hooks.h"
#include "foundation/strings/ascii.h"
#include "prefs/collections/display_prefs.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

constexpr int kFirstHttpError = 400;

// A missing or empty type counts as CSS. Otherwise the first eight characters must spell text/css
// in any case and be followed by the end or a semicolon: "text/css;charset=x" passes, "text/cssx"
// does not.
bool HasCssType(const HtmlElement& element) {
  // SVG keeps its attributes as values, which read back as text.
  const WideString stored = element.IsSvg() ? element.GetAttrAsText(SvgAttr::Type).value_or(u"") : WideString();
  const WideView type = element.IsSvg() ? WideView(stored) : element.GetTextAttr(HtmlAttr::Type);
  constexpr std::string_view kCss = "text/css";
  return type.empty() || (StartsWithIgnoreCase(type, kCss) && (type.size() == kCss.size() || type[kCss.size()] == ';'));
}

// Breaks import cycles. If a.css imports b.css and that imports a.css again, the inner link finds
// an ancestor whose final address is the same. Both sides must be addresses after redirection, so
// callers pass a final one.
bool ImportsItself(const HtmlElement& link, const Url& url) {
  return FindElement(Ancestors(link), [&url](const HtmlElement& owner) {
    return owner.IsStyleLink() && owner.GetUrlAttr(HtmlAttr::Href).Final() == url;
  });
}

}  // namespace

void DocumentProfile::SetViewMode(DocumentViewMode mode) {
  if (std::exchange(view_mode_, mode) != mode) RequestRootReflow();
}

void DocumentProfile::AddStyleFlags(MediaTypeBits media) {
  // These two are the media that a layout mode may prefer to the screen.
  const bool changes_medium = !style_flags_.HasAll(media & MediaTypeBits{MediaType::Handheld, MediaType::Projection});
  // Merged only after the test above, which would otherwise find the new media already present and
  // never report a change.
  style_flags_ |= media;
  if (!changes_medium || !rendering()) return;
  DocumentContext(this).rendering->GetDisplayMode().CheckLayoutMode(ModeCheck::Always);
  RequestRootReflow();
}

bool DocumentProfile::WantsHandheldStyle() const {
  return rendering() && IsSmallScreenMode(rendering()->GetDisplayMode().GetMode().layout) &&
         view_mode_ == DocumentViewMode::Author;
}

bool DocumentProfile::WantsAuthorStyle() const {
  // The flag covers the whole document: one handheld sheet lets in all author sheets, ahead of the
  // layout mode and the preference below.
  if (WantsHandheldStyle() && style_flags_.Has(MediaType::Handheld)) return true;
  // A picture keeps its own style in every layout mode: only the flow of a page is laid out for the screen.
  const HtmlElement* top = GetDocumentElement();
  const bool picture = top && top->IsMatchingType(SvgElementType::Svg);
  if (!picture && rendering() && rendering()->GetDisplayMode().GetMode().layout == LayoutMode::SmallScreen)
    return false;
  return DisplayPrefs::Get().Boolean(
      view_mode_ == DocumentViewMode::Author ? DisplayPref::AuthorModeAuthorCss : DisplayPref::UserModeAuthorCss,
      GetHostName());
}

/// False when the sheet is passed over, and also when it has made the document take in all its sheets at once.
bool DocumentProfile::AdmitStyleSheet(MediaTypeBits media) {
  // Asked before the flags are added, because adding them can change the answer. In small-screen
  // layout the first handheld sheet gets false here and true below; LoadStyleLinks then takes in
  // that sheet with those passed over before, and the false result keeps the caller from adding it
  // a second time.
  const bool wanted = WantsAuthorStyle();
  AddStyleFlags(media);
  if (wanted) return true;
  style_blocked_ = true;
  if (WantsAuthorStyle()) LoadStyleLinks();
  return false;
}

void DocumentProfile::LoadStyleLinks() {
  // Cleared before the loops, since ProcessStyleElement may set it again.
  style_blocked_ = false;
  // A sheet that is there already adds the records of its imports while it is loaded.
  for (const LinkRelation& link : std::vector(link_records_))
    if (link.IsStyleSheet() && !link.element().IsStyleContent() && HasCssType(link.element()))
      LoadStyleSheet(link.element());
  for (HtmlElement& element : ActualSubtree(*GetRootElement()))
    if (element.IsStyleElement() && element.IsClosed() && !style_sheets_->FindForElement(&element))
      ProcessStyleElement(element);
}

void DocumentProfile::LoadStyleSheet(HtmlElement& link) {
  const Url url = link.GetUrlAttr(HtmlAttr::Href);
  if (url.IsEmpty() || !rendering() || style_sheets_->FindForElement(&link)) return;
  const InlineLoadResult result = rendering()->LoadInline(url, InlineKind::StyleSheet, link);
  // Loading may itself have added the sheet, so the element is looked up again before one is made
  // from the loaded text.
  if (result == InlineLoadResult::Loaded && !style_sheets_->FindForElement(&link)) LoadImportedStyleSheet(link);
}

void DocumentProfile::HandleStyleLink(HtmlElement& element) {
  const std::optional<LinkRelation> link = LinkRelation::MakeForElement(element);
  if (!link) return;
  // Recorded even if the sheet is then passed over, because LoadStyleLinks finds links to load
  // later through these records.
  link_records_.push_back(*link);
  if (link->kind() == LinkKind::Icon && rendering())
    DocumentContext(this).loading->GetLoadProgress().LoadFavicon(link->GetHrefUrl(), element);
  if (link->IsStyleSheet() && HasCssType(element) && AdmitStyleSheet(link->GetMediaTypes())) LoadStyleSheet(element);
}

void DocumentProfile::ProcessStyleElement(HtmlElement& style) {
  if (!HasCssType(style)) return;
  // With handheld style possible, the text is parsed even though author style is not wanted yet:
  // the sheet's own media types are known only after parsing, and AdmitStyleSheet decides on them.
  if (!WantsAuthorStyle() && !WantsHandheldStyle()) {
    style_blocked_ = true;
    return;
  }
  const Ref<AuthorStyleSheet> sheet =
      StyleEngine::Get().ParseAuthorStyleSheet(style, style.GetTextContent(), style.GetBaseUrl(&document_), this);
  if (AdmitStyleSheet(sheet->GetMediaTypes() | StyleEngine::Get().GetMediaAttrTypes(style))) AddStyleSheet(*sheet);
}

bool DocumentProfile::LoadImportedStyleSheet(HtmlElement& element) {
  const Url url = element.GetUrlAttr(HtmlAttr::Href).Final();
  // A response of 404 is refused, while any code below 400 goes on to be read.
  if (url.IsEmpty() || url.HttpResponseCode() >= kFirstHttpError || ImportsItself(element, url)) return false;
  MakeStyleSheet(element, ReadUrlText(url, ContentType::Css), url);
  return true;
}

void DocumentProfile::MakeStyleSheet(HtmlElement& owner, WideView text, const Url& base) {
  const Ref<AuthorStyleSheet> sheet = StyleEngine::Get().ParseAuthorStyleSheet(owner, text, base, this);
  AddStyleSheet(*sheet);
  // Comes after the sheet is added, so a layout mode check set off by new media finds it in place.
  AddStyleFlags(sheet->GetMediaTypes());
}

void DocumentProfile::AddStyleSheet(AuthorStyleSheet& sheet) {
  HtmlElement& owner = *sheet.owner();
  // An element owns at most one sheet, so its earlier sheet and that sheet's imports go before the
  // new one enters.
  RemoveStyleSheet(owner);
  RemoveStyleImports(this, owner);
  if (sheet.IsPreferred() && IsOutrankedByTitle(owner)) sheet.SetEnabled(false);
  style_sheets_->AddSheet(sheet);
  sheet.LoadImports(*this);
  RequestRootReflow(&sheet);
}

/// The first titled style sheet names the set that is preferred (HTML 4.01 §14.3.2).
bool DocumentProfile::IsOutrankedByTitle(const HtmlElement& owner) const {
  const auto first = std::ranges::find_if(link_records_, [](const LinkRelation& link) {
    return link.kind() == LinkKind::StyleSheet && !link.GetTitle().empty();
  });
  // If the first titled sheet is "Blue", a later preferred one titled "Red" is disabled, and
  // another "Blue" stays enabled. An owner that stands before the first titled link is never
  // outranked.
  return first != link_records_.end() && first->element().Precedes(&owner) && first->GetTitle() != owner.GetTitle();
}

void DocumentProfile::RemoveStyleSheet(HtmlElement& element) {
  if (style_sheets_->RemoveForElement(&element)) RequestRootReflow();
}

void DocumentProfile::RemoveLinksOfElement(const HtmlElement& element) {
  std::erase_if(link_records_, [&element](const LinkRelation& link) { return &link.element() == &element; });
}

void DocumentProfile::RequestRootReflow(const AuthorStyleSheet* sheet) {
  DocumentRendering* document = rendering();
  HtmlElement* root = GetRootElement();
  if (!document || !root) return;
  // With the root's style already invalid, marking elements is skipped and a reflow message is
  // enough.
  if (!root->HasFlag(ElementFlag::StyleValid)) return document->GetReflowRequests().PostReflowMessage();
  if (!sheet) return root->MarkSiblingsForRestyle(document);
  // For an added sheet, only elements with valid style that it applies to are marked, which spares
  // the rest of the tree. A removal passes no sheet and restyles from the root.
  for (HtmlElement& element : Subtree(*root))
    if (element.IsElement() && element.IsStyled() && element.HasFlag(ElementFlag::StyleValid) &&
        sheet->ApplyToElement(element, *this))
      element.MarkSiblingsForRestyle(document);
}

}  // namespace torvi
