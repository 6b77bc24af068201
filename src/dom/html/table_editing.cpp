// The table classes: their collections and row and cell indexes, the parts that scripts read, set, create and
// delete, and the row and cell editing methods. Every change is a node operation, which may wait and resume.

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/html/html_prototypes.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"

namespace torvi {
namespace {

/// The private slots of the table collections.

using TableEditState = DomRestartOf<TableEditProgress>;
using EditStep = TableEditProgress::Step;

// KeepNested must come first: `result` still holds what the waiting node operation left there, and
// Suspend then writes this edit's own state object over it. The other way round, the inner
// operation could not be resumed.
EsCallResult SuspendWith(TableEditState& state, EsExportedValue& result) {
  state.KeepNested(result);
  return DomCall::Suspend(result, *state.GetEngineObject());
}

/// A new edit's state, in the caller's runtime; null when memory runs out.
TableEditState* NewEdit(const DomCall& call, DomHTMLElement& element, const TableEditProgress& edit) {
  // The caller's runtime is preferred, with the element's own as the fallback. When there is
  // neither, the state is null as well, and callers report that as running out of memory.
  DomRuntime* runtime = call.Caller() ? call.Caller() : element.GetDomRuntime();
  TableEditState* state = runtime ? DomObject::BindPlain(std::make_unique<TableEditState>(), *runtime) : nullptr;
  if (state) state->progress = edit;
  return state;
}

// Serves as a plain test and is also passed to IndexInAncestor as its owner test, so it must keep
// the signature of a plain function.
bool IsSection(const HtmlElement& element) {
  return element.IsMatchingType(ElementType::Thead) || element.IsMatchingType(ElementType::Tbody) ||
         element.IsMatchingType(ElementType::Tfoot);
}

bool IsCell(const HtmlElement& element) {
  return element.IsMatchingType(ElementType::Td) || element.IsMatchingType(ElementType::Th);
}

/// The position of `element` in the collection, or -1.
int IndexIn(DomHTMLCollection& collection, const HtmlElement& element) {
  // Elements are compared by address, so the result is the zero-based place of this very element.
  // The search is linear and reads the length once, which holds because nothing in the loop
  // changes the tree.
  const size_t length = collection.Length();
  for (size_t i = 0; i < length; ++i)
    if (collection.Item(i) == &element) return static_cast<int>(i);
  return -1;
}

/// The parts of a table, in the order they stand in it.
constexpr ElementType kParts[] = {ElementType::Caption, ElementType::Thead, ElementType::Tfoot};

/// The part that a new part of `type` goes before: the first of the parts that follow it, else the first TBODY.
HtmlElement* PlaceOfPart(const HtmlElement& table, ElementType type) {
  // Turns true once the loop passes `type` in kParts, so that just the kinds after it are
  // searched. For a caption that means THEAD, then TFOOT, then TBODY; for a TFOOT nothing follows
  // in kParts and the TBODY search below decides.
  bool after = false;
  for (const ElementType part : kParts) {
    if (part == type) {
      after = true;
      continue;
    }
    if (!after) continue;
    for (HtmlElement* child = table.FirstChildActual(); child; child = child->NextSiblingActual())
      if (child->IsMatchingType(part)) return child;
  }
  for (HtmlElement* child = table.FirstChildActual(); child; child = child->NextSiblingActual())
    if (child->IsMatchingType(ElementType::Tbody)) return child;
  // Null is a valid answer and not a failure: the new part is then inserted with no reference
  // node, which puts it last.
  return nullptr;
}

}  // namespace

// Looks at direct children and not at deeper descendants, so the parts of a nested table are not
// found. The count `n` drops just on children of the right type, because && skips the decrement
// for others: 0 gives the first match and 1 the second.
HtmlElement* DomHTMLElement::FindChildOfType(ElementType type, int n) const {
  const HtmlElement* element = GetTreeElement();
  if (!element) return nullptr;
  for (HtmlElement* child = element->FirstChildActual(); child; child = child->NextSiblingActual())
    if (child->IsMatchingType(type) && n-- == 0) return child;
  return nullptr;
}

Status DomHTMLElement::CreateElement(WideView tag, DomNode*& node) {
  DomDocument* document = GetOwnerDocument();
  DomEnvironment* environment = GetEnvironment();
  if (!document || !environment) return STATUS_ERROR;
  // The unique_ptr owns the new element until its node object exists, so an error from
  // GetNodeObjectWithOwner frees it on return. The release must stay after that call; released
  // earlier, the element would leak on failure.
  std::unique_ptr<HtmlElement> element = DomCreateElement(GetDocumentContext(), tag, NamespaceIndex::Html);
  if (!element) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*element, document, node));
  static_cast<void>(element.release());
  node->SetKeepAlive();
  return STATUS_OK;
}

