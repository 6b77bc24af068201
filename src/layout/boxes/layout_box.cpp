/*
 * Answers questions about a box from three sources: its element, its kind and its content. The box
 * tree is not stored; parent, child and sibling are found by walking the elements, and a foreign
 * content root cuts that walk in both directions. Kind tests guard the downcasts, and the content
 * getters build on them, giving null where a box has no such content. LayoutParent adds run-ins to
 * the walk, and both GetForeignContentRoot and Invalidate rely on it.
 */
#include "layout/boxes/layout_box.h"

#include "display/paint_device.h"
#include "document/document_memory_account.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/svg_support.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/cascade/style_cache.h"
#include "layout/content/layout_content.h"
#include "layout/content/scrollable_container.h"
#include "layout/layout_workplace.h"
#include "layout/text/text_box.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

// Elements without a box are passed over together with their descendants. Foreign content roots
// are passed over too, matching ParentBox, which gives null for them.
LayoutBox* FirstBoxFrom(const HtmlElement* element) {
  while (element && (!element->layout_box() || IsForeignContentRoot(*element))) element = element->next();
  return element ? element->layout_box() : nullptr;
}

}  // namespace

LayoutBox::LayoutBox(BoxKind kind, HtmlElement& element, StyleRef style)
    : element_(&element), style_(std::move(style)), kind_(kind) {
  // Settled once, from the first style; SetStyle leaves it alone. The kind test matters because a
  // text has its parent's style: without it, the text in a translucent span would count as a layer
  // of its own.
  z_element_ = kind >= BoxKind::Inline && !element.IsRoot() && !IsForeignContentRoot(element) &&
               (style_->IsPositioned() || style_->opacity < 255);
}

LayoutBox::~LayoutBox() = default;

void* LayoutBox::operator new(size_t size) {
  void* box = ::operator new(size);
  // Counted only after the allocation, so one that throws adds nothing.
  DocumentMemoryAccount::AddSize(size);
  return box;
}

// The destructor is virtual, so the size passed in is that of the complete object, the same that
// operator new added.
void LayoutBox::operator delete(void* box, size_t size) {
  DocumentMemoryAccount::SubtractSize(size);
  ::operator delete(box);
}

LayoutBox* LayoutBox::ParentBox() const {
  return element_->parent() && !IsForeignContentRoot(*element_) ? element_->parent()->layout_box() : nullptr;
}
// Climbs the elements rather than ParentBox, so it also passes elements that have no box and goes
// on beyond a foreign content root.
bool LayoutBox::IsLeftOut() const {
  for (const HtmlElement* element = element_; element; element = element->parent()) {
    if (const LayoutBox* box = element->layout_box(); box && box->left_out_) return true;
  }
  return false;
}

LayoutBox* LayoutBox::FirstChildBox() const { return FirstBoxFrom(element_->first_child()); }
LayoutBox* LayoutBox::NextSiblingBox() const { return FirstBoxFrom(element_->next()); }

VerticalBox* LayoutBox::LayoutParent() const {
  for (const LayoutBox* box = this;;) {
    // Tested at every level of the climb, so a text in a span in a run-in also reaches the block
    // that the run-in starts. If no later sibling is marked has_run_in, the ordinary parent
    // applies.
    if (box->tree_flags_.runs_in) {
      LayoutBox* block = box->NextSiblingBox();
      while (block && !block->tree_flags_.has_run_in) block = block->NextSiblingBox();
      if (block) return block->AsVerticalBox();
    }
    LayoutBox* parent = box->ParentBox();
    if (!parent || parent->IsVerticalBox()) return static_cast<VerticalBox*>(parent);
    box = parent;
  }
}

Clear LayoutBox::GetBreakClear() const {
  const std::optional<int32_t> attribute = element_->FindNumberAttr(HtmlAttr::Clear);
  if (!attribute) return style_->clear;
  // A value outside the four cases falls through to the style's clear.
  switch (static_cast<BreakClear>(*attribute)) {
    case BreakClear::None: return Clear::None;
    case BreakClear::Left: return Clear::Left;
    case BreakClear::Right: return Clear::Right;
    case BreakClear::All: return Clear::Both;
  }
  return style_->clear;
}

bool LayoutBox::IsPositionedBox() const { return z_element_ && style_->IsPositioned(); }
bool LayoutBox::IsFixedPositionedBox() const {
  return IsAbsolutePositionedBox() && style_->position == Position::Fixed;
}

bool LayoutBox::StartsStackingContext() const {
  // Roots are named separately because the constructor never makes them z-elements.
  return element_->IsRoot() || IsForeignContentRoot(*element_) ||
         (z_element_ && (style_->opacity < 255 || style_->z_index || IsFixedPositionedBox()));
}

const InlineContentBox* LayoutBox::GetInlineLayer() const {
  // A box that is not inline content starts at its parent. For a text in a plain inline inside a
  // positioned inline, the walk passes the plain one and returns the positioned one; the first box
  // of another kind ends it with null.
  const LayoutBox* box = IsInlineContentBox() ? this : ParentBox();
  for (; box && box->IsInlineContentBox(); box = box->ParentBox()) {
    if (box->z_element_) return static_cast<const InlineContentBox*>(box);
  }
  return nullptr;
}

