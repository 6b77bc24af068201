/*
 * Implements the document node and the document fragment: their trees, their script properties,
 * and the making, importing and adopting of nodes. A document either refers to the tree of a
 * loaded page or owns an empty root made for it, and `owns_root_` decides whether it frees that
 * tree. Properties such as cookie, location and referrer work for the document its environment
 * shows; others mostly get empty or null answers. The create methods check names against the
 * document's XML version, build a tree element and hand it to a node object. `Adopt` first takes a
 * node out of its old parent, which may suspend the call, and then moves its subtree to this
 * document and runtime.
 */
#include "dom/nodes/dom_document.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "document/document_parts.h"
#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "document/tree/attribute_access.h"
#include "document/tree/element_range.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/css/dom_css_objects.h"
#include "dom/dom_environment.h"
#include "dom/events/ui_events.h"
#include "dom/html/dom_html_document.h"
#include "dom/nodes/dom_attr.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document_type.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/dom_implementation.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "dom/origin/security_manager.h"
#include "foundation/time/date_text.h"
#include "prefs/collections/network_prefs.h"
#include "script/heap/es_heap.h"
#include "url/url_api.h"
#include "xml/names/xml_characters.h"
#include "xml/names/xml_names.h"
#include "xml/xml_document_info.h"

namespace torvi {
namespace {

// Needs at least one character after "on": "onload" passes, "on" alone does not. The match is
// case-sensitive.
bool StartsWithOn(WideView name) { return name.size() > 2 && name[0] == 'o' && name[1] == 'n'; }

EsCallResult NodeValue(DomNode& node, EsExportedValue& result) {
  result = node.GetEngineObject();
  return EsCallResult::Value;
}

/// The node object for an element that is in no tree yet, which the node owns from then on.
Status TakeNewElement(DomDocument& document, std::unique_ptr<HtmlElement> element, DomNode*& node) {
  // A null element is taken as the tree having run out of memory while building it, so the makers
  // can pass their result in unchecked.
  if (!element) return STATUS_NO_MEMORY;
  DomEnvironment* environment = document.GetEnvironment();
  if (!environment) return STATUS_ERROR;
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*element, &document, node));
  // Ownership moves to the node only after its object exists; until then a failure frees the
  // element through the `unique_ptr`.
  static_cast<void>(element.release());
  node->SetKeepAlive();
  return STATUS_OK;
}

}  // namespace

// The owner document is null because a document belongs to no other; code that needs the document
// of a node has to test for this case.
DomDocument::DomDocument(DomDOMImplementation* implementation, bool xml)
    : DomNode(DomNodeType::Document, nullptr), xml_(xml), implementation_(implementation) {}

DomDocument::~DomDocument() { ClearRootElement(); }

Status DomDocument::Make(DomRuntime& runtime, DomDOMImplementation* implementation, DomDocumentOptions options,
                         DomDocument*& document) {
  return Finish(std::unique_ptr<DomDocument>(new DomDocument(implementation, options.xml)), runtime,
                DomPrototype::Document, "Document", options.make_root, document);
}

// Picks the document class for loaded content. Content that is not XML, or is XML whose MIME type
// contains "xhtml", gets an HTML document; other XML gets an SVG document if its root element is
// SVG, else a plain XML one. So "application/xhtml+xml" leads to HTML and "text/xml" with an `svg`
// root to SVG. The XHTML test comes first and wins even over an SVG root.
Status DomDocument::MakeForLogicalDocument(DomRuntime& runtime, LogicalDocument& logical, DomDocument*& document) {
  const HtmlElement* element = logical.document_element();
  const bool xml = logical.IsXml();
  const bool svg = xml && element && element->IsSvg();
  // XML content gets the HTML document object only when it was served as XHTML; an XHTML tree served as plain XML
  // is an XML document.
  const bool served_as_xhtml =
      xml && logical.profile().GetUrl().Final().MimeType().find("xhtml") != std::string_view::npos;
  DomDOMImplementation* implementation = nullptr;
  if (!xml || served_as_xhtml) {
    RETURN_IF_ERROR(DomDOMImplementation::MakeHtml(runtime, implementation));
    DomHTMLDocument* made = nullptr;
    // The HTML class serves both syntaxes, so the `xml` flag must go along for name checks and
    // default namespaces to follow the XML rules.
    RETURN_IF_ERROR(DomHTMLDocument::Make(runtime, implementation, {.xml = xml}, made));
    document = made;
  } else if (svg) {
    RETURN_IF_ERROR(DomDOMImplementation::Make(runtime, implementation));
    DomSVGDocument* made = nullptr;
    RETURN_IF_ERROR(DomSVGDocument::Make(runtime, implementation, made));
    document = made;
  } else {
    RETURN_IF_ERROR(DomDOMImplementation::Make(runtime, implementation));
    DomXMLDocument* made = nullptr;
    RETURN_IF_ERROR(DomXMLDocument::Make(runtime, implementation, false, made));
    document = made;
  }
  if (const XmlDocumentInfo* info = logical.profile().xml_document_info(); xml && info)
    RETURN_IF_ERROR(document->SetXmlDocumentInfo(*info));
  // The tree stays the logical document's: `SetRootElement` claims ownership just for a root that
  // it creates itself.
  return document->SetRootElement(logical.root());
}