EsGetResult DomHTMLElement::GetTableCollection(DomPrivateSlot slot, CollectionKind kind, EsExportedValue* value) {
  // A null `value` asks whether the property exists, so the answer comes without making a
  // collection.
  if (!value) return EsGetResult::Found;
  DomHTMLCollection* collection = nullptr;
  // Running out of memory is the one failure told apart here. After another error `collection` may
  // still be null, hence the test on the next line.
  if (RanOutOfMemory(DomHTMLCollection::Make(*this, slot, this, kind, collection))) return EsGetResult::NoMemory;
  return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
}

// Walks up from the parent to the nearest ancestor that `is_owner` accepts and looks the element
// up in that ancestor's collection. Gives -1 when there is no such ancestor, the element is not in
// the collection or an object cannot be made, and -2 when `stop_at_table` is set and a table comes
// before the owner.
int DomHTMLElement::IndexInAncestor(bool (*is_owner)(const HtmlElement&), bool stop_at_table, DomPrivateSlot slot,
                                    CollectionKind kind) {
  HtmlElement* element = GetTreeElement();
  for (HtmlElement* ancestor = element ? element->ParentActual() : nullptr; ancestor;
       ancestor = ancestor->ParentActual()) {
    if (stop_at_table && ancestor->IsMatchingType(ElementType::Table) && !is_owner(*ancestor)) return -2;
    if (!is_owner(*ancestor)) continue;
    DomNode* owner = nullptr;
    if (IsError(NodeForElement(*ancestor, owner)) || !owner) return -1;
    // Uses the slot and kind that GetTableProperty uses for the same owner, so an index read by a
    // script matches the place in the collection that the script sees.
    DomHTMLCollection* collection = nullptr;
    if (IsError(DomHTMLCollection::Make(*owner, slot, owner, kind, collection)) || !collection) return -1;
    const int index = IndexIn(*collection, *element);
    // For rows the nearest owner settles the answer, even when it is -1. For cells, a row whose
    // collection lacks the element is passed over and the walk goes on to the next row further up.
    if (index >= 0 || kind != CollectionKind::Cells) return index;
  }
  return -1;
}

