// Finding, reading and storing the attributes of an element.

#include <algorithm>

#include "document/attributes/attr_index.h"
#include "document/attributes/attr_numbers.h"
#include "document/attributes/attr_objects.h"
#include "document/html_element.h"
#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

/// Namespaces of one known vocabulary count as the same; the others are told apart by their URIs.
bool IsSameNamespace(NamespaceIndex a, NamespaceIndex b) {
  const XmlNamespaceTable& table = XmlNamespaceTable::Get();
  // The type alone proves nothing for Other, which stands for any vocabulary without a type of its
  // own, so only there are the URIs compared.
  return a == b || (table.SameType(a, b) &&
                    (table.GetType(a) != NamespaceType::Other || table.GetEntry(a).uri == table.GetEntry(b).uri));
}

// Gives the namespace for a key whose vocabulary is not the element's. A vocabulary not listed
// gives None, which FindAttr reads as the element's own namespace.
NamespaceIndex PredefinedNamespace(NamespaceType vocabulary) {
  switch (vocabulary) {
    case NamespaceType::Html: return NamespaceIndex::Html;
    case NamespaceType::Wml: return NamespaceIndex::Wml;
    case NamespaceType::Svg: return NamespaceIndex::Svg;
    case NamespaceType::Xml: return NamespaceIndex::Xml;
    case NamespaceType::Xlink: return NamespaceIndex::Xlink;
    case NamespaceType::XmlEvents: return NamespaceIndex::XmlEvents;
    default: return NamespaceIndex::None;
  }
}

// Frameborder and xml:space have words of their own for a boolean: a true Frameborder is "1",
// while other attributes get "true".
WideView BoolText(AttrKey key, bool value) {
  if (key == HtmlAttr::Frameborder) return value ? u"1" : u"0";
  if (key == XmlAttr::Space) return value ? u"preserve" : u"default";
  return value ? u"true" : u"false";
}

}  // namespace

WideView HtmlAttrEntry::Name() const {
  // Named attributes share one key, so only the value can tell their names.
  return key.IsNamed() ? value.name() : AttrNameFromCode(key.code, key.vocabulary);
}

const HtmlAttrEntry* HtmlElement::FindAttr(WideView name, std::optional<NamespaceIndex> ns, NameCase name_case) const {
  // An index of None means the element's own namespace, on the entry and in the request alike. An
  // absent `ns` is different: it matches an entry in any namespace.
  const auto effective = [this](NamespaceIndex index) { return index == NamespaceIndex::None ? ns_index_ : index; };
  const auto equal = [name_case](WideView a, WideView b) {
    return name_case == NameCase::Exact ? a == b : UniStrEqualNoCase(a, b);
  };
  const auto named = [&](const HtmlAttrEntry& entry) {
    return equal(entry.Name(), name) && (!ns || IsSameNamespace(effective(*ns), effective(entry.ns)));
  };
  // Without a namespace, a name with a colon may also be an attribute's qualified name, as "xlink:href".
  const size_t colon = ns ? WideView::npos : name.find(u':');
  const WideView local = colon == WideView::npos ? WideView() : name.substr(colon + 1);
  // The prefix must match exactly; `name_case` applies to the local name only.
  const auto qualified = [&](const HtmlAttrEntry& entry) {
    return colon != WideView::npos && equal(entry.Name(), local) &&
           XmlNamespaceTable::Get().GetEntry(entry.ns).prefix == name.substr(0, colon);
  };
  if (const AttrIndex* index = GetAttrIndex()) {
    // The first in the element's order, as the walk below finds it.
    uint32_t first = UINT32_MAX;
    // The index only proposes positions. Each is tested again for namespace and case, and the
    // lowest is kept, so the order in which they arrive does not matter.
    index->ForEachNamed(name, [&](uint32_t at) {
      if (at < first && named(attributes_[at])) first = at;
    });
    // A qualified attribute is listed under its local name, so it takes a second lookup, which can
    // still yield an earlier position than the first.
    if (colon != WideView::npos) {
      index->ForEachNamed(local, [&](uint32_t at) {
        if (at < first && qualified(attributes_[at])) first = at;
      });
    }
    return first == UINT32_MAX ? nullptr : &attributes_[first];
  }
  for (const HtmlAttrEntry& entry : attributes_) {
    if (entry.key.IsInternal()) continue;
    if (named(entry) || qualified(entry)) return &entry;
  }
  return nullptr;
}