Status DomDocument::Finish(std::unique_ptr<DomDocument> made, DomRuntime& runtime, DomPrototype prototype,
                           std::string_view class_name, bool make_root, DomDocument*& document) {
  auto* bound = DomObject::Bind(std::move(made), runtime, runtime.GetPrototype(prototype), class_name);
  if (!bound) return STATUS_NO_MEMORY;
  // Set before the root is made, so the caller has the bound document even if `SetRootElement`
  // returns an error.
  document = bound;
  if (make_root) return document->SetRootElement(nullptr);
  return STATUS_OK;
}

bool DomDocument::IsA(DomKind kind) const { return kind == DomKind::Document || DomNode::IsA(kind); }

// Replaces the root; null asks for a new empty one that this document owns. An element passed in
// is merely referred to, because `ClearRootElement` has reset `owns_root_` and nothing sets it
// again.
Status DomDocument::SetRootElement(HtmlElement* element) {
  // Told while the old tree is still whole, since `ClearRootElement` frees it right after.
  if (root_element_ && owns_root_) TellTreeFreed(*root_element_);
  ClearRootElement();
  if (!element) {
    element = CreateEmptyElement().release();
    owns_root_ = true;
  }
  root_element_ = element;
  root_element_->set_dom_node(this);
  return STATUS_OK;
}

// Drops the root and frees its tree if this document owns it. Both members are reset before the
// freeing, so code that runs during it finds no root here, and a second call does nothing.
void DomDocument::ClearRootElement() {
  HtmlElement* root = std::exchange(root_element_, nullptr);
  if (!root) return;
  // The link back is cut only if it is still ours; the element may have been given to another
  // document object since.
  if (root->dom_node() == this) root->set_dom_node(nullptr);
  if (std::exchange(owns_root_, false)) FreeDetachedTree(*root);
}

// Called for an element that is going away by other means, so the root is let go without being
// freed. Leaving `owns_root_` set would make a later `ClearRootElement` treat the next root as
// owned.
void DomDocument::ForgetElement(HtmlElement& element) {
  DomNode::ForgetElement(element);
  if (&element != root_element_) return;
  root_element_ = nullptr;
  owns_root_ = false;
}

// Looks at the direct children of the root and returns the first element, passing over a doctype,
// comments and the like. Null when there is none.
HtmlElement* DomDocument::GetDocumentElement() const {
  if (!root_element_) return nullptr;
  for (HtmlElement* child = root_element_->FirstChildActual(); child; child = child->NextSiblingActual())
    if (child->IsElement()) return child;
  return nullptr;
}

// Having no doctype is not an error: the answer is STATUS_OK with `doctype` null.
Status DomDocument::GetDoctype(DomNode*& doctype) {
  doctype = nullptr;
  if (!root_element_) return STATUS_OK;
  for (HtmlElement* child = root_element_->FirstChildActual(); child; child = child->NextSiblingActual())
    if (child->type() == ElementType::Doctype) return NodeForElement(*child, doctype);
  return STATUS_OK;
}

// A runtime can hold many documents, made by scripts for instance, but the environment has one of
// its own. Cookies, the window and the logical document belong to that one.
bool DomDocument::IsEnvironmentDocument() const {
  DomEnvironment* environment = GetEnvironment();
  return environment && environment->GetDocument() == this;
}

LogicalDocument* DomDocument::GetEnvironmentLogicalDocument() const {
  // Every lookup by id comes here, so the environment is found once.
  DomEnvironment* environment = GetEnvironment();
  if (!environment || environment->GetDocument() != this) return nullptr;
  return environment->GetLogicalDocument();
}

DocumentParts* DomDocument::GetEnvironmentParts() const {
  DomEnvironment* environment = GetEnvironment();
  return environment && environment->GetDocument() == this ? environment->GetDocumentParts() : nullptr;
}

Url DomDocument::GetUrl() const {
  // An address set on the document itself goes first. Without one, the environment's document
  // takes that of the shown page, and any other document returns the empty address.
  if (!url_.IsEmpty() || !IsEnvironmentDocument()) return url_;
  const DocumentParts* document = GetEnvironment()->GetDocumentParts();
  return document ? document->GetUrl() : Url();
}

// The namespace for elements created without one. HTML documents use HTML; XML documents follow
// their root element, and one without a root element has none.
NamespaceIndex DomDocument::DefaultNamespaceIndex() const {
  if (!xml_) return NamespaceIndex::Html;
  const HtmlElement* element = GetDocumentElement();
  return element ? XmlNamespaceTable::Get().GetIndexWithoutPrefix(element->ns_index()) : NamespaceIndex::None;
}

