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

enum class FeatureVersion : uint8_t { V1 = 1, V2 = 2, V3 = 4 };

struct Feature {
  std::u16string_view name;
  uint8_t versions;
};

constexpr uint8_t V1 = static_cast<uint8_t>(FeatureVersion::V1);
constexpr uint8_t V2 = static_cast<uint8_t>(FeatureVersion::V2);
constexpr uint8_t V3 = static_cast<uint8_t>(FeatureVersion::V3);

constexpr std::array<Feature, 20> kFeatures{{
    {u"CORE", V2},        {u"XML", V1 | V2},       {u"HTML", V1 | V2},  {u"EVENTS", V2},    {u"UIEVENTS", V2},
    {u"MOUSEEVENTS", V2}, {u"MUTATIONEVENTS", V2}, {u"HTMLEVENTS", V2}, {u"VIEWS", V2},     {u"STYLESHEETS", V2},
    {u"CSS", V2},         {u"CSS2", V2},           {u"RANGE", V2},      {u"TRAVERSAL", V2}, {u"WEBFORMS", V2},
    {u"LS", V3},          {u"LS-ASYNC", V3},       {u"XPATH", V3},      {u"", 0},           {u"", 0},
}};

std::optional<uint8_t> VersionBit(WideView version) {
  if (version == u"1.0") return V1;
  if (version == u"2.0") return V2;
  if (version == u"3.0") return V3;
  return std::nullopt;
}

}  // namespace

bool DomDOMImplementation::HasFeature(WideView feature, std::optional<WideView> version) {
  if (!feature.empty() && feature.front() == u'+') feature.remove_prefix(1);
  const bool any_version = !version || version->empty();
  const std::optional<uint8_t> bit = any_version ? std::optional<uint8_t>(0) : VersionBit(*version);
  if (bit) {
    for (const Feature& entry : kFeatures) {
      if (entry.name.empty() || !EqualsIgnoreCase(entry.name, feature)) continue;
      return any_version || (entry.versions & *bit) != 0;
    }
  }
  // What the table does not know, or asks of a version that it has no column for, may be one of the SVG engine's
  // feature strings, such as "org.w3c.svg" or "http://www.w3.org/TR/SVG11/feature#Shape".
  return SvgDom::HasFeature(feature, version);
}

Status DomDOMImplementation::Make(DomRuntime& runtime, DomDOMImplementation*& implementation) {
  std::unique_ptr<DomDOMImplementation> made(new DomDOMImplementation(false));
  auto* bound = DomObject::Bind(std::move(made), runtime,
                                runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), "DOMImplementation");
  if (!bound) return STATUS_NO_MEMORY;
  implementation = bound;
  return STATUS_OK;
}

Status DomDOMImplementation::MakeHtml(DomRuntime& runtime, DomDOMImplementation*& implementation) {
  std::unique_ptr<DomDOMImplementation> made(new DomDOMImplementation(true));
  auto* bound = DomObject::Bind(std::move(made), runtime,
                                runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), "DOMImplementation");
  if (!bound) return STATUS_NO_MEMORY;
  implementation = bound;
  return STATUS_OK;
}

bool DomDOMImplementation::IsA(DomKind kind) const {
  return kind == kKind || (html_ && kind == kHtmlKind) || DomObject::IsA(kind);
}

void DomDOMImplementation::Initialize(EsHostRuntime&) {
  DomAddSelectedFunction<hasFeature>(*this, DomNode::FeatureQuery::Supported, "hasFeature", "sS-");
  DomAddFunction(*this, createDocument, "createDocument", "SS-");
  DomAddFunction(*this, createDocumentType, "createDocumentType", "sss-");
  DomAddSelectedFunction<hasFeature>(*this, DomNode::FeatureQuery::Feature, "getFeature", "s-");
  if (html_) DomAddFunction(*this, createHTMLDocument, "createHTMLDocument", {});
  DomAddSelectedFunction<createLoadAndSave>(*this, LoadAndSaveMaker::Parser, "createLSParser", "nS-");
  DomAddSelectedFunction<createLoadAndSave>(*this, LoadAndSaveMaker::Serializer, "createLSSerializer");
  DomAddSelectedFunction<createLoadAndSave>(*this, LoadAndSaveMaker::Input, "createLSInput");
  DomAddSelectedFunction<createLoadAndSave>(*this, LoadAndSaveMaker::Output, "createLSOutput");
  DomAddSelectedFunction<createLoadAndSave>(*this, LoadAndSaveMaker::HttpRequest, "createHTTPRequest", "ss-");
  DomAddIntegerConstant(*this, "MODE_SYNCHRONOUS", static_cast<int>(LSParserMode::Synchronous));
  DomAddIntegerConstant(*this, "MODE_ASYNCHRONOUS", static_cast<int>(LSParserMode::Asynchronous));
}

