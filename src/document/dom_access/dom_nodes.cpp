/*
 * Carries out the tree changes that scripts ask for: making and cloning nodes, parsing markup into
 * an element, inserting, moving and removing, and reading names and text back. New nodes are
 * marked Secondary and handed to the caller, who owns them until they are linked into a tree.
 * Insertion and removal go through the tree hooks, so that the document can react to a node or
 * forget it. DomMoveScope is held around a move within one document, so that the subtree can keep
 * its registrations between the removal and the insertion.
 */
#include "document/dom_access/dom_nodes.h"

#include "document/attributes/attr_objects.h"
#include "document/document_load_state.h"
#include "document/logical_document.h"
#include "document/parser/html_tree_builder.h"
#include "document/tree/attribute_access.h"
#include "document/tree/element_range.h"
#include "document/tree/inline_image_ref.h"
#include "document/tree/tree_hooks.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

using enum ElementType;

std::unique_ptr<HtmlElement> Create(const DocumentContext& context, NamespaceIndex ns, ElementType type,
                                    std::initializer_list<HtmlTokenAttr> attributes = {}) {
  std::unique_ptr<HtmlElement> element =
      HtmlElement::Construct(context.profile, ns, type, attributes, InsertionKind::Secondary);
  // No end tag will follow for a node made this way, so it counts as complete from the start.
  element->SetFlag(ElementFlag::Closed);
  return element;
}

}  // namespace

std::unique_ptr<HtmlElement> DomCreateElement(const DocumentContext& context, WideView name, NamespaceIndex ns) {
  // In the HTML namespace "DIV" and "div" give the same type; in any other, the case must match
  // exactly.
  const ElementType type = ElementTypeFromName(name, XmlNamespaceTable::Get().GetType(ns),
                                               ns == NamespaceIndex::Html ? NameCase::Ignore : NameCase::Exact);
  std::unique_ptr<HtmlElement> element = Create(context, ns, type);
  // A script's name is never split at a colon: "p:x" is the element's whole name, with no prefix of its own.
  if (type == Unknown)
    element->SetAttr(InternalAttr::UnknownName, AttrValue::Object(std::make_unique<QNameAttrValue>(WideView(), name)));
  ApplyDtdDefaults(*element, context);
  return element;
}

// The context is empty, so the root is built without a profile and belongs to no document.
std::unique_ptr<HtmlElement> CreateEmptyElement() { return Create({}, NamespaceIndex::None, Root); }

std::unique_ptr<HtmlElement> DomCreateTextOrComment(const DocumentContext& context, ElementType type, WideView text) {
  if (type == Comment) {
    // A script's comment keeps its data as given, "--" included, as a write of its data does: only markup drops "--".
    std::unique_ptr<HtmlElement> comment = Create(context, NamespaceIndex::Html, Comment);
    comment->SetAttr(HtmlAttr::Content, AttrValue::Text(text));
    return comment;
  }
  std::unique_ptr<HtmlElement> node = HtmlElement::ConstructText(text, {}, InsertionKind::Secondary);
  // A CDATA section is a text node that carries a mark, so it is built as text first.
  if (type == Cdata) node->SetCdata();
  return node;
}

std::unique_ptr<HtmlElement> DomCreateProcessingInstruction(const DocumentContext& context, WideView target,
                                                            WideView data) {
  return Create(context, NamespaceIndex::Html, ProcessingInstruction,
                {{HtmlAttr::Target, target}, {HtmlAttr::Content, data}});
}

std::unique_ptr<HtmlElement> DomCreateDoctype(const DocumentContext& context, const XmlDocumentInfo& info) {
  std::unique_ptr<HtmlElement> node = Create(context, NamespaceIndex::Html, Doctype);
  node->SetAttr(InternalAttr::DoctypeInfo, AttrValue::Object(std::make_unique<DoctypeInfoAttr>(info)));
  return node;
}

std::unique_ptr<HtmlElement> DomCloneNode(const DocumentContext& context, const HtmlElement& source, bool deep) {
  std::unique_ptr<HtmlElement> copy = HtmlElement::ConstructCopy(context.profile, source);
  copy->set_insertion_kind(InsertionKind::Secondary);
  copy->SetFlag(ElementFlag::Closed);
  // A text group keeps its text in its children, so even a shallow copy takes them along;
  // otherwise the clone would lose its text.
  if (deep || source.IsTextOrGroup()) copy->CopyChildren(context.profile, source);
  return copy;
}