// Brings `xml_info_` up to date from the best source at hand. A doctype in the tree is read on
// every call, so a changed one takes effect; failing that, information already held stays, and the
// logical document's is used just when there is none yet.
Status DomDocument::EnsureXmlDocumentInfo() {
  DomNode* doctype = nullptr;
  RETURN_IF_ERROR(GetDoctype(doctype));
  if (doctype && doctype->GetTreeElement()) {
    if (const XmlDocumentInfo* info = doctype->GetTreeElement()->GetDoctypeInfo()) return SetXmlDocumentInfo(*info);
  }
  if (xml_info_) return STATUS_OK;
  if (LogicalDocument* document = GetEnvironmentLogicalDocument()) {
    if (const XmlDocumentInfo* info = document->profile().xml_document_info()) return SetXmlDocumentInfo(*info);
  }
  return STATUS_OK;
}

// Merges instead of overwriting: each group is copied only if `info` has it. If a declaration gave
// version 1.1 and `info` then brings just a doctype, the version stays 1.1.
Status DomDocument::SetXmlDocumentInfo(const XmlDocumentInfo& info) {
  if (!xml_info_) xml_info_ = std::make_unique<XmlDocumentInfo>();
  if (info.has_xml_declaration) {
    xml_info_->has_xml_declaration = true;
    xml_info_->version = info.version;
    xml_info_->standalone = info.standalone;
    xml_info_->encoding = info.encoding;
  }
  if (info.has_doctype) {
    xml_info_->has_doctype = true;
    xml_info_->doctype_name = info.doctype_name;
    xml_info_->external_id = info.external_id;
    xml_info_->internal_subset = info.internal_subset;
  }
  if (info.dtd) xml_info_->dtd = info.dtd;
  return STATUS_OK;
}

// A failure here can be passed over because `NameVersion` runs the same update again before names
// are checked.
void DomDocument::DoctypeChanged() { IgnoreStatus(EnsureXmlDocumentInfo()); }

// `from_tree` says that a tree walk led here, in which case walking the tree again would go round
// in circles. The base gets true whatever the caller passed, as the walk is decided here.
void DomDocument::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, true);
  if (implementation_) heap.Mark(implementation_->GetEngineObject());
  if (!from_tree && root_element_) MarkTree(heap, *root_element_);
}

EsGetResult DomDocument::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (StartsWithOn(name)) {
    // Names such as "onload" are tried as event handlers first. One that is no known handler falls
    // through to the ordinary lookup.
    const EsGetResult handler = GetEventHandlerProperty(name, value, DomCallerOf(access));
    if (handler != EsGetResult::NotFound) return handler;
  }
  return DomNode::GetName(name, value, access);
}

EsPutResult DomDocument::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (StartsWithOn(name)) {
    const EsPutResult handler = PutEventHandlerProperty(name, value, DomCallerOf(access));
    // `NotHandled` means the name is no event handler, so the write goes on to the ordinary
    // properties.
    if (handler != EsPutResult::NotHandled) return handler;
  }
  return DomNode::PutName(name, value, access);
}

bool DomDocument::AllowOverride(WideView name) { return name != u"location"; }