// For a key that is not named, the element must already have an index: GetAttrIndex() is used
// below without a test for null.
const HtmlAttrEntry* HtmlElement::FindIndexedAttr(AttrKey key) const {
  // Named attributes share their key, and are rarely asked for by it.
  if (key.IsNamed()) {
    for (const HtmlAttrEntry& entry : attributes_)
      if (entry.key == key) return &entry;
    return nullptr;
  }
  uint32_t first = UINT32_MAX;
  GetAttrIndex()->ForEachKeyed(key, [&](uint32_t at) {
    if (at < first && attributes_[at].key == key) first = at;
  });
  return first == UINT32_MAX ? nullptr : &attributes_[first];
}

size_t HtmlElement::CountNonInternalAttrs() const {
  if (const AttrIndex* index = GetAttrIndex()) return attributes_.size() - index->InternalCount();
  return std::ranges::count_if(attributes_, [](const HtmlAttrEntry& entry) { return !entry.key.IsInternal(); });
}

const HtmlAttrEntry* HtmlElement::NonInternalAttrAt(size_t n) const {
  if (const AttrIndex* index = GetAttrIndex()) {
    // This test has to come before PositionOfNonInternal, so that the index is asked only for a
    // position that exists.
    if (n >= attributes_.size() - index->InternalCount()) return nullptr;
    return &attributes_[index->PositionOfNonInternal(n)];
  }
  // `n` counts down on non-internal entries only. With an internal entry followed by two others, n
  // = 1 passes the first of those and returns the second.
  for (const HtmlAttrEntry& entry : attributes_)
    if (!entry.key.IsInternal() && n-- == 0) return &entry;
  return nullptr;
}

void HtmlElement::TryIndexAttrs() {
  // The index only speeds up searches, so a failure to build it is ignored and lookups go on
  // walking the list.
  IgnoreStatus(TrapFrame::Run([&] {
    // Built completely before it is stored, so a failure halfway leaves no partial index behind.
    auto index = std::make_unique<AttrIndex>(attributes());
    EnsureRareParts().attr_index = std::move(index);
  }));
}

// Finds the first attribute that has either the key or the key's name, since an attribute of the
// same name may be stored under another key.
const HtmlAttrEntry* HtmlElement::FindAttrNamedAs(AttrKey key, NameCase name_case) const {
  // An attribute stored first under its own key is found by either search below, with no name to work out.
  if (!attributes_.empty() && attributes_[0].key == key && !key.IsNamed() && !key.IsInternal()) return &attributes_[0];
  const WideView name = AttrNameFromCode(key.code, key.vocabulary);
  // Only FindAttr by name can match a prefix and a local name, so names with a colon go there.
  if (key.IsNamed() || name.find(u':') != WideView::npos) return FindAttr(name, std::nullopt, name_case);
  if (HasAttrIndex()) {
    const HtmlAttrEntry* keyed = FindAttr(key);
    const HtmlAttrEntry* named = FindAttr(name, std::nullopt, name_case);
    // Both pointers lead into the same array, so the lower one is the earlier attribute, which is
    // the one that the walk below would return.
    return keyed && named ? std::min(keyed, named) : keyed ? keyed : named;
  }
  for (const HtmlAttrEntry& entry : attributes_) {
    // The key is compared before internal entries are skipped, so an internal attribute can be
    // found by its key but never by its name.
    if (entry.key == key) return &entry;
    if (entry.key.IsInternal()) continue;
    if (name_case == NameCase::Exact ? entry.Name() == name : UniStrEqualNoCase(entry.Name(), name)) return &entry;
  }
  return nullptr;
}

// The view leads into the stored value and must not outlive it. An attribute without text, such as
// a plain number, gives the same result as a missing one.
std::optional<WideView> HtmlElement::FindTextAttr(AttrKey key) const {
  const HtmlAttrEntry* entry = FindAttr(key);
  return entry && entry->value.HasText() ? std::optional(entry->value.text()) : std::nullopt;
}

