/*
 * Finds an attribute by splitting the wanted name once and comparing it in order; no match gives
 * null.
 */
#include "xml/xml_token.h"

#include <algorithm>

namespace torvi {

const XmlTokenAttribute* XmlToken::FindAttribute(WideView qualified_name) const {
  const XmlNameRef wanted = XmlQNameSplit(qualified_name);
  const auto found = std::ranges::find_if(attributes, [&](const auto& each) { return each.name.SameQName(wanted); });
  return found == attributes.end() ? nullptr : &*found;
}

}  // namespace torvi
