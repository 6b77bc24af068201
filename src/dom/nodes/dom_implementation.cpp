/*
 * Gives scripts the document.implementation object and holds the makers of XML and SVG documents.
 * Initialize() hangs the native methods on a bound object, and html_, fixed at construction,
 * decides whether createHTMLDocument is among them. createDocument fills a new DomXMLDocument
 * through InsertBefore, which can wait for listeners and is then finished by ResumeCreateDocument,
 * while createHTMLDocument builds its tree with InsertIntoTree and has nothing to resume. The load
 * and save makers create objects of other classes and hand back their engine objects. Makers that
 * need a runtime or an environment answer Failed when there is none.
 */
#include "dom/nodes/dom_implementation.h"

#include <array>

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_document.h"
#include "dom/ls/dom_http_request.h"
#include "dom/ls/ls_input.h"
#include "dom/ls/ls_parser.h"
#include "dom/ls/ls_serializer.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document_type.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "foundation/strings/ascii.h"
#include "svg/svg_dom.h"
#include "xml/names/xml_characters.h"

namespace torvi {
namespace {

// Each version is one bit, so that the versions of a feature can be or-ed into one byte: 1 | 2 = 3
// stands for "1.0" and "2.0" together.
enum class FeatureVersion : uint8_t { V1 = 1, V2 = 2, V3 = 4 };

// A row of the feature table; versions is the or of the FeatureVersion bits that the feature is
// supported in.
struct Feature {
  std::u16string_view name;
  uint8_t versions;
};

constexpr uint8_t V1 = static_cast<uint8_t>(FeatureVersion::V1);
constexpr uint8_t V2 = static_cast<uint8_t>(FeatureVersion::V2);
constexpr uint8_t V3 = static_cast<uint8_t>(FeatureVersion::V3);

// CORE holds 2, so "2.0" gives 2 & 2 = 2 and is supported, while "3.0" gives 2 & 4 = 0 and is not.
// A name that is listed here is also decided here, unless the version asked for has no bit: the
// SVG engine is not asked about it afterwards.
constexpr std::array<Feature, 20> kFeatures{{
    {u"CORE", V2},        {u"XML", V1 | V2},       {u"HTML", V1 | V2},  {u"EVENTS", V2},    {u"UIEVENTS", V2},
    {u"MOUSEEVENTS", V2}, {u"MUTATIONEVENTS", V2}, {u"HTMLEVENTS", V2}, {u"VIEWS", V2},     {u"STYLESHEETS", V2},
    {u"CSS", V2},         {u"CSS2", V2},           {u"RANGE", V2},      {u"TRAVERSAL", V2}, {u"WEBFORMS", V2},
    {u"LS", V3},          {u"LS-ASYNC", V3},       {u"XPATH", V3},      {u"", 0},           {u"", 0},
}};

// Only these exact texts count. "2" has no bit, and HasFeature() then skips the table altogether.
std::optional<uint8_t> VersionBit(WideView version) {
  if (version == u"1.0") return V1;
  if (version == u"2.0") return V2;
  if (version == u"3.0") return V3;
  return std::nullopt;
}

}  // namespace

bool DomDOMImplementation::HasFeature(WideView feature, std::optional<WideView> version) {
  // "+Core" is looked up as "Core". One plus sign is dropped, and the SVG engine gets the
  // shortened name too.
  if (!feature.empty() && feature.front() == u'+') feature.remove_prefix(1);
  const bool any_version = !version || version->empty();
  // With no version the optional holds 0 rather than nothing, so that the table is still searched;
  // any_version settles the answer before the 0 is tested. An optional without a value means a
  // version that was given but is not known.
  const std::optional<uint8_t> bit = any_version ? std::optional<uint8_t>(0) : VersionBit(*version);
  if (bit) {
    for (const Feature& entry : kFeatures) {
      // A row without a name is passed over, so that an empty feature cannot match it.
      if (entry.name.empty() || !EqualsIgnoreCase(entry.name, feature)) continue;
      return any_version || (entry.versions & *bit) != 0;
    }
  }
  // What the table does not know, or asks of a version that it has no column for, may be one of the SVG engine's
  // feature strings, such as "org.w3c.svg" or "http://www.w3.org/TR/SVG11/feature#Shape".
  return SvgDom::HasFeature(feature, version);
}

Status DomDOMImplementation::Make(DomRuntime& runtime, DomDOMImplementation*& implementation) {
  // The constructor is private, which rules out std::make_unique here. Bind() takes over the
  // object, and when it answers null the caller's pointer is left unwritten.
  std::unique_ptr<DomDOMImplementation> made(new DomDOMImplementation(false));
  auto* bound = DomObject::Bind(std::move(made), runtime,
                                runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), "DOMImplementation");
  if (!bound) return STATUS_NO_MEMORY;
  implementation = bound;
  return STATUS_OK;
}