EsGetResult DomHTMLElement::GetTableProperty(DomAtom atom, EsExportedValue* value) {
  const HtmlElement* element = GetTreeElement();
  if (!element) return EsGetResult::NotFound;
  constexpr auto kRows = DomPrivateSlot::Rows;
  constexpr auto kCells = DomPrivateSlot::Cells;
  // These lambdas capture nothing, which is what lets them convert to the function pointer that
  // IndexInAncestor takes.
  const auto is_table = [](const HtmlElement& e) { return e.IsMatchingType(ElementType::Table); };
  const auto is_row = [](const HtmlElement& e) { return e.IsMatchingType(ElementType::Tr); };
  if (element->IsMatchingType(ElementType::Table)) {
    switch (atom) {
      case DomAtom::Caption: return GetNodeResult(FindChildOfType(ElementType::Caption), value);
      case DomAtom::THead: return GetNodeResult(FindChildOfType(ElementType::Thead), value);
      case DomAtom::TFoot: return GetNodeResult(FindChildOfType(ElementType::Tfoot), value);
      case DomAtom::Rows: return GetTableCollection(kRows, CollectionKind::Rows, value);
      case DomAtom::Cells: return GetTableCollection(kCells, CollectionKind::Cells, value);
      case DomAtom::TBodies: return GetTableCollection(DomPrivateSlot::TBodies, CollectionKind::TBodies, value);
      default: return EsGetResult::NotFound;
    }
  }
  if (IsSection(*element) && atom == DomAtom::Rows) return GetTableCollection(kRows, CollectionKind::Rows, value);
  if (element->IsMatchingType(ElementType::Tr)) {
    switch (atom) {
      case DomAtom::Cells: return GetTableCollection(kCells, CollectionKind::Cells, value);
      case DomAtom::RowIndex: return FoundNumber(value, IndexInAncestor(is_table, false, kRows, CollectionKind::Rows));
      case DomAtom::SectionRowIndex: {
        // A row directly under a TABLE meets the table before a section and gets -2. Its index is
        // then taken among the rows of the whole table, so -2 itself is not handed to scripts.
        const int in_section = IndexInAncestor(IsSection, true, kRows, CollectionKind::Rows);
        if (in_section != -2) return FoundNumber(value, in_section);
        return FoundNumber(value, IndexInAncestor(is_table, false, kRows, CollectionKind::Rows));
      }
      default: return EsGetResult::NotFound;
    }
  }
  if (IsCell(*element) && atom == DomAtom::CellIndex)
    return FoundNumber(value, IndexInAncestor(is_row, false, kCells, CollectionKind::Cells));
  return EsGetResult::NotFound;
}

// An empty optional means that the name is not a table property of this element, whereas
// NotHandled is a definite answer, given for the cells of a table. Writing a read-only collection
// or index raises NoModificationAllowed.
std::optional<EsPutResult> DomHTMLElement::PutTableProperty(DomAtom atom, EsExportedValue& value,
                                                            const EsHostAccess& access) {
  const HtmlElement* element = GetTreeElement();
  if (!element) return std::nullopt;
  // Captures by reference because the exception is delivered through `value`, the caller's own
  // variable.
  const auto read_only = [&] { return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value); };
  if (element->IsMatchingType(ElementType::Table)) {
    switch (atom) {
      case DomAtom::Caption: return SetChildPart(ElementType::Caption, value, access, nullptr);
      case DomAtom::THead: return SetChildPart(ElementType::Thead, value, access, nullptr);
      case DomAtom::TFoot: return SetChildPart(ElementType::Tfoot, value, access, nullptr);
      case DomAtom::Rows:
      case DomAtom::TBodies: return read_only();
      case DomAtom::Cells: return EsPutResult::NotHandled;
      default: return std::nullopt;
    }
  }
  if (IsSection(*element) && atom == DomAtom::Rows) return read_only();
  if (element->IsMatchingType(ElementType::Tr) &&
      (atom == DomAtom::Cells || atom == DomAtom::RowIndex || atom == DomAtom::SectionRowIndex))
    return read_only();
  if (IsCell(*element) && atom == DomAtom::CellIndex) return read_only();
  return std::nullopt;
}

// Serves both the first put and its continuation. With a null `restart` the value is checked and a
// new edit begins; with a saved state the edit goes on and `value` is not checked again.
EsPutResult DomHTMLElement::SetChildPart(ElementType type, EsExportedValue& value, const EsHostAccess& access,
                                         const EsExportedValue* restart) {
  const EsHostCall host_call{&access.caller, access.receiver, {}, restart};
  const DomCall call(this, host_call);
  EsExportedValue result;
  EsCallResult outcome;
  if (auto* state = call.RestartState<TableEditState>()) {
    outcome = ResumeTableEdit(call, *state, result);
  } else {
    // Each step guards the next: the kind test makes the cast to DomNode valid, and the type test
    // keeps, say, a TBODY from being set as the caption. A value that yields no element also ends
    // in HierarchyRequest.
    DomObject* object = DomObject::FromEngineObject(AsObject(value));
    HtmlElement* part =
        object && object->Is(DomKind::HtmlElement) ? static_cast<DomNode*>(object)->GetTreeElement() : nullptr;
    if (!part || !part->IsMatchingType(type)) return PutThrowDomException(DomExceptionCode::HierarchyRequest, value);
    outcome = InsertPart(call, *static_cast<DomNode*>(object), type, result);
  }
  switch (outcome) {
    // On success the node operation's answer is dropped and `value` stays as the script gave it.
    // On suspension or an exception `value` must be overwritten, since it carries the state object
    // or the exception out.
    case EsCallResult::Value: return EsPutResult::Done;
    case EsCallResult::Restart: value = result; return EsPutResult::Suspend;
    case EsCallResult::NoMemory: return EsPutResult::NoMemory;
    case EsCallResult::Exception: value = result; return EsPutResult::Exception;
    default: return EsPutResult::NotHandled;
  }
}

