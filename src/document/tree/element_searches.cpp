// Searches of the tree, and the texts of a subtree.

#include <algorithm>

#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "document/tree/markup_text.h"
#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

/// Calls `visit` with each text of the subtree, passing over the subtrees that `skip` names.
void ForEachText(const HtmlElement& top, const auto& skip, const auto& visit) {
  // The walk relies on NextSibling giving the node that follows the whole subtree in document
  // order. It serves both as the end of the walk and as the way past a skipped subtree, so the two
  // must agree or the walk would miss `stop`.
  const HtmlElement* const stop = top.NextSibling();
  for (const HtmlElement* node = &top; node != stop;) {
    // `top` itself is not put to `skip`. A script element asked for its own text is therefore
    // still walked, though it is passed over inside another element.
    if (node != &top && skip(*node)) {
      node = node->NextSibling();
      continue;
    }
    if (node->IsText()) visit(node->GetText());
    node = node->Next();
  }
}

/// The copy of a first letter, and what style adds, are no part of an element's text.
bool IsGeneratedText(const HtmlElement& node) {
  // A ChildrenWrapper is generated but holds the element's own content, so it is exempt. Skipping
  // it would lose all the text below it.
  return node.generated_role() != GeneratedRole::None && node.generated_role() != GeneratedRole::ChildrenWrapper;
}

}  // namespace

// The element itself is the first candidate. A kind that is not plain is sought by the KindBelow
// mark, which passes over unmarked branches whole, so a node inserted without marking its
// ancestors would not be found. Plain types leave no mark to follow and need the full walk.
HtmlElement* HtmlElement::FindFirst(ElementType type) const {
  const auto wanted = [type](const HtmlElement& node) { return node.IsMatchingType(type); };
  // Elements of a kind that is not plain are marked, and so are all their ancestors.
  if (IsPlainType(type)) return FindElement(ActualSubtree(*this), wanted);
  return FindElement(MarkedActualSubtree(*this, ElementFlag::KindBelow), wanted);
}

HtmlElement* HtmlElement::FindById(WideView id) const {
  // GetId gives an empty text for an element without an id, so an empty name would match the first
  // of those.
  if (id.empty()) return nullptr;
  // The range has no stop, so the search starts at this element and runs on past its subtree to
  // the end of the walk. Callers that want only descendants have to check the result.
  return FindElement(ElementRange<&HtmlElement::NextActual>(this),
                     [id](const HtmlElement& node) { return node.GetId() == id; });
}

// A later match replaces an earlier one unless it lies inside it. With matches A, B inside A, and
// C after A, the walk takes A, passes over B and returns C. Names compare exactly here, while
// FindMapByName ignores letter case and returns the first match.
HtmlElement* HtmlElement::FindByName(WideView name) const {
  if (name.empty()) return nullptr;
  HtmlElement* found = nullptr;
  for (HtmlElement& node : ActualSubtree(*this)) {
    const bool matches =
        node.GetId() == name || (node.IsAnyOf(ElementType::A, ElementType::Map) && node.GetNameAttr() == name);
    if (matches && !(found && found->IsAncestorOf(&node))) found = &node;
  }
  return found;
}

HtmlElement* HtmlElement::FindMapByName(WideView name) const {
  if (name.empty()) return nullptr;
  return FindElement(ActualSubtree(*this), [name](const HtmlElement& node) {
    return node.IsMatchingType(ElementType::Map) &&
           (UniStrEqualNoCase(node.GetNameAttr(), name) || UniStrEqualNoCase(node.GetId(), name));
  });
}

HtmlElement* HtmlElement::FindTitleElement() const {
  const auto subtree = ActualSubtree(*this);
  // The iterator is advanced by hand so that the walk can jump over a drawing. The first title
  // reached in document order wins, be it an HTML title or the title of a drawing.
  for (auto at = subtree.begin(); at != subtree.end();) {
    HtmlElement& node = *at;
    if (node.IsMatchingType(ElementType::Title)) return &node;
    if (!node.IsMatchingType(SvgElementType::Svg)) {
      ++at;
      continue;
    }
    // A drawing is titled by its own title element only: an HTML title in its foreign content names nothing.
    if (HtmlElement* title = FindElement(
            ActualSubtree(node), [](const HtmlElement& inner) { return inner.IsMatchingType(SvgElementType::Title); }))
      return title;
    // On past the drawing, from its last node.
    at.node = node.LastDescendant();
    // Stepping from the drawing's last node climbs to whatever follows the drawing, or ends the
    // walk if nothing does. The jump leaves the iterator's `top` as it was, so the climb still
    // stops at the searched element.
    ++at;
  }
  return nullptr;
}

HtmlElement* HtmlElement::FirstFormControl() const {
  using enum ElementType;
  return FindElement(ActualSubtree(*this), [](const HtmlElement& node) {
    return node.IsAnyOf(Input, Select, Button, Isindex, Textarea, Optgroup);
  });
}

// The search begins with the element itself, and both bounds are included. It compares enumerator
// values, so the types meant have to lie next to each other in ElementType.
HtmlElement* HtmlElement::FindAncestorInRange(ElementType low, ElementType high) const {
  return FindElement(ElementRange<&HtmlElement::ParentStyled>(this),
                     [=](const HtmlElement& node) { return node.html_type() >= low && node.html_type() <= high; });
}