Status DomDOMImplementation::MakeHtml(DomRuntime& runtime, DomDOMImplementation*& implementation) {
  // True sets html_, the one difference from Make(): it adds createHTMLDocument in Initialize()
  // and makes IsA() answer to kHtmlKind.
  std::unique_ptr<DomDOMImplementation> made(new DomDOMImplementation(true));
  auto* bound = DomObject::Bind(std::move(made), runtime,
                                runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), "DOMImplementation");
  if (!bound) return STATUS_NO_MEMORY;
  implementation = bound;
  return STATUS_OK;
}

bool DomDOMImplementation::IsA(DomKind kind) const {
  // The binding of createHTMLDocument names kHtmlKind, so a plain implementation must not answer
  // to that kind.
  return kind == kKind || (html_ && kind == kHtmlKind) || DomObject::IsA(kind);
}

namespace {

// In the order in which scripts have always found them.
constexpr DomMethod kMethods[] = {
    DomBind<&DomDOMImplementation::hasFeature, "sS-", "sS">("hasFeature"),
    DomBind<&DomDOMImplementation::createDocument, "SS-", "SSO", DomOrigin::Checked,
            &DomDOMImplementation::ResumeCreateDocument>("createDocument"),
    DomBind<&DomDOMImplementation::createDocumentType, "sss-", "sss">("createDocumentType"),
    DomBind<&DomDOMImplementation::getFeature, "s-", "sS">("getFeature"),
};
// Kept apart from kMethods because Initialize() adds it for the HTML variant alone, between the
// other two tables.
constexpr DomMethod kHtmlMethods[] = {
    DomBind<&DomDOMImplementation::createHTMLDocument, "", "s", DomOrigin::Checked, nullptr,
            DomDOMImplementation::kHtmlKind>("createHTMLDocument"),
};
constexpr DomMethod kLoadAndSaveMethods[] = {
    DomBind<&DomDOMImplementation::createLSParser, "nS-", "n">("createLSParser"),
    DomBind<&DomDOMImplementation::createLSSerializer, "", "">("createLSSerializer"),
    DomBind<&DomDOMImplementation::createLSInput, "", "">("createLSInput"),
    DomBind<&DomDOMImplementation::createLSOutput, "", "">("createLSOutput"),
    DomBind<&DomDOMImplementation::createHTTPRequest, "ss-", "ss">("createHTTPRequest"),
};

void AddMethods(DomObject& object, std::span<const DomMethod> methods) {
  for (const DomMethod& method : methods) DomAddFunction(object, method.routine, method.name, method.signature);
}

}  // namespace

// The tables are added in a fixed order, which is also the order of the methods on the object; a
// new method belongs at the end of its table if the others are to keep their places.
void DomDOMImplementation::Initialize(EsHostRuntime&) {
  AddMethods(*this, kMethods);
  if (html_) AddMethods(*this, kHtmlMethods);
  AddMethods(*this, kLoadAndSaveMethods);
  // These come from the same enum that createLSParser() compares its mode with, so a script that
  // passes one of the constants always names a known mode.
  DomAddIntegerConstant(*this, "MODE_SYNCHRONOUS", static_cast<int>(LSParserMode::Synchronous));
  DomAddIntegerConstant(*this, "MODE_ASYNCHRONOUS", static_cast<int>(LSParserMode::Asynchronous));
}

