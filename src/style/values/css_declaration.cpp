/*
 * Holds the declarations of one block, at most one for each property, in a vector that is searched
 * linearly. The constructor settles duplicates by importance and order, whereas Set replaces
 * whatever is there. The text functions build CSS back from the stored values.
 */
#include "style/css_declaration.h"

#include <algorithm>
#include <bitset>

#include "style/css_parser.h"
#include "style/parser/shorthands.h"

namespace torvi {

Ref<CssDeclarationList> CssDeclarationList::Parse(WideView text, DocumentProfile& profile) {
  const std::vector<CssDeclaration> parsed = CssParseDeclarationText(text, GetParseOptions(profile));
  // Text that yields no declarations gives null, not an empty list.
  return parsed.empty() ? nullptr : MakeRef<CssDeclarationList>(parsed);
}

CssDeclarationList::CssDeclarationList(std::span<const CssDeclaration> declarations) {
  declarations_.reserve(std::min(declarations.size(), kCssPropertyLimit));
  std::bitset<kCssPropertyLimit> seen;
  for (const CssDeclaration& declaration : declarations) {
    const auto number = static_cast<size_t>(declaration.property);
    // A later duplicate wins unless only the earlier one is important: "color: red !important;
    // color: blue" keeps red, while without "!important" blue takes over red's position. A set bit
    // in `seen` guarantees that Find returns an entry.
    if (!seen[number])
      declarations_.push_back(declaration);
    else if (declaration.important || !Find(declaration.property)->important)
      Set(declaration);
    seen[number] = true;
  }
}

Ref<CssDeclarationList> CssDeclarationList::Clone() const { return MakeRef<CssDeclarationList>(*this); }

const CssDeclaration* CssDeclarationList::Find(CssProperty property) const {
  const auto found = std::ranges::find(declarations_, property, &CssDeclaration::property);
  return found == declarations_.end() ? nullptr : &*found;
}

// Ignores importance, so a plain declaration can replace an important one. A replaced property
// keeps its place in the order.
void CssDeclarationList::Set(CssDeclaration declaration) {
  const auto found = std::ranges::find(declarations_, declaration.property, &CssDeclaration::property);
  if (found == declarations_.end())
    declarations_.push_back(std::move(declaration));
  else
    *found = std::move(declaration);
}

bool CssDeclarationList::Remove(CssProperty property) {
  return std::erase_if(declarations_, [&](const CssDeclaration& held) { return held.property == property; }) != 0;
}

WideString CssDeclarationList::GetValueText(CssProperty property) const {
  // A longhand that is not declared reaches the serializer as an empty value.
  return SerializePropertyValue(property, [this](CssProperty longhand) {
    const CssDeclaration* declaration = Find(longhand);
    return declaration ? declaration->value : CssValue();
  });
}

WideString CssDeclarationList::ToText() const {
  WideString text;
  for (const CssDeclaration& declaration : declarations_) {
    if (!text.empty()) text += u"; ";
    text += FromLatin1(GetPropertyInfo(declaration.property).name) + u": ";
    declaration.value.Serialize(text);
    if (declaration.important) text += u" !important";
  }
  return text;
}

}  // namespace torvi