// Chooses the edit by what the table holds: an existing part of the type is replaced, otherwise
// the new one is inserted before the node from PlaceOfPart. The tree is changed in
// ResumeTableEdit, not here.
EsCallResult DomHTMLElement::InsertPart(const DomCall& call, DomNode& part, ElementType type, EsExportedValue& result) {
  HtmlElement* element = GetTreeElement();
  if (!element) return EsCallResult::Value;
  DomNode* old_part = nullptr;
  if (HtmlElement* existing = FindChildOfType(type))
    if (RanOutOfMemory(NodeForElement(*existing, old_part))) return EsCallResult::NoMemory;
  DomNode* reference = nullptr;
  // Body is not in kParts, so PlaceOfPart would go straight to its TBODY search. The test avoids
  // that and leaves the reference null, which means the end.
  if (!old_part && type != ElementType::Body)
    if (HtmlElement* place = PlaceOfPart(*element, type))
      if (RanOutOfMemory(NodeForElement(*place, reference))) return EsCallResult::NoMemory;
  // The fourth field has two meanings: for Replace it is the child to take out, for Insert the
  // child to go before, where null means the end.
  TableEditState* state = NewEdit(call, *this,
                                  old_part ? TableEditProgress{EditStep::Replace, this, &part, old_part}
                                           : TableEditProgress{EditStep::Insert, this, &part, reference});
  if (!state) return EsCallResult::NoMemory;
  return ResumeTableEdit(call, *state, result);
}

// Runs an edit from wherever `state` says it stands, so a first run and a resumed one share this
// path. On a first run there is no nested state and the node operation starts afresh; on a resumed
// one the nested state lets that operation continue.
EsCallResult DomHTMLElement::ResumeTableEdit(const DomCall& call, DomRestartOf<TableEditProgress>& state,
                                             EsExportedValue& result) {
  DomRestartState* nested = state.TakeNested<DomRestartState>();
  TableEditProgress& at = state.progress;
  // Inserting a row into a table without a section takes two node operations, and either may
  // suspend. The progress tells which one to go back to.
  if (at.step == EditStep::InsertSectionThenRow) {
    const EsCallResult inserted = at.parent->InsertBefore(*at.node, at.reference, call, result, nested);
    if (inserted == EsCallResult::Restart) return SuspendWith(state, result);
    if (inserted != EsCallResult::Value) return inserted;
    // The nested state belonged to the section's insertion, which is done. The row's insertion is
    // a new operation and must not be given it.
    nested = nullptr;
    // Records that the section is in place, so a later resume does not insert it twice.
    // {InsertSectionThenRow, table, tbody, tfoot, tr} becomes {Insert, tbody, tr, null}. The right
    // side is built in full before it is assigned, so reading `at` while replacing it is sound.
    at = {EditStep::Insert, at.node, at.row, nullptr, nullptr, at.answers_nothing};
  }
  EsCallResult outcome;
  switch (at.step) {
    case EditStep::Replace: outcome = at.parent->ReplaceChild(*at.node, *at.reference, call, result, nested); break;
    case EditStep::Remove: outcome = at.parent->RemoveChild(*at.node, call, result, nested); break;
    default: outcome = at.parent->InsertBefore(*at.node, at.reference, call, result, nested); break;
  }
  // The state keeps its step, so the next resume comes back to this same operation with the nested
  // state saved here.
  if (outcome == EsCallResult::Restart) return SuspendWith(state, result);
  // removeChild answers the removed node. An edit marked `answers_nothing` swaps that for an empty
  // value, but just on success, so that an exception still gets through.
  if (outcome == EsCallResult::Value && at.answers_nothing) result = std::monostate();
  return outcome;
}

