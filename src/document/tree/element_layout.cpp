// An element's side of layout: the marks that ask for a reflow, and its box.

#include "document/document_context.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/element_box.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "document/tree/form_control_kinds.h"
#include "document/tree/form_value.h"
#include "document/tree/inline_image_ref.h"

namespace torvi {
namespace {

using enum ElementFlag;

/// The SVG engine draws nothing that lies deeper than this below its svg element; a script may nest far deeper.
constexpr int kDeepestDrawn = 300;

/// The SVG engine keeps track of what lies inside an svg element: its SVG elements and their texts. An SVG element
/// that deep among SVG elements is taken to be inside one too, so that the walk up stays short however deep a
/// script nests them.
bool IsInsideSvg(const HtmlElement& element) {
  const HtmlElement* owner = &element;
  while (owner && owner->IsTextOrGroup()) owner = owner->parent();
  if (!owner || !owner->IsSvg()) return false;
  int depth = 0;
  for (const HtmlElement& ancestor : SelfAndAncestors(*owner)) {
    if (&ancestor != &element && ancestor.IsMatchingType(SvgElementType::Svg)) return true;
    if (++depth > kDeepestDrawn && ancestor.IsSvg()) return true;
  }
  return false;
}

void AskForReflow(const HtmlElement& top, DocumentRendering& document) {
  if (&top == document.GetDocRoot()) document.GetReflowRequests().PostReflowMessage();
}

HtmlElement* NextElementSibling(const HtmlElement& element) {
  return FindElement(ElementRange<&HtmlElement::NextStyled>(element.NextStyled()),
                     [](const HtmlElement& node) { return node.IsElement(); });
}

/// The restyle that follows reaches every node below `top`, so a script that moves nodes about many times between two
/// reflows does not walk the same subtrees again each time.
void InvalidateStyle(HtmlElement& top) {
  top.SetFlag({DescendantsNeedStyle, SubtreeNeedsStyle});
  top.ClearFlag(StyleValid);
}

HtmlElement* FirstWithBox(HtmlElement* sibling) {
  while (sibling && !sibling->element_box()) sibling = sibling->next();
  return sibling;
}

void DeleteBox(HtmlElement& element, const DocumentContext& context) {
  DocumentRendering* const document = context.rendering;
  ElementBox& box = *element.element_box();
  if (FormObject* object = box.GetFormObject(); object && element.GetFormValue())
    element.GetFormValue()->Unexternalize(*object);
  if (document) {
    if (InlineImageRef* image = element.GetLoadRecord()) image->Hide();
    if (InlineImageRef* background = element.GetLoadRecord(InternalAttr::SecondaryLoad)) background->Hide();
    element.RemoveAttr(InternalAttr::ImageFitRange);
    context.loading->OnElementLayoutRemoved(element);
    if (DocumentProfile* profile = document->GetProfile()) profile->access_keys().RemoveOfElement(element, true);
  }
  box.Remove(document);
  element.SetElementBox(nullptr);
}

}  // namespace

bool IsForeignContentRoot(const HtmlElement& element) {
  return element.IsMatchingType(SvgElementType::ForeignObject) && !element.IsGenerated();
}

void HtmlElement::MarkDirty(DocumentRendering* document, Flags<DirtyOption> options) {
  if (!document || (IsInsideSvg(*this) && !IsForeignContentRoot(*this))) return;
  if (options.Has(DirtyOption::Content)) SetFlag(ContentDirty);
  const bool boxes = options.Has(DirtyOption::Boxes);
  const ElementFlags marks = boxes ? ElementFlags{NeedsLayout, BoxDirty} : NeedsLayout;
  for (HtmlElement& element : SelfAndAncestors(*this)) {
    // A foreignObject's drawing shows the change; its boxes are laid out with the page's.
    if (SvgSupport* svg = SvgSupport::TryGet(); svg && IsForeignContentRoot(element)) svg->OnResourceChanged(element);
    if (element.flags_.HasAll(marks)) return;
    element.SetFlag(marks);
    if (boxes && element.box_) element.box_->SetNeedsLayout();
    if (!element.parent_) AskForReflow(element, *document);
  }
}

void HtmlElement::MarkPropsDirty(DocumentRendering* document, int following_siblings) {
  if (!document || IsInsideSvg(*this)) return;
  if (IsAnyOf(ElementType::Frameset, ElementType::Frame) && document->GetReflowRequests().PostForcedReflow()) return;

  // Generated elements are made anew with the element that they were made for.
  for (HtmlElement* element = this; !element->IsPropsDirty(); element = element->parent_) {
    element->SetFlag({PropsDirty, NeedsLayout});
    if (!element->parent_) {
      AskForReflow(*element, *document);
      break;
    }
    if (!element->IsGenerated() && !element->parent_->IsGenerated()) {
      element->parent_->MarkDirty(document);
      break;
    }
  }
  for (HtmlElement* sibling = this; following_siblings-- > 0 && (sibling = NextElementSibling(*sibling));)
    sibling->MarkPropsDirty(document);
}

void HtmlElement::DocumentStyleChanged(DocumentRendering* document) {
  if (!document) return;
  MarkPropsDirty(document);
  const DocumentMode& mode = document->GetDisplayMode().GetMode();
  if (!IsSmallScreenMode(mode.layout) && mode.GetMediaType() != MediaType::Print) return;
  for (HtmlElement& element : Subtree(*this)) {
    if (FormValue* value = element.GetFormValue(); value && ElementIsInput(element, {InputType::File}))
      value->ResetToDefault(element);
  }
}

void HtmlElement::MarkSiblingsForRestyle(DocumentRendering* document, int following_siblings, bool include_self) {
  ClearFlag(StyleValid);
  if (include_self) InvalidateStyle(*this);
  for (HtmlElement* sibling = this; following_siblings-- > 0 && (sibling = NextElementSibling(*sibling));)
    InvalidateStyle(*sibling);

  HtmlElement* top = this;
  for (; top->parent_; top = top->parent_) {
    if (top->parent_->HasFlag(DescendantsNeedStyle)) return;
    top->parent_->SetFlag(DescendantsNeedStyle);
  }
  if (document) AskForReflow(*top, *document);
}

void HtmlElement::DetachLayoutBox(DocumentParts* document, bool leaves_document) {
  if (!box_) return;
  // The boxes inside a drawing's foreignObjects, which are no child boxes of anything, go with the drawing's.
  if (IsMatchingType(SvgElementType::Svg)) {
    const HtmlElement* const end = NextSibling();
    for (HtmlElement* element = Next(); element && element != end;) {
      if (!IsForeignContentRoot(*element)) {
        element = element->Next();
        continue;
      }
      element->DetachLayoutBox(document, leaves_document);
      element = element->NextSibling();
    }
  }
  if (leaves_document) ElementRemoved(document);
  // Children go before their parents.
  const DocumentContext context(document);
  for (HtmlElement* element = this; box_;) {
    while (HtmlElement* child = FirstWithBox(element->first_child_)) element = child;
    DeleteBox(*element, context);
    if (element == this) break;
    HtmlElement* sibling = FirstWithBox(element->next_);
    element = sibling ? sibling : element->parent_;
  }
}

HtmlElement* HtmlElement::GetAuxLink() const {
  HtmlElement* const link = aux_link();
  return link && box_ && box_->IsTablePart() ? nullptr : link;
}

HtmlElement* HtmlElement::FindLayoutAncestor(LayoutAncestor wanted) const {
  if (IsMatchingType(SvgElementType::ForeignObject)) return nullptr;
  return FindElement(Ancestors(*this), [&](const HtmlElement& ancestor) {
    const HtmlElement* end = ancestor.GetAuxLink();
    // Nothing inside a foreignObject is laid out by what lies outside it.
    if (ancestor.box_ && IsForeignContentRoot(ancestor)) return true;
    return ancestor.box_ && !(end && end->Precedes(this)) && ancestor.box_->LaysOut(*this, wanted);
  });
}

}  // namespace torvi