VerticalBox* LayoutBox::AsVerticalBox() { return IsVerticalBox() ? static_cast<VerticalBox*>(this) : nullptr; }
const VerticalBox* LayoutBox::AsVerticalBox() const {
  return IsVerticalBox() ? static_cast<const VerticalBox*>(this) : nullptr;
}
InlineContentBox* LayoutBox::AsInlineContentBox() {
  return IsInlineContentBox() ? static_cast<InlineContentBox*>(this) : nullptr;
}
TextBox* LayoutBox::AsTextBox() { return IsTextBox() ? static_cast<TextBox*>(this) : nullptr; }

LayoutContent* LayoutBox::GetContent() const { return IsVerticalBox() ? AsVerticalBox()->content() : nullptr; }
Container* LayoutBox::GetContainer() const { return GetContent() ? GetContent()->GetContainer() : nullptr; }
TableContent* LayoutBox::GetTableContent() const { return GetContent() ? GetContent()->GetTableContent() : nullptr; }
ScrollableContainer* LayoutBox::GetScrollableContainer() const {
  return GetContent() ? GetContent()->GetScrollableContainer() : nullptr;
}
FormObject* LayoutBox::GetFormObject() const { return GetContent() ? GetContent()->GetFormObject() : nullptr; }
CssKeyword LayoutBox::GetCursor() const { return style_->cursor; }

bool LayoutBox::LaysOut(const HtmlElement& descendant, LayoutAncestor wanted) const {
  // The order of the tests counts: the root element accepts every request, and a Positioned
  // request is settled before tables, options or content are considered.
  if (!element_->parent()) return true;
  if (wanted == LayoutAncestor::Positioned) return IsPositionedBox();
  if (wanted == LayoutAncestor::HtmlTable ? element_->IsMatchingType(ElementType::Table)
                                          : IsTablePart() && !GetContainer())
    return true;
  if (element_->IsMatchingType(ElementType::Option)) return true;
  if (IsReplacedContent()) return descendant.generated_role() == GeneratedRole::None;
  return wanted != LayoutAncestor::PositionedRoot && GetContainer();
}

bool LayoutBox::OnScrollAction(InputAction& action) {
  ScrollableContainer* scrollable = GetScrollableContainer();
  return scrollable && scrollable->OnInputAction(action);
}
bool LayoutBox::IsReplacedContent() const { return GetContent() && GetContent()->IsReplaced(); }
bool LayoutBox::IsImageContent() const { return GetContent() && GetContent()->IsImage(); }

void LayoutBox::MarkContentDirty(DocumentRendering& document) {
  element_->MarkDirty(&document);
  if (LayoutContent* content = GetContent()) content->MarkContentDirty(document);
}

bool LayoutBox::RecheckLayout(DocumentRendering& document) {
  return GetContent() && GetContent()->RecheckLayout(document);
}

void LayoutBox::OnInlineLoaded(DocumentRendering& document) {
  // A marker takes its size from its image when it has one, so the item has to be measured again.
  if (IsVerticalBox() && AsVerticalBox()->GetListItemMarker()) element_->MarkDirty(&document);
  if (LayoutContent* content = GetContent()) content->OnInlineLoaded(document);
}

void LayoutBox::Remove(DocumentRendering* document) {
  if (!document) return;
  if (LayoutContent* content = GetContent()) content->Hide(*document, *element_);
  if (LayoutWorkplace* workplace = document->GetLayoutWorkplace()) workplace->OnBoxRemoved(*this);
}

HtmlElement* LayoutBox::GetForeignContentRoot() const {
  const LayoutBox* top = this;
  while (const LayoutBox* parent = top->LayoutParent()) top = parent;
  // The climb cannot pass a foreign content root, so testing the topmost box is enough.
  return IsForeignContentRoot(*top->GetElement()) ? top->GetElement() : nullptr;
}

void LayoutBox::Invalidate(const DocumentRendering& document) const {
  PaintDevice* device = document.GetView().GetVisualDevice();
  // A text or inline box has the whole box that lays it out repainted.
  const VerticalBox* box = IsVerticalBox() ? AsVerticalBox() : LayoutParent();
  if (!box) return;
  // What lies in a foreignObject is seen only where the drawing paints it.
  if (HtmlElement* foreign_object = box->GetForeignContentRoot()) {
    if (SvgSupport* svg = SvgSupport::TryGet()) svg->OnForeignContentChanged(*foreign_object);
    return;
  }
  // Tested only now, so that a change in foreign content is reported even without a device.
  if (!device) return;
  const int ink = document.GetLayoutWorkplace()->styles().ink_overflow();
  // The negative inset widens the area for ink outside the box: with an overflow of 3, a left edge
  // at 10 is repainted from 7.
  device->Invalidate(box->GetBoundingRect().Offset(box->GetDocumentPosition()).Inset(-ink), true);
}

}  // namespace torvi
