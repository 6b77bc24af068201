#include "document/tree/tree_hooks.h"

#include "document/author_style_sheets.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/document_selection.h"
#include "document/document_tab.h"
#include "document/element_box.h"
#include "document/element_script_environment.h"
#include "document/form_support.h"
#include "document/logical_document.h"
#include "document/named_elements.h"
#include "document/page_interaction.h"
#include "document/scripts/document_scripts.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "document/tree/form_value.h"
#include "document/tree/url_text.h"

namespace torvi {
namespace {

using enum ElementType;

constexpr Size kDefaultFrameSize{300, 150};

/// Asks for the layout and the style that depend on the children of `parent`, from `child` on.
void MarkChildrenChanged(const DocumentContext& context, HtmlElement& parent, HtmlElement& child) {
  DocumentRendering* document = context.rendering;
  const int reach = context.profile ? context.profile->style_sheets().MaxEnabledOrder() : 0;
  child.MarkSiblingsForRestyle(document, std::max(reach, 1));
  if (parent.HasFlag(ElementFlag::ChildrenDecideStyle))
    parent.MarkSiblingsForRestyle(document);
  else
    RecheckStructure(document, parent);
  const bool has_generated =
      parent.IsGenerated() || parent.HasFlag({ElementFlag::HasBeforeRules, ElementFlag::HasAfterRules});
  if (HtmlElement* list = child.IsAnyOf(Option, Optgroup) ? child.EnclosingSelect() : nullptr)
    list->MarkPropsDirty(document);
  else if (has_generated)
    parent.MarkPropsDirty(document);
  else
    parent.MarkDirty(document, {DirtyOption::Boxes, DirtyOption::Content});
}

void ReactToInsertedElement(const DocumentContext& context, HtmlElement& element) {
  DocumentProfile& profile = *context.profile;
  if (element.IsScriptElement()) {
    profile.scripts().RunInsertedScript(element);
    element.NoteDocumentState();
  } else if (element.IsStyleElement())
    profile.ProcessStyleElement(element);
  else if (element.IsStyleLink())
    profile.HandleStyleLink(element);
  else if (element.IsMatchingType(Body) && !profile.body_element())
    profile.SetBodyElement(&element);
  else if (element.IsMatchingType(Base))
    UpdateBaseUrl(*context.logical_document);
  else if (element.IsMatchingType(Title))
    ContentChanged(context, element, true);
  else if (element.IsMatchingType(Iframe))
    CreateFrameOfIframe(profile, element);
  else if (element.IsMatchingType(Option))
    FormSupport::Get().OptionInserted(element);
  else if (element.IsMatchingType(Object) && context.environment)
    context.environment->StartElementPlugin(element);
  if (context.parts) FormSupport::Get().ElementInserted(*context.parts, element);
  if (const auto key = element.GetWmlOrHtmlAttr(HtmlAttr::Accesskey, WmlAttr::Accesskey))
    profile.access_keys().Add(*key, element);
}

bool IsCharacterData(const HtmlElement& node) { return node.IsTextOrGroup() || node.IsMatchingType(Comment); }

/// A node of a subtree that leaves the document has its names forgotten, and the plug-in of an OBJECT stops.
void ForgetNamesAndPlugin(const DocumentContext& context, HtmlElement& node) {
  context.logical_document->named_elements().Remove(node);
  if (context.environment && node.IsMatchingType(Object)) context.environment->StopElementPlugin(node);
}

/// Aux links that end inside `leaving` move to the last node before it.
void HandOnAuxLinks(HtmlElement& leaving) {
  // Without a mark below it, no aux link ends inside it, and the ancestors need not be looked at.
  if (!leaving.HasFlag(ElementFlag::MisnestMarkBelow)) return;
  for (HtmlElement& ancestor : Ancestors(leaving)) {
    HtmlElement* end = ancestor.aux_link();
    if (!end || !leaving.IsAncestorOf(end)) continue;
    end->ClearFlag(ElementFlag::MisnestMark);
    end = leaving.Prev();
    ancestor.SetAuxLink(end == &ancestor ? nullptr : end);
    if (end != &ancestor) end->SetMisnestMark();
  }
}

/// Whether the document keeps more of the node than its names and access keys and what it gave it in its place:
/// style sheets, frames, controls, scripts that wait and the like, and the radio buttons and seeded values of a FORM.
bool HoldsRegistrations(const HtmlElement& node) {
  return node.IsReactingKind() ||
         (node.IsMatchingType(Form) && (node.HasAttr(HtmlAttr::Id) || node.HasAttr(HtmlAttr::Data)));
}

/// Whether a subtree that left its place right after `after`, and has just been linked at its new place, stands in the
/// order of the tree as it stood before, with no ancestor gained or lost but `after`, which must be of a plain kind.
/// What the document registered of the nodes below then holds as it was: the order of its style sheets, its frames
/// and its controls, its first BASE and TITLE, and the forms and lists that hold each control or option.
bool KeepsTreeOrder(const HtmlElement& top, const HtmlElement* after) {
  return after && AdjacentPredecessor(top) == after && after->IsPlainKind() && after->IsActual();
}

/// A BASE or a TITLE that leaves the document may have been its first.
void ReactToRemovedBaseOrTitle(const DocumentContext& context, HtmlElement& top) {
  // They are of kinds that the document reacts to, and so are marked with their ancestors.
  if (!top.HasFlag(ElementFlag::ReactingBelow)) return;
  if (top.FindFirst(Base)) UpdateBaseUrl(*context.logical_document);
  if (HtmlElement* title = top.FindFirst(Title)) ContentChanged(context, *title, false);
}

/// Takes away every pointer that the document has to one node; with `keep_registrations`, only those that point to
/// the node in its place, for one that moves within the document.
void RemoveFromDocument(const DocumentContext& context, HtmlElement& node, bool keep_resources,
                        bool keep_registrations = false) {
  DocumentParts* document = context.parts;
  node.DetachLayoutBox(document);
  node.SetCascadeCache(nullptr);
  node.ClearFlag({ElementFlag::StyleValid, ElementFlag::DescendantsNeedStyle, ElementFlag::SubtreeNeedsStyle,
                  ElementFlag::ContentDirty});
  node.ClearFlag(kDirtyFlags);
  if (keep_resources) return;

  node.ClearFlag({ElementFlag::Hover, ElementFlag::Focus, ElementFlag::Active});
  if (keep_registrations) {
    node.ElementRemoved(document);
    if (document) context.tab()->NotifyElementLeft(node);
    return;
  }
  if (context.logical_document) context.logical_document->ElementRemoved(node);
  node.ElementRemoved(document);
  if (document) {
    FormSupport::Get().ElementRemoved(*document, node);
    context.loading->OnElementRemoved(node);
    context.tab()->NotifyElementLeft(node);
  }
}

}  // namespace

void InsertedHook(const DocumentContext& context, HtmlElement& element, bool mark_dirty) {
  if (context.environment) context.environment->ElementInserted(element);
  if (!context.Contains(element)) return;

  LogicalDocument& document = *context.logical_document;
  HtmlElement& parent = *element.parent();
  if (element.IsElement() && parent.IsRoot() && !document.document_element()) {
    document.SetDocumentElement(&element);
    if (context.environment) context.environment->NewRootElement(element);
  }
  if (mark_dirty) {
    MarkChildrenChanged(context, parent, element);
    element.MarkPropsDirty(context.rendering);
  }
  bool kept = false;
  if (document.IsMovingWithin(element)) {
    // What it registered stayed as it was while it moved, unless the document reacts to nodes below it that now stand
    // elsewhere in the order of the tree: then it forgets them, and they enter as any do.
    const HtmlElement* after = document.moving_after();
    document.set_moving_subtree(nullptr);
    kept = !element.HasFlag(ElementFlag::ReactingBelow) || KeepsTreeOrder(element, after);
    if (!kept) ForgetUnmovedSubtree(context, element);
  }
  if (!kept) {
    // Only the notable nodes have names or call for a reaction.
    for (HtmlElement& node : MarkedActualSubtree(element, ElementFlag::NotableBelow))
      document.named_elements().Add(node);
    for (HtmlElement& node : MarkedActualSubtree(element, ElementFlag::NotableBelow))
      ReactToInsertedElement(context, node);
  }
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && (element.IsSvg() || parent.IsSvg()))
    svg->OnSubtreeChanged(parent, element, true);
  if (IsCharacterData(element)) ContentChanged(context, parent, true);
}