EsGetResult DomDocument::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::StyleSheets: {
      DomStyleSheetList* sheets = nullptr;
      // Any failure to get the list is reported as lack of memory, so `sheets` is set whenever the
      // next line runs.
      if (!IsOk(DomStyleSheetList::Get(*this, sheets))) return EsGetResult::NoMemory;
      return FoundObject(value, sheets->GetEngineObject());
    }
    case DomAtom::CharacterSet:
    case DomAtom::Charset: {
      // Just the environment's own document has a logical document with a charset; others answer
      // with an empty text.
      LogicalDocument* document = GetEnvironmentLogicalDocument();
      if (!document) return FoundText(value, u"");
      const NarrowString& charset = document->profile().charset();
      return FoundText(value, WideString(charset.begin(), charset.end()));
    }
    case DomAtom::ChildNodes: {
      // An existence query must not create the collection, so it is answered first.
      if (!value) return EsGetResult::Found;
      DomHTMLCollection* collection = nullptr;
      // Lack of memory is the one failure reported. After any other, `collection` is null and the
      // property reads as null.
      if (DomHTMLCollection::Make(*this, DomPrivateSlot::ChildNodes, this, CollectionKind::ChildNodes, collection) ==
          STATUS_NO_MEMORY)
        return EsGetResult::NoMemory;
      if (collection) collection->SetFlag(CollectionFlag::SubCollections);
      return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
    }
    case DomAtom::Cookie: {
      // Cookies are read for the environment's document alone, and not for a mere existence query,
      // which gets its answer without a lookup.
      if (!IsEnvironmentDocument() || !value) return FoundText(value, u"");
      return FoundText(value, FromUtf8(UrlApi::GetCookies(GetUrl())));
    }
    case DomAtom::DefaultView:
    case DomAtom::ParentWindow:
      if (!IsEnvironmentDocument()) return FoundNull(value);
      return FoundObject(value, GetEnvironment()->GetWindow().GetEngineObject());
    case DomAtom::Doctype: {
      if (!value) return EsGetResult::Found;
      DomNode* doctype = nullptr;
      if (RanOutOfMemory(GetDoctype(doctype))) return EsGetResult::NoMemory;
      return FoundObject(value, doctype ? doctype->GetEngineObject() : nullptr);
    }
    case DomAtom::DocumentElement: return GetNodeResult(GetDocumentElement(), value);
    case DomAtom::DocumentURI: {
      const Url url = GetUrl();
      // A document without an address answers null, not an empty text.
      return url.IsEmpty() ? FoundNull(value) : FoundText(value, url.UniNameWithRelative());
    }
    case DomAtom::Implementation:
      return FoundObject(value, implementation_ ? implementation_->GetEngineObject() : nullptr);
    case DomAtom::NodeName: return FoundText(value, u"#document");
    case DomAtom::OwnerDocument:
    case DomAtom::ParentNode:
    // DOM Core defines these three as null for a document, so they are answered here before the
    // general node code can compute them.
    case DomAtom::TextContent: return FoundNull(value);
    case DomAtom::LastModified: return FoundText(value, GetLastModified());
    case DomAtom::Referrer: return FoundText(value, GetReferrer());
    case DomAtom::Location: {
      DomEnvironment* environment = GetEnvironment();
      if (!environment) return FoundNull(value);
      return environment->GetWindow().GetName(u"location", value, access);
    }
    case DomAtom::Dir: {
      DomNode* element = nullptr;
      if (HtmlElement* tree_element = GetDocumentElement();
          tree_element && RanOutOfMemory(NodeForElement(*tree_element, element)))
        return EsGetResult::NoMemory;
      // The direction is that of the root element, read through its node object. With no root
      // element, or one that does not know the property, the answer is an empty text.
      const EsGetResult read = element ? element->GetByAtom(atom, value, access) : EsGetResult::NotFound;
      return read == EsGetResult::NotFound ? FoundText(value, u"") : read;
    }
    case DomAtom::ReadyState: {
      const DomEnvironment* environment = GetEnvironment();
      const DocumentParts* document = environment ? environment->GetDocumentParts() : nullptr;
      // "interactive" is given just while a shown document is still loading. A document without
      // document parts, such as one made by a script, has nothing to load and reads as "complete".
      return FoundText(value, document && !document->GetLoadProgress().IsLoaded() ? u"interactive" : u"complete");
    }
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

/// When the shown document last changed: as the server wrote it, or from the time of a file.
WideString DomDocument::GetLastModified() const {
  const Url url = IsEnvironmentDocument() ? GetUrl() : Url();
  const time_t modified = url.IsEmpty() ? 0 : url.LastModified();
  // The fixed text for an unknown time. Documents that are not the environment's end here as well,
  // since their empty address gives a time of 0.
  if (modified <= 0) return u"January 1, 1970 GMT";
  // A file has no response headers, so its time is formatted below. For other schemes the header
  // is returned as the server sent it, and the same formatting serves when it is absent or empty.
  if (url.GetScheme() != SchemeType::File) {
    const std::optional<NarrowString> told = url.GetResponseHeader("Last-Modified");
    if (told && !told->empty()) return FromLatin1(*told);
  }
  return FormatDateTime(GmTime(modified), u"§w, §D §n §Y §h:§m:§s GMT");
}

/// The page that led to the shown one, when the user lets pages see it and it is a web page of the same origin.
WideString DomDocument::GetReferrer() const {
  // Each test below that fails gives an empty text rather than an error, so a script cannot tell
  // the reasons apart.
  FramesDocument* document = IsEnvironmentDocument() ? GetFramesDocument() : nullptr;
  if (!document) return {};
  const Url url = document->GetUrl();
  // The preference is looked up for the host of the shown page, so it can differ from site to
  // site.
  if (!NetworkPrefs::Get().Boolean(NetworkPref::EnableReferrer, url.UniHostName())) return {};
  const Url& referrer = document->GetDocManager()->GetCurrentUrl();
  const SchemeType scheme = referrer.GetScheme();
  if (scheme != SchemeType::Http && scheme != SchemeType::Https) return {};
  if (!CheckSecurity(SecurityCheck::DomOrigin, SecurityCheckContext::FromUrl(referrer),
                     SecurityCheckContext::FromUrl(url)))
    return {};
  return referrer.UniNameWithRelative();
}

