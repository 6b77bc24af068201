/*
 * Keeps outgoing headers in the order of their first use and writes them as lines, and also builds
 * the tags of an XML element. Names match in any case, and the index operator is the one place
 * that adds an entry, so a name occurs only once. Entries without values stay in the list but are
 * skipped by Find and Text.
 */
#include "network/headers/header_list.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {

HeaderValueList& HeaderList::operator[](std::string_view name) {
  // The name ends at the first space, control character or colon, so "X-Test: 1" becomes "X-Test"
  // and a line break in a name cannot begin another header.
  const auto illegal = std::ranges::find_if(name, [](char c) { return CodeUnit(c) <= ' ' || c == ':'; });
  name = {name.begin(), illegal};
  for (HeaderItem& item : items_)
    if (EqualsIgnoreCase(item.name, name)) return item.values;
  items_.push_back({NarrowString(name), HeaderValueList()});
  return items_.back().values;
}

const HeaderValueList* HeaderList::Find(std::string_view name) const {
  for (const HeaderItem& item : items_)
    if (EqualsIgnoreCase(item.name, name) && !item.values.IsEmpty()) return &item.values;
  return nullptr;
}

void HeaderList::SetValue(std::string_view name, std::string_view text) {
  // Clearing an absent header must not add an entry, which would fix its place in the order.
  if (text.empty() && !Find(name)) return;
  HeaderValueList& values = (*this)[name];
  values.Clear();
  values.AddValue(text);
}

void HeaderList::AddValue(std::string_view name, std::string_view text) {
  HeaderValueList& values = (*this)[name];
  values.SetSeparator(HeaderSeparator::Comma);
  values.AddValue(text);
}

void HeaderList::SetAll(const HeaderList& other) {
  // A header without values in `other` empties the one of that name here; headers that `other`
  // lacks stay.
  for (const HeaderItem& item : other.items_) (*this)[item.name] = item.values;
}

NarrowString HeaderList::Text() const {
  NarrowString text;
  for (const HeaderItem& item : items_)
    if (!item.name.empty() && !item.values.IsEmpty()) text += item.name + ": " + item.values.Text() + "\r\n";
  return text;
}

NarrowString XmlElementHeader::StartTag() const {
  if (name.empty()) return {};
  const NarrowString start = '<' + name + (attributes.IsEmpty() ? "" : ' ' + attributes.Text());
  // An empty element always ends with a line break, whatever line_break_after_start says, and
  // EndTag then gives nothing.
  if (is_empty_element) return start + "/>\r\n";
  return start + (line_break_after_start ? ">\r\n" : ">");
}

NarrowString XmlElementHeader::EndTag() const { return name.empty() || is_empty_element ? "" : "</" + name + ">\r\n"; }

}  // namespace torvi