void RemovedHook(const DocumentContext& context, HtmlElement& element, HtmlElement& old_parent) {
  LogicalDocument& document = *context.logical_document;
  if (!context.profile->body_element()) context.profile->SetBodyElement(document.FindFirstOfType(Body));
  // A subtree that moves keeps the order of the tree, or is forgotten as a whole where it does not.
  if (!document.IsMovingWithin(element)) ReactToRemovedBaseOrTitle(context, element);
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && (element.IsSvg() || old_parent.IsSvg()))
    svg->OnSubtreeChanged(old_parent, element, false);
  if (IsCharacterData(element)) ContentChanged(context, old_parent, false);
}

void ContentChanged(const DocumentContext& context, HtmlElement& node, bool inserted) {
  HtmlElement* owner = FindElement(
      SelfAndAncestors(node), [](const HtmlElement& element) { return element.IsElement() && element.IsActual(); });
  if (!owner || !context.profile) return;
  DocumentRendering* document = context.rendering;
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && owner->IsSvg()) svg->OnContentChanged(*owner);
  // Whether text is empty decides :empty.
  if (owner->HasFlag(ElementFlag::ChildrenDecideStyle)) owner->MarkSiblingsForRestyle(document);

  if (owner->IsStyleElement()) {
    context.profile->RemoveStyleSheet(*owner);
    context.profile->ProcessStyleElement(*owner);
  } else if (owner->IsScriptElement()) {
    if (inserted) context.profile->scripts().RunInsertedScript(*owner);
  } else if (owner->IsMatchingType(Title)) {
    if (document) document->GetView().GetTab()->UpdateTitle(true);
  } else if (HtmlElement* list = owner->IsMatchingType(Option) ? owner->EnclosingSelect() : nullptr) {
    list->MarkPropsDirty(document);
  } else if (FormValue* value = owner->IsMatchingType(Textarea) ? owner->GetFormValue() : nullptr) {
    // The content is the default: the value follows it only until a script or the user sets one.
    if (!value->IsChanged()) value->ResetToDefault(*owner);
  }
}

