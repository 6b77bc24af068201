/*
 * Defines how plug-in arguments are set by name, how a doctype's information is held, and how
 * resolved URLs are found and dropped by key.
 */
#include "document/attributes/attr_objects.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "xml/xml_document_info.h"

namespace torvi {

void PluginAttributes::Set(WideView name, WideView value) {
  const auto found = std::ranges::find_if(
      arguments, [name](const PluginArgument& argument) { return EqualsIgnoreCase(argument.name, name); });
  // A replaced argument keeps its place and the spelling of its name.
  if (found != arguments.end())
    found->value = value;
  else
    arguments.push_back({WideString(name), WideString(value)});
}

// Copied once here; clones of the attribute share that constant copy.
DoctypeInfoAttr::DoctypeInfoAttr(const XmlDocumentInfo& info) : info_(std::make_shared<XmlDocumentInfo>(info)) {}

// The pointer leads into the vector, so Add or Forget may invalidate it.
const Url* UrlCacheValue::Find(AttrKey key) const {
  for (const auto& [cached_key, url] : entries_)
    if (cached_key == key) return &url;
  return nullptr;
}

void UrlCacheValue::Forget(AttrKey key) {
  std::erase_if(entries_, [key](const auto& entry) { return entry.first == key; });
}

}  // namespace torvi
