/*
 * Checks that elements nest properly and completes start tags with default attributes, namespace
 * bindings and ID marks. Accept sorts tokens by type: StartElement pushes an entry, while
 * EndElement merely holds the tag against the innermost one. The entry goes in PopElement, which
 * has to run after the token is delivered, because the token's names are borrowed from that
 * element's scope. Names of open elements lie end to end in one string, and the depth of the stack
 * gives the level at which namespace declarations are filed. Errors leave through the input
 * buffer's Fail, which raises, so later steps rely on the checks before them.
 */
#include "xml/tokenizer/xml_element_stack.h"

#include <algorithm>

#include "xml/xml_known_doctypes.h"
#include "xml/xml_parser.h"

namespace torvi {
namespace {

using enum XmlErrorCode;

/// A name from XmlQNameSplit is one stretch of text.
WideView WrittenName(const XmlNameRef& name) {
  // For p:item the view runs from the p to the final m, so it takes in the colon between the two
  // parts: six characters.
  return name.prefix.empty() ? name.local_part
                             : WideView(name.prefix.data(), name.local_part.data() + name.local_part.size());
}

}  // namespace

// Bindings inherited through the config keep their levels, and the elements here count on from the
// innermost one. If that has level 3, the first element declares and pops at level 4.
XmlElementStack::XmlElementStack(XmlInputBuffer& input, const XmlDocumentInfo& info, const XmlParserConfig& config)
    : input_(input),
      info_(info),
      fragment_(config.fragment),
      namespaces_(config.namespaces),
      base_level_(namespaces_.Innermost() ? namespaces_.Innermost()->level : 0) {}

bool XmlElementStack::Accept(XmlToken& token) {
  switch (token.type) {
    case XmlToken::Type::StartTag:
    case XmlToken::Type::EmptyElementTag: StartElement(token); break;
    case XmlToken::Type::EndTag: EndElement(token); break;
    case XmlToken::Type::ProcessingInstruction: RefuseDuplicateAttributes(token, DuplicatePseudoAttribute); break;
    case XmlToken::Type::Cdata:
      if (!AllowsContent()) input_.Fail(CdataOutsideRoot, token.location);
      break;
    // White space outside the root is dropped by returning false, and other text there is an
    // error. In a fragment AllowsContent is true throughout, so text passes.
    case XmlToken::Type::Text:
      if (!AllowsContent() && !XmlIsAllSpace(token.text)) input_.Fail(TextOutsideRoot, token.location);
      return AllowsContent();
    case XmlToken::Type::EndOfDocument:
      if (!open_.empty()) input_.Fail(UnexpectedEnd, token.location);
      if (!root_seen_ && !fragment_) input_.Fail(MissingRootElement, token.location);
      break;
    default: break;
  }
  return true;
}

void XmlElementStack::StartElement(XmlToken& token) {
  // This has to precede the push below: with the new element on the stack, AllowsContent would be
  // true and a second root would pass.
  if (root_seen_ && !AllowsContent()) input_.Fail(SecondRootElement, token.location);
  root_seen_ = true;
  // The offset is taken before the name is appended, so it marks where the name begins. The push
  // also raises Level() for the declarations that follow.
  open_.push_back({names_.size(), input_.Frame().entity, token.location});
  names_ += WrittenName(token.name);

  // Written declarations and then defaulted ones take effect before a name is resolved, because an
  // xmlns attribute also applies to its own tag and to attributes that stand before it.
  for (const XmlTokenAttribute& attribute : token.attributes) DeclareNamespace(attribute);
  if (info_.has_doctype) AddDefaultAttributes(token, InnermostName());

  if (token.name.prefix == u"xmlns") input_.Fail(ReservedPrefix, token.location);
  ResolveName(token, token.name, true, token.location);
  // The attributes are checked in the tag's order, and the first one in error is the one reported: a repeat of an
  // earlier attribute comes before an undeclared prefix that follows it.
  size_t resolved = 0;
  for (; resolved < token.attributes.size(); ++resolved) {
    XmlTokenAttribute& attribute = token.attributes[resolved];
    if (!namespaces_.Resolve(attribute.name, false)) break;
    // An attribute without a prefix does not take the default namespace, so it cannot depend on a
    // defaulted declaration.
    if (!unreported_defaults_.empty() && !attribute.name.prefix.empty())
      WarnOfDefaultedDeclaration(token, attribute.name.prefix);
    attribute.is_id |= XmlIsIdAttribute(attribute.name, token.name);
  }
  // Expanded names can be compared only once resolved, so the check covers the attributes before
  // the failure. With a, a, p:b and p undeclared, resolved is 2 and the repeated a is reported.
  RefuseDuplicateAttributes(token, DuplicateAttribute, resolved);
  if (resolved < token.attributes.size()) input_.Fail(UndeclaredPrefix, token.attributes[resolved].location);
}

void XmlElementStack::EndElement(XmlToken& token) {
  // The stack must not be empty for the name comparison below, which reads its last entry.
  if (open_.empty()) input_.Fail(UnexpectedEndTag, token.location);
  if (WrittenName(token.name) != InnermostName()) input_.Fail(MismatchedEndTag, token.location, open_.back().start_tag);
  // Matching names are not enough: an element must also end in the text of the entity in which it
  // began.
  if (!HasOpenElementOf(input_.Frame().entity)) input_.Fail(UnbalancedEntity, token.location);
  namespaces_.Resolve(token.name, true);
}

void XmlElementStack::PopElement() {
  // The order matters. The records point at namespace declarations, so they go before PopLevel
  // ends those, and Level() counts the open elements, so the stack shrinks last.
  while (!unreported_defaults_.empty() && unreported_defaults_.back().declaration->level == Level())
    unreported_defaults_.pop_back();
  namespaces_.PopLevel(Level());
  names_.resize(open_.back().name_offset);
  open_.pop_back();
}

void XmlElementStack::AddDefaultAttributes(XmlToken& token, WideView element_name) {
  if (const XmlElementDecl* element = info_.dtd->elements.Find(element_name)) {
    for (const XmlAttributeDecl& decl : element->attributes.All())
      if (decl.HasDefaultValue()) AddDefault(token, decl.name, decl.default_value, decl.declared_externally);
  }
  // These come after the DTD's own defaults, which therefore win when both supply the same name.
  for (const auto& [name, value] : XmlDtdImpliedAttributes(info_.external_id, element_name))
    AddDefault(token, name, value, true);
}

void XmlElementStack::AddDefault(XmlToken& token, WideView name, WideView value, bool external) {
  // An attribute already on the tag wins over a default. The charge below grows with the tag:
  // where 3 attributes are present, the next default costs 3 plus the fixed 8 of ChargeExpansion.
  if (token.FindAttribute(name)) return;
  // A default is text that the document gets for nothing, like that of an entity.
  input_.ChargeExpansion(token.attributes.size());
  const XmlTokenAttribute& added = token.attributes.emplace_back(
      XmlTokenAttribute{.name = XmlQNameSplit(name), .value = value, .specified = false, .location = token.location});
  if (!added.name.IsNamespaceDeclaration()) return;
  // This is compared before DeclareNamespace, after which the prefix would have the new value in
  // any case.
  const bool changes_binding = namespaces_.UriForPrefix(added.name.DeclaredPrefix()) != value;
  DeclareNamespace(added);
  if (external && changes_binding)
    unreported_defaults_.push_back({namespaces_.Innermost(), token.name.QName(), token.location});
}

void XmlElementStack::DeclareNamespace(const XmlTokenAttribute& attribute) {
  if (IsError(namespaces_.ProcessAttribute(attribute.name, attribute.value, Level())))
    input_.Fail(InvalidNamespaceDeclaration, attribute.location);
}

void XmlElementStack::ResolveName(const XmlToken& token, XmlNameRef& name, bool is_element, const XmlRange& location) {
  if (!namespaces_.Resolve(name, is_element)) input_.Fail(UndeclaredPrefix, location);
  if (!unreported_defaults_.empty() && (is_element || !name.prefix.empty()))
    WarnOfDefaultedDeclaration(token, name.prefix);
}

void XmlElementStack::WarnOfDefaultedDeclaration(const XmlToken& token, WideView prefix) {
  // This is the binding in force, so a nearer declaration of the same prefix hides a defaulted
  // one, and no warning is given.
  const XmlNamespaceDeclaration* used = namespaces_.FindPrefix(prefix);
  const auto record = std::ranges::find_if(unreported_defaults_, [&](auto& each) { return each.declaration == used; });
  if (record == unreported_defaults_.end()) return;
  token.parser->ReportError(
      XmlParser::MessageKind::Warning, record->start_tag,
      Concat(u"Warning: default XML namespace declaration attribute present in external DTD\n"
             u"subset but not specified in document.  To ensure compatibility with non-\n"
             u"validating XML parsers, XML namespace declarations should be declared in the\n"
             u"internal DTD subset or be specified in the element start tag.\n\n  Element name: ",
             record->element, u"\n  Attribute: xmlns", prefix.empty() ? u"" : u":", prefix, u"=\"", used->uri, u'"'));
  // Removing the record limits the warning to one per declaration. The rest keep their order, on
  // which PopElement relies when it works from the back.
  unreported_defaults_.erase(record);
}

void XmlElementStack::RefuseDuplicateAttributes(const XmlToken& token, XmlErrorCode error, size_t count) {
  count = std::min(count, token.attributes.size());
  if (count < 2) return;
  sorted_attributes_.clear();
  for (size_t i = 0; i < count; ++i) sorted_attributes_.push_back(&token.attributes[i]);
  // Sorted, a name's attributes stand together in the tag's order; the sort keeps a tag of many attributes quick.
  std::ranges::sort(sorted_attributes_, {}, [](const XmlTokenAttribute* each) {
    // The pointer comes last as the tie-breaker: all of them point into one vector, so the order
    // of addresses is the order in the tag.
    return std::tuple(each->name.local_part.size(), each->name.local_part, each->name.uri, each);
  });
  const auto same = [&](size_t a, size_t b) {
    return sorted_attributes_[a]->name.SameExpandedName(sorted_attributes_[b]->name);
  };
  // The first attribute of the tag that repeats an earlier one is reported, with the first one it repeats.
  const XmlTokenAttribute* repeat = nullptr;
  const XmlTokenAttribute* first = nullptr;
  for (size_t i = 1; i < sorted_attributes_.size(); ++i) {
    // Only the second of a run of equal names is a candidate, and its neighbour at i - 1 is the
    // first. For the names a b b a, the candidates are the last a and the second b; the b has the
    // lower address and is reported.
    if (!same(i - 1, i) || (i >= 2 && same(i - 2, i))) continue;
    if (!repeat || sorted_attributes_[i] < repeat) {
      repeat = sorted_attributes_[i];
      first = sorted_attributes_[i - 1];
    }
  }
  if (repeat) input_.Fail(error, repeat->location, first->location);
}

}  // namespace torvi
