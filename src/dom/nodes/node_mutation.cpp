// The Node methods that change the tree. Mutation listeners run in threads of their own, so each method can stop
// the calling script until they have run and finish when it is called again; the tree may have changed meanwhile,
// so a resumed method checks again what it checked before.

#include <optional>

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/events/environment_events.h"
#include "dom/events/mutation_events.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_document_type.h"
#include "dom/nodes/dom_element.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "dom/threads/es_thread.h"
#include "xml/names/xml_characters.h"

namespace torvi {
namespace {

/// Text that scripts assign to textContent is cut into text nodes of at most this many units.
constexpr size_t kTextContentPiece = 32000;

using InsertStep = InsertBeforeProgress::Step;
using ReplaceStep = ReplaceChildProgress::Step;
using InsertBeforeState = DomRestartOf<InsertBeforeProgress>;
using RemoveChildState = DomRestartOf<RemoveChildProgress>;
using ReplaceChildState = DomRestartOf<ReplaceChildProgress>;
using NormalizeState = DomRestartOf<NormalizeProgress>;
using RemoveAllChildrenState = DomRestartOf<RemoveAllChildrenProgress>;
using TextContentState = DomRestartOf<TextContentProgress>;

EsCallResult Throw(const DomObject& object, DomExceptionCode code, EsExportedValue& result) {
  return object.CallThrowDomException(code, result);
}

// Null when the call has no calling runtime. The event functions are then given no thread, and
// IsCallerBlocked reads the call as not blocked.
EsThread* CallingThread(const DomCall& call) { return call.Caller() ? call.Caller()->GetCurrentThread() : nullptr; }

// Asked right after events have been sent: a blocked caller means that listeners have to run
// first, so the method suspends instead of going on.
bool IsCallerBlocked(const DomCall& call) {
  EsThread* thread = CallingThread(call);
  return thread && thread->IsBlocked();
}

// A document stands for itself here, so that InsertBefore compares the child's owner with the
// right document whether the parent is a document or a node inside one.
DomDocument* DocumentOf(DomNode& node) {
  return node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
}

/// The element that a node brings into a tree: a fragment brings its children.
HtmlElement* InsertedElement(DomNode& node) {
  return node.GetNodeType() == DomNodeType::DocumentFragment ? node.GetChildContainer() : node.GetTreeElement();
}

/// The suspended nested call's state, which the caller resumes first.
template <class State>
DomRestartState* TakeNested(State* state) {
  return state ? state->template TakeNested<DomRestartState>() : nullptr;
}

/// Whether a document may take the node as a child, alongside what it has.
bool DocumentAccepts(DomDocument& document, DomNode& child, DomNode* replaced, int& doctypes) {
  // Called for each top-level node that would arrive, with `doctypes` carried from call to call:
  // the second document type of one fragment raises the count to 2 and is refused.
  switch (child.GetNodeType()) {
    case DomNodeType::Element: {
      const HtmlElement* current = document.GetDocumentElement();
      // A document has room for one document element. The new one passes when there is none yet,
      // when it is the present one being moved to another place, or when the present one is the
      // node about to be replaced.
      return !current || current == child.GetTreeElement() || (replaced && current == replaced->GetTreeElement());
    }
    case DomNodeType::Comment:
    case DomNodeType::ProcessingInstruction: return true;
    case DomNodeType::Text: return DomText::IsWhitespaceOnly(static_cast<DomText&>(child));
    case DomNodeType::DocumentType: return ++doctypes == 1;
    default: return false;
  }
}

}  // namespace

// Answers Value when the insertion may go ahead and then leaves `result` alone; otherwise the
// exception is already in `result` and the caller returns the answer as it is. It changes nothing
// in the tree, so it can be run again after listeners have had their turn.
EsCallResult DomNode::CheckInsertion(DomNode& child, DomNode* reference, DomNode* replaced, EsExportedValue& result) {
  HtmlElement* container = GetChildContainer();
  HtmlElement* element = InsertedElement(child);
  if (!container && type_ == DomNodeType::Document)
    return Throw(*this, DomExceptionCode::NoModificationAllowed, result);
  // The ancestor test prevents a cycle: a node cannot be put below something that it contains
  // itself.
  if (!container || !element || element->IsAncestorOf(container))
    return Throw(*this, DomExceptionCode::HierarchyRequest, result);
  if (type_ == DomNodeType::Entity && !static_cast<DomEntity*>(this)->HasOwnContent())
    return Throw(*this, DomExceptionCode::NoModificationAllowed, result);
  if (type_ == DomNodeType::Document) {
    int doctypes = 0;
    auto& document = static_cast<DomDocument&>(*this);
    if (child.GetNodeType() != DomNodeType::DocumentFragment) {
      if (!DocumentAccepts(document, child, replaced, doctypes))
        return Throw(*this, DomExceptionCode::HierarchyRequest, result);
    } else {
      // A fragment is judged by its children, since those are what arrive. All of them are looked
      // at before the first one moves, so a refusal here leaves both the fragment and the document
      // as they were.
      for (HtmlElement* node = element->FirstChildActual(); node; node = node->NextSiblingActual()) {
        DomNode* top = nullptr;
        if (RanOutOfMemory(NodeForElement(*node, top))) return EsCallResult::NoMemory;
        if (!DocumentAccepts(document, *top, replaced, doctypes))
          return Throw(*this, DomExceptionCode::HierarchyRequest, result);
      }
    }
  } else if (child.GetNodeType() == DomNodeType::DocumentType) {
    // A document type is accepted by documents only; under other kinds of parent it is a hierarchy
    // error.
    return Throw(*this, DomExceptionCode::HierarchyRequest, result);
  }
  if (reference) {
    // The reference must be a direct child of this node, since a deeper descendant would not name
    // a position in the child list. ReplaceChild passes the old child here, which makes this test
    // cover it as well.
    HtmlElement* before = reference->GetTreeElement();
    if (!before || before->ParentActual() != container) return Throw(*this, DomExceptionCode::NotFound, result);
  }
  return EsCallResult::Value;
}

EsCallResult DomNode::InsertBefore(DomNode& child, DomNode* reference, const DomCall& call, EsExportedValue& result,
                                   DomRestartState* resume) {
  // Without a state this is the first call and starts at Check. With one, `step` says where the
  // last call stopped, and `nested` belongs to the inner call that suspended, which has to be
  // resumed before anything else happens.
  InsertBeforeState* state = DomStateOf<InsertBeforeProgress>(resume);
  const InsertStep step = state ? state->progress.step : InsertStep::Check;
  DomRestartState* nested = TakeNested(state);
  // The meaning depends on the step: at FragmentChild it is the fragment's child whose insertion
  // was suspended, at Removing the old parent from which the child was being taken.
  DomNode* current = state ? state->progress.current : nullptr;
  const auto suspend = [&](InsertStep at, DomNode* node) {
    return DomSuspendCall(call, state, {at, this, &child, reference, node}, result);
  };

  // The child went into the tree before the call was suspended, so only the answer is left to
  // give. Checking or inserting again would undo whatever the listeners did with the node in
  // between.
  if (step == InsertStep::Finished) return FoundResult(child, result);
  if (step == InsertStep::Check) {
    if (const EsCallResult checked = CheckInsertion(child, reference, nullptr, result); checked != EsCallResult::Value)
      return checked;
    // A node placed before itself has passed the checks, so it is already a child here. It stays
    // where it is and no events are sent; going on would remove the very node that marks the
    // position.
    if (&child == reference) return FoundResult(child, result);
  }

  if (child.GetNodeType() == DomNodeType::DocumentFragment) {
    HtmlElement* container = child.GetChildContainer();
    // Takes the first child each time, because a successful insertion moves it out of the
    // fragment. The order is kept since each child goes before the same reference: with a, b in
    // the fragment and r as reference, the children become a r, then a b r.
    for (;;) {
      if (!current) {
        HtmlElement* first = container ? container->FirstChildActual() : nullptr;
        if (!first) break;
        if (RanOutOfMemory(NodeForElement(*first, current))) return EsCallResult::NoMemory;
      }
      // The child goes through the whole method by itself, with its own checks, adoption and
      // events. `nested` is handed over for the child that was suspended and cleared afterwards,
      // so that the next child starts as a first call.
      const EsCallResult inserted = InsertBefore(*current, reference, call, result, nested);
      if (inserted == EsCallResult::Restart) return suspend(InsertStep::FragmentChild, current);
      if (inserted != EsCallResult::Value) return inserted;
      current = nullptr;
      nested = nullptr;
    }
    // The inner calls have left the last inserted child in `result`; the answer has to be the
    // fragment itself.
    return FoundResult(child, result);
  }

  DomDocument* document = DocumentOf(*this);
  if (step == InsertStep::Adopting || (step == InsertStep::Check && document && child.GetOwnerDocument() != document)) {
    // Adoption comes before the old parent is looked up, so that the parent found below is the one
    // the child has after adoption. A call resumed at Removing has this behind it and skips it.
    const EsCallResult adopted = document->Adopt(child, call, result, nested);
    if (adopted == EsCallResult::Restart) return suspend(InsertStep::Adopting, nullptr);
    if (adopted != EsCallResult::Value) return adopted;
    nested = nullptr;
  }
  // On a resume this is the remembered parent, not the one that the child has now. If a listener
  // has moved the child elsewhere, RemoveChild finds it missing there and throws NotFound instead
  // of taking it from its new place.
  DomNode* old_parent = step == InsertStep::Removing ? current : nullptr;
  if (!old_parent && step != InsertStep::Removing && RanOutOfMemory(child.GetParentNode(old_parent)))
    return EsCallResult::NoMemory;
  // The listeners of the removal run before the node leaves, and those of what changed after it is back in: nothing
  // runs between. Should the removal wait for its listeners, the move is made again once they have run.
  std::optional<DomMoveScope> move;
  if (old_parent && child.GetTreeElement() && GetChildContainer())
    move.emplace(GetDocumentContext(), *child.GetTreeElement(), *GetChildContainer());
  if (old_parent) {
    // A move within the tree is a full removal followed by an insertion, so removal listeners hear
    // of it too, even when the old parent is this same node.
    const EsCallResult removed = old_parent->RemoveChild(child, call, result, nested);
    if (removed == EsCallResult::Restart) return suspend(InsertStep::Removing, old_parent);
    if (removed != EsCallResult::Value) return removed;
  }

  // Listeners of the adoption or the removal may have moved the nodes: what was checked must hold still.
  if (step != InsertStep::Check || old_parent) {
    // If a listener has taken the reference out of this node, for example, this ends in NotFound.
    // Without it, the insertion would work with a reference that no longer marks a place among the
    // children.
    if (const EsCallResult checked = CheckInsertion(child, reference, nullptr, result); checked != EsCallResult::Value)
      return checked;
  }
  if (const Status status = InsertIntoTree(child, reference, call.Caller()); IsError(status))
    return DomFailedAnswer(status);
  if (RanOutOfMemory(FireInsertEvents(child, CallingThread(call)))) return EsCallResult::NoMemory;
  // The tree change is complete at this point. The call waits only so that the script does not
  // continue before the listeners of the insertion have run, and Finished makes the resumed call
  // answer at once.
  if (IsCallerBlocked(call)) return suspend(InsertStep::Finished, nullptr);
  return FoundResult(child, result);
}

EsCallResult DomNode::FoundResult(DomNode& node, EsExportedValue& result) {
  result = node.GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomNode::RemoveChild(DomNode& child, const DomCall& call, EsExportedValue& result,
                                  DomRestartState* resume) {
  RemoveChildState* state = DomStateOf<RemoveChildProgress>(resume);
  // Nodes of another environment cannot be children here, so they are turned away before the tree
  // is looked at.
  if (child.GetEnvironment() != GetEnvironment()) return Throw(*this, DomExceptionCode::NotFound, result);
  if (type_ == DomNodeType::Entity && !static_cast<DomEntity*>(this)->HasOwnContent())
    return Throw(*this, DomExceptionCode::NoModificationAllowed, result);
  // Checked again on a restart, since listeners may have moved the node.
  HtmlElement* element = child.GetTreeElement();
  // These tests run on first calls and on resumed ones alike. A listener that has removed the
  // child itself thus makes the resumed call throw NotFound, and the child is not unlinked a
  // second time.
  HtmlElement* container = GetChildContainer();
  if (!element || !container || element->ParentActual() != container)
    return Throw(*this, DomExceptionCode::NotFound, result);

  if (!state) {
    // The events go out while the child is still linked, because they need its parent and its
    // place in the document. They are sent on the first call only; a resumed call has a state and
    // goes straight to the removal.
    if (RanOutOfMemory(FireRemoveEvents(child, CallingThread(call)))) return EsCallResult::NoMemory;
    if (IsCallerBlocked(call)) return DomSuspendCall(call, state, {this, &child}, result, false);
  }
  if (const Status status = RemoveFromTree(child, call.Caller()); IsError(status)) return DomFailedAnswer(status);
  // Sent at the parent, since the child is no longer below it. This method does not suspend for
  // these listeners.
  if (RanOutOfMemory(FireSubtreeModified(CallingThread(call)))) return EsCallResult::NoMemory;
  return FoundResult(child, result);
}

EsCallResult DomNode::ReplaceChild(DomNode& child, DomNode& old_child, const DomCall& call, EsExportedValue& result,
                                   DomRestartState* resume) {
  // Made of two steps, RemoveChild and then InsertBefore, either of which may suspend. The step in
  // the state tells which of them the nested state belongs to.
  ReplaceChildState* state = DomStateOf<ReplaceChildProgress>(resume);
  const auto suspend = [&](ReplaceStep at, DomNode* next) {
    return DomSuspendCall(call, state, {at, this, &child, &old_child, next}, result);
  };

  if (!state) {
    // Everything that can refuse the new child is checked before the old one leaves.
    if (InsertedElement(child) && InsertedElement(child)->IsAncestorOf(GetChildContainer()))
      return Throw(*this, DomExceptionCode::HierarchyRequest, result);
    // Replacing a node by itself changes nothing and sends no events, but the node must still be a
    // child here. It is settled early, as the steps below would remove the node and then insert it
    // again.
    if (&child == &old_child) {
      DomNode* parent = nullptr;
      if (RanOutOfMemory(child.GetParentNode(parent))) return EsCallResult::NoMemory;
      return parent == this ? FoundResult(old_child, result) : Throw(*this, DomExceptionCode::NotFound, result);
    }
    HtmlElement* old_element = old_child.GetTreeElement();
    if (!old_element || old_element->ParentActual() != GetChildContainer())
      return Throw(*this, DomExceptionCode::NotFound, result);
    // The old child is passed twice: as the reference, which marks the position, and as the
    // replaced node, which lets a document accept a new document element while the old one is
    // still in place.
    if (const EsCallResult checked = CheckInsertion(child, &old_child, &old_child, result);
        checked != EsCallResult::Value)
      return checked;
  }

  const ReplaceStep step = state ? state->progress.step : ReplaceStep::Remove;
  DomNode* next = state ? state->progress.next : nullptr;
  DomRestartState* nested = TakeNested(state);

  if (step == ReplaceStep::Remove) {
    // Read before the removal, since the old child has no siblings once it is unlinked. Should the
    // new child be this very sibling, as when b replaces a in a b, the removal leaves b and
    // InsertBefore finds child and reference to be the same node, so b stays put.
    if (!state && RanOutOfMemory(old_child.GetNextSibling(next))) return EsCallResult::NoMemory;
    const EsCallResult removed = RemoveChild(old_child, call, result, nested);
    if (removed == EsCallResult::Restart) return suspend(ReplaceStep::Remove, next);
    if (removed != EsCallResult::Value) return removed;
    nested = nullptr;
  }
  // The remembered sibling may have moved away while listeners ran; then the new child goes last.
  if (next && next->GetTreeElement() && next->GetTreeElement()->ParentActual() != GetChildContainer()) next = nullptr;
  // The new child may still have a parent elsewhere; InsertBefore adopts it and takes it out of
  // there. It also repeats the insertion checks on its first call, now without the old child in
  // the tree.
  const EsCallResult inserted = InsertBefore(child, next, call, result, nested);
  if (inserted == EsCallResult::Restart) return suspend(ReplaceStep::Insert, next);
  if (inserted != EsCallResult::Value) return inserted;
  // InsertBefore has left the new child in `result`, but the caller is owed the node that was
  // replaced.
  return FoundResult(old_child, result);
}

// The tree changes themselves, which run no script.

DocumentContext DomNode::GetDocumentContext() const {
  DomEnvironment* environment = GetEnvironment();
  // Only a tree of the environment's current document gets the full context. For others the
  // environment alone is filled in.
  if (GetLogicalDocument()) return DocumentContext(environment);
  DocumentContext context;
  context.environment = environment;
  return context;
}

// Leaves checks, events and the removal from an old parent to the caller: InsertBefore has done
// all of that by the time it gets here. A null reference puts the child last.
Status DomNode::InsertIntoTree(DomNode& child, DomNode* reference, DomRuntime* caller) {
  DomEnvironment* environment = GetEnvironment();
  HtmlElement* container = GetChildContainer();
  HtmlElement* element = child.GetTreeElement();
  if (!environment || !container || !element) return STATUS_ERROR;
  DomEnvironmentScope scope(*environment, caller);
  scope.SetScriptInsertion();
  InsertParsedSubtree(*container, GetDocumentContext(), *element, reference ? reference->GetTreeElement() : nullptr);
  // The document is told apart from the tree change when its document type arrives.
  if (type_ == DomNodeType::Document && child.GetNodeType() == DomNodeType::DocumentType)
    static_cast<DomDocument&>(*this).DoctypeChanged();
  // The counterpart of the ElementRemoved call in RemoveFromTree: for a tree outside the current
  // document, the insertion is reported from here.
  if (!GetLogicalDocument()) return environment->GetEvents().ElementInserted(*element);
  return STATUS_OK;
}

Status DomNode::RemoveFromTree(DomNode& child, DomRuntime* caller) {
  DomEnvironment* environment = GetEnvironment();
  HtmlElement* element = child.GetTreeElement();
  if (!environment || !element) return STATUS_ERROR;
  // Reported while the element is still in its place. An error ends the method here, with the tree
  // unchanged.
  RETURN_IF_ERROR(environment->GetEvents().ElementRemovalStarting(*element));
  // The tree tells the observers of removals from the shown document; those from anywhere else, an element that a
  // script made and has not inserted included, are told here.
  const DocumentContext context = GetDocumentContext();
  if (!context.environment || !context.Contains(*element))
    RETURN_IF_ERROR(environment->GetEvents().ElementRemoved(*element));
  // Observers stay off for the unlinking alone. The two calls must remain a pair, so no early
  // return may be put between them.
  environment->GetEvents().EnableObservers(false);
  // Once unlinked, the subtree hangs on this node object alone, so the object has to outlive
  // collections even when no script refers to it.
  child.keep_alive_ = true;
  {
    // The inner block ends this scope before the observers are switched on again.
    DomEnvironmentScope scope(*environment, caller);
    RemoveChildForDom(*element, GetDocumentContext());
  }
  environment->GetEvents().EnableObservers(true);
  return STATUS_OK;
}

// Sends up to three kinds of event in a fixed order: the insertion at the node, the arrival in the
// document at each listening element of the subtree, and last the subtree change at the parent. It
// must run after the node is linked, since it asks for the parent and whether the node is in the
// document.
Status DomNode::FireInsertEvents(DomNode& node, EsThread* thread) {
  DomEnvironment* environment = node.GetEnvironment();
  HtmlElement* element = node.GetTreeElement();
  // Whether scripts may run is asked only once something listens: that is rare, and the question is not cheap.
  const bool listened = environment && (environment->HasHandlers(DomEventType::DomNodeInserted) ||
                                        environment->HasHandlers(DomEventType::DomNodeInsertedIntoDocument) ||
                                        environment->HasHandlers(DomEventType::DomSubtreeModified));
  if (!listened || !element || !environment->IsEnabled()) return STATUS_OK;
  if (environment->HasHandlers(DomEventType::DomNodeInserted) &&
      environment->HasEventHandler(*element, DomEventType::DomNodeInserted, true)) {
    DomNode* parent = nullptr;
    RETURN_IF_ERROR(node.GetParentNode(parent));
    if (parent) RETURN_IF_ERROR(DomMutationEvent::SendNodeInserted(thread, node, *parent));
  }
  // A node put into a detached tree has not arrived in the document, so this event is left out for
  // it.
  if (environment->HasHandlers(DomEventType::DomNodeInsertedIntoDocument) && node.IsInDocument())
    RETURN_IF_ERROR(FireForSubtree(node, DomEventType::DomNodeInsertedIntoDocument, thread));
  if (!environment->HasHandlers(DomEventType::DomSubtreeModified)) return STATUS_OK;
  DomNode* parent = nullptr;
  RETURN_IF_ERROR(node.GetParentNode(parent));
  return parent ? parent->FireSubtreeModified(thread) : STATUS_OK;
}

Status DomNode::FireSubtreeModified(EsThread* thread) {
  if (!HasMutationListeners(DomEventType::DomSubtreeModified)) return STATUS_OK;
  return DomMutationEvent::SendSubtreeModified(thread, *this);
}

bool DomNode::HasMutationListeners(DomEventType type) const {
  DomEnvironment* environment = GetEnvironment();
  const HtmlElement* element = GetTreeElement();
  // The count of listeners is the cheap test, made first.
  return environment && element && environment->HasHandlers(type) && environment->IsEnabled() &&
         environment->HasEventHandler(*element, type, true);
}

// Must run before the node is unlinked: afterwards it would have no parent to name and would not
// count as being in the document. The subtree change is not sent from here but by RemoveChild,
// after the removal.
Status DomNode::FireRemoveEvents(DomNode& node, EsThread* thread) {
  DomEnvironment* environment = node.GetEnvironment();
  HtmlElement* element = node.GetTreeElement();
  const bool listened = environment && (environment->HasHandlers(DomEventType::DomNodeRemoved) ||
                                        environment->HasHandlers(DomEventType::DomNodeRemovedFromDocument));
  if (!listened || !element || !environment->IsEnabled()) return STATUS_OK;
  if (environment->HasHandlers(DomEventType::DomNodeRemoved) &&
      environment->HasEventHandler(*element, DomEventType::DomNodeRemoved, true)) {
    DomNode* parent = nullptr;
    RETURN_IF_ERROR(node.GetParentNode(parent));
    if (parent) RETURN_IF_ERROR(DomMutationEvent::SendNodeRemoved(thread, node, *parent));
  }
  if (environment->HasHandlers(DomEventType::DomNodeRemovedFromDocument) && node.IsInDocument())
    RETURN_IF_ERROR(FireForSubtree(node, DomEventType::DomNodeRemovedFromDocument, thread));
  return STATUS_OK;
}

// Callers must have made sure that the node has an environment and a tree element, as neither is
// tested here. The type has to be one of the two document events, since anything but the insertion
// is sent as a removal.
Status DomNode::FireForSubtree(DomNode& node, DomEventType type, EsThread* thread) {
  DomEnvironment* environment = node.GetEnvironment();
  // Spares the walk of a subtree that may be as large as the document, moved at every step of building it.
  if (!environment->GetEvents().MayReachElements(type)) return STATUS_OK;
  for (HtmlElement& element : ActualSubtree(*node.GetTreeElement())) {
    // Node objects are made on demand, so elements that no listener can hear are passed over
    // before one is made for them.
    if (!environment->HasEventHandler(element, type, true)) continue;
    DomNode* target = nullptr;
    RETURN_IF_ERROR(node.NodeForElement(element, target));
    RETURN_IF_ERROR(type == DomEventType::DomNodeInsertedIntoDocument
                        ? DomMutationEvent::SendNodeInsertedIntoDocument(thread, *target)
                        : DomMutationEvent::SendNodeRemovedFromDocument(thread, *target));
  }
  return STATUS_OK;
}

// Asks about the environment as a whole and not about the path of one child, unlike
// HasMutationListeners. It may thus say yes when no listener would be reached; RemoveAllChildren
// then merely goes child by child.
bool DomNode::HasRemovalListeners() const {
  DomEnvironment* environment = GetEnvironment();
  if (!environment) return false;
  const bool listened = environment->HasHandlers(DomEventType::DomNodeRemoved) ||
                        (environment->HasHandlers(DomEventType::DomNodeRemovedFromDocument) && IsInDocument());
  return listened && environment->IsEnabled();
}

EsCallResult DomNode::RemoveAllChildren(const DomCall& call, EsExportedValue& result, DomRestartState* resume) {
  RemoveAllChildrenState* state = DomStateOf<RemoveAllChildrenProgress>(resume);
  HtmlElement* container = GetChildContainer();
  if (!container) return EsCallResult::Value;
  // A resumed call stays with the child by child way even if the last listener has gone since,
  // because its suspended removal still has to be finished.
  if (HasRemovalListeners() || state) {
    DomRestartState* nested = TakeNested(state);
    for (DomNode* child = state ? state->progress.child : nullptr;;) {
      // The first child is looked up afresh on each round, so whatever listeners add or take away
      // is accounted for, and the loop ends only when the container is empty.
      if (!child) {
        HtmlElement* first = container->FirstChildActual();
        if (!first) break;
        if (RanOutOfMemory(NodeForElement(*first, child))) return EsCallResult::NoMemory;
      }
      const EsCallResult removed = RemoveChild(*child, call, result, nested);
      if (removed == EsCallResult::Restart) return DomSuspendCall(call, state, {this, child}, result);
      if (removed != EsCallResult::Value) return removed;
      child = nullptr;
      nested = nullptr;
    }
    // The last RemoveChild left its child in `result`, while this method answers with no value.
    result = std::monostate();
    return EsCallResult::Value;
  }
  DomEnvironment* environment = GetEnvironment();
  if (!environment) return EsCallResult::Value;
  // Every child is announced before the first one is unlinked, while the walk over the siblings
  // still holds.
  for (HtmlElement* child = container->FirstChildActual(); child; child = child->NextSiblingActual())
    if (IsError(environment->GetEvents().ElementRemovalStarting(*child))) return EsCallResult::Value;
  environment->GetEvents().EnableObservers(false);
  {
    DomEnvironmentScope scope(*environment, call.Caller());
    // Children that a script object holds stay with it; the rest go.
    for (HtmlElement* child = container->FirstChildActual(); child; child = child->NextSiblingActual())
      if (DomNode* node = child->dom_node()) node->keep_alive_ = true;
    RemoveAllChildrenForDom(*container, GetDocumentContext());
  }
  environment->GetEvents().EnableObservers(true);
  result = std::monostate();
  return EsCallResult::Value;
}

EsPutResult DomNode::SetTextContent(EsExportedValue& value, const EsHostAccess& access,
                                    const EsExportedValue* restart) {
  // Only a first call needs a string. A resumed one takes its text from the saved progress, so
  // `value` is not looked at then.
  if (!restart && !AsString(value)) return EsPutResult::NeedString;
  DomRuntime* caller = DomCallerOf(access);
  if (!caller) return EsPutResult::Done;
  // The setter is a call in all but name: it runs removeChild and appendChild, which may suspend it.
  const EsHostCall host_call{&access.caller, access.receiver, {}, restart};
  const DomCall call(this, host_call);
  EsObject* restart_object = restart ? AsObject(*restart) : nullptr;
  TextContentState* state =
      restart_object ? dynamic_cast<TextContentState*>(DomObject::FromEngineObject(restart_object)) : nullptr;
  // A working copy: the steps below change `at`, and `suspend` saves it with the text and the
  // position reached. Changes made here are not in the state until then.
  TextContentProgress at = state ? state->progress : TextContentProgress{.text = *AsString(value)};
  EsExportedValue result;
  const auto suspend = [&] {
    const EsCallResult suspended = DomSuspendCall(call, state, at, result);
    if (suspended == EsCallResult::NoMemory) return EsPutResult::NoMemory;
    // The engine receives the suspended state through `value` and brings it back as `restart`.
    value = result;
    return EsPutResult::Suspend;
  };
  if (at.in_removal) {
    const EsCallResult removed = RemoveAllChildren(call, result, TakeNested(state));
    if (removed == EsCallResult::Restart) return suspend();
    if (removed == EsCallResult::NoMemory) return EsPutResult::NoMemory;
    if (removed == EsCallResult::Exception) {
      value = result;
      return EsPutResult::Exception;
    }
    // Cleared so that a later suspension resumes among the insertions. Otherwise the resumed call
    // would remove the text nodes that it had already put in.
    at.in_removal = false;
  }
  // The piece whose insertion was suspended is completed first. `offset` already lies behind it,
  // so the loop below goes on with the next piece and does not insert this one twice.
  if (DomRestartState* insertion = TakeNested(state); insertion && at.inserting) {
    const EsCallResult inserted = InsertBefore(*at.inserting, nullptr, call, result, insertion);
    if (inserted == EsCallResult::Restart) return suspend();
    if (inserted != EsCallResult::Value) return DomCallToPutResult(inserted);
  }
  // A text of 70000 units becomes three nodes of 32000, 32000 and 6000 units. An empty text makes
  // no node at all, so the element is simply left without children.
  while (at.offset < at.text.size()) {
    const WideView piece = WideView(at.text).substr(at.offset, kTextContentPiece);
    at.offset += piece.size();
    DomText* node = nullptr;
    if (const Status status = DomText::Make(*this, piece, node); IsError(status))
      return DomOnlyMemory(status, DomPassOver::NothingToDo).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
    // Noted before the insertion, because a suspension saves `at` and the resumed call needs to
    // know which node it was inserting.
    at.inserting = node;
    const EsCallResult inserted = InsertBefore(*node, nullptr, call, result, nullptr);
    if (inserted == EsCallResult::Restart) return suspend();
    if (inserted != EsCallResult::Value) {
      if (inserted == EsCallResult::Exception) value = result;
      return DomCallToPutResult(inserted);
    }
  }
  return EsPutResult::Done;
}

// normalize(): merges adjacent texts and drops empty ones. Each removal may wait for listeners; the walk then goes
// on from the node it stood at, or from the start when that node has left the normalised subtree.
EsCallResult DomNode::Normalize(const DomCall& call, EsExportedValue& result, DomRestartState* resume) {
  NormalizeState* state = DomStateOf<NormalizeProgress>(resume);
  HtmlElement* top = type_ == DomNodeType::Element ? tree_element_ : GetChildContainer();
  if (!top) return EsCallResult::Value;
  // `current` is where the walk goes on; `parent` and `removed` the removal that makes it wait.
  const auto suspend = [&](DomNode* current, DomNode* parent, DomNode* removed) {
    return DomSuspendCall(call, state, {this, current, parent, removed}, result);
  };
  // The removal that made the walk wait is finished before the walk goes on, since the node is
  // still in the tree until then.
  if (DomRestartState* nested = TakeNested(state)) {
    DomNode* parent = state->progress.removing_parent;
    DomNode* removed = state->progress.removing;
    const EsCallResult again =
        parent && removed ? parent->RemoveChild(*removed, call, result, nested) : EsCallResult::Value;
    if (again == EsCallResult::Restart) return suspend(state->progress.current, parent, removed);
    // An exception is let pass: a listener may have moved the node away, which makes the repeated
    // removal throw NotFound, and the rest of the subtree can still be normalised.
    if (again != EsCallResult::Value && again != EsCallResult::Exception) return again;
  }
  HtmlElement* start = top->NextActual();
  DomNode* resumed = state ? state->progress.current : nullptr;
  if (resumed && resumed->GetTreeElement() && top->IsAncestorOf(resumed->GetTreeElement()))
    start = resumed->GetTreeElement();
  // The first element behind the subtree. It is outside and is not removed by this walk, so it
  // serves as the stopping mark; when it is null the walk runs to the end of the tree.
  const HtmlElement* end = top->NextSiblingOrAncestorActual();
  for (HtmlElement* element = start; element && element != end;) {
    // CDATA sections are neither merged nor dropped, and they separate the texts around them:
    // text, CDATA, text stays three nodes.
    if (!element->IsTextOrGroup() || element->IsCdata()) {
      element = element->NextActual();
      continue;
    }
    DomNode* node = nullptr;
    if (RanOutOfMemory(NodeForElement(*element, node))) return EsCallResult::NoMemory;
    DomNode* parent = nullptr;
    if (RanOutOfMemory(node->GetParentNode(parent))) return EsCallResult::NoMemory;
    if (!parent) break;
    HtmlElement* following = element->NextSiblingActual();
    if (GetDomTextContent(*element).empty()) {
      // Looked up before the removal, since an unlinked element no longer leads to what came after
      // it.
      HtmlElement* after = element->NextSiblingOrAncestorActual();
      const EsCallResult removed = parent->RemoveChild(*node, call, result, nullptr);
      // The empty node is about to leave the tree and cannot mark a position, so its parent is
      // remembered as the place to go on from.
      if (removed == EsCallResult::Restart) return suspend(parent, parent, node);
      if (removed != EsCallResult::Value) return removed;
      element = after;
      continue;
    }
    if (following && following->IsTextOrGroup() && !following->IsCdata()) {
      // The whole run is gathered first, so that the first text changes once. With the texts a, b,
      // an empty one and c, `merged` is bc, the first text becomes abc, and the other three nodes
      // are removed.
      WideString merged;
      for (HtmlElement* sibling = following; sibling && sibling->IsTextOrGroup() && !sibling->IsCdata();
           sibling = sibling->NextSiblingActual())
        merged += GetDomTextContent(*sibling);
      auto& text = static_cast<DomCharacterData&>(*node);
      if (const Status status = text.AppendData(merged, call.Caller(), CallingThread(call)); IsError(status))
        return DomFailedAnswer(status);
      // The next sibling is read again on each round, because the removal of one brings the one
      // behind it into its place.
      while ((following = element->NextSiblingActual()) && following->IsTextOrGroup() && !following->IsCdata()) {
        DomNode* sibling = nullptr;
        if (RanOutOfMemory(NodeForElement(*following, sibling))) return EsCallResult::NoMemory;
        const EsCallResult removed = parent->RemoveChild(*sibling, call, result, nullptr);
        if (removed == EsCallResult::Restart) return suspend(node, parent, sibling);
        if (removed != EsCallResult::Value) return removed;
      }
    }
    // Steps over anything below a text group, whose content has been treated as one text.
    element = element->NextSiblingOrAncestorActual();
  }
  // Clears what the removals left behind, be it a removed node or an exception that was let pass.
  result = std::monostate();
  return EsCallResult::Value;
}

// The methods that scripts call. The tree changes answer the engine themselves, with the node in their result.

namespace {

/// The child that a tree change answers with, or its failure.
DomResult<DomNode*> Changed(EsCallResult answer, EsExportedValue& result, DomNode& node) {
  // A suspension or an exception leaves through this line with `result`; only a completed change
  // gets as far as answering with the node.
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, result));
  return &node;
}

}  // namespace

