/*
 * Turns XML tokens into elements, either in a document or, when a listener is given, in a separate
 * fragment. A document grows at the profile's parse position, and the end of an element there can
 * pause the parser until ResumeParser is called. A fragment can be the whole source or just the
 * element with a wanted id, and is handed to the listener at the end of the source. Opening and
 * closing must stay in step, since the depth count also governs flattening, top-level text and
 * feed detection.
 */
#include "document/parser/xml_source_token_handler.h"

#include <algorithm>
#include <utility>

#include "document/attributes/attr_objects.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/wml/wml_context.h"
#include "foundation/strings/ascii.h"
#include "xml/names/xml_characters.h"
#include "xml/xml_parser.h"

namespace torvi {
namespace {

/// Style and layout recurse over the tree, so what lies deeper is laid side by side.
constexpr int kMaxDepth = 256;

// Only these pseudo-attributes become attributes of the node. The instruction's full text is kept
// as its content in any case.
constexpr std::pair<WideView, AttrKey> kStyleSheetPseudoAttributes[] = {
    {u"href", HtmlAttr::Href},   {u"type", HtmlAttr::Type},       {u"title", HtmlAttr::Title},
    {u"media", HtmlAttr::Media}, {u"charset", HtmlAttr::Charset}, {u"alternate", InternalAttr::AlternateStyleSheet},
};

/// An element's namespace and its type there.
struct ElementName {
  NamespaceIndex ns;
  ElementType type;
};

ElementName LookUpElement(const XmlNameRef& name, DocumentSyntax syntax) {
  XmlNamespaceTable& table = XmlNamespaceTable::Get();
  NamespaceIndex ns = table.GetIndex(name);
  // A name without a namespace belongs to the language that the document was recognized as, so a
  // WML or SVG page works without a declaration.
  if (name.uri.empty() && syntax == DocumentSyntax::Wml) ns = NamespaceIndex::Wml;
  if (name.uri.empty() && syntax == DocumentSyntax::Svg) ns = NamespaceIndex::Svg;

  const ElementType type = ElementTypeFromName(name.local_part, table.GetType(ns));
  if (type == ElementType::Unknown && table.GetType(ns) == NamespaceType::Wml) {
    // WML borrows its text markup from HTML.
    const ElementType html_type = HtmlElementTypeFromName(name.local_part, NameCase::Exact);
    // The namespace changes along with the type, so such an element is treated as XHTML from here
    // on.
    if (html_type != ElementType::Unknown) return {NamespaceIndex::Xhtml, html_type};
  }
  return {ns, type};
}

}  // namespace

// The empty target means that the whole source is wanted.
XmlSourceTokenHandler::XmlSourceTokenHandler(LogicalDocument& document) : document_(document), target_(u"") {}

// An absent target differs from an empty one: it is taken from the parser's URL when the first
// token arrives.
XmlSourceTokenHandler::XmlSourceTokenHandler(LogicalDocument& document, XmlFragmentListener& listener,
                                             std::optional<WideView> target)
    : document_(document), listener_(&listener), target_(target) {}

XmlSourceTokenHandler::~XmlSourceTokenHandler() = default;

XmlTokenResult XmlSourceTokenHandler::HandleToken(const XmlToken& token) {
  using enum XmlToken::Type;
  XmlTokenResult result = XmlTokenResult::Continue;
  const Status status = TrapFrame::Run([&] {
    if (!IsWanted(token)) return;
    if (token.type == ProcessingInstruction) AddProcessingInstruction(token);
    if (token.type == Doctype) AddDoctype(token);
    if (token.type == Text || token.type == Cdata || token.type == Comment) AddText(token);
    // A token for an empty element both starts and ends it, so opening has to come before closing.
    if (token.StartsElement()) OpenElement(token);
    if (token.EndsElement()) result = CloseElement();
    if (token.type == EndOfDocument) EndDocument();
  });
  if (IsOk(status)) return result;
  // Running out of memory is told apart, so that the parser does not report it as an ordinary
  // error.
  return status == STATUS_NO_MEMORY ? XmlTokenResult::OutOfMemory : XmlTokenResult::Error;
}

void XmlSourceTokenHandler::ResumeParser() {
  // Cleared before the call, so that a new pause during Resume is not wiped out, and a second call
  // does nothing.
  if (XmlParserResume* parser = std::exchange(paused_parser_, nullptr)) parser->Resume();
}

bool XmlSourceTokenHandler::IsWanted(const XmlToken& token) {
  if (!target_) target_ = token.parser ? token.parser->GetUrl().RelativeName() : WideView();
  // The end of the document gets through even when no target was found, because the listener is
  // told the outcome there.
  if (target_->empty() || token.type == XmlToken::Type::EndOfDocument) return true;
  // Once the target is found, tokens count only while something is open in the fragment. When the
  // target closes, the open element becomes null and the rest of the source is skipped.
  if (!IsSearching()) return open_in_fragment_ != nullptr;
  return token.StartsElement() && std::ranges::any_of(token.attributes, [this](const XmlTokenAttribute& attribute) {
           return attribute.is_id && attribute.value == *target_;
         });
}

HtmlElement& XmlSourceTokenHandler::Parent() {
  if (!listener_) {
    // No parse position means that nothing is open, so the node goes directly under the root.
    HtmlElement* open = document_.profile().parse_position();
    return open ? *open : *document_.root();
  }
  if (!fragment_) {
    // Made when the first node needs it. A source that yields no node thus leaves no fragment, and
    // EndDocument reports that nothing was found.
    fragment_ = HtmlElement::Construct(&document_.profile(), NamespaceIndex::Html, ElementType::Root);
    open_in_fragment_ = fragment_.get();
  }
  return *open_in_fragment_;
}

HtmlElement& XmlSourceTokenHandler::Insert(std::unique_ptr<HtmlElement> node) {
  // Moving the pointer does not move the node, so the reference stays good after ownership has
  // passed to the tree.
  HtmlElement& inserted = *node;
  if (IsSearching()) {
    // The element that was searched for becomes the top of the fragment itself, with no Root above
    // it.
    fragment_ = std::move(node);
  } else if (listener_) {
    Parent().AppendChild(std::move(node));
  } else {
    document_.profile().InsertElement(Parent(), std::move(node));
  }
  return inserted;
}

void XmlSourceTokenHandler::AddProcessingInstruction(const XmlToken& token) {
  attributes_ = {{HtmlAttr::Target, token.name.local_part}, {HtmlAttr::Content, token.text}};
  if (token.name.local_part == u"xml-stylesheet") {
    for (const auto& [name, key] : kStyleSheetPseudoAttributes) {
      if (const XmlTokenAttribute* attribute = token.FindAttribute(name))
        attributes_.push_back({key, attribute->value});
    }
  }
  Insert(HtmlElement::Construct(&document_.profile(), NamespaceIndex::Html, ElementType::ProcessingInstruction,
                                attributes_));
}

void XmlSourceTokenHandler::AddDoctype(const XmlToken& token) {
  if (!token.document_info) return;
  // Recorded for a real document even when it has no DOCTYPE name, in which case no node is made.
  // Parsing a fragment must not alter the document's own information.
  if (!listener_) document_.profile().SetXmlDocumentInfo(*token.document_info);
  if (token.document_info->doctype_name.empty()) return;
  auto node = HtmlElement::Construct(&document_.profile(), NamespaceIndex::Html, ElementType::Doctype);
  node->SetAttr(InternalAttr::DoctypeInfo, AttrValue::Object(std::make_unique<DoctypeInfoAttr>(*token.document_info)));
  Insert(std::move(node));
}

void XmlSourceTokenHandler::AddText(const XmlToken& token) {
  DocumentProfile& profile = document_.profile();
  if (token.type == XmlToken::Type::Comment) {
    const HtmlTokenAttr content[] = {{HtmlAttr::Content, token.text}};
    Insert(HtmlElement::Construct(&profile, NamespaceIndex::Html, ElementType::Comment, content));
    return;
  }
  // A document's text beside its document element, which only a transformation's result has, is kept with it; the
  // white space between the two is not.
  if (depth_ == 0 && (listener_ ? !keep_top_level_text_ : XmlIsAllSpace(token.text))) return;

  // Only plain text in a WML document is expanded. CDATA and fragments keep variable references as
  // written.
  const bool has_variables = !listener_ && token.type == XmlToken::Type::Text && profile.IsWml() &&
                             WmlContext::HasVariableReferences(token.text);
  if (const WmlContext* wml = has_variables ? profile.GetWmlContext() : nullptr) {
    // The text as written is kept, to be expanded again when the card is refreshed.
    const HtmlTokenAttr source[] = {{InternalAttr::WmlText, token.text}};
    auto group = HtmlElement::Construct(&profile, NamespaceIndex::Html, ElementType::TextGroup, source);
    // The child holds the expanded text and is marked as implied, while the group holds the
    // source. Without a WML context the text goes in unexpanded below.
    group->AppendChild(HtmlElement::ConstructText(wml->SubstituteVariables(token.text), {}, InsertionKind::Implied));
    Insert(std::move(group));
    return;
  }
  auto text = HtmlElement::ConstructText(token.text);
  if (token.type == XmlToken::Type::Cdata) text->SetCdata();
  Insert(std::move(text));
}

HtmlTokenAttr XmlSourceTokenHandler::MakeAttribute(const XmlTokenAttribute& attribute,
                                                   NamespaceType element_vocabulary) const {
  XmlNamespaceTable& table = XmlNamespaceTable::Get();
  const XmlNameRef& name = attribute.name;
  NamespaceIndex ns = table.GetIndex(name);
  // Declarations are attributes too: xmlns by itself and xmlns with a prefix get different
  // namespaces.
  if (name.IsNamespaceDeclaration()) {
    ns = name.prefix.empty() ? NamespaceIndex::XmlnsDefault : NamespaceIndex::XmlnsPrefixed;
  }
  // An attribute without a namespace is looked up in the vocabulary of its element.
  NamespaceType vocabulary = ns == NamespaceIndex::None ? element_vocabulary : table.GetType(ns);
  AttrCode code = AttrCodeFromName(name.local_part, vocabulary);

  const bool wml_or_html = vocabulary == NamespaceType::Html || vocabulary == NamespaceType::Wml;
  // WML documents mix two vocabularies, so a name unknown in one is tried in the other. On success
  // the code, vocabulary and namespace change together, as the key is made from the first two.
  if (code == kNamedAttr && wml_or_html && document_.IsWml()) {
    const NamespaceType other = vocabulary == NamespaceType::Html ? NamespaceType::Wml : NamespaceType::Html;
    if (const AttrCode other_code = AttrCodeFromName(name.local_part, other); other_code != kNamedAttr) {
      code = other_code;
      vocabulary = other;
      ns = other == NamespaceType::Wml ? NamespaceIndex::Wml : NamespaceIndex::None;
    }
  }
  return {AttrKey(code, vocabulary), attribute.value, name.local_part, ns, attribute.is_id, attribute.specified};
}

void XmlSourceTokenHandler::OpenElement(const XmlToken& token) {
  // A fragment is read as plain XML, so the syntax of the document that holds it does not lend a
  // namespace to its names.
  const auto [ns, type] = LookUpElement(token.name, listener_ ? DocumentSyntax::Xml : document_.syntax());
  const NamespaceType vocabulary = XmlNamespaceTable::Get().GetType(ns);

  // Declared outside the branch so that it lives until Construct has read the attributes.
  WideString qualified_name;
  attributes_.clear();
  if (type == ElementType::Unknown) {
    qualified_name = token.name.QName();
    attributes_.push_back({InternalAttr::UnknownName, qualified_name});
  }
  for (const XmlTokenAttribute& attribute : token.attributes)
    attributes_.push_back(MakeAttribute(attribute, vocabulary));

  HtmlElement& element = Insert(HtmlElement::Construct(&document_.profile(), ns, type, attributes_));
  // With 256 elements open, a further one is inserted under the deepest but not entered. If it has
  // a child, that child becomes its sibling: the count goes to 1 and then 2, and the two end tags
  // bring it back to 0 without closing anything else.
  if (depth_ == kMaxDepth) {
    element.SetFlag(ElementFlag::Closed);
    ++flattened_;
    return;
  }
  ++depth_;
  if (listener_) {
    open_in_fragment_ = &element;
  } else {
    document_.profile().set_parse_position(&element);
    // Called after the depth was raised, so the document element is seen at depth 1.
    DetectFeed(element, token.name.local_part);
  }
}

XmlTokenResult XmlSourceTokenHandler::CloseElement() {
  // Flattened elements are the innermost ones, so their end tags come first and must not touch the
  // element that is really open.
  if (flattened_ > 0) {
    --flattened_;
    return XmlTokenResult::Continue;
  }
  --depth_;
  HtmlElement& element = Parent();
  if (element.IsRoot()) return XmlTokenResult::Continue;  // A script has taken the open element away.
  element.SetFlag(ElementFlag::Closed);
  if (listener_) {
    // For the target of a search the parent is null, which makes IsWanted refuse what follows.
    open_in_fragment_ = element.parent();
    return XmlTokenResult::Continue;
  }
  // The position moves out before the document hears of the end, because that call can pause the
  // parse, and the next token must go to the parent.
  document_.profile().set_parse_position(element.ParentStyled());
  return document_.OnElementClosed(element) ? XmlTokenResult::Pause : XmlTokenResult::Continue;
}

void XmlSourceTokenHandler::EndDocument() {
  if (!listener_) return;
  open_in_fragment_ = nullptr;
  if (fragment_) {
    // Ownership of the fragment passes to the listener.
    listener_->Done(std::move(fragment_));
  } else {
    listener_->NotFound();
  }
}

void XmlSourceTokenHandler::DetectFeed(const HtmlElement& element, WideView name) {
  // RSS takes two steps: an rss or rdf document element makes a feed possible, and a channel
  // somewhere below confirms it. Atom is settled by its document element, but only in a known Atom
  // namespace.
  if (depth_ > 1) {
    if (document_.feed_state() == FeedState::Possibly && EqualsIgnoreCase(name, "channel")) {
      document_.set_feed_state(FeedState::Feed);
    }
  } else if (EqualsIgnoreCase(name, "rss") || EqualsIgnoreCase(name, "rdf")) {
    document_.set_feed_state(FeedState::Possibly);
  } else if (EqualsIgnoreCase(name, "feed") &&
             (element.ns_type() == NamespaceType::Atom03 || element.ns_type() == NamespaceType::Atom10)) {
    document_.set_feed_state(FeedState::Feed);
  }
}

}  // namespace torvi