EsCallResult DomDOMImplementation::hasFeature(const DomCall& call, EsExportedValue& result,
                                              DomNode::FeatureQuery query) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "sS", result)) return *refused;
  const WideString* version = AsString(call.Argument(1));
  const bool supported =
      HasFeature(*AsString(call.Argument(0)), version ? std::optional<WideView>(*version) : std::nullopt);
  if (query == DomNode::FeatureQuery::Supported)
    result = supported;
  else
    result = supported ? EsExportedValue(&call.ThisEngineObject()) : EsExportedValue(nullptr);
  return EsCallResult::Value;
}

EsCallResult DomDOMImplementation::createDocument(const DomCall& call, EsExportedValue& result) {
  if (auto* state = call.RestartState<DomRestartOf<InsertBeforeProgress>>()) {
    // An insertion into the new document waited for listeners: it finishes, and the document is the result.
    const InsertBeforeProgress& at = state->progress;
    DomNode* document = at.parent;
    const EsCallResult inserted = document->InsertBefore(*at.child, at.reference, call, result, state);
    if (inserted != EsCallResult::Value) return inserted;
    result = document->GetEngineObject();
    return EsCallResult::Value;
  }
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "SSO", result)) return *refused;
  auto& implementation = static_cast<DomDOMImplementation&>(*call.This());
  DomDocumentType* doctype = nullptr;
  if (EsObject* object = AsObject(call.Argument(2))) {
    DomObject* dom = DomObject::FromEngineObject(object);
    if (!dom || !dom->Is(DomKind::DocumentType))
      return implementation.CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
    doctype = static_cast<DomDocumentType*>(dom);
  }
  DomRuntime* runtime = implementation.GetDomRuntime();
  DomXMLDocument* document = nullptr;
  if (!runtime || IsError(DomXMLDocument::Make(*runtime, &implementation, true, document)))
    return EsCallResult::NoMemory;

  if (doctype) {
    if (doctype->GetTreeElement() && doctype->GetTreeElement()->parent())
      return implementation.CallThrowDomException(DomExceptionCode::NotSupported, result);
    if (doctype->GetDomRuntime() != runtime && RanOutOfMemory(doctype->SetRuntime(*runtime)))
      return EsCallResult::NoMemory;
    doctype->SetOwnerDocument(document);
    if (const EsCallResult inserted = document->InsertBefore(*doctype, nullptr, call, result, nullptr);
        inserted != EsCallResult::Value)
      return inserted;
  }
  const WideString* name = AsString(call.Argument(1));
  if (name && !name->empty()) {
    // createElementNS of the new document, with its exceptions.
    const WideString* uri = AsString(call.Argument(0));
    DomResult<DomNode*> made = document->createElementNS(uri ? std::optional<WideView>(*uri) : std::nullopt, *name);
    if (!made.ok()) return made.failure().AnswerFor(*document, result);
    if (const EsCallResult inserted = document->InsertBefore(*made.value(), nullptr, call, result, nullptr);
        inserted != EsCallResult::Value)
      return inserted;
  }
  result = document->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomDOMImplementation::createDocumentType(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "sss", result)) return *refused;
  // The name is checked as createElementNS checks a qualified name.
  const WideString& name = *AsString(call.Argument(0));
  if (!XmlIsName(XmlVersion::Xml10, name))
    return call.This()->CallThrowDomException(DomExceptionCode::InvalidCharacter, result);
  if (!XmlIsQName(XmlVersion::Xml10, name))
    return call.This()->CallThrowDomException(DomExceptionCode::Namespace, result);
  DomDocumentType* doctype = nullptr;
  const Status status =
      DomDocumentType::MakeNew(*call.This(), name, *AsString(call.Argument(1)), *AsString(call.Argument(2)), doctype);
  if (IsError(status)) return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
  result = doctype->GetEngineObject();
  return EsCallResult::Value;
}

namespace {

/// An HTML element of the new document, in no tree yet.
Status MakeHtmlElement(DomDocument& document, WideView name, DomNode*& node) {
  DomEnvironment* environment = document.GetEnvironment();
  if (!environment) return STATUS_ERROR;
  std::unique_ptr<HtmlElement> element = DomCreateElement(document.GetDocumentContext(), name, NamespaceIndex::Html);
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*element, &document, node));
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
  RETURN_IF_ERROR(MakeHtmlElement(document, u"html", html));
  RETURN_IF_ERROR(MakeHtmlElement(document, u"head", head));
  RETURN_IF_ERROR(MakeHtmlElement(document, u"title", title_element));
  RETURN_IF_ERROR(MakeHtmlElement(document, u"body", body));
  RETURN_IF_ERROR(DomText::Make(document, title, text));
  RETURN_IF_ERROR(document.InsertIntoTree(*html, nullptr, caller));
  RETURN_IF_ERROR(html->InsertIntoTree(*head, nullptr, caller));
  RETURN_IF_ERROR(head->InsertIntoTree(*title_element, nullptr, caller));
  RETURN_IF_ERROR(title_element->InsertIntoTree(*text, nullptr, caller));
  return html->InsertIntoTree(*body, nullptr, caller);
}

}  // namespace

