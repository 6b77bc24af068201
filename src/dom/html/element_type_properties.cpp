// The properties of links, images, maps, titles, frames, scripts and style sheet owners, and a marquee's start and
// stop.

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/attribute_access.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_geometry.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"
#include "dom/window/dom_window.h"
#include "dom/window_proxy.h"
#include "foundation/numbers/integer_text.h"
#include "style/object_model/css_dom_style_sheet.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using T = ElementType;

/// The private slot of a MAP's areas.
constexpr DomPrivateSlot kAreasSlot = DomPrivateSlot::Areas;

// Both types carry an href, and GetLinkOwnProperty answers for both. LINK is not among them; its
// property here is disabled.
bool IsLink(const HtmlElement& element) { return element.IsMatchingType(T::A) || element.IsMatchingType(T::Area); }
bool IsFrame(const HtmlElement& element) {
  return element.IsMatchingType(T::Frame) || element.IsMatchingType(T::Iframe);
}

// When there is no question mark, find gives npos and substr returns the whole text: "top?x=1"
// becomes "top", and "top" stays as it is.
WideView BeforeQuestionMark(WideView text) { return text.substr(0, text.find(u'?')); }

}  // namespace

// Shared by FRAME, IFRAME and OBJECT. A null value is answered before anything is looked up, so
// asking whether the property exists never reaches into the content. An element that shows no
// document reads null, not NotFound.
EsGetResult DomGetFrameContent(DomHTMLElement& frame, FrameContent kind, EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  HtmlElement* element = frame.GetTreeElement();
  ElementScriptEnvironment* content =
      element ? DomGetContentEnvironment(*element, frame.GetDocumentContext()) : nullptr;
  FramesDocument* document = content ? content->GetFramesDocument() : nullptr;
  if (!document) return FoundNull(value);
  EsObject* object = nullptr;
  Status status = STATUS_OK;
  WindowProxy& proxy = GetWindowProxy(*document->GetDocManager());
  switch (kind) {
    case FrameContent::Document: status = proxy.GetDocumentProxyObject(object); break;
    case FrameContent::Window: status = proxy.GetWindowProxyObject(object); break;
    case FrameContent::Location: status = proxy.GetLocationProxyObject(object); break;
  }
  // Only running out of memory is reported. After any other failure the script gets whatever
  // object holds, which is null unless the proxy filled it.
  if (RanOutOfMemory(status)) return EsGetResult::NoMemory;
  return FoundObject(value, object);
}

