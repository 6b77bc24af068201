/*
 * Collects the name and attributes of one start tag and settles its namespace declarations. The
 * calls go StartElement, AddAttribute per attribute, FixUp, and EndElement after the element's
 * content. Name and attributes are those of the latest start tag, whereas the chain of
 * declarations spans the open elements, told apart by level.
 */
#include "xml/output/xml_namespace_normalizer.h"

#include <algorithm>

namespace torvi {

void XmlNamespaceNormalizer::StartElement(const XmlNameRef& name) {
  attributes_.clear();
  element_ = XmlCompleteName(name);
  ++level_;
}

// The chain is popped with the level as it was before the decrement.
void XmlNamespaceNormalizer::EndElement() { declarations_.PopLevel(level_--); }

Status XmlNamespaceNormalizer::AddAttribute(XmlNameRef name, WideView value, bool replace) {
  // The URI is set before the comparison, so that declarations of one prefix count as twins
  // whether or not they came with it.
  if (name.IsNamespaceDeclaration()) name.uri = kXmlnsNamespaceUri;
  Attribute added{XmlCompleteName(name), WideString(value)};
  const auto twin =
      std::ranges::find_if(attributes_, [&](auto& each) { return each.name.AsRef().SameExpandedName(name); });
  if (twin == attributes_.end())
    attributes_.push_back(std::move(added));
  else if (replace)
    *twin = std::move(added);
  else
    return STATUS_ERROR;
  return STATUS_OK;
}

Status XmlNamespaceNormalizer::FixUp(bool repair) {
  RETURN_IF_ERROR(ApplyDeclarations());
  if (!repair) return STATUS_OK;
  RETURN_IF_ERROR(RepairElement());
  // Goes by index because a repair may append a declaration to attributes_. Appended ones are
  // visited too, and return at once for their xmlns URI.
  for (size_t index = 0; index < attributes_.size(); ++index) RETURN_IF_ERROR(RepairAttribute(index));
  return STATUS_OK;
}

Status XmlNamespaceNormalizer::ApplyDeclarations() {
  // Dropping this level first lets the method run again after each change to the attributes.
  declarations_.PopLevel(level_);
  for (const auto& [name, value] : attributes_)
    RETURN_IF_ERROR(declarations_.ProcessAttribute(name.AsRef(), value, level_));
  return STATUS_OK;
}

Status XmlNamespaceNormalizer::Declare(WideView prefix, WideView uri) {
  const XmlNameRef name = prefix.empty() ? XmlNameRef{.local_part = u"xmlns"} : XmlNameRef{{}, prefix, u"xmlns"};
  RETURN_IF_ERROR(AddAttribute(name, uri, true));
  return ApplyDeclarations();
}

Status XmlNamespaceNormalizer::RepairElement() {
  // A prefix cannot stand for "no namespace", so such an element goes without one.
  if (element_.uri.empty()) element_.prefix.clear();
  const auto is_bound = [this] { return declarations_.UriForPrefix(element_.prefix) == element_.uri; };
  if (is_bound()) return STATUS_OK;
  // The tag's own declaration of this prefix contradicts the element's URI. Once it is gone, an
  // outer declaration may already fit, and a new one is added just when none does.
  std::erase_if(attributes_, [this](const Attribute& each) {
    return each.name.AsRef().IsNamespaceDeclaration() && each.name.AsRef().DeclaredPrefix() == element_.prefix;
  });
  RETURN_IF_ERROR(ApplyDeclarations());
  return is_bound() ? STATUS_OK : Declare(element_.prefix, element_.uri);
}

Status XmlNamespaceNormalizer::RepairAttribute(size_t index) {
  XmlCompleteName& name = attributes_[index].name;
  if (name.uri.empty() || name.uri == kXmlNamespaceUri || name.uri == kXmlnsNamespaceUri) return STATUS_OK;
  if (!name.prefix.empty() && declarations_.UriForPrefix(name.prefix) == name.uri) return STATUS_OK;
  // The default namespace does not apply to attributes, so a prefix is needed even when that
  // namespace has the right URI.
  if (const auto prefix = declarations_.PrefixForUri(name.uri)) {
    name.prefix = *prefix;
    return STATUS_OK;
  }
  // A given prefix is kept if nothing declares it yet. If "p" and "NS1" are both taken, the
  // attribute gets "NS2".
  for (int number = 1; name.prefix.empty() || declarations_.FindPrefix(name.prefix); ++number)
    name.prefix = u"NS" + ToWideString(number);
  // Declare may reallocate attributes_, so the reference in name must not be used after this call.
  return Declare(name.prefix, name.uri);
}

}  // namespace torvi