void ClearUrlCaches(HtmlElement& top) {
  for (HtmlElement& node : MarkedSubtree(top, ElementFlag::UrlCacheBelow)) {
    node.RemoveAttr(InternalAttr::UrlCache);
    node.ClearFlag(ElementFlag::UrlCacheBelow);
  }
}

void UpdateBaseUrl(LogicalDocument& document) {
  const HtmlElement* base = FindElement(Subtree(*document.root()), [](const HtmlElement& node) {
    return node.IsMatchingType(Base) && node.HasAttr(HtmlAttr::Href);
  });
  document.profile().SetBaseUrl(
      base ? ResolveUrlText(base->GetTextAttr(HtmlAttr::Href), document.url().Final(), &document.profile()) : Url());
  ClearUrlCaches(*document.root());
}

void RemoveStyleImports(const DocumentContext& context, HtmlElement& owner) {
  for (HtmlElement* child = owner.first_child(); child;) {
    HtmlElement& import = *std::exchange(child, child->next());
    if (import.insertion_kind() == InsertionKind::StyleImport) import.RemoveAndFree(context);
  }
}

void CreateFrameOfIframe(DocumentProfile& profile, HtmlElement& iframe) {
  const DocumentRendering* document = profile.rendering();
  if (!document || profile.is_frameset() || !profile.IsEnabled(DocumentFeature::InlineFrames)) return;
  const Url source = iframe.GetUrlAttr(HtmlAttr::Src);
  if (!document->CheckSiteCompatibility(source.IsEmpty() ? nullptr : &source)) return;
  const auto pixels = [&iframe](HtmlAttr attr, int fallback) {
    return iframe.GetNumberAttr(attr, -1) >= 0 ? iframe.GetNumberAttr(attr) : fallback;
  };
  // A frame parsed ahead of a pending script loads once that script has run, so that the scripts of the frame's
  // document never run before those that come earlier in this one.
  DocumentContext(&profile).loading->CreateInlineFrame(
      pixels(HtmlAttr::Width, kDefaultFrameSize.width), pixels(HtmlAttr::Height, kDefaultFrameSize.height), iframe,
      {.load_now = iframe.insertion_kind() != InsertionKind::Provisional});
  profile.set_content_seen(true);
}