// The methods. Each does nothing for an element that has left its tree, and each edit may wait for listeners.

namespace {

/// What an edit answers, or its answer other than a value.
DomResult<EsExportedValue> EditAnswer(EsCallResult answer, EsExportedValue& value) {
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, value));
  return value;
}

/// A collection of the element's rows or cells, made on first use.
DomResult<DomHTMLCollection*> CollectionOf(EsGetResult got, const EsExportedValue& value) {
  if (got == EsGetResult::NoMemory) return DomFailure::NoMemory();
  auto* collection = static_cast<DomHTMLCollection*>(DomObject::FromEngineObject(AsObject(value)));
  // A value without an object behind it is reported as memory running out, so callers can use the
  // pointer without a null test.
  if (!collection) return DomFailure::NoMemory();
  return collection;
}

/// The node object of an element; a failure for one that cannot be made.
DomResult<DomNode*> NodeOf(DomNode& owner, HtmlElement& element) {
  DomNode* node = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(owner.NodeForElement(element, node)));
  if (!node) return DomFailure::NoMemory();
  return node;
}

}  // namespace

// Starts an edit. The progress goes into a state object and not onto the stack, because the edit
// may suspend and outlive this call.
DomResult<EsExportedValue> DomHTMLElement::RunTableEdit(const DomCall& call, const TableEditProgress& edit) {
  TableEditState* state = NewEdit(call, *this, edit);
  if (!state) return DomFailure::NoMemory();
  EsExportedValue value;
  const EsCallResult answer = ResumeTableEdit(call, *state, value);
  return EditAnswer(answer, value);
}

// Continues an edit that was suspended, with the state made when it began, and turns its answer
// into a result just as RunTableEdit does.
DomResult<EsExportedValue> DomHTMLElement::ResumeTableChange(const DomCall& call,
                                                             DomRestartOf<TableEditProgress>& state) {
  EsExportedValue value;
  const EsCallResult answer = ResumeTableEdit(call, state, value);
  return EditAnswer(answer, value);
}

// `which` indexes both kNames and kParts, so the two lists must keep the same order and it must be
// 0, 1 or 2. A part already there is returned without any change to the tree.
DomResult<EsExportedValue> DomHTMLElement::CreateTablePart(const DomCall& call, size_t which) {
  if (!GetTreeElement()) return EsExportedValue();
  static constexpr std::u16string_view kNames[] = {u"caption", u"thead", u"tfoot"};
  const ElementType type = kParts[which];
  if (HtmlElement* existing = FindChildOfType(type)) {
    EsExportedValue object;
    DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(ObjectForElement(existing, object)));
    return object;
  }
  DomNode* part = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(CreateElement(kNames[which], part)));
  EsExportedValue value;
  // No part of this type exists at this point, so InsertPart takes its insert path and the answer
  // is the new part.
  const EsCallResult answer = InsertPart(call, *part, type, value);
  return EditAnswer(answer, value);
}

DomResult<EsExportedValue> DomHTMLElement::DeleteTablePart(const DomCall& call, size_t which) {
  if (!GetTreeElement()) return EsExportedValue();
  HtmlElement* existing = FindChildOfType(kParts[which]);
  // Deleting a part that the table does not have is no error and gives an empty value.
  if (!existing) return EsExportedValue();
  DomResult<DomNode*> part = NodeOf(*this, *existing);
  if (!part.ok()) return part.failure();
  // The delete methods give nothing back.
  return RunTableEdit(call, {EditStep::Remove, this, part.value(), nullptr, nullptr, true});
}

