/*
 * Takes one document from arriving text to boxes that can be measured. The first LoadData fixes
 * the URL and the syntax and makes the loader, and later calls only feed it. Every parse step goes
 * through RunParser, which turns a failure into a finished but shortened document. The element
 * tree hangs under root_, while the profile, the name table and the layout hold pointers into it,
 * so ElementRemoved has to tell each of them when a node leaves. Geometry queries run UpdateLayout
 * before they look at a box.
 */
#include "document/logical_document.h"

#include <algorithm>

#include "document/document_context.h"
#include "document/document_load_state.h"
#include "document/document_parts.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/element_box.h"
#include "document/named_elements.h"
#include "document/parser/document_loader.h"
#include "document/scripts/document_scripts.h"
#include "document/tree/element_range.h"
#include "document/tree/logical_tree_accessor.h"
#include "document/wml/wml_context.h"
#include "foundation/messages/message_handler.h"
#include "url/url_messages.h"
#include "xml/xml_document_info.h"

namespace torvi {
namespace {

// Style sheets, scripts and proxy configurations opened as documents show their source as plain
// text. A type without a case of its own is parsed as HTML.
DocumentSyntax SyntaxOfContent(ContentType type) {
  switch (type) {
    case ContentType::Xml: return DocumentSyntax::Xml;
    case ContentType::Svg: return DocumentSyntax::Svg;
    case ContentType::Wml: return DocumentSyntax::Wml;
    case ContentType::Text:
    case ContentType::Css:
    case ContentType::Script:
    case ContentType::ProxyConfig: return DocumentSyntax::PlainText;
    default: return DocumentSyntax::Html;
  }
}

// Maps an event to its slot in handler_counts_: MouseOver gives 0, and an event outside the range
// gives nothing. The enumerators from MouseOver to MouseOut must stay contiguous and no more than
// three, the size of that array.
std::optional<size_t> HandlerCountIndex(DomEventType type) {
  if (type < DomEventType::MouseOver || type > DomEventType::MouseOut) return std::nullopt;
  return static_cast<size_t>(type) - static_cast<size_t>(DomEventType::MouseOver);
}

}  // namespace

// Members are initialized in the order of their declaration, so url_ can already read rendering_.
// With a null `document` the pointers stay null and the URL starts empty until LoadData sets it.
LogicalDocument::LogicalDocument(DocumentParts* document)
    : frames_document_(document ? &document->GetFramesDocument() : nullptr),
      document_parts_(document),
      rendering_(document),
      parser_context_(document),
      url_(rendering_ ? rendering_->GetView().GetDocumentUrl() : Url()),
      profile_(*this),
      named_elements_(std::make_unique<NamedElements>()) {
  if (rendering_) profile_.SetViewMode(rendering_->GetView().GetTab()->GetDocumentMode());
  root_ = HtmlElement::Construct(&profile_, NamespaceIndex::Html, ElementType::Root);
  root_->MarkAsDocumentRoot();
}

XmlParserContext* LogicalDocument::parser_context() const { return parser_context_; }

LogicalDocument::~LogicalDocument() {
  // The loader was built on this document, so it goes while the tree and profile still exist. The
  // name table is then replaced by an unbuilt one, whose Remove returns at once.
  loader_.reset();
  profile_.set_parse_position(nullptr);
  *named_elements_ = {};
  // Without the root, nothing that the cleaning sets off can mark the tree again.
  const std::unique_ptr<HtmlElement> root = std::move(root_);
  // The local root is destroyed as this body ends, before the profile and the other members that
  // its elements may still reach.
  if (frames_document_) root->ForgetSubtree(this);
}

void LogicalDocument::CreateSvgManager() {
  if (SvgSupport* svg = SvgSupport::TryGet()) svg_manager_ = svg->CreateDocumentManager(document_parts_);
}

HtmlElement* LogicalDocument::GetBodyElement() const {
  if (profile_.is_frameset()) return FindFirstOfType(ElementType::Frameset);
  // An HTML document without a BODY yields null here; only the XML syntaxes fall back to the
  // document element.
  return profile_.body_element() || !IsXml() ? profile_.body_element() : document_element_;
}

HtmlElement* LogicalDocument::FindFirstOfType(ElementType type) const {
  return FindElement(Subtree(*root_),
                     [type](const HtmlElement& node) { return node.IsStyled() && node.IsMatchingType(type); });
}

bool LogicalDocument::Contains(const HtmlElement& element) const { return element.GetTop() == root_.get(); }

WideString LogicalDocument::GetTitle() const {
  if (IsWml() && profile_.HasWmlContext()) {
    const WmlContext& wml = *profile_.GetWmlContext();
    // A current card decides the title even when its attribute is empty. The search for a TITLE
    // element below serves a deck only while no card is current.
    if (wml.current_card()) return wml.SubstituteVariables(wml.current_card()->GetTextAttr(WmlAttr::Title));
  }
  const HtmlElement* title =
      syntax() == DocumentSyntax::Svg ? root_->FindTitleElement() : FindFirstOfType(ElementType::Title);
  return title ? title->GetNormalizedText() : WideString();
}

DocumentKind LogicalDocument::GetDocumentKind() const {
  if (profile_.is_frameset()) return DocumentKind::Frameset;
  const bool is_foreign = document_element_ && !document_element_->IsHtml();
  // A finished parse settles the kind even for an empty document, so Undecided is possible only
  // while text may still come.
  return parsed_ || is_foreign || profile_.body_element() || profile_.content_seen() ? DocumentKind::Body
                                                                                     : DocumentKind::Undecided;
}

void LogicalDocument::LoadData(const Url& url, WideView text, bool more) {
  // The text was decoded with the wrong charset, so whatever still arrives is dropped until the
  // document is made again.
  if (needs_redecoding_) return;
  RunParser([&] {
    if (!loader_) {
      url_ = url.Final();
      const DocumentLoadState* loading = DocumentContext(document_parts_).loading;
      const bool is_html = loading && (loading->IsWrapper() || loading->IsForcedHtml());
      // A syntax set by ForceSyntax wins, then a wrapper or forced HTML load, then the content
      // type. A style sheet's URL thus gives PlainText, but stays Xml if that was forced before.
      if (!syntax_) syntax_ = is_html ? DocumentSyntax::Html : SyntaxOfContent(url_.GetContentType());
      loader_ = std::make_unique<DocumentLoader>(*this);
    }
    loader_->Load(text, more);
  });
}

void LogicalDocument::StopParsing() {
  // SetLayoutComplete refuses while scripts are pending, so a queue left here would hold it back
  // even after parsed_ is set.
  profile_.scripts().ClearPendingScripts();
  if (loader_ && !needs_redecoding_) RunParser([this] { loader_->Stop(); });
  parsed_ = true;
}

bool LogicalDocument::ParseWrittenText() {
  // Stays false when there is no loader yet, or when the step fails before the loader answers.
  bool taken = false;
  if (loader_) RunParser([&] { taken = loader_->ParseWrittenText(); });
  return taken;
}

/// A parse that runs out of memory ends there, and the document shows what it has.
void LogicalDocument::RunParser(const std::function<void()>& step) {
  if (IsOk(TrapFrame::Run(step))) return;
  profile_.SetOutOfMemory(true);
  profile_.set_parse_position(nullptr);
  // The shortened tree now counts as complete, so SetLayoutComplete no longer waits for the rest
  // of the text.
  parsed_ = true;
}

// Needs the loader, so LoadData must have run before.
void LogicalDocument::RewindParser(size_t offset) { loader_->Rewind(offset); }

void LogicalDocument::ContinueLoading() {
  if (rendering_)
    PostDelayedMessage(rendering_->GetView().GetMessageHandler(), MSG_URL_DATA_LOADED, rendering_->GetUrl().Id());
}

Status LogicalDocument::CreateTreeAccessor(HtmlElement* element, const Url* base_url, const XmlDocumentInfo* info,
                                           std::unique_ptr<LogicalTreeAccessor>& accessor, XmlTreeNode& start) {
  return TrapFrame::Run([&] {
    // Stays null for the document's own tree; otherwise it becomes the topmost ancestor of the
    // detached subtree.
    HtmlElement* top = nullptr;
    if (element && !Contains(*element)) {
      top = element;
      while (top->parent()) top = top->parent();
    }
    // The caller's information comes first, then the document's own for its own tree, then that of
    // the first doctype under a detached root. A detached subtree without such a root gets none,
    // even if the document has some.
    std::optional<XmlDocumentInfo> document_info;
    if (info) {
      document_info = *info;
    } else if (!top && profile_.xml_document_info()) {
      document_info = *profile_.xml_document_info();
    } else if (top && top->IsRoot()) {
      for (const HtmlElement* child = top->FirstChildActual(); child; child = child->NextSiblingActual()) {
        if (child->type() != ElementType::Doctype) continue;
        if (const XmlDocumentInfo* doctype = child->GetDoctypeInfo()) document_info = *doctype;
        break;
      }
    }
    // Must come before `start`, which for a null element is asked of the new accessor.
    accessor = std::make_unique<LogicalTreeAccessor>(*this, top, base_url ? *base_url : url_, std::move(document_info));
    start = element ? TreeAccessorNodeFromElement(element) : accessor->GetRoot();
  });
}

void LogicalDocument::RequestRedecoding() {
  // Set even for a tree that is not shown, where nobody is notified and the owner has to ask
  // NeedsRedecoding.
  needs_redecoding_ = true;
  if (!frames_document_) return;
  DocumentContext(document_parts_).loading->SetRecreateDocument();
  ContinueLoading();
}

bool LogicalDocument::OnElementClosed(HtmlElement& element) {
  if (element.IsStyleElement()) profile_.ProcessStyleElement(element);
  if (element.IsScriptElement()) profile_.scripts().RunScript(element);
  profile_.EndElement(element);
  // Only a closed script can report a block; any other element gives false even while an earlier
  // script holds the parser.
  return element.IsScriptElement() && profile_.scripts().IsBlockingParser();
}

void LogicalDocument::RegisterWmlTasks() {
  if (WmlContext* wml = profile_.GetWmlContext()) wml->RegisterDeck(*document_parts_);
}

void LogicalDocument::SetDocumentElement(HtmlElement* element) {
  if (element) element->NoteDocumentState();
  document_element_ = element;
}

void LogicalDocument::ElementRemoved(HtmlElement& element) {
  if (document_element_ == &element) document_element_ = nullptr;
  // The table finds its entries by hashing the element's present id and name, so both must still
  // be unchanged here. Otherwise a stale entry would keep pointing to the element.
  named_elements_->Remove(element);
  profile_.ElementRemoved(element);
  if (tree_layout_) tree_layout_->RemoveDirtyElement(element);
  if (element.IsWml() && profile_.HasWmlContext()) profile_.GetWmlContext()->ElementRemoved(element);
}

HtmlElement* LogicalDocument::GetElementById(WideView id) const { return named_elements_->FirstWithId(id, *root_); }

std::vector<HtmlElement*> LogicalDocument::SearchNamedElements(WideView text, Flags<NameKind> kinds,
                                                               const HtmlElement* scope) const {
  std::vector<HtmlElement*> found;
  for (HtmlElement* element : named_elements_->Find(text, *root_)) {
    // Find matches id and name alike, so the kind is checked again: searching "a" by Name alone
    // drops an element with id "a" and name "b".
    const bool matches = (kinds.Has(NameKind::Id) && element->GetId() == text) ||
                         (kinds.Has(NameKind::Name) && element->GetNameAttr() == text);
    if (matches && (!scope || scope->IsAncestorOf(element))) found.push_back(element);
  }
  const auto precedes = [](const HtmlElement* a, const HtmlElement* b) { return a->Precedes(b); };
  // The table returns matches in no order. Testing first spares the sort when they already lie in
  // document order, as with none or one.
  if (!std::ranges::is_sorted(found, precedes)) std::ranges::sort(found, precedes);
  return found;
}

void LogicalDocument::AddHandlerCount(DomEventType type) {
  if (const auto index = HandlerCountIndex(type)) ++handler_counts_[*index];
}

void LogicalDocument::RemoveHandlerCount(DomEventType type) {
  // A removal without a matching addition leaves the count at zero, never below.
  if (const auto index = HandlerCountIndex(type); index && handler_counts_[*index] > 0) --handler_counts_[*index];
}

std::optional<int> LogicalDocument::GetHandlerCount(DomEventType type) const {
  const auto index = HandlerCountIndex(type);
  // Zero means that no handler is registered; an empty result means that the event is not counted
  // at all.
  return index ? std::optional(handler_counts_[*index]) : std::nullopt;
}

void LogicalDocument::SetLayoutComplete(bool force) {
  // `force` skips only the test for a dirty root; an unfinished parse or a pending script still
  // holds completion back.
  if (parsed_ && !profile_.scripts().HasPendingScripts() && (force || !root_->IsDirty())) layout_complete_ = true;
}

// Only drops and marks; the boxes come back with the next reflow, such as one run by UpdateLayout.
void LogicalDocument::ReflowAll() {
  root_->ForgetSubtree(this, true);
  root_->MarkPropsDirty(rendering_);
  root_->MarkSiblingsForRestyle(rendering_);
}

void LogicalDocument::UpdateLayout() {
  if (!rendering_) return;
  // A frame takes its size, and so what its media queries answer, from the layout of the document around it.
  if (const DocumentRendering* parent = rendering_->GetParentDocument())
    if (LogicalDocument* around = parent->GetLogicalDocument()) around->UpdateLayout();
  // A call made during a reflow returns at once and leaves the boxes as they are, instead of
  // starting a second one inside it. Because of the recursion above, the outermost document is
  // laid out first, then each frame inwards. A failed reflow is not reported, so callers read the
  // boxes it left.
  if (!rendering_->IsReflowing()) IgnoreStatus(rendering_->Reflow({.until_done = true}));
}

std::optional<Rect> LogicalDocument::GetElementRect(const HtmlElement& element) {
  // Comes before element_box() is read, since a reflow may make or replace the box. The result is
  // empty for a tree that is not shown, an element without a box or a box that gives no rectangle.
  UpdateLayout();
  Rect rect;
  if (!document_parts_ || !element.element_box() ||
      !element.element_box()->GetRect(*document_parts_, RectKind::Bounding, rect))
    return std::nullopt;
  return rect;
}

std::optional<Rect> LogicalDocument::GetVisibleElementRect(const HtmlElement& element) {
  UpdateLayout();
  if (!document_parts_ || !element.element_box()) return std::nullopt;
  return element.element_box()->GetVisibleRect(*document_parts_);
}

}  // namespace torvi