void RecheckStructure(DocumentRendering* document, HtmlElement& element) {
  if (element.HasFlag(ElementFlag::RecheckOnClose)) element.MarkSiblingsForRestyle(document);
}

void HtmlElement::AppendToAndNotify(const DocumentContext& context, HtmlElement& parent, bool mark_dirty) {
  AppendTo(parent);
  InsertedHook(context, *this, mark_dirty);
}

void HtmlElement::InsertBeforeAndNotify(const DocumentContext& context, HtmlElement& sibling, bool mark_dirty) {
  InsertBefore(sibling);
  InsertedHook(context, *this, mark_dirty);
}

void HtmlElement::InsertAfterAndNotify(const DocumentContext& context, HtmlElement& sibling, bool mark_dirty) {
  InsertAfter(sibling);
  InsertedHook(context, *this, mark_dirty);
}

void HtmlElement::UnlinkAndNotify(const DocumentContext& context) {
  HandOnAuxLinks(*this);
  const bool in_document = context.Contains(*this);
  if (in_document) {
    if (IsAncestorOf(context.profile->parse_position())) context.profile->set_parse_position(ParentStyled());
    if (DocumentRendering* document = context.rendering) document->GetSelection().OnElementUnlinked(*this);
    // Boxes find each other through the tree, so they go while it is whole.
    DetachLayoutBox(context.parts);
    if (!context.logical_document->IsMovingWithin(*this)) {
      for (HtmlElement& node : MarkedSubtree(*this, ElementFlag::NotableBelow)) ForgetNamesAndPlugin(context, node);
    }
    if (context.environment && IsActual()) context.environment->ElementRemoved(*this);
  }
  const bool moving = context.logical_document && context.logical_document->IsMovingWithin(*this);
  Unlink();
  // Addresses resolve against the document's base, in its tree or outside it, unless xml:base gives each place its
  // own. What leaves the tree resolves them again.
  if ((in_document && !moving) || !context.logical_document || context.logical_document->IsXml()) ClearUrlCaches(*this);
}

void HtmlElement::OptionRemoved(const DocumentContext& context) {
  if (parent_) MarkChildrenChanged(context, *parent_, *this);
  UnlinkAndNotify(context);
}

void HtmlElement::ElementRemoved(DocumentParts* parts) {
  const DocumentRendering* document = DocumentContext(parts).rendering;
  if (PageInteraction* interaction = document ? document->GetInteraction() : nullptr;
      interaction && HasFlag(ElementFlag::InInteractionState))
    interaction->ElementRemoved(*this);
  ClearFlag(ElementFlag::InInteractionState);
}

