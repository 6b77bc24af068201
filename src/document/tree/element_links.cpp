// The links between nodes, and the plain, actual and styled walks over them.

#include "document/html_element.h"
#include "document/tree/element_range.h"

namespace torvi {
namespace {

using View = bool (HtmlElement::*)() const;
constexpr View kActual = &HtmlElement::IsActual;
constexpr View kStyled = &HtmlElement::IsStyled;

/// One direction among siblings, with the child that is met first in it.
struct Heading {
  HtmlElement* (HtmlElement::*sibling)() const;
  HtmlElement* (HtmlElement::*child)() const;
};
constexpr Heading kForwards{&HtmlElement::next, &HtmlElement::first_child};
constexpr Heading kBackwards{&HtmlElement::previous, &HtmlElement::last_child};

/// The sibling of `node`, or of a hidden ancestor below `top`.
template <View kVisible, Heading kHeading>
HtmlElement* StepOver(const HtmlElement* node, const HtmlElement* top) {
  for (;; node = node->parent()) {
    if (HtmlElement* sibling = (node->*kHeading.sibling)()) return sibling;
    const HtmlElement* parent = node->parent();
    if (!parent || parent == top || (parent->*kVisible)()) return nullptr;
  }
}

/// The first visible node from `node` on, looking through hidden ones into their children.
template <View kVisible, Heading kHeading>
HtmlElement* FirstVisible(HtmlElement* node, const HtmlElement* top) {
  while (node && !(node->*kVisible)()) {
    HtmlElement* child = (node->*kHeading.child)();
    node = child ? child : StepOver<kVisible, kHeading>(node, top);
  }
  return node;
}

template <View kVisible, Heading kHeading>
HtmlElement* VisibleChild(const HtmlElement* parent) {
  return FirstVisible<kVisible, kHeading>((parent->*kHeading.child)(), parent);
}

template <View kVisible, Heading kHeading>
HtmlElement* VisibleSibling(const HtmlElement* node) {
  return FirstVisible<kVisible, kHeading>(StepOver<kVisible, kHeading>(node, nullptr), nullptr);
}

/// `node` or the first visible node that `kStep` leads to from it.
template <View kVisible, HtmlElement* (HtmlElement::*kStep)() const>
HtmlElement* SkipHidden(HtmlElement* node) {
  while (node && !(node->*kVisible)()) node = (node->*kStep)();
  return node;
}

int Depth(const HtmlElement* node) {
  int depth = 0;
  while ((node = node->parent())) ++depth;
  return depth;
}

/// Searches from both siblings at once, so that the cost is their distance at most.
bool SiblingPrecedes(const HtmlElement* a, const HtmlElement* b) {
  for (const HtmlElement *after_a = a, *after_b = b;;) {
    after_a = after_a->next();
    if (after_a == b || !after_a) return after_a != nullptr;
    after_b = after_b->next();
    if (after_b == a || !after_b) return after_b == nullptr;
  }
}

/// Raised whenever a subtree leaves its tree with more nodes to look at for short cuts out of it than Unlink looks at
/// one by one: a short cut made before then may lead past the node that left, and is not trusted after it.
uint64_t top_hint_epoch = 1;
constexpr int kNodesLookedAtOnUnlink = 64;

}  // namespace

void HtmlElement::LinkBetween(HtmlElement& parent, HtmlElement* previous, HtmlElement* next) {
  parent_ = &parent;
  next_ = next;
  if (previous) {
    previous_ = previous;
    previous->next_ = this;
  } else {
    HtmlElement* const first = parent.first_child_;
    previous_ = first ? first->previous_ : this;
    parent.first_child_ = this;
  }
  (next ? next->previous_ : parent.first_child_->previous_) = this;
  // Short cuts within the subtree still lead to ancestors, and those above it are untouched.
  if (holds_parsed_) parent.NoteParsedNodeBelow();
  for (const ElementFlag mark :
       {ElementFlag::MisnestMarkBelow, ElementFlag::NotableBelow, ElementFlag::DocumentStateBelow,
        ElementFlag::KindBelow, ElementFlag::ReactingBelow, ElementFlag::UrlCacheBelow})
    if (HasFlag(mark) && !parent.HasFlag(mark)) parent.NoteMarkBelow(mark);
}

HtmlElement* HtmlElement::StepTowardsTop() const {
  return top_hint_epoch_ == top_hint_epoch && top_hint_ != this ? top_hint_ : parent_;
}

HtmlElement* HtmlElement::GetTop() const {
  HtmlElement* top = MutableSelf();
  while (top->parent_) top = top->StepTowardsTop();
  // Every node on the way learns the top, so that the next search from any of them takes a step or two. The short
  // cuts pass every node on the way but the first and the top; the nodes that a short cut taken on the way passes
  // were marked when it was made.
  for (HtmlElement* node = MutableSelf(); node != top;) {
    HtmlElement* const up = node->StepTowardsTop();
    node->top_hint_ = top;
    node->top_hint_epoch_ = top_hint_epoch;
    if (node != this) node->flags_.Set(ElementFlag::ShortCutPast);
    node = up;
  }
  return top;
}

void HtmlElement::ForgetWaysOutOfSubtree() {
  top_hint_ = this;
  // A short cut that leads out of the subtree passes this node and every node between it and the one that has it, so
  // it belongs to a child of a node that is reached through marked nodes. Those children lose their short cuts.
  if (!HasFlag(ElementFlag::ShortCutPast)) return;
  int left = kNodesLookedAtOnUnlink;
  for (HtmlElement& node : MarkedSubtree(*this, ElementFlag::ShortCutPast)) {
    for (HtmlElement* child = node.first_child_; child; child = child->next_) {
      // Many of them cost a new epoch rather than a walk over all of them.
      if (--left < 0) {
        ++top_hint_epoch;
        return;
      }
      child->top_hint_ = child;
    }
  }
}

void HtmlElement::NoteParsedNodeBelow() {
  // An ancestor that has the mark passed it on to all above it.
  for (HtmlElement* node = this; node && !node->holds_parsed_; node = node->parent_) node->holds_parsed_ = true;
}

void HtmlElement::NoteMarkBelow(ElementFlag mark) {
  for (HtmlElement* node = this; node && !node->flags_.Has(mark); node = node->parent_) node->flags_.Set(mark);
}

void HtmlElement::SetMisnestMark() {
  SetFlag(ElementFlag::MisnestMark);
  NoteMarkBelow(ElementFlag::MisnestMarkBelow);
}

void HtmlElement::set_insertion_kind(InsertionKind kind) {
  insertion_kind_ = kind;
  if (IsParsedKind(kind)) NoteParsedNodeBelow();
}

void HtmlElement::MakeSubtreeSecondary() {
  for (HtmlElement* node = this; node;) {
    if (node->holds_parsed_) {
      node->holds_parsed_ = false;
      if (node->IsStyled()) node->insertion_kind_ = InsertionKind::Secondary;
      if (node->first_child_) {
        node = node->first_child_;
        continue;
      }
    }
    // A subtree without the mark holds nothing from the parser.
    while (node != this && !node->next_) node = node->parent_;
    node = node == this ? nullptr : node->next_;
  }
}

void HtmlElement::AppendTo(HtmlElement& parent) { LinkBetween(parent, parent.last_child(), nullptr); }
void HtmlElement::InsertBefore(HtmlElement& sibling) { LinkBetween(*sibling.parent_, sibling.previous(), &sibling); }
void HtmlElement::InsertAfter(HtmlElement& sibling) { LinkBetween(*sibling.parent_, &sibling, sibling.next_); }

HtmlElement& HtmlElement::AppendChild(std::unique_ptr<HtmlElement> child) {
  child.release()->AppendTo(*this);
  return *last_child();
}

void HtmlElement::Unlink() {
  if (!parent_) return;
  HtmlElement& first = *parent_->first_child_;
  if (&first == this)
    parent_->first_child_ = next_;
  else
    previous_->next_ = next_;
  // The one that follows takes over the link back; without one, the first child learns of the new last.
  if (next_)
    next_->previous_ = previous_;
  else if (&first != this)
    first.previous_ = previous_;
  parent_ = previous_ = next_ = nullptr;
  ForgetWaysOutOfSubtree();
}

HtmlElement* HtmlElement::Prev() const {
  const HtmlElement* sibling = previous();
  return sibling ? sibling->LastDescendant() : parent_;
}

HtmlElement* HtmlElement::NextSibling() const {
  for (const HtmlElement* node = this; node; node = node->parent_)
    if (node->next_) return node->next_;
  return nullptr;
}

HtmlElement* HtmlElement::PrevSiblingOrParentSibling() const {
  for (const HtmlElement* node = this; node; node = node->parent_)
    if (HtmlElement* previous = node->previous()) return previous;
  return nullptr;
}

HtmlElement* HtmlElement::FirstLeaf() const {
  HtmlElement* node = MutableSelf();
  while (node->first_child_) node = node->first_child_;
  return node;
}

HtmlElement* HtmlElement::LastDescendant() const {
  HtmlElement* node = MutableSelf();
  while (HtmlElement* last = node->last_child()) node = last;
  return node;
}

HtmlElement* HtmlElement::NextLeaf() const {
  const HtmlElement* following = NextSibling();
  return following ? following->FirstLeaf() : nullptr;
}

HtmlElement* HtmlElement::PreviousLeaf() const {
  const HtmlElement* preceding = PrevSiblingOrParentSibling();
  return preceding ? preceding->LastDescendant() : nullptr;
}

bool HtmlElement::Precedes(const HtmlElement* other) const {
  if (!other) return false;
  const HtmlElement* own = this;
  const int extra_depth = Depth(own) - Depth(other);
  for (int level = extra_depth; level > 0; --level) own = own->parent_;
  for (int level = extra_depth; level < 0; ++level) other = other->parent_;
  if (own == other) return extra_depth < 0;
  while (own->parent_ != other->parent_) {
    own = own->parent_;
    other = other->parent_;
  }
  return SiblingPrecedes(own, other);
}

bool HtmlElement::IsAncestorOf(const HtmlElement* other) const {
  if (other == this) return true;
  // A leaf holds nothing below it, and a top holds what its tree holds.
  if (!other || !first_child_) return false;
  if (!parent_) return other->GetTop() == this;
  while (other && other != this) other = other->parent_;
  return other != nullptr;
}

HtmlElement* HtmlElement::ParentActual() const { return SkipHidden<kActual, &HtmlElement::parent>(parent_); }

HtmlElement* HtmlElement::ParentActualFollowingAux() const {
  return FindElement(Ancestors(*this), [this](const HtmlElement& ancestor) {
    const HtmlElement* const link = ancestor.aux_link();
    return ancestor.IsActual() && !(link && link->Precedes(this));
  });
}

HtmlElement* HtmlElement::FirstChildActual() const { return VisibleChild<kActual, kForwards>(this); }
HtmlElement* HtmlElement::LastChildActual() const { return VisibleChild<kActual, kBackwards>(this); }
HtmlElement* HtmlElement::NextActual() const { return SkipHidden<kActual, &HtmlElement::Next>(Next()); }
HtmlElement* HtmlElement::PrevActual() const { return SkipHidden<kActual, &HtmlElement::Prev>(Prev()); }
HtmlElement* HtmlElement::NextSiblingActual() const { return VisibleSibling<kActual, kForwards>(this); }
HtmlElement* HtmlElement::PrevSiblingActual() const { return VisibleSibling<kActual, kBackwards>(this); }
HtmlElement* HtmlElement::NextSiblingOrAncestorActual() const {
  return SkipHidden<kActual, &HtmlElement::Next>(NextSibling());
}

HtmlElement* HtmlElement::ParentStyled() const { return SkipHidden<kStyled, &HtmlElement::parent>(parent_); }
HtmlElement* HtmlElement::FirstChildStyled() const { return VisibleChild<kStyled, kForwards>(this); }
HtmlElement* HtmlElement::LastChildStyled() const { return VisibleChild<kStyled, kBackwards>(this); }
HtmlElement* HtmlElement::NextStyled() const { return VisibleSibling<kStyled, kForwards>(this); }
HtmlElement* HtmlElement::PrevStyled() const { return VisibleSibling<kStyled, kBackwards>(this); }
HtmlElement* HtmlElement::NextStyledInTree() const { return SkipHidden<kStyled, &HtmlElement::Next>(Next()); }
HtmlElement* HtmlElement::NextStyledSiblingOrAncestor() const {
  return SkipHidden<kStyled, &HtmlElement::Next>(NextSibling());
}

}  // namespace torvi