// The element itself does not count, but `fallback` does: a select outside any other list gives
// null for itself, yet is found when it is passed as the fallback.
HtmlElement* HtmlElement::EnclosingSelect(HtmlElement* fallback) const {
  const auto is_list = [](const HtmlElement& node) { return node.IsAnyOf(ElementType::Select, ElementType::Datalist); };
  HtmlElement* found = FindElement(Ancestors(*this), is_list);
  return found || !fallback ? found : FindElement(SelfAndAncestors(*fallback), is_list);
}

// The test is whether an address is present, not whether it has text, so an anchor with an empty
// href is a link and one without href or stored address is not.
HtmlElement* HtmlElement::FindLinkAncestor(DocumentParts* document) const {
  return FindElement(SelfAndAncestors(*this),
                     [document](const HtmlElement& node) { return node.IsElement() && node.GetLinkHref(document); });
}

HtmlElement* HtmlElement::FindFocusable(DocumentParts* document) const {
  return FindElement(ElementRange<&HtmlElement::ParentActualFollowingAux>(this),
                     [document](const HtmlElement& node) { return node.IsFocusable(document); });
}

HtmlElement* HtmlElement::NextLinkElement(bool forward, const HtmlElement& scope) const {
  // Going back from the scope itself has to start at its last descendant, since a step back from
  // it would leave it at once. Otherwise the search starts beside this element, which is not
  // returned itself.
  HtmlElement* node = forward ? NextActual() : this == &scope ? LastDescendant() : PrevActual();
  // The walk ends on reaching or leaving the scope, and the scope is never the result. The type
  // alone decides, so an anchor without href counts.
  for (; node && node != &scope && scope.IsAncestorOf(node); node = forward ? node->NextActual() : node->PrevActual())
    if (node->IsActual() && node->IsAnyOf(ElementType::A, ElementType::Area)) return node;
  return nullptr;
}

// Positions count from 1, which is this element. If its descendants are B and then C, C has index
// 3, and NthInSubtree(3) returns C. The two methods are inverses only as long as they walk the
// same range.
std::optional<int> HtmlElement::IndexInSubtree(const HtmlElement& target) const {
  int position = 0;
  const HtmlElement* found = FindElement(ActualSubtree(*this), [&](const HtmlElement& node) {
    ++position;
    return &node == &target;
  });
  return found ? std::optional(position) : std::nullopt;
}

HtmlElement* HtmlElement::NthInSubtree(int position) const {
  // The count is taken down to zero, which a position below 1 would not meet on the way. A
  // position past the end gives null.
  if (position < 1) return nullptr;
  return FindElement(ActualSubtree(*this), [&position](const HtmlElement&) { return --position == 0; });
}

bool HtmlElement::HasActualAncestorOfType(ElementType type) const {
  return FindElement(Ancestors(*this),
                     [type](const HtmlElement& node) { return node.IsActual() && node.IsMatchingType(type); });
}

// Text before the element does not matter, as only elements are considered among the parent's
// actual children. Without an actual parent the answer is false.
bool HtmlElement::IsFirstChildElement() const {
  const HtmlElement* owner = ParentActual();
  return owner && FindElement(ActualChildren(*owner), [](const HtmlElement& node) { return node.IsElement(); }) == this;
}

// The document is recorded on the topmost node, so a subtree that is not attached to it gives null
// and callers have to expect that.
LogicalDocument* HtmlElement::GetRootDocument() const {
  return GetTop()->GetPointerAttr<LogicalDocument>(InternalAttr::LogicalDocument);
}

// Text inside scripts and read-ahead text count here, while GetTextContent leaves them out, so
// this length can differ from that of the content.
size_t HtmlElement::CountTextLength() const {
  if (IsText()) return GetText().size();
  size_t length = 0;
  // What ::before and ::after add is text that the element shows; the copy of its first letter would count twice.
  ForEachText(
      *this, [](const HtmlElement& node) { return node.generated_role() == GeneratedRole::FirstLetter; },
      [&length](WideView text) { length += text.size(); });
  return length;
}

WideString HtmlElement::GetTextContent() const {
  WideString content;
  ForEachText(
      *this,
      // What the parser read ahead of a pending script is not yet a part of an element that went before it.
      [read_ahead_too = insertion_kind_ == InsertionKind::Provisional](const HtmlElement& node) {
        return IsGeneratedText(node) || node.IsScriptElement() ||
               (!read_ahead_too && node.insertion_kind() == InsertionKind::Provisional);
      },
      [&content](WideView text) { content += text; });
  return content;
}

WideString HtmlElement::GetNormalizedText() const { return CollapseWhitespace(GetTextContent()); }

// Children are looked at only for a text group, where one text that is not blank settles the
// answer. Another node is judged by its own text alone.
bool HtmlElement::IsWhitespaceOnly() const {
  const auto is_blank = [](const HtmlElement& node) { return IsWhiteSpaceText(node.GetText()); };
  return type_ == ElementType::TextGroup ? std::ranges::all_of(Subtree(*this), is_blank) : is_blank(*this);
}

// A rule, an image or a control counts as content even with no text. The walk includes the element
// itself and nodes that are not actual.
bool HtmlElement::HasVisibleContent() const {
  using enum ElementType;
  return FindElement(Subtree(*this), [](const HtmlElement& node) {
    return !IsWhiteSpaceText(node.GetText()) || node.IsAnyOf(Hr, Img, Input, Embed, Select, Keygen, Textarea);
  });
}

}  // namespace torvi