EsPutResult DomDocument::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::DefaultView:
    case DomAtom::ParentWindow:
    case DomAtom::Doctype:
    case DomAtom::DocumentElement:
    case DomAtom::DocumentURI:
    case DomAtom::Implementation:
    case DomAtom::LastModified:
    case DomAtom::Referrer: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    case DomAtom::Cookie: {
      const WideString* text = AsString(value);
      // The type is checked before the document, so a value that is no string gets `NeedString`
      // even where the write would be ignored.
      if (!text) return EsPutResult::NeedString;
      // For any other document the cookie is silently dropped and the write still counts as done.
      if (IsEnvironmentDocument()) UrlApi::SetCookie(GetUrl(), ToUtf8(*text));
      return EsPutResult::Done;
    }
    // DOM Core gives a write to a document's `textContent` no effect, so it is accepted without
    // touching the tree.
    case DomAtom::TextContent: return EsPutResult::Done;
    case DomAtom::Location:
      // Only the environment's own document can navigate the window; for others the write is
      // ignored.
      if (!IsEnvironmentDocument()) return EsPutResult::Done;
      return GetEnvironment()->GetWindow().PutName(u"location", value, access);
    case DomAtom::Dir: {
      DomNode* element = nullptr;
      if (HtmlElement* tree_element = GetDocumentElement();
          tree_element && RanOutOfMemory(NodeForElement(*tree_element, element)))
        return EsPutResult::NoMemory;
      // Goes to the root element, as the read does. Without a root element there is nothing to
      // set, and the write counts as done.
      return element ? element->PutByAtom(atom, value, access) : EsPutResult::Done;
    }
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

// Making nodes.

// DOM Level 3 Core §1.4, Document: the node makers.

namespace {

/// A made node as the result, or the failure to make it. The node is read after the status, which the maker that
/// fills it in returns.
template <class Node>
DomResult<Node*> Made(Status status, Node* const& node) {
  if (IsError(status)) return DomFailure::FromStatus(status);
  return node;
}

}  // namespace

// Refreshes the XML information on every call, so a doctype put into the tree since the last one
// counts. Failures other than lack of memory are passed over, and the version known so far is
// used.
DomResult<XmlVersion> DomDocument::NameVersion() {
  // The document's XML version decides which names it takes; without its DOCTYPE, 1.0.
  DOM_RETURN_IF_FAILED(DomOnlyMemory(EnsureXmlDocumentInfo(), DomPassOver::Refinement));
  return xml_info_ ? xml_info_->version : XmlVersion::Xml10;
}

// Checks a qualified name and splits it into parts. The order decides the exception: "1a" is no
// XML name and gives `InvalidCharacter`, while "a:b:c" is a name but not a qualified one and gives
// `Namespace`. A null URI stays apart from an empty one in the result.
DomResult<DomQualifiedName> DomDocument::CheckQualifiedName(std::optional<WideView> uri, WideView name) {
  DomResult<XmlVersion> version = NameVersion();
  if (!version.ok()) return version.failure();
  if (!XmlIsName(version.value(), name)) return DomExceptionCode::InvalidCharacter;
  if (!XmlIsQName(version.value(), name)) return DomExceptionCode::Namespace;
  const XmlNameRef parts = XmlQNameSplit(name);
  const std::optional<WideString> given = uri ? std::optional<WideString>(*uri) : std::nullopt;
  const bool has_prefix = !parts.prefix.empty();
  const bool is_xmlns_uri = given == kXmlnsNamespaceUri;
  // The namespace rules: a prefix needs a URI, "xml" must go with the XML namespace, and "xmlns"
  // must go with its own. That last rule also holds backwards: with the xmlns URI, "xmlns:a" and
  // plain "xmlns" pass, but "a:b" and "b" do not.
  if ((has_prefix && !given) || (parts.prefix == u"xml" && given != kXmlNamespaceUri) ||
      (parts.prefix == u"xmlns" && !is_xmlns_uri) ||
      (is_xmlns_uri && parts.prefix != u"xmlns" && !(parts.prefix.empty() && parts.local_part == u"xmlns")))
    return DomExceptionCode::Namespace;
  return DomQualifiedName{given, WideString(parts.prefix), WideString(parts.local_part)};
}

DomResult<DomNode*> DomDocument::MakeElement(WideView local_name, NamespaceIndex ns) {
  DomNode* node = nullptr;
  return Made(TakeNewElement(*this, DomCreateElement(GetDocumentContext(), local_name, ns), node), node);
}

DomResult<DomNode*> DomDocument::createElement(WideView name) {
  DomResult<XmlVersion> version = NameVersion();
  if (!version.ok()) return version.failure();
  // Just the name is checked here, not its colons, so "a:b" is accepted and becomes the local name
  // as a whole.
  if (!XmlIsName(version.value(), name)) return DomExceptionCode::InvalidCharacter;
  return MakeElement(name, xml_ ? DefaultNamespaceIndex() : NamespaceIndex::Html);
}