// DOM Level 3 Core §1.4, DOMImplementation.

DomResult<bool> DomDOMImplementation::hasFeature(WideView feature, std::optional<WideView> version) {
  // The static HasFeature() does the work and needs no object; this native and getFeature() share
  // it, so the two cannot disagree.
  return HasFeature(feature, version);
}

DomResult<DomDOMImplementation*> DomDOMImplementation::getFeature(WideView feature, std::optional<WideView> version) {
  // A feature that is not supported gives null, not an exception.
  return HasFeature(feature, version) ? this : nullptr;
}

DomResult<DomDocument*> DomDOMImplementation::createDocument(const DomCall& call, std::optional<WideView> uri,
                                                             std::optional<WideView> name, DomDocumentType* doctype) {
  DomRuntime* runtime = GetDomRuntime();
  DomXMLDocument* document = nullptr;
  if (!runtime) return DomFailure::Failed();
  // The document comes first, because both the doctype and the root element are inserted into it.
  // It keeps this implementation as its own.
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(DomXMLDocument::Make(*runtime, this, true, document)));
  EsExportedValue result;
  if (doctype) {
    // A doctype that already has a parent belongs to another tree and is refused, not moved. One
    // fresh from createDocumentType passes.
    if (doctype->GetTreeElement() && doctype->GetTreeElement()->parent()) return DomExceptionCode::NotSupported;
    // A doctype made in another runtime is moved to this one first. Running out of memory is the
    // one failure that stops the call here.
    if (doctype->GetDomRuntime() != runtime && RanOutOfMemory(doctype->SetRuntime(*runtime)))
      return DomFailure::NoMemory();
    // The owner is set before the insertion, so that InsertBefore() meets a child that already
    // names this document.
    doctype->SetOwnerDocument(document);
    // The last argument is null because this is a first run; ResumeCreateDocument passes the saved
    // state in its place. The doctype goes in before the root element, and both are appended, so
    // it stays ahead of it.
    DOM_RETURN_IF_FAILED(DomFromAnswer(document->InsertBefore(*doctype, nullptr, call, result, nullptr), result));
  }
  // Without a name, or with an empty one, no root element is made and uri goes unused.
  if (name && !name->empty()) {
    // createElementNS of the new document, with its exceptions.
    DomResult<DomNode*> made = document->createElementNS(uri, *name);
    if (!made.ok()) return made.failure();
    DOM_RETURN_IF_FAILED(DomFromAnswer(document->InsertBefore(*made.value(), nullptr, call, result, nullptr), result));
  }
  // The binding expects the base class, and createHTMLDocument returns the same type.
  return static_cast<DomDocument*>(document);
}

// An insertion into the new document waited for listeners: it finishes, and the document is the result.
DomResult<DomDocument*> DomDOMImplementation::ResumeCreateDocument(const DomCall& call,
                                                                   DomRestartOf<InsertBeforeProgress>& state) {
  // The saved progress names the parent, the child and the reference node of the insertion that
  // was broken off, so nothing has to be worked out again from the script's arguments.
  const InsertBeforeProgress& at = state.progress;
  EsExportedValue result;
  DOM_RETURN_IF_FAILED(DomFromAnswer(at.parent->InsertBefore(*at.child, at.reference, call, result, &state), result));
  // The cast holds because createDocument inserts into nothing but the new document, so the parent
  // of the saved insertion is that document.
  return static_cast<DomDocument*>(at.parent);
}

DomResult<DomDocumentType*> DomDOMImplementation::createDocumentType(WideView name, WideView public_id,
                                                                     WideView system_id) {
  // The name is checked as createElementNS checks a qualified name.
  if (!XmlIsName(XmlVersion::Xml10, name)) return DomExceptionCode::InvalidCharacter;
  // The order of the two tests picks the exception, since every qualified name is also a name.
  // "1a" fails the first test and gives InvalidCharacter; "a:b:c" passes it but has two colons,
  // and gives Namespace. With the tests swapped, "1a" would give Namespace as well.
  if (!XmlIsQName(XmlVersion::Xml10, name)) return DomExceptionCode::Namespace;
  DomDocumentType* doctype = nullptr;
  // The doctype is made from the implementation, not from a document; createDocument sets the
  // owner document later.
  DOM_RETURN_IF_FAILED(
      DomResult<void>::FromStatus(DomDocumentType::MakeNew(*this, name, public_id, system_id, doctype)));
  return doctype;
}

