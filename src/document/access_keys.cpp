/*
 * Keeps the list of access keys for a document, tells the tab about additions and removals, and
 * builds the texts by which a user interface can list them. Keys are folded to upper case by
 * AccessKeyCode on the way in and on removal by text, so both spellings meet in the same entry.
 * Entries borrow their elements, so an element's keys have to be removed before it is destroyed.
 */
#include "document/access_keys.h"

#include <algorithm>

#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/tree/element_range.h"
#include "document/tree/form_value.h"
#include "foundation/unicode/character_class.h"
#include "url/url.h"

namespace torvi {
namespace {

using enum ElementType;

// The title wins over the content. A link holding only two images with the texts "Home" and
// "Start" is described as "Start".
WideString DescribeAnchor(const HtmlElement& anchor) {
  if (const WideView title = anchor.GetTitle(); !title.empty()) return WideString(title);
  // All of the link's text, or else the alternative text of the last image in it that has one.
  WideString text;
  WideView alt;
  for (const HtmlElement& node : Subtree(anchor)) {
    text += node.GetText();
    if (node.IsMatchingType(Img) && node.HasAttr(HtmlAttr::Alt)) alt = node.GetTextAttr(HtmlAttr::Alt);
  }
  return text.empty() ? WideString(alt) : text;
}

/// A check box, a radio button, a hidden field and a BUTTON are known by their value. What is typed into a field is
/// not its label, a password's least of all; the other INPUTs go by their title.
bool HasValueForLabel(const HtmlElement& element) {
  if (element.IsMatchingType(Button)) return true;
  if (!element.IsMatchingType(Input)) return false;
  const InputType type = element.GetInputType();
  return type == InputType::Checkbox || type == InputType::Radio || type == InputType::Hidden;
}

WideString Describe(const HtmlElement& element) {
  WideString description;
  if (element.IsMatchingType(A)) description = DescribeAnchor(element);
  if (element.IsMatchingType(Area)) description = element.GetNameAttr();
  if (HasValueForLabel(element))
    if (const FormValue* value = element.GetFormValue()) description = value->GetValueText(element);
  // The title also steps in when an anchor, area or form value gave an empty text, so the result
  // is empty only if the title is too.
  return description.empty() ? WideString(element.GetTitle()) : description;
}

}  // namespace

WideString AccessKeyEntry::GetDescription() const { return Describe(*element); }

WideString AccessKeyEntry::GetLinkAddress() const {
  return element->IsAnyOf(A, Area) ? element->GetUrlAttr(HtmlAttr::Href).UniNameWithRelative() : WideString();
}

// Both "s" and "S" give 'S', while "" and "ab" give 0, which callers treat as no key.
char16_t AccessKeyCode(WideView key_text) { return key_text.size() == 1 ? UnicodeToUpper(key_text.front()) : 0; }

void AccessKeys::Add(WideView key_text, HtmlElement& element) {
  const char16_t key = AccessKeyCode(key_text);
  if (key == 0) return;
  if (!Find(key)) entries_.push_back({key, &element, false});
  ReportAdded(key, element);
}

bool AccessKeys::AddForBox(WideView key_text, HtmlElement& element) {
  const char16_t key = AccessKeyCode(key_text);
  if (key == 0 || Find(key)) return false;
  // The true marks the entry as coming from the box, so that RemoveOfElement can drop it alone
  // when only the box goes.
  entries_.push_back({key, &element, true});
  ReportAdded(key, element);
  return true;
}

void AccessKeys::RemoveIf(const auto& unwanted) {
  std::erase_if(entries_, [&](const AccessKeyEntry& entry) {
    if (!unwanted(entry)) return false;
    // The tab is told while erase_if is still compacting the vector, so its handler must not read
    // or change this list.
    if (DocumentTab* tab = GetTab()) tab->NotifyAccessKeyRemoved(entry.key);
    return true;
  });
}

void AccessKeys::Remove(WideView key_text) {
  // Text that is not a single character becomes key 0, which is never stored, so nothing is
  // removed.
  RemoveIf([key = AccessKeyCode(key_text)](const AccessKeyEntry& entry) { return entry.key == key; });
}

void AccessKeys::RemoveOfElement(const HtmlElement& element, bool only_from_box) {
  // With `only_from_box` an entry made by Add survives; without it every entry of the element
  // goes.
  RemoveIf(
      [&](const AccessKeyEntry& entry) { return entry.element == &element && (entry.from_box || !only_from_box); });
}

const AccessKeyEntry* AccessKeys::Find(char16_t key) const {
  const auto found = std::ranges::find(entries_, key, &AccessKeyEntry::key);
  // The pointer leads into the vector and holds only until the next addition or removal.
  return found != entries_.end() ? &*found : nullptr;
}

void AccessKeys::ReportAdded(char16_t key, HtmlElement& element) const {
  if (DocumentTab* tab = GetTab()) tab->NotifyAccessKeyAdded(element, key);
}

// A null document or a view without a tab gives null here, and the list is then kept without
// telling anyone.
DocumentTab* AccessKeys::GetTab() const { return document_ ? document_->GetView().GetTab() : nullptr; }

}  // namespace torvi