namespace {

// GetLinkOwnProperty lets only these atoms through to GetAddressPart, whose default case answers
// for Search. An atom added here also needs a case of its own there, or it would read as the
// query.
bool IsAddressPart(DomAtom atom) {
  switch (atom) {
    case DomAtom::Hash:
    case DomAtom::Host:
    case DomAtom::Hostname:
    case DomAtom::Pathname:
    case DomAtom::Port:
    case DomAtom::Protocol:
    case DomAtom::Search: return true;
    default: return false;
  }
}

/// One part of a link's address, as location gives the parts of its own.
EsGetResult GetAddressPart(const Url& url, DomAtom atom, EsExportedValue* value) {
  constexpr int kHttpPort = 80;
  switch (atom) {
    // The fragment ends at a question mark, because the Search case below can take what follows it
    // as the query: "top?x=1" gives "#top" here. Without a fragment the text is empty, with no
    // lone "#".
    case DomAtom::Hash:
      return FoundText(
          value, url.HasRelativeName() ? u"#" + WideString(BeforeQuestionMark(url.RelativeName())) : WideString());
    case DomAtom::Host: {
      // An address without a host has no host property, although hostname then still reads as
      // empty text.
      if (url.UniHostName().empty()) return EsGetResult::NotFound;
      WideString host(url.UniHostName());
      // The port is shown only if the address writes one and it is not 80: port 8080 gives
      // "host:8080", while port 80 gives "host".
      if (url.ExplicitPort() && url.ExplicitPort() != kHttpPort) host += u":" + IntToUniStr(url.ExplicitPort());
      return FoundText(value, host);
    }
    case DomAtom::Hostname: return FoundText(value, url.UniHostName());
    case DomAtom::Pathname: {
      // The path loses its query and one leading slash, so "/a/b?c=1" reads "a/b" and "/" reads as
      // empty text. With no question mark, find gives npos and the whole path stays.
      std::string_view path = url.Path().substr(0, url.Path().find('?'));
      if (!path.empty() && path.front() == '/') path.remove_prefix(1);
      return FoundText(value, FromUtf8(path));
    }
    // This asks Port(), not ExplicitPort() as Host does. Zero stands for no port and reads as
    // empty text.
    case DomAtom::Port: return FoundText(value, url.Port() ? IntToUniStr(url.Port()) : WideString());
    case DomAtom::Protocol:
      return FoundText(value, url.SchemeName().empty() ? WideString() : FromUtf8(url.SchemeName()) + u":");
    default: {
      // The query runs from the first question mark to the end of the name. If the name has none,
      // the fragment is searched, so "#top?x=1" gives "?x=1". The name is kept in a local because
      // the view passed to FoundText points into it.
      const WideString name = url.UniName();
      size_t question = name.find(u'?');
      if (question != WideString::npos) return FoundText(value, WideView(name).substr(question));
      const WideView fragment = url.RelativeName();
      question = fragment.find(u'?');
      return FoundText(value, question == WideView::npos ? WideView() : fragment.substr(question));
    }
  }
}

/// An A's or AREA's text and the parts of its address.
EsGetResult GetLinkOwnProperty(const DomHTMLElement& link, HtmlElement& element, DomAtom atom, EsExportedValue* value) {
  // AREA is a link too, but it has no text property; only A reads its content this way.
  if (atom == DomAtom::Text)
    return element.IsMatchingType(T::A) ? FoundText(value, link.GetTextContent()) : EsGetResult::NotFound;
  if (!IsAddressPart(atom)) return EsGetResult::NotFound;
  // The parts come from the resolved address, so a relative href has a host and protocol as well.
  // The href is looked up before the null test on value because, without an href, the parts do not
  // exist at all.
  const std::optional<WideString> href =
      DomGetAttribute(element, u"href", std::nullopt, UrlForm::Resolved, link.GetLogicalDocument());
  if (!href) return EsGetResult::NotFound;
  if (!value) return EsGetResult::Found;
  return GetAddressPart(UrlApi::GetUrl(*href), atom, value);
}

/// A SCRIPT's readyState, and its text for those who may read where it came from.
EsGetResult GetScriptOwnProperty(const DomHTMLElement& script, HtmlElement& element, DomAtom atom,
                                 EsExportedValue* value, DomRuntime* caller) {
  if (atom == DomAtom::ReadyState) return FoundText(value, LoadFinished(element) ? u"loaded" : u"interactive");
  if (atom != DomAtom::Text) return EsGetResult::NotFound;
  // Text written inline can be read by any caller. With a src, the caller must pass the check
  // against that address, and having no caller counts as failing it. A refused caller gets empty
  // text, not an exception.
  const std::optional<WideString> src =
      DomGetAttribute(element, u"src", std::nullopt, UrlForm::Resolved, script.GetLogicalDocument());
  const bool readable = !src || (caller && DomObject::CheckRuntimeAndUrl(UrlApi::GetUrl(*src), caller));
  return FoundText(value, readable ? GetDomTextContent(element) : WideString());
}

}  // namespace