DomResult<DomNode*> DomDocument::createElementNS(std::optional<WideView> uri, WideView name) {
  DomResult<DomQualifiedName> checked = CheckQualifiedName(uri, name);
  if (!checked.ok()) return checked.failure();
  const DomQualifiedName& parts = checked.value();
  // A null and an empty URI both mean no namespace in an XML document but HTML in an HTML
  // document. A real URI is looked up together with the prefix, which is how the prefix reaches
  // the element.
  const NamespaceIndex ns = parts.uri && !parts.uri->empty() ? DomNamespaceIndex(*parts.uri, parts.prefix)
                            : xml_                           ? NamespaceIndex::None
                                                             : NamespaceIndex::Html;
  return MakeElement(parts.local_name, ns);
}

DomResult<DomAttr*> DomDocument::createAttribute(WideView name) {
  DomResult<XmlVersion> version = NameVersion();
  if (!version.ok()) return version.failure();
  if (!XmlIsName(version.value(), name)) return DomExceptionCode::InvalidCharacter;
  DomAttr* attr = nullptr;
  // The name goes in unsplit, without namespace or prefix; `createAttributeNS` passes the checked
  // parts instead.
  return Made(DomAttr::Make(*this, name, std::nullopt, std::nullopt, true, attr), attr);
}

DomResult<DomAttr*> DomDocument::createAttributeNS(std::optional<WideView> uri, WideView name) {
  DomResult<DomQualifiedName> checked = CheckQualifiedName(uri, name);
  if (!checked.ok()) return checked.failure();
  const DomQualifiedName& parts = checked.value();
  DomAttr* attr = nullptr;
  return Made(DomAttr::Make(*this, parts.local_name, parts.uri, parts.prefix, false, attr), attr);
}

DomResult<DomText*> DomDocument::createTextNode(WideView data) {
  DomText* node = nullptr;
  return Made(DomText::Make(*this, data, node), node);
}

DomResult<DomComment*> DomDocument::createComment(WideView data) {
  DomComment* node = nullptr;
  return Made(DomComment::Make(*this, data, node), node);
}

DomResult<DomCDATASection*> DomDocument::createCDATASection(WideView data) {
  DomCDATASection* node = nullptr;
  return Made(DomCDATASection::Make(*this, data, node), node);
}

DomResult<DomProcessingInstruction*> DomDocument::createProcessingInstruction(WideView target, WideView data) {
  DomProcessingInstruction* node = nullptr;
  return Made(DomProcessingInstruction::Make(*this, target, data, node), node);
}

DomResult<DomDocumentFragment*> DomDocument::createDocumentFragment() {
  DomDocumentFragment* fragment = nullptr;
  // With no container given, the fragment makes an empty one for itself.
  return Made(DomDocumentFragment::Make(*this, nullptr, fragment), fragment);
}

DomResult<DomEvent*> DomDocument::createEvent(WideView type) {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return DomFailure::Failed();
  DomEvent* event = nullptr;
  const Status status = DomCreateEvent(*runtime, type, event);
  // Caught before `Made`, which would turn it into a general failure, because an unknown event
  // type has a DOM exception of its own.
  if (status == STATUS_NOT_SUPPORTED) return DomExceptionCode::NotSupported;
  return Made(status, event);
}

DomResult<DomNode*> DomDocument::getElementById(WideView id) {
  HtmlElement* found = FindElementById(id);
  DomNode* node = nullptr;
  // An id that nobody has is no failure: `node` stays null and is the result.
  if (found) DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(NodeForElement(*found, node)));
  return node;
}

HtmlElement* DomDocument::FindElementById(WideView id) {
  // The environment's document leaves the search to the logical document. Others have no such
  // lookup, so their tree is walked and the first element with the id wins; an empty id finds
  // nothing there.
  if (LogicalDocument* logical = GetEnvironmentLogicalDocument()) return logical->GetElementById(id);
  if (!root_element_ || id.empty()) return nullptr;
  for (HtmlElement& element : ActualSubtree(*root_element_))
    if (element.IsElement() && element.GetId() == id) return &element;
  return nullptr;
}

// Makes a copy that belongs to this document and leaves the source where it is. `deep` decides
// whether the children of an element come along. Documents, doctypes and the other kinds not
// listed are `NotSupported`.
DomResult<DomNode*> DomDocument::importNode(const DomCall& call, DomNode& source, bool deep) {
  // The copy reads the source, so the caller must reach it as well as this document.
  if (!CheckRuntimeAccess(source, call.Caller())) return DomFailure::Failed();
  switch (source.GetNodeType()) {
    case DomNodeType::Element:
    case DomNodeType::Text:
    case DomNodeType::CdataSection:
    case DomNodeType::Comment:
    case DomNodeType::ProcessingInstruction: {
      HtmlElement* element = source.GetTreeElement();
      if (!element) return DomFailure::Failed();
      DomNode* copy = nullptr;
      return Made(TakeNewElement(*this, DomCloneNode(GetDocumentContext(), *element, deep), copy), copy);
    }
    case DomNodeType::DocumentFragment: {
      HtmlElement* container = source.GetChildContainer();
      DomDocumentFragment* fragment = nullptr;
      // The children of a fragment lie in its container, so a deep copy clones that. For a shallow
      // copy null is passed and the new fragment starts out empty.
      const Status status = DomDocumentFragment::Make(
          *this, deep && container ? DomCloneNode(GetDocumentContext(), *container, true) : nullptr, fragment);
      // Binding the fragment pointer to a `DomNode*` reference goes through a temporary. The maker
      // therefore runs in a statement of its own, so that the pointer is filled in before it is
      // converted.
      return Made<DomNode>(status, fragment);
    }
    case DomNodeType::Attribute: {
      DomAttr* copy = nullptr;
      const Status status = static_cast<DomAttr&>(source).Clone(*this, copy);
      return Made<DomNode>(status, copy);
    }
    default: return DomExceptionCode::NotSupported;
  }
}