Status ParseFragment(HtmlElement& target, const DocumentContext& context, WideView text,
                     const HtmlElement* context_element) {
  if (!context.profile) return STATUS_ERROR;
  const HtmlElement* position = context.profile->parse_position();
  // Refused while the parser stands deeper inside the target. With the parser in a P within a DIV,
  // the DIV is refused but the P itself is accepted.
  if (position != &target && target.IsAncestorOf(position)) return STATUS_ERROR;

  // Marks where the old children end, so that only new ones are treated below. If the target holds
  // A and B and the markup adds C and D, the loop starts at B's next sibling, C; with no old
  // children it starts at the first child.
  HtmlElement* const last_old_child = target.last_child();
  // Markup for an element of the page keeps the page's rules, even when it is built apart before it goes in.
  const LogicalDocument& document = context.profile->logical_document();
  const bool detached = !document.Contains(target) && !(context_element && document.Contains(*context_element));
  // A failure inside the builder comes back as a status. The loop after it runs regardless, so
  // nodes built before the failure still get their hooks.
  const Status status = TrapFrame::Run([&] {
    HtmlTreeBuilder builder(*context.profile, target,
                            (target.IsRoot() && context_element ? *context_element : target).html_type(), detached);
    builder.Load(text, HtmlTokenizer::Ending::Final);
    builder.Finish();
  });
  for (HtmlElement& child :
       ElementRange<&HtmlElement::next>(last_old_child ? last_old_child->next() : target.first_child())) {
    // Scripts that arrive through parsed markup must not run, so they are marked as started before
    // InsertedHook sees them.
    for (HtmlElement& node : Subtree(child))
      if (node.IsScriptElement()) node.SetAttr(InternalAttr::ScriptStarted, AttrValue::Bool(true));
    if (child.insertion_kind() != InsertionKind::StyleImport) InsertedHook(context, child, true);
  }
  return status;
}

void InsertParsedSubtree(HtmlElement& parent, const DocumentContext& context, HtmlElement& element,
                         HtmlElement* before) {
  element.MakeSubtreeSecondary();
  // Generated After content has to stay last. Appending y to a parent that holds x and such
  // content gives x, y, then the generated content.
  if (!before && parent.last_child() && parent.last_child()->generated_role() == GeneratedRole::After)
    before = parent.last_child();
  if (before)
    element.InsertBeforeAndNotify(context, *before);
  else
    element.AppendToAndNotify(context, parent);
}

void RemoveChildForDom(HtmlElement& element, const DocumentContext& context) {
  // The old parent is noted first because RemovedHook needs it at the end. It is null for a node
  // outside the document, which only drops its document state and runs no hook.
  HtmlElement* old_parent = context.Contains(element) ? element.ParentActual() : nullptr;
  element.OptionRemoved(context);
  if (!old_parent) return element.ForgetDocumentState(context);
  element.ForgetSubtree(context);
  RemovedHook(context, element, *old_parent);
}

DomMoveScope::DomMoveScope(const DocumentContext& context, HtmlElement& top, const HtmlElement& destination)
    : context_(context) {
  LogicalDocument* document = context.logical_document;
  if (!document || document->moving_subtree() || !context.Contains(top) || !context.Contains(destination)) return;
  // Nodes that the document reacts to keep their registrations only where the order of the tree stays as it was, and
  // only below the top: a new parent may change what the top itself is, an option or a control.
  const HtmlElement* after = nullptr;
  // The assignment inside the condition matters: the predecessor is looked up only when something
  // below the top reacts, and finding none rules the move out. A subtree without reacting nodes
  // goes on with a null predecessor. On every early return top_ stays null, which tells the
  // destructor to do nothing.
  if (top.HasFlag(ElementFlag::ReactingBelow) && (top.IsReactingKind() || !(after = AdjacentPredecessor(top)))) return;
  top_ = &top;
  document->set_moving_subtree(&top, after);
}