// Tries the element types one after another. Links, images, frames and scripts return their answer
// for every atom; the other types answer only the atoms they know and otherwise run on to the
// NotFound at the end.
EsGetResult DomHTMLElement::GetLinkProperty(DomAtom atom, EsExportedValue* value, DomRuntime* caller) {
  HtmlElement* element = GetTreeElement();
  if (!element) return EsGetResult::NotFound;
  if (IsLink(*element)) return GetLinkOwnProperty(*this, *element, atom, value);
  if (element->IsMatchingType(T::Img)) {
    // An image without src has nothing to fetch, so it counts as complete.
    if (atom == DomAtom::Complete) return FoundBool(value, !element->HasAttr(HtmlAttr::Src) || LoadFinished(*element));
    if (atom == DomAtom::Lowsrc)
      return FoundText(value, DomGetAttribute(*element, u"lowsrc", std::nullopt).value_or(WideString()));
    return EsGetResult::NotFound;
  }
  if (element->IsMatchingType(T::Map) && atom == DomAtom::Areas) {
    if (!value) return EsGetResult::Found;
    DomHTMLCollection* areas = nullptr;
    // The collection is made under the MAP's own private slot. Only lack of memory is an error
    // here; if no collection comes back for another reason, the property reads null.
    if (RanOutOfMemory(DomHTMLCollection::Make(*this, kAreasSlot, this, CollectionKind::Areas, areas)))
      return EsGetResult::NoMemory;
    return FoundObject(value, areas ? areas->GetEngineObject() : nullptr);
  }
  if (element->IsMatchingType(T::Title) && atom == DomAtom::Text) return FoundText(value, GetTextContent());
  if (IsFrame(*element)) {
    switch (atom) {
      case DomAtom::ContentDocument:
      case DomAtom::Document: return DomGetFrameContent(*this, FrameContent::Document, value);
      case DomAtom::ContentWindow: return DomGetFrameContent(*this, FrameContent::Window, value);
      case DomAtom::Location: return DomGetFrameContent(*this, FrameContent::Location, value);
      default: return EsGetResult::NotFound;
    }
  }
  // What an OBJECT shows as a page of its own, and the form it stands in; none of them can be replaced.
  if (element->IsMatchingType(T::Object)) {
    switch (atom) {
      case DomAtom::ContentDocument: return DomGetFrameContent(*this, FrameContent::Document, value);
      case DomAtom::ContentWindow: return DomGetFrameContent(*this, FrameContent::Window, value);
      case DomAtom::Form: return GetNodeResult(element->FindAncestor(T::Form), value);
      default: break;
    }
  }
  if (element->IsMatchingType(T::Script)) return GetScriptOwnProperty(*this, *element, atom, value, caller);
  if ((element->IsMatchingType(T::Link) || element->IsMatchingType(T::Style)) && atom == DomAtom::Disabled)
    return FoundBool(value, DomIsStyleSheetDisabled(*element, GetDocumentContext()));
  return EsGetResult::NotFound;
}

// Here nullopt means that the property is not one of these and the caller should go on, while any
// EsPutResult is the final answer.
std::optional<EsPutResult> DomHTMLElement::PutLinkProperty(DomAtom atom, EsExportedValue& value,
                                                           const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  if (!element) return std::nullopt;
  // Turns the value into a NoModificationAllowed exception, for the properties whose write must be
  // seen to fail.
  const auto read_only = [&] { return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value); };
  DomRuntime* caller = DomCallerOf(access);
  if (element->IsMatchingType(T::A) && atom == DomAtom::Text) return SetTextContent(value, access, nullptr);
  if (element->IsMatchingType(T::Img)) {
    if (atom == DomAtom::Complete) return read_only();
    if (atom == DomAtom::Lowsrc) {
      const WideString* text = AsString(value);
      if (!text) return EsPutResult::NeedString;
      // An element that has left its document changes nothing.
      const Status status = SetOrRemoveAttribute(u"lowsrc", std::nullopt, *text, caller);
      return DomOnlyMemory(status, DomPassOver::NothingToDo).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
    }
    return std::nullopt;
  }
  if (element->IsMatchingType(T::Map) && atom == DomAtom::Areas) return read_only();
  if (element->IsMatchingType(T::Title) && atom == DomAtom::Text) return SetTextContent(value, access, nullptr);
  if (IsFrame(*element)) {
    switch (atom) {
      case DomAtom::ContentDocument:
      case DomAtom::Document:
      case DomAtom::ContentWindow: return read_only();
      // A write to location navigates through the location object of what the frame shows, as a
      // write to its href. The caller's access is passed on, so the write is made in that script's
      // name. If there is no such object, because the frame shows no document, the text goes into
      // the src attribute instead.
      case DomAtom::Location: {
        EsExportedValue location;
        if (DomGetFrameContent(*this, FrameContent::Location, &location) == EsGetResult::NoMemory)
          return EsPutResult::NoMemory;
        DomObject* target = DomObject::FromEngineObject(AsObject(location));
        if (target) return target->PutByAtom(DomAtom::Href, value, access);
        return ReflectPutString(HtmlAttr::Src, value, caller);
      }
      default: return std::nullopt;
    }
  }
  // These writes are accepted and dropped without an exception, unlike the same properties of a
  // frame, which throw.
  if (element->IsMatchingType(T::Object) &&
      (atom == DomAtom::ContentDocument || atom == DomAtom::ContentWindow || atom == DomAtom::Form))
    return EsPutResult::Done;
  if (element->IsMatchingType(T::Script) && atom == DomAtom::Text) return SetTextContent(value, access, nullptr);
  if ((element->IsMatchingType(T::Link) || element->IsMatchingType(T::Style)) && atom == DomAtom::Disabled) {
    // The type is settled first: a value that is not a boolean returns NeedBoolean before access
    // is checked or any sheet is touched.
    const bool* on = std::get_if<bool>(&value);
    if (!on) return EsPutResult::NeedBoolean;
    if (!CheckRuntimeAccess(*this, caller)) return EsPutResult::SecurityError;
    SetStyleSheetsDisabled(*element, GetDocumentContext(), *on);
    return EsPutResult::Done;
  }
  return std::nullopt;
}