// Moves the node itself, unlike `importNode`, and returns the same object. The kinds listed cannot
// change documents and are refused before anything is detached.
DomResult<DomNode*> DomDocument::adoptNode(const DomCall& call, DomNode& node) {
  if (!CheckRuntimeAccess(node, call.Caller())) return DomFailure::Failed();
  switch (node.GetNodeType()) {
    case DomNodeType::Entity:
    case DomNodeType::Document:
    case DomNodeType::DocumentType:
    case DomNodeType::Notation: return DomExceptionCode::NotSupported;
    default: break;
  }
  EsExportedValue result;
  DOM_RETURN_IF_FAILED(DomFromAnswer(Adopt(node, call, result, nullptr), result));
  return &node;
}

DomResult<DomNode*> DomDocument::ResumeAdoptNode(const DomCall& call, DomRestartOf<AdoptProgress>& state) {
  // A copy, so that `at.node` can still be read after `Adopt` has been given the state. The
  // document comes from the state too, as this method is static.
  const AdoptProgress at = state.progress;
  EsExportedValue result;
  DOM_RETURN_IF_FAILED(
      DomFromAnswer(static_cast<DomDocument*>(at.document)->Adopt(*at.node, call, result, &state), result));
  return at.node;
}

DomResult<DomHTMLCollection*> DomDocument::TagNameCollection(std::optional<WideView> ns, WideView name,
                                                             bool namespace_form) {
  // An empty name is passed to the filter as no name at all. Plain calls match the qualified name,
  // the namespace form the local name.
  auto filter =
      std::make_unique<DomTagNameFilter>(nullptr, ns, name.empty() ? std::nullopt : std::optional(name), IsXml(),
                                         namespace_form ? TagNameForm::Local : TagNameForm::Qualified);
  DomHTMLCollection* collection = nullptr;
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime || IsError(DomHTMLCollection::MakeNodeList(*runtime, this, true, std::move(filter), collection)))
    return DomFailure::NoMemory();
  return collection;
}

DomResult<DomHTMLCollection*> DomDocument::getElementsByTagName(WideView name) {
  return TagNameCollection(u"*", name, false);
}

DomResult<DomHTMLCollection*> DomDocument::getElementsByTagNameNS(std::optional<WideView> uri, WideView name) {
  // A null or empty URI asks for elements without a namespace. That differs from the "*" which
  // `getElementsByTagName` passes to take any.
  return TagNameCollection(uri && !uri->empty() ? uri : std::nullopt, name, true);
}

DomResult<DomHTMLCollection*> DomDocument::getElementsByClassName(WideView names) {
  return DomElement::ClassNameCollection(*this, names);
}