DomResult<EsExportedValue> DomHTMLElement::createCaption(const DomCall& call) { return CreateTablePart(call, 0); }
DomResult<EsExportedValue> DomHTMLElement::createTHead(const DomCall& call) { return CreateTablePart(call, 1); }
DomResult<EsExportedValue> DomHTMLElement::createTFoot(const DomCall& call) { return CreateTablePart(call, 2); }
DomResult<EsExportedValue> DomHTMLElement::deleteCaption(const DomCall& call) { return DeleteTablePart(call, 0); }
DomResult<EsExportedValue> DomHTMLElement::deleteTHead(const DomCall& call) { return DeleteTablePart(call, 1); }
DomResult<EsExportedValue> DomHTMLElement::deleteTFoot(const DomCall& call) { return DeleteTablePart(call, 2); }

// Works for a table and for a section. In a section the new row's parent is the section itself; in
// a table it depends on the rows already there, since these may sit in different sections.
DomResult<EsExportedValue> DomHTMLElement::InsertRow(const DomCall& call, int index, bool in_table) {
  if (!GetTreeElement()) return EsExportedValue();
  EsExportedValue rows_value;
  const EsGetResult got = GetTableCollection(DomPrivateSlot::Rows, CollectionKind::Rows, &rows_value);
  DomResult<DomHTMLCollection*> found = CollectionOf(got, rows_value);
  if (!found.ok()) return found.failure();
  DomHTMLCollection& rows = *found.value();
  const int count = static_cast<int>(rows.Length());
  // Checked before the row is created, so a bad index leaves nothing behind. With 3 rows, -1 to 3
  // are accepted, and both -1 and 3 mean the end.
  if (index < -1 || index > count) return DomExceptionCode::IndexSize;

  DomNode* row = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(CreateElement(u"tr", row)));
  const bool at_end = index == -1 || index == count;
  if (!in_table) {
    DomNode* reference = nullptr;
    if (!at_end) {
      // Not being at the end means 0 <= index < count, so Item has a row to give and can be
      // dereferenced.
      DomResult<DomNode*> near = NodeOf(*this, *rows.Item(index));
      if (!near.ok()) return near.failure();
      reference = near.value();
    }
    return RunTableEdit(call, {EditStep::Insert, this, row, reference});
  }
  // With no rows there is no neighbour to take a parent from. The row goes to the end of the first
  // TBODY, or into a new TBODY placed before the TFOOT, or last when there is no TFOOT.
  if (count == 0) {
    if (HtmlElement* existing = FindChildOfType(ElementType::Tbody)) {
      DomResult<DomNode*> body = NodeOf(*this, *existing);
      if (!body.ok()) return body.failure();
      return RunTableEdit(call, {EditStep::Insert, body.value(), row, nullptr});
    }
    DomNode* body = nullptr;
    DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(CreateElement(u"tbody", body)));
    DomNode* foot = nullptr;
    if (HtmlElement* existing = FindChildOfType(ElementType::Tfoot)) {
      DomResult<DomNode*> found_foot = NodeOf(*this, *existing);
      if (!found_foot.ok()) return found_foot.failure();
      foot = found_foot.value();
    }
    // The fifth field carries the row until the section is in; ResumeTableEdit then inserts it as
    // the section's child.
    return RunTableEdit(call, {EditStep::InsertSectionThenRow, this, body, foot, row});
  }
  // The neighbour decides which section receives the row. With 2 rows, index 2 takes the last row
  // and appends to its parent, while index 1 takes the second row and inserts before it.
  DomResult<DomNode*> near_row = NodeOf(*this, *rows.Item(at_end ? count - 1 : index));
  if (!near_row.ok()) return near_row.failure();
  DomNode* parent = nullptr;
  // The parent has to be asked for, as it may be a section or the table. The reference node must
  // be a child of the node inserted into, or the insertion fails.
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(near_row.value()->GetParentNode(parent)));
  if (!parent) return EsExportedValue();
  return RunTableEdit(call, {EditStep::Insert, parent, row, at_end ? nullptr : near_row.value()});
}

// A table's index may be left out, and then means the end.
DomResult<EsExportedValue> DomHTMLElement::TableInsertRow(const DomCall& call, std::optional<double> index) {
  return InsertRow(call, index ? SaturateCast<int>(*index) : -1, true);
}

DomResult<EsExportedValue> DomHTMLElement::SectionInsertRow(const DomCall& call, double index) {
  return InsertRow(call, SaturateCast<int>(index), false);
}