bool DomHTMLElement::CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) {
  // What a frame shows makes its own checks.
  const HtmlElement* element = GetTreeElement();
  // Applies only when no value is passed, so a write to these two properties still goes through
  // the element's check. A frame's document and location atoms are not exempt either.
  if (!value && element && IsFrame(*element) && (atom == DomAtom::ContentWindow || atom == DomAtom::ContentDocument))
    return true;
  return DomElement::CheckPropertyAccess(atom, value, caller);
}

namespace {

/// The BODY's handlers of these events are the window's, so that onload of BODY and of the window are one handler.
bool IsWindowHandlerName(WideView name) {
  // The comparison is exact and case-sensitive: "onload" matches, "onLoad" does not.
  constexpr std::u16string_view kNames[] = {u"onresize", u"onscroll",          u"onload", u"onunload", u"onfocus",
                                            u"onblur",   u"onDOMContentLoaded"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

// Gives the window only for the BODY of the environment's own document. A body in some other
// document, such as one that a script created, keeps its handlers to itself, as null sends the
// name back to the element.
DomObject* DomHTMLElement::WindowForHandler(WideView name) const {
  const HtmlElement* element = GetTreeElement();
  if (!element || !element->IsMatchingType(ElementType::Body) || !IsWindowHandlerName(name)) return nullptr;
  DomEnvironment* environment = GetEnvironment();
  if (!environment) return nullptr;
  DomDocument* document = GetOwnerDocument();
  if (!document || !document->IsEnvironmentDocument()) return nullptr;
  DomObject& window = environment->GetWindow();
  // The handlers that the body wrote are taken first, so that what a script sets now stays in their place.
  if (window.Is(DomKind::Window)) static_cast<DomWindow&>(window).AttachBodyHandlers();
  return &window;
}

// The name is offered to the window, then to the plug-in, then to the element. Each of the first
// two passes it on by answering NotHandled; any other answer, an error included, ends the write
// there.
EsPutResult DomHTMLElement::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (DomObject* window = WindowForHandler(name)) {
    const EsPutResult handler = window->PutEventHandlerProperty(name, value, DomCallerOf(access));
    if (handler != EsPutResult::NotHandled) return handler;
  }
  if (DomObject* plugin = GetEmbeddedScriptable()) {
    const EsPutResult result = plugin->PutName(name, value, access);
    if (result != EsPutResult::NotHandled) return result;
  }
  return DomElement::PutName(name, value, access);
}

DomResult<EsObject*> DomHTMLElement::getSVGDocument() {
  const HtmlElement* element = GetTreeElement();
  // Only OBJECT and EMBED are asked. Each step below yields null if the one before it did, so a
  // wrong element type, missing content or a root outside the SVG namespace all end in the same
  // NotSupported exception.
  ElementScriptEnvironment* content = element && element->IsAnyOf(T::Object, T::Embed)
                                          ? DomGetContentEnvironment(*element, GetDocumentContext())
                                          : nullptr;
  FramesDocument* document = content ? content->GetFramesDocument() : nullptr;
  const LogicalDocument* logical = document ? document->GetLogicalDocument() : nullptr;
  const HtmlElement* root = logical ? logical->document_element() : nullptr;
  if (!root || root->ns_type() != NamespaceType::Svg) return DomExceptionCode::NotSupported;
  EsObject* object = nullptr;
  // The document is handed out through its window proxy, as DomGetFrameContent does. A failure
  // returns here, so the object below is returned only after success.
  DOM_RETURN_IF_FAILED(
      DomResult<void>::FromStatus(GetWindowProxy(*document->GetDocManager()).GetDocumentProxyObject(object)));
  return object;
}

// The marquee's layout holds it where it is while this is set.
DomResult<void> DomHTMLElement::start() {
  // The control is set to false rather than removed. Neither this method nor stop checks that the
  // element is a MARQUEE.
  if (HtmlElement* element = GetTreeElement()) element->SetAttr(InternalAttr::MarqueeControl, AttrValue::Bool(false));
  return {};
}

DomResult<void> DomHTMLElement::stop() {
  if (HtmlElement* element = GetTreeElement()) element->SetAttr(InternalAttr::MarqueeControl, AttrValue::Bool(true));
  return {};
}

}  // namespace torvi