// Works in two steps: take the node out of its old place, then give its subtree the new document
// and, if needed, the new runtime. Only the removal of a child can suspend; `resume` then carries
// the nested removal back in, and the second step has not begun yet.
EsCallResult DomDocument::Adopt(DomNode& node, const DomCall& call, EsExportedValue& result, DomRestartState* resume) {
  // First out of the old parent, which may wait for removal listeners.
  DomRestartOf<AdoptProgress>* state = DomStateOf<AdoptProgress>(resume);
  DomRestartState* nested = state ? state->TakeNested<DomRestartState>() : nullptr;
  if (node.GetNodeType() == DomNodeType::Attribute) {
    auto& attr = static_cast<DomAttr&>(node);
    if (DomElement* owner = attr.GetOwnerElement()) {
      // Passing no value removes the attribute from its element. Lack of memory is the one failure
      // that stops the adoption.
      if (owner->SetOrRemoveAttribute(attr.GetLocalName(), attr.GetNamespace(), std::nullopt, call.Caller()) ==
          STATUS_NO_MEMORY)
        return EsCallResult::NoMemory;
    }
  } else {
    // When a removal is being resumed, the remembered parent is used, since the node may have left
    // it already and could not name it any more.
    DomNode* parent = nested ? state->progress.parent : nullptr;
    if (!parent && RanOutOfMemory(node.GetParentNode(parent))) return EsCallResult::NoMemory;
    if (parent) {
      const EsCallResult removed = parent->RemoveChild(node, call, result, nested);
      // The second step relies on the node being detached, so the call stops here until the
      // listeners are done.
      if (removed == EsCallResult::Restart) return DomSuspendCall(call, state, {this, &node, parent}, result);
      if (removed != EsCallResult::Value) return removed;
    }
  }

  DomRuntime* runtime = GetDomRuntime();
  const bool runtime_changes = runtime && node.GetDomRuntime() != runtime;
  if (node.GetNodeType() == DomNodeType::Attribute) {
    // An attribute has no subtree to walk. The runtime comes first, so a failure leaves its owner
    // document as it was.
    if (runtime_changes && RanOutOfMemory(node.SetRuntime(*runtime))) return EsCallResult::NoMemory;
    node.SetOwnerDocument(this);
    return NodeValue(node, result);
  }
  // A node that already belongs to this document and runtime was merely detached, and the walk
  // over its subtree can be skipped.
  if (node.GetOwnerDocument() != this || runtime_changes) {
    // For a fragment the walk starts at its container, whose node object is the fragment itself,
    // so the fragment is moved by the same loop.
    HtmlElement* top = node.GetChildContainer() ? node.GetChildContainer() : node.GetTreeElement();
    DomEnvironment* old_environment = node.GetEnvironment();
    // Read before the loop, which gives the nodes their new runtime.
    DocumentParts* old_document = old_environment ? old_environment->GetDocumentParts() : nullptr;
    DocumentParts* new_document = GetEnvironment() ? GetEnvironment()->GetDocumentParts() : nullptr;
    // An svg drawing is drawn and repainted by the document it lies in; one of a document that no view shows finds
    // its document through its tree.
    SvgSupport* svg = SvgSupport::TryGet();
    LogicalDocument* drawn_in = GetEnvironmentLogicalDocument();
    if (top) {
      for (HtmlElement& element : Subtree(*top)) {
        if (runtime_changes) ReleaseDocumentBound(element, new_document, old_document);
        if (svg && element.IsMatchingType(SvgElementType::Svg)) svg->MoveToDocument(element, drawn_in);
        DomNode* object = element.dom_node();
        // Elements that no script has touched have no node object. They still pass the two steps
        // above, which concern the element and not its object.
        if (!object) continue;
        if (runtime_changes && RanOutOfMemory(object->SetRuntime(*runtime))) return EsCallResult::NoMemory;
        object->SetOwnerDocument(this);
      }
    }
  }
  return NodeValue(node, result);
}

// DocumentFragment.

Status DomDocumentFragment::Make(DomNode& owner, std::unique_ptr<HtmlElement> container,
                                 DomDocumentFragment*& fragment) {
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  DomDocument* document =
      owner.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&owner) : owner.GetOwnerDocument();
  std::unique_ptr<DomDocumentFragment> made(new DomDocumentFragment(document));
  auto* bound = DomObject::Bind(std::move(made), *runtime, runtime->GetPrototype(DomPrototype::DocumentFragment),
                                "DocumentFragment");
  if (!bound) return STATUS_NO_MEMORY;
  // A bound fragment is given a container here even when the caller has none, so there is a place
  // to insert children.
  bound->ReplaceContainer(container ? std::move(container) : CreateEmptyElement());
  fragment = bound;
  return STATUS_OK;
}

DomDocumentFragment::~DomDocumentFragment() {
  if (HtmlElement* container = std::exchange(container_, nullptr)) {
    // The link back to this object is cut before the tree is freed, as the fragment is being
    // destroyed.
    container->set_dom_node(nullptr);
    FreeDetachedTree(*container);
  }
}

// Frees the old tree and takes over the new one. The tree is told first, while it is still linked
// to the fragment; then the links are switched, and the freeing comes after that. A null
// `container` leaves the fragment without one.
void DomDocumentFragment::ReplaceContainer(std::unique_ptr<HtmlElement> container) {
  if (container_) TellTreeFreed(*container_);
  if (HtmlElement* old = std::exchange(container_, container.release())) {
    old->set_dom_node(nullptr);
    FreeDetachedTree(*old);
  }
  if (container_) container_->set_dom_node(this);
}

void DomDocumentFragment::ForgetElement(HtmlElement& element) {
  DomNode::ForgetElement(element);
  // The element is going away by other means, so the pointer is dropped without freeing; the
  // destructor would otherwise free it a second time.
  if (&element == container_) container_ = nullptr;
}

bool DomDocumentFragment::IsA(DomKind kind) const { return kind == DomKind::DocumentFragment || DomNode::IsA(kind); }

EsGetResult DomDocumentFragment::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::NodeName) return FoundText(value, u"#document-fragment");
  return DomNode::GetByAtom(atom, value, access);
}

Status DomDocumentFragment::SetRuntime(DomRuntime& runtime) { return DomNode::SetRuntime(runtime); }

}  // namespace torvi