// The shared deletion for table rows, section rows and cells. `line` picks the collection and
// tells how the parent of the removed node is found.
DomResult<EsExportedValue> DomHTMLElement::DeleteLine(const DomCall& call, double given, DeletedLine line) {
  if (!GetTreeElement()) return EsExportedValue();
  const bool cells = line == DeletedLine::Cell;
  EsExportedValue collection_value;
  const EsGetResult got = cells ? GetTableCollection(DomPrivateSlot::Cells, CollectionKind::Cells, &collection_value)
                                : GetTableCollection(DomPrivateSlot::Rows, CollectionKind::Rows, &collection_value);
  DomResult<DomHTMLCollection*> found = CollectionOf(got, collection_value);
  if (!found.ok()) return found.failure();
  DomHTMLCollection& collection = *found.value();
  const int count = static_cast<int>(collection.Length());
  int index = SaturateCast<int>(given);
  // -1 means the last line. In an empty collection it becomes 0 - 1 = -1 again and the next test
  // raises IndexSize, so deleting from nothing is an error here.
  if (index == -1) index = count - 1;
  if (index < 0 || index >= count) return DomExceptionCode::IndexSize;
  DomResult<DomNode*> removed = NodeOf(*this, *collection.Item(index));
  if (!removed.ok()) return removed.failure();
  DomNode* parent = this;
  // A row of a table may be a child of one of its sections, and removeChild needs the real parent.
  // For the other two kinds the parent is this element.
  if (line == DeletedLine::TableRow)
    DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(removed.value()->GetParentNode(parent)));
  if (!parent) return EsExportedValue();
  return RunTableEdit(call, {EditStep::Remove, parent, removed.value(), nullptr});
}

DomResult<EsExportedValue> DomHTMLElement::TableDeleteRow(const DomCall& call, double index) {
  return DeleteLine(call, index, DeletedLine::TableRow);
}

DomResult<EsExportedValue> DomHTMLElement::SectionDeleteRow(const DomCall& call, double index) {
  return DeleteLine(call, index, DeletedLine::SectionRow);
}

DomResult<EsExportedValue> DomHTMLElement::deleteCell(const DomCall& call, double index) {
  return DeleteLine(call, index, DeletedLine::Cell);
}

// Finds the place by walking the row's content and not through its cells collection. An index of
// -1 skips the walk and leaves the reference null, so the cell goes last.
DomResult<EsExportedValue> DomHTMLElement::insertCell(const DomCall& call, double given) {
  HtmlElement* tree_row = GetTreeElement();
  if (!tree_row) return EsExportedValue();
  const int index = SaturateCast<int>(given);
  if (index < -1) return DomExceptionCode::IndexSize;
  HtmlElement* reference = nullptr;
  if (index >= 0) {
    int number = 0;
    bool found = false;
    // The walk can step past the end of the row, so IsAncestorOf ends it at the first node
    // outside.
    for (HtmlElement* node = tree_row->FirstChildActual(); node && tree_row->IsAncestorOf(node);) {
      if (IsCell(*node)) {
        if (number++ == index) {
          reference = node;
          found = true;
          break;
        }
        // Moves on past the cell's content, so the cells of a table nested inside it are not
        // counted. Nodes that are not cells are entered instead.
        node = node->NextSiblingOrAncestorActual();
      } else {
        node = node->NextActual();
      }
    }
    // Without a match `number` is the count of cells. In a row of 2, index 2 equals it and
    // appends, while index 3 raises IndexSize. `found` is needed because a match has already
    // raised `number` to index + 1.
    if (!found && index != number) return DomExceptionCode::IndexSize;
  }
  DomNode* cell = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(CreateElement(u"td", cell)));
  DomNode* reference_node = nullptr;
  if (reference) {
    DomResult<DomNode*> found = NodeOf(*this, *reference);
    if (!found.ok()) return found.failure();
    reference_node = found.value();
  }
  return RunTableEdit(call, {EditStep::Insert, this, cell, reference_node});
}

}  // namespace torvi