// Booleans count as numbers, so true reads as 1.
std::optional<int32_t> HtmlElement::FindNumberAttr(AttrKey key) const {
  const HtmlAttrEntry* entry = FindAttr(key);
  return entry && entry->value.HasNumber() ? std::optional(entry->value.number()) : std::nullopt;
}

WideString HtmlElement::AttrValueText(const HtmlAttrEntry& entry) const {
  switch (entry.value.kind()) {
    case AttrValueKind::Bool: return WideString(BoolText(entry.key, entry.value.number() != 0));
    // A width stored as -50 comes out as "50%". A number that no keyword stands for becomes empty
    // text, so the attribute still counts as present.
    case AttrValueKind::Number: return AttrNumberToText(html_type(), entry.key, entry.value.number()).value_or(u"");
    case AttrValueKind::Object: return entry.value.object() ? entry.value.object()->ToString() : WideString();
    // A NumberText returns the text as it was written, not its number. None and Pointer values
    // give empty text.
    default: return WideString(entry.value.text());
  }
}

std::optional<WideString> HtmlElement::GetAttrAsText(AttrKey key) const {
  const HtmlAttrEntry* entry = FindAttr(key);
  return entry ? std::optional(AttrValueText(*entry)) : std::nullopt;
}

std::optional<WideString> HtmlElement::GetAttrByName(WideView name) const {
  const HtmlAttrEntry* entry = FindAttr(name, std::nullopt, NameCase::Ignore);
  return entry ? std::optional(AttrValueText(*entry)) : std::nullopt;
}

void HtmlElement::SetAttr(AttrKey key, AttrValue value) {
  // An SVG key on an SVG element is stored with None, while an XLink key on it gets the predefined
  // XLink namespace.
  SetAttr({.key = key,
           .ns = key.vocabulary == ns_type_ ? NamespaceIndex::None : PredefinedNamespace(key.vocabulary),
           .is_id = key == HtmlAttr::Id || key == WmlAttr::Id || key == SvgAttr::Id || key == XmlAttr::Id,
           .value = std::move(value)});
}

void HtmlElement::SetAttr(HtmlAttrEntry entry) {
  // The key cannot tell named attributes apart, so they are looked up by name and namespace.
  const HtmlAttrEntry* existing =
      entry.key.IsNamed() ? FindAttr(entry.Name(), entry.ns, name_case()) : FindAttr(entry.key);
  if (!existing) return AppendAttr(std::move(entry));
  // What was derived from the old value, such as class names and the resolved URL, is dropped
  // before the new value goes in.
  ReconsiderDeclinedScript();
  ForgetClassNames(entry.key);
  ForgetResolvedUrl(entry.key);
  AttrIndex* index = GetAttrIndex();
  const auto position = static_cast<uint32_t>(existing - attributes_.data());
  // The new entry may go into a table of the index that the old one was not in.
  if (index) index->Reserve(attributes_.size());
  // Remove needs the old entry while it is still in place, and Add needs the new one, so the swap
  // stands between them. Reserving first means that a failure to get room leaves the index
  // unchanged.
  if (index) index->Remove(*existing, position);
  // Swapping in place keeps the attribute's position in the element's order. The old value now
  // lives in `entry` and is destroyed with it.
  std::swap(const_cast<HtmlAttrEntry&>(*existing), entry);
  if (index) index->Add(*existing, position);
}

void HtmlElement::RemoveAttr(AttrKey key) {
  // Removing an attribute that the element lacks does nothing.
  if (const HtmlAttrEntry* entry = FindAttr(key)) RemoveAttr(*entry);
}

void HtmlElement::ForgetResolvedUrl(AttrKey key) {
  // The cache is itself stored under an internal key, and internal keys have no resolved URL to
  // forget.
  if (key.IsInternal()) return;
  if (auto* cache = GetObjectAttr<UrlCacheValue>(InternalAttr::UrlCache)) cache->Forget(key);
}

}  // namespace torvi
