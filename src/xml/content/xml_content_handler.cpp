/*
 * Turns the parser's tokens into calls on a content handler, and keeps the scopes that such a
 * handler needs for namespaces, base address, language and white space. The adapter follows
 * entities at each tag, leaves out the content of skipped elements and maps failures to token
 * results. Scopes form a stack in which each element starts as a copy of the one around it, and
 * each entity puts down a marker that element ends cannot remove.
 */
#include "xml/content/xml_content_handler.h"

#include <algorithm>

#include "url/url_api.h"
#include "xml/xml_parser.h"

namespace torvi {

void XmlContentHandler::PushEntityScope(const Url& base_url, const XmlDocumentInfo& info, bool nested) {
  // A nested entity inherits the namespaces around it, any other starts with none. Language and
  // white space handling are not carried over in either case.
  scopes_.push_back({.starts_entity = true,
                     .version = info.version,
                     .namespaces = nested ? Current().namespaces : XmlNamespaceChain(),
                     .base_url = base_url.UniName()});
}

void XmlContentHandler::PopEntityScope() {
  while (!Current().starts_entity) scopes_.pop_back();
  // Scopes of elements left open in the entity have just been dropped. The outermost scope stays,
  // so that Current() has something to return.
  if (scopes_.size() > 1) scopes_.pop_back();
}

void XmlContentHandler::StartElementScope() {
  scopes_.push_back(Current());
  // The copy must lose the mark, or EndElementScope would refuse to remove it.
  scopes_.back().starts_entity = false;
}

Status XmlContentHandler::HandleScopeAttribute(const XmlTokenAttribute& attribute) {
  Scope& scope = scopes_.back();
  const WideView value = attribute.value;
  if (attribute.name.uri != kXmlNamespaceUri)
    return scope.namespaces.ProcessAttribute(attribute.name, value, static_cast<int>(scopes_.size()));

  const WideView name = attribute.name.local_part;
  // Any other value is ignored, and the inherited setting stays.
  if (name == u"space" && (value == u"default" || value == u"preserve")) scope.preserve_space = value == u"preserve";
  if (name == u"lang") scope.language = value;
  // The scope began as a copy, so BaseUrl() gives the inherited address here and a relative value
  // is resolved against that.
  if (name == u"base") scope.base_url = UrlApi::GetRelativeUrl(BaseUrl(), value).UniName();
  return STATUS_OK;
}

void XmlContentHandler::EndElementScope() {
  if (!Current().starts_entity) scopes_.pop_back();
}

Url XmlContentHandler::BaseUrl() const { return UrlApi::GetUrl(Current().base_url); }

XmlTokenResult XmlContentAdapter::HandleToken(const XmlToken& token) {
  // A start tag adds 1, an end tag takes 1 away and an empty element does neither. The end tag of
  // the skipped element itself brings the depth to 0 and is therefore delivered, so its
  // StartElement still gets an EndElement.
  if (skip_depth_ > 0) skip_depth_ += token.StartsElement() - token.EndsElement();
  if (stopped_ || skip_depth_ > 0) return XmlTokenResult::Continue;

  using Flow = XmlContentHandler::Flow;
  Flow flow = Flow::Continue;
  if (const Status status = Deliver(token, flow); IsError(status))
    return status == STATUS_NO_MEMORY ? XmlTokenResult::OutOfMemory : XmlTokenResult::Error;
  // After a stop the parser is still told to continue, and the tokens that follow are dropped
  // above.
  stopped_ = flow == Flow::Stop;
  return flow == Flow::Pause ? XmlTokenResult::Pause : XmlTokenResult::Continue;
}

void XmlContentAdapter::ParsingStopped(XmlParser& parser) {
  if (parser.IsFailed()) handler_.ParsingFailed();
}

Status XmlContentAdapter::Deliver(const XmlToken& token, XmlContentHandler::Flow& flow) {
  using TextKind = XmlContentHandler::TextKind;
  handler_.SetLocation(token.location);
  switch (token.type) {
    case XmlToken::Type::ProcessingInstruction:
      return handler_.ProcessingInstruction(token.name.local_part, token.text);
    case XmlToken::Type::Cdata: return handler_.Text(TextKind::Cdata, token.text);
    case XmlToken::Type::Text:
      if (!XmlIsAllSpace(token.text)) return handler_.Text(TextKind::Text, token.text);
      // No entity is open before the first tag, so white space ahead of it is not reported.
      return open_entities_.empty() ? STATUS_OK : handler_.Text(TextKind::Whitespace, token.text);
    case XmlToken::Type::StartTag:
    case XmlToken::Type::EmptyElementTag:
    case XmlToken::Type::EndTag:
      RETURN_IF_ERROR(FollowEntities(*token.parser));
      if (token.StartsElement()) RETURN_IF_ERROR(StartElement(token));
      return token.EndsElement() ? handler_.EndElement(flow) : STATUS_OK;
    case XmlToken::Type::EndOfDocument:
      // Includes the outermost entity, so that each StartEntity is matched by an EndEntity.
      for (; !open_entities_.empty(); open_entities_.pop_back()) RETURN_IF_ERROR(handler_.EndEntity());
      return STATUS_OK;
    default: return STATUS_OK;
  }
}

/// Reports the entities that have ended or begun since the last tag.
Status XmlContentAdapter::FollowEntities(const XmlParser& parser) {
  const auto depth = static_cast<size_t>(parser.GetEntityDepth());
  // Within the outermost entity alone nothing can have changed, so the address need not be
  // fetched.
  if (depth == 1 && open_entities_.size() == 1) return STATUS_OK;
  const Url& url = parser.GetCurrentEntityUrl();
  const WideString address = url.UniName();
  // The same depth with another address means that one entity ended and another began between two
  // tags: with a open inside the document and b found at depth 2, a is ended here and b is started
  // below.
  while (open_entities_.size() > depth || (open_entities_.size() == depth && open_entities_.back() != address)) {
    open_entities_.pop_back();
    RETURN_IF_ERROR(handler_.EndEntity());
  }
  while (open_entities_.size() < depth) {
    open_entities_.push_back(address);
    RETURN_IF_ERROR(handler_.StartEntity(url, parser.GetDocumentInfo(), open_entities_.size() > 1));
  }
  return STATUS_OK;
}

Status XmlContentAdapter::StartElement(const XmlToken& token) {
  const bool is_root = IsFragmentRoot(token);
  fragment_root_found_ |= is_root;
  bool skip = false;
  RETURN_IF_ERROR(handler_.StartElement(token.name, is_root, skip));
  if (skip) {
    // An empty element has no content to skip. Its attributes and StartElementDone are left out as
    // well.
    skip_depth_ = token.EndsElement() ? 0 : 1;
    return STATUS_OK;
  }
  for (const XmlTokenAttribute& attribute : token.attributes) {
    handler_.SetLocation(attribute.location);
    RETURN_IF_ERROR(handler_.Attribute(attribute));
  }
  // The attributes have moved the location, so it is set back to the tag.
  handler_.SetLocation(token.location);
  return handler_.StartElementDone();
}

bool XmlContentAdapter::IsFragmentRoot(const XmlToken& token) const {
  const auto is_wanted_id = [this](const XmlTokenAttribute& each) { return each.is_id && each.value == fragment_id_; };
  // Only the first match counts. Without a fragment id that is the first element to arrive;
  // otherwise it is the first with an attribute of type id that has the wanted value.
  return !fragment_root_found_ && (fragment_id_.empty() || std::ranges::any_of(token.attributes, is_wanted_id));
}

}  // namespace torvi