void HtmlElement::ForgetSubtree(const DocumentContext& context, bool keep_resources) {
  LogicalDocument* document = context.logical_document;
  if (document && document->IsMovingWithin(*this) &&
      FindElement(MarkedSubtree(*this, ElementFlag::DocumentStateBelow), [&context](const HtmlElement& node) {
        return node.IsScriptElement() && !context.profile->scripts().IsSettled(node);
      })) {
    // A script that runs or waits must hear of its removal and of its insertion, so the subtree leaves and enters the
    // document as any does.
    document->set_moving_subtree(nullptr);
    for (HtmlElement& node : MarkedSubtree(*this, ElementFlag::NotableBelow)) ForgetNamesAndPlugin(context, node);
    ClearUrlCaches(*this);
  }
  if (document && document->IsMovingWithin(*this)) {
    // A subtree that moves keeps its ids, names and access keys, and loses only what the document gave its nodes in
    // their place.
    for (HtmlElement& node : MarkedSubtree(*this, ElementFlag::DocumentStateBelow)) {
      // Style sheets, frames and controls stay as they are; where the move turns out not to keep the order of the
      // tree, they are forgotten at its end.
      const bool registered = HoldsRegistrations(node);
      RemoveFromDocument(context, node, keep_resources, registered);
      node.ClearFlag(ElementFlag::DocumentStateBelow);
      if (registered) continue;
      document->named_elements().Add(node);
      if (const auto key = node.GetWmlOrHtmlAttr(HtmlAttr::Accesskey, WmlAttr::Accesskey))
        context.profile->access_keys().Add(*key, node);
    }
    return;
  }
  // A node that is not notable and holds nothing of the document has nothing to be forgotten, nor has any below it.
  for (HtmlElement& node : MarkedSubtree(*this, kForgottenMarks)) {
    RemoveFromDocument(context, node, keep_resources);
    if (!keep_resources) node.ClearFlag(ElementFlag::DocumentStateBelow);
  }
}

void HtmlElement::ForgetDocumentState(const DocumentContext& context) {
  for (HtmlElement& node : MarkedSubtree(*this, ElementFlag::DocumentStateBelow)) {
    RemoveFromDocument(context, node, false);
    node.ClearFlag(ElementFlag::DocumentStateBelow);
  }
}

void ForgetUnmovedSubtree(const DocumentContext& context, HtmlElement& top) {
  for (HtmlElement& node : MarkedSubtree(top, ElementFlag::NotableBelow)) ForgetNamesAndPlugin(context, node);
  ClearUrlCaches(top);
  top.ForgetSubtree(context);
  ReactToRemovedBaseOrTitle(context, top);
}

const HtmlElement* AdjacentPredecessor(const HtmlElement& node) {
  if (const HtmlElement* previous = node.previous()) return previous->first_child() ? nullptr : previous;
  return node.parent();
}

bool HtmlElement::IsHeldByScript() const {
  return FindElement(Subtree(*this), [](const HtmlElement& node) { return node.dom_node(); });
}

void HtmlElement::RemoveAndFree(const DocumentContext& context) {
  UnlinkAndNotify(context);
  ForgetSubtree(context);
  if (!IsHeldByScript()) Free();
}

void HtmlElement::RemoveGeneratedChildren(DocumentParts* document) {
  const DocumentContext context(document);
  for (HtmlElement* child = first_child_; child;) {
    if (!child->IsGenerated()) {
      child = child->next_;
      continue;
    }
    child->DetachLayoutBox(document);
    while (HtmlElement* wrapped = child->last_child()) {
      wrapped->Unlink();
      wrapped->InsertAfter(*child);
    }
    std::exchange(child, child->next_)->RemoveAndFree(context);
  }
}

void HtmlElement::SetTextAndNotify(const DocumentContext& context, WideView text) {
  DocumentParts* document = context.parts;
  if (IsText() && text.size() <= kMaxTextLength) {
    ReplaceText(text);
    if (box_ && document) box_->MarkContentDirty(*context.rendering);
  } else {
    const WideString own_copy(text);
    DetachLayoutBox(document);
    while (first_child_) first_child_->RemoveAndFree(context);
    ReplaceText({});
    type_ = TextGroup;
    AppendTextPieces(own_copy);
  }
  if (!context.Contains(*this)) return;
  MarkPropsDirty(context.rendering);
  ContentChanged(context, *this, true);
}

}  // namespace torvi