// DOM Level 3 Core §1.4, Node.insertBefore and Node.appendChild.
DomResult<DomNode*> DomNode::insertBefore(const DomCall& call, DomNode& child, DomNode* reference) {
  EsExportedValue result;
  return Changed(InsertBefore(child, reference, call, result, nullptr), result, child);
}

DomResult<DomNode*> DomNode::appendChild(const DomCall& call, DomNode& child) {
  // No reference means behind the last child, so both methods share one path and one kind of saved
  // state.
  return insertBefore(call, child, nullptr);
}

DomResult<DomNode*> DomNode::ResumeInsertBefore(const DomCall& call, DomRestartOf<InsertBeforeProgress>& state) {
  // A copy, because a further suspension may write new progress into the same state while the call
  // runs, and the child is still needed for the answer.
  const InsertBeforeProgress at = state.progress;
  EsExportedValue result;
  return Changed(at.parent->InsertBefore(*at.child, at.reference, call, result, &state), result, *at.child);
}

DomResult<DomNode*> DomNode::removeChild(const DomCall& call, DomNode& child) {
  EsExportedValue result;
  return Changed(RemoveChild(child, call, result, nullptr), result, child);
}

DomResult<DomNode*> DomNode::ResumeRemoveChild(const DomCall& call, DomRestartOf<RemoveChildProgress>& state) {
  const RemoveChildProgress at = state.progress;
  EsExportedValue result;
  return Changed(at.parent->RemoveChild(*at.child, call, result, &state), result, *at.child);
}

DomResult<DomNode*> DomNode::replaceChild(const DomCall& call, DomNode& child, DomNode& old_child) {
  EsExportedValue result;
  // The answer is the node that was taken out, not the one put in its place.
  return Changed(ReplaceChild(child, old_child, call, result, nullptr), result, old_child);
}

DomResult<DomNode*> DomNode::ResumeReplaceChild(const DomCall& call, DomRestartOf<ReplaceChildProgress>& state) {
  const ReplaceChildProgress at = state.progress;
  EsExportedValue result;
  return Changed(at.parent->ReplaceChild(*at.child, *at.old_child, call, result, &state), result, *at.old_child);
}

DomResult<void> DomNode::normalize(const DomCall& call) {
  EsExportedValue result;
  return DomFromAnswer(Normalize(call, result, nullptr), result);
}

DomResult<void> DomNode::ResumeNormalize(const DomCall& call, DomRestartOf<NormalizeProgress>& state) {
  EsExportedValue result;
  // The saved node is the one on which normalize was called, so the walk covers the same subtree
  // as before.
  return DomFromAnswer(state.progress.node->Normalize(call, result, &state), result);
}

}  // namespace torvi