namespace {

/// An HTML element of the new document, in no tree yet.
Status MakeHtmlElement(DomDocument& document, WideView name, DomNode*& node) {
  // The element is created against the document's context, but its node object comes from the
  // environment, so a document without an environment can make none.
  DomEnvironment* environment = document.GetEnvironment();
  if (!environment) return STATUS_ERROR;
  std::unique_ptr<HtmlElement> element = DomCreateElement(document.GetDocumentContext(), name, NamespaceIndex::Html);
  // On failure the unique_ptr still owns the element and frees it on the way out.
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*element, &document, node));
  // From here the node object answers for the element: while the element has no parent, the
  // destructor of DomNode frees it, and once it is inserted it belongs to the tree. Keeping the
  // unique_ptr would free it twice.
  static_cast<void>(element.release());
  node->SetKeepAlive();
  return STATUS_OK;
}

/// html > (head > title > the title's text, body), put together without scripts running.
Status BuildHtmlDocument(DomHTMLDocument& document, WideView title, DomRuntime* caller) {
  DomNode* html = nullptr;
  DomNode* head = nullptr;
  DomNode* title_element = nullptr;
  DomNode* body = nullptr;
  DomText* text = nullptr;
  // All five nodes are made before the first insertion, so a failure while making one leaves the
  // document's tree untouched.
  RETURN_IF_ERROR(MakeHtmlElement(document, u"html", html));
  RETURN_IF_ERROR(MakeHtmlElement(document, u"head", head));
  RETURN_IF_ERROR(MakeHtmlElement(document, u"title", title_element));
  RETURN_IF_ERROR(MakeHtmlElement(document, u"body", body));
  // An empty title still gets its text node, so the tree has the same shape for every title.
  RETURN_IF_ERROR(DomText::Make(document, title, text));
  // The tree is joined from the top down. A null reference appends, which is why head has to go in
  // before body.
  RETURN_IF_ERROR(document.InsertIntoTree(*html, nullptr, caller));
  RETURN_IF_ERROR(html->InsertIntoTree(*head, nullptr, caller));
  RETURN_IF_ERROR(head->InsertIntoTree(*title_element, nullptr, caller));
  RETURN_IF_ERROR(title_element->InsertIntoTree(*text, nullptr, caller));
  return html->InsertIntoTree(*body, nullptr, caller);
}

}  // namespace

DomResult<DomDocument*> DomDOMImplementation::createHTMLDocument(const DomCall& call, WideView title) {
  DomRuntime* runtime = GetDomRuntime();
  DomHTMLDocument* document = nullptr;
  if (!runtime) return DomFailure::Failed();
  DOM_RETURN_IF_FAILED(
      DomResult<void>::FromStatus(DomHTMLDocument::Make(*runtime, this, {.make_root = true}, document)));
  // A failure partway through fails the whole call, and the script never gets the half-built
  // document.
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(BuildHtmlDocument(*document, title, call.Caller())));
  return static_cast<DomDocument*>(document);
}

// DOM Level 3 Load and Save: the parser, the serializer and their input and output.

DomResult<EsObject*> DomDOMImplementation::createLSParser(double mode, const EsExportedValue& schema) {
  DomEnvironment* environment = GetEnvironment();
  if (!environment) return DomFailure::Failed();
  // A mode that is not one of the two, or a schema type that the parser would have to validate against, raises
  // NOT_SUPPORTED_ERR rather than being quietly passed over.
  const int chosen = SaturateCast<int>(mode);
  // Null and undefined both count as no schema. Either condition alone is enough to refuse, so a
  // valid mode with a schema fails too.
  if ((chosen != static_cast<int>(LSParserMode::Synchronous) &&
       chosen != static_cast<int>(LSParserMode::Asynchronous)) ||
      !IsNullOrUndefined(schema))
    return DomExceptionCode::NotSupported;
  DomLSParser* parser = DomLSParser::Make(*environment, chosen == static_cast<int>(LSParserMode::Asynchronous));
  // Make() gives a pointer and no status, so a null can only be reported as lack of memory. The
  // serializer and the HTTP request below are treated alike.
  if (!parser) return DomFailure::NoMemory();
  return parser->GetEngineObject();
}

