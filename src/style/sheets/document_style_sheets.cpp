/*
 * Keeps a document's author sheets in cascade order, with one sheet for an owning element, and
 * invalidates the resolver whenever the list changes. Adding a sheet first removes the one its
 * owner had.
 */
#include "style/document_style_sheets.h"

#include <algorithm>

#include "document/document_profile.h"
#include "document/html_element.h"
#include "style/cascade/style_resolver.h"
#include "style/style_sheet.h"

namespace torvi {
namespace {

bool CascadesBefore(const HtmlElement& a, const HtmlElement& b) {
  // A sheet owned by a descendant goes before its ancestor's, so an imported sheet yields to the
  // one importing it. Otherwise document order decides.
  return b.IsAncestorOf(&a) || (!a.IsAncestorOf(&b) && a.Precedes(&b));
}

}  // namespace

DocumentStyleSheets& DocumentStyleSheets::Of(const DocumentProfile& profile) {
  return static_cast<DocumentStyleSheets&>(profile.style_sheets());
}

DocumentStyleSheets::DocumentStyleSheets() : resolver_(std::make_unique<StyleResolver>()) {}

DocumentStyleSheets::~DocumentStyleSheets() {
  // Other references may keep a sheet alive after this list is gone.
  for (const Ref<StyleSheet>& sheet : sheets_) sheet->ForgetOwner();
}

void DocumentStyleSheets::AddSheet(AuthorStyleSheet& added) {
  Ref<StyleSheet> sheet = static_cast<StyleSheet*>(&added);
  const HtmlElement& owner = *sheet->owner();
  if (sheet == FindForElement(&owner)) return;
  RemoveForElement(&owner);
  // Looked up after the removal, which would invalidate the iterator.
  auto place = sheets_.end();
  while (place != sheets_.begin() && CascadesBefore(owner, *place[-1]->owner())) --place;
  sheets_.insert(place, std::move(sheet));
  MarkChanged();
}

bool DocumentStyleSheets::RemoveForElement(const HtmlElement* element) {
  if (!FindForElement(element)) return false;
  // Sheets of elements below this one go too. Owners are cleared first, as the erase below picks
  // sheets by their missing owner.
  for (const Ref<StyleSheet>& sheet : sheets_)
    if (element->IsAncestorOf(sheet->owner())) sheet->ForgetOwner();
  std::erase_if(sheets_, [](const Ref<StyleSheet>& sheet) { return !sheet->owner(); });
  MarkChanged();
  return true;
}

StyleSheet* DocumentStyleSheets::FindForElement(const HtmlElement* element) const {
  const auto found = std::ranges::find(sheets_, element, &StyleSheet::owner);
  return found == sheets_.end() ? nullptr : found->get();
}

void DocumentStyleSheets::MarkChanged() { resolver_->Invalidate(); }

int DocumentStyleSheets::MaxEnabledOrder() const { return resolver_->sibling_reach(); }

}  // namespace torvi