DomMoveScope::~DomMoveScope() {
  if (!top_ || !context_.logical_document->IsMovingWithin(*top_)) return;
  context_.logical_document->set_moving_subtree(nullptr);
  // A top that has not ended up in the document was removed after all, so what was kept for the
  // move is forgotten now.
  if (!context_.Contains(*top_)) ForgetUnmovedSubtree(context_, *top_);
}

void RemoveAllChildrenForDom(HtmlElement& parent, const DocumentContext& context) {
  parent.MarkPropsDirty(context.rendering);
  while (HtmlElement* child = parent.FirstChildActual()) {
    RemoveChildForDom(*child, context);
    // A single node that a script still holds, at any depth, keeps the whole removed child alive;
    // otherwise nobody refers to it and it is freed.
    if (!FindElement(Subtree(*child), [](const HtmlElement& node) { return node.dom_node(); })) child->Free();
  }
  while (HtmlElement* hidden = parent.first_child()) hidden->RemoveAndFree(context);
}

// The tree is no longer in a document, so the document to tell is found through the load records.
// A record that is absent or names no document passes the search on to the next kind.
void DropLoadsOfDetachedTree(HtmlElement& top) {
  constexpr InternalAttr kLoadRecords[] = {InternalAttr::ImageLoad, InternalAttr::SecondaryLoad,
                                           InternalAttr::ScriptLoad, InternalAttr::LinkLoad, InternalAttr::FrameLoad};
  for (HtmlElement& node : Subtree(top)) {
    for (const InternalAttr record : kLoadRecords) {
      const InlineImageRef* load = node.GetLoadRecord(record);
      if (DocumentParts* document = load ? load->GetParts() : nullptr) {
        // A document lets go of all that it loads for the element at once.
        if (DocumentLoadState* loading = DocumentContext(document).loading) loading->OnElementRemoved(node);
        break;
      }
    }
  }
}

// Text nodes hold their own text, scripts keep it in a SourceText object, and the remaining kinds
// use the Content attribute. GetDomTextContent reads from the same places, so the two must change
// together.
void DomSetText(HtmlElement& node, const DocumentContext& context, WideView text) {
  if (node.IsTextOrGroup()) return node.SetTextAndNotify(context, text);
  if (!node.IsScriptElement()) return node.SetAttr(HtmlAttr::Content, AttrValue::Text(text));
  auto source = std::make_unique<SourceTextValue>();
  source->text = text;
  node.SetAttr(InternalAttr::SourceText, AttrValue::Object(std::move(source)));
}

WideString GetDomTextContent(const HtmlElement& node) {
  if (node.IsAnyOf(Comment, ProcessingInstruction)) return WideString(node.GetTextAttr(HtmlAttr::Content));
  if (node.IsMatchingType(Option)) return node.GetNormalizedText();
  // Comes before the walk below, since source text set on a script is not among its child nodes.
  if (const auto* source = node.GetObjectAttr<SourceTextValue>(InternalAttr::SourceText)) return source->text;
  WideString text;
  for (const HtmlElement& descendant : ActualSubtree(node)) text += descendant.GetText();
  return text;
}

WideString GetDomTagName(const HtmlElement& element) {
  const WideView name = element.GetName();
  // A known HTML element answers "DIV" for "div"; unknown elements and other namespaces keep the
  // case of their names.
  return element.ns_index() == NamespaceIndex::Html && element.type() != Unknown ? ToUpperAscii(name)
                                                                                 : WideString(name);
}

bool LoadFinished(const HtmlElement& element) {
  // An inline script has nothing to wait for; one with a Src counts as finished once its source
  // text is there.
  if (element.IsMatchingType(Script))
    return !element.HasAttr(HtmlAttr::Src) || element.HasAttr(InternalAttr::SourceText);
  const InlineImageRef* record =
      element.GetLoadRecord(element.IsMatchingType(Link) ? InternalAttr::LinkLoad : InternalAttr::ImageLoad);
  // Without a load record an Img counts as unfinished, while other elements count as finished.
  // With one, the address at the end of any redirections decides.
  return record ? record->GetUrl().Final().IsLoaded() : !element.IsMatchingType(Img);
}

}  // namespace torvi