DomResult<EsObject*> DomDOMImplementation::createLSSerializer() {
  DomEnvironment* environment = GetEnvironment();
  if (!environment) return DomFailure::Failed();
  DomLSSerializer* serializer = DomLSSerializer::Make(*environment);
  if (!serializer) return DomFailure::NoMemory();
  return serializer->GetEngineObject();
}

DomResult<EsObject*> DomDOMImplementation::createLSInput() {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return DomFailure::Failed();
  EsObject* made = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(DomLSInput::Make(made, *runtime, std::nullopt, std::nullopt)));
  // Make() can report success and still leave the pointer null, so both are checked; without this
  // test the script would be handed a null object.
  if (!made) return DomFailure::NoMemory();
  return made;
}

DomResult<EsObject*> DomDOMImplementation::createLSOutput() {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return DomFailure::Failed();
  EsObject* made = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(DomLSOutput::Make(made, *runtime, std::nullopt)));
  // Checked after the status for the same reason as in createLSInput.
  if (!made) return DomFailure::NoMemory();
  return made;
}

DomResult<EsObject*> DomDOMImplementation::createHTTPRequest(WideView uri, WideView method) {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return DomFailure::Failed();
  // uri and method are passed on as they came; nothing is checked here.
  DomHTTPRequest* request = DomHTTPRequest::Make(*runtime, uri, method);
  if (!request) return DomFailure::NoMemory();
  return request->GetEngineObject();
}

// XML and SVG documents.

Status DomXMLDocument::Make(DomRuntime& runtime, DomDOMImplementation* implementation, bool make_root,
                            DomXMLDocument*& document) {
  DomDocument* made = nullptr;
  // Finish() takes ownership and works on the base type, hence the second pointer. document is
  // written on success alone.
  RETURN_IF_ERROR(Finish(std::unique_ptr<DomDocument>(new DomXMLDocument(implementation)), runtime,
                         DomPrototype::XmlDocument, "XMLDocument", make_root, made));
  // The downcast holds because the object handed to Finish() was created as a DomXMLDocument one
  // statement earlier.
  document = static_cast<DomXMLDocument*>(made);
  return STATUS_OK;
}

bool DomXMLDocument::IsA(DomKind kind) const { return kind == kKind || DomDocument::IsA(kind); }

EsGetResult DomXMLDocument::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // async is the one property that XML documents answer themselves; the rest goes to DomDocument.
  if (atom == DomAtom::Async) return FoundBool(value, async_);
  return DomDocument::GetByAtom(atom, value, access);
}

EsPutResult DomXMLDocument::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom != DomAtom::Async) return DomDocument::PutByAtom(atom, value, access);
  // No conversion happens here: a number or a string answers NeedBoolean and leaves async_ as it
  // was.
  const bool* on = std::get_if<bool>(&value);
  if (!on) return EsPutResult::NeedBoolean;
  async_ = *on;
  return EsPutResult::Done;
}

Status DomSVGDocument::Make(DomRuntime& runtime, DomDOMImplementation* implementation, DomSVGDocument*& document) {
  DomDocument* made = nullptr;
  // No root is asked for here, unlike in createDocument, which passes true for make_root.
  RETURN_IF_ERROR(Finish(std::unique_ptr<DomDocument>(new DomSVGDocument(implementation)), runtime,
                         DomPrototype::SvgDocument, "SVGDocument", false, made));
  document = static_cast<DomSVGDocument*>(made);
  return STATUS_OK;
}

// SVG and XML documents both derive directly from DomDocument, so neither may be cast to the
// other.
bool DomSVGDocument::IsA(DomKind kind) const { return kind == kKind || DomDocument::IsA(kind); }

}  // namespace torvi