EsCallResult DomDOMImplementation::createHTMLDocument(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kHtmlKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "s", result)) return *refused;
  auto& implementation = static_cast<DomDOMImplementation&>(*call.This());
  DomRuntime* runtime = implementation.GetDomRuntime();
  DomHTMLDocument* document = nullptr;
  if (!runtime || IsError(DomHTMLDocument::Make(*runtime, &implementation, {.make_root = true}, document)))
    return EsCallResult::NoMemory;
  if (const Status status = BuildHtmlDocument(*document, *AsString(call.Argument(0)), call.Caller()); IsError(status))
    return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
  result = document->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomDOMImplementation::createLoadAndSave(const DomCall& call, EsExportedValue& result,
                                                     LoadAndSaveMaker maker) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  auto& implementation = static_cast<DomDOMImplementation&>(*call.This());
  DomEnvironment* environment = implementation.GetEnvironment();
  DomRuntime* runtime = implementation.GetDomRuntime();
  if (!environment || !runtime) return EsCallResult::Error;
  EsObject* made = nullptr;
  switch (maker) {
    case LoadAndSaveMaker::Parser: {
      if (auto refused = DomCheckArguments(call, "n", result)) return *refused;
      const int mode = call.IntegerArgument<int>(0);
      // DOM Level 3 Load and Save: a mode that is not one of the two, or a schema type that the parser would have to
      // validate against, raises NOT_SUPPORTED_ERR rather than being quietly passed over.
      const bool schema = !IsNullOrUndefined(call.Argument(1));
      if ((mode != static_cast<int>(LSParserMode::Synchronous) &&
           mode != static_cast<int>(LSParserMode::Asynchronous)) ||
          schema)
        return implementation.CallThrowDomException(DomExceptionCode::NotSupported, result);
      DomLSParser* parser = DomLSParser::Make(*environment, mode == static_cast<int>(LSParserMode::Asynchronous));
      made = parser ? parser->GetEngineObject() : nullptr;
      break;
    }
    case LoadAndSaveMaker::Serializer: {
      DomLSSerializer* serializer = DomLSSerializer::Make(*environment);
      made = serializer ? serializer->GetEngineObject() : nullptr;
      break;
    }
    case LoadAndSaveMaker::Input: IgnoreStatus(DomLSInput::Make(made, *runtime, std::nullopt, std::nullopt)); break;
    case LoadAndSaveMaker::HttpRequest: {
      if (auto refused = DomCheckArguments(call, "ss", result)) return *refused;
      DomHTTPRequest* request =
          DomHTTPRequest::Make(*runtime, *AsString(call.Argument(0)), *AsString(call.Argument(1)));
      made = request ? request->GetEngineObject() : nullptr;
      break;
    }
    case LoadAndSaveMaker::Output: IgnoreStatus(DomLSOutput::Make(made, *runtime, std::nullopt)); break;
  }
  if (!made) return EsCallResult::NoMemory;
  result = made;
  return EsCallResult::Value;
}

// XML and SVG documents.

Status DomXMLDocument::Make(DomRuntime& runtime, DomDOMImplementation* implementation, bool make_root,
                            DomXMLDocument*& document) {
  DomDocument* made = nullptr;
  RETURN_IF_ERROR(Finish(std::unique_ptr<DomDocument>(new DomXMLDocument(implementation)), runtime,
                         DomPrototype::XmlDocument, "XMLDocument", make_root, made));
  document = static_cast<DomXMLDocument*>(made);
  return STATUS_OK;
}

bool DomXMLDocument::IsA(DomKind kind) const { return kind == kKind || DomDocument::IsA(kind); }

EsGetResult DomXMLDocument::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Async) return FoundBool(value, async_);
  return DomDocument::GetByAtom(atom, value, access);
}

EsPutResult DomXMLDocument::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom != DomAtom::Async) return DomDocument::PutByAtom(atom, value, access);
  const bool* on = std::get_if<bool>(&value);
  if (!on) return EsPutResult::NeedBoolean;
  async_ = *on;
  return EsPutResult::Done;
}

Status DomSVGDocument::Make(DomRuntime& runtime, DomDOMImplementation* implementation, DomSVGDocument*& document) {
  DomDocument* made = nullptr;
  RETURN_IF_ERROR(Finish(std::unique_ptr<DomDocument>(new DomSVGDocument(implementation)), runtime,
                         DomPrototype::SvgDocument, "SVGDocument", false, made));
  document = static_cast<DomSVGDocument*>(made);
  return STATUS_OK;
}

bool DomSVGDocument::IsA(DomKind kind) const { return kind == kKind || DomDocument::IsA(kind); }

}  // namespace torvi
