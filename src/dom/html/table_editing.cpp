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

EsCallResult SuspendWith(TableEditState& state, EsExportedValue& result) {
  state.KeepNested(result);
  return DomCall::Suspend(result, *state.GetEngineObject());
}

/// A new edit's state, in the caller's runtime; null when memory runs out.
TableEditState* NewEdit(const DomCall& call, DomHTMLElement& element, const TableEditProgress& edit) {
  DomRuntime* runtime = call.Caller() ? call.Caller() : element.GetDomRuntime();
  TableEditState* state = runtime ? DomObject::BindPlain(std::make_unique<TableEditState>(), *runtime) : nullptr;
  if (state) state->progress = edit;
  return state;
}

bool IsSection(const HtmlElement& element) {
  return element.IsMatchingType(ElementType::Thead) || element.IsMatchingType(ElementType::Tbody) ||
         element.IsMatchingType(ElementType::Tfoot);
}

bool IsCell(const HtmlElement& element) {
  return element.IsMatchingType(ElementType::Td) || element.IsMatchingType(ElementType::Th);
}

/// The position of `element` in the collection, or -1.
int IndexIn(DomHTMLCollection& collection, const HtmlElement& element) {
  const size_t length = collection.Length();
  for (size_t i = 0; i < length; ++i)
    if (collection.Item(i) == &element) return static_cast<int>(i);
  return -1;
}

/// The parts of a table, in the order they stand in it.
constexpr ElementType kParts[] = {ElementType::Caption, ElementType::Thead, ElementType::Tfoot};

/// The part that a new part of `type` goes before: the first of the parts that follow it, else the first TBODY.
HtmlElement* PlaceOfPart(const HtmlElement& table, ElementType type) {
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
  return nullptr;
}

EsCallResult ThrowIndexSize(DomNode& node, EsExportedValue& result) {
  return node.CallThrowDomException(DomExceptionCode::IndexSize, result);
}

}  // namespace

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
  std::unique_ptr<HtmlElement> element = DomCreateElement(GetDocumentContext(), tag, NamespaceIndex::Html);
  if (!element) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*element, document, node));
  static_cast<void>(element.release());
  node->SetKeepAlive();
  return STATUS_OK;
}

EsGetResult DomHTMLElement::GetTableCollection(DomPrivateSlot slot, CollectionKind kind, EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  DomHTMLCollection* collection = nullptr;
  if (RanOutOfMemory(DomHTMLCollection::Make(*this, slot, this, kind, collection))) return EsGetResult::NoMemory;
  return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
}

int DomHTMLElement::IndexInAncestor(bool (*is_owner)(const HtmlElement&), bool stop_at_table, DomPrivateSlot slot,
                                    CollectionKind kind) {
  HtmlElement* element = GetTreeElement();
  for (HtmlElement* ancestor = element ? element->ParentActual() : nullptr; ancestor;
       ancestor = ancestor->ParentActual()) {
    if (stop_at_table && ancestor->IsMatchingType(ElementType::Table) && !is_owner(*ancestor)) return -2;
    if (!is_owner(*ancestor)) continue;
    DomNode* owner = nullptr;
    if (IsError(NodeForElement(*ancestor, owner)) || !owner) return -1;
    DomHTMLCollection* collection = nullptr;
    if (IsError(DomHTMLCollection::Make(*owner, slot, owner, kind, collection)) || !collection) return -1;
    const int index = IndexIn(*collection, *element);
    if (index >= 0 || kind != CollectionKind::Cells) return index;
  }
  return -1;
}

EsGetResult DomHTMLElement::GetTableProperty(DomAtom atom, EsExportedValue* value) {
  const HtmlElement* element = GetTreeElement();
  if (!element) return EsGetResult::NotFound;
  constexpr auto kRows = DomPrivateSlot::Rows;
  constexpr auto kCells = DomPrivateSlot::Cells;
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

std::optional<EsPutResult> DomHTMLElement::PutTableProperty(DomAtom atom, EsExportedValue& value,
                                                            const EsHostAccess& access) {
  const HtmlElement* element = GetTreeElement();
  if (!element) return std::nullopt;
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

EsPutResult DomHTMLElement::SetChildPart(ElementType type, EsExportedValue& value, const EsHostAccess& access,
                                         const EsExportedValue* restart) {
  const EsHostCall host_call{&access.caller, access.receiver, {}, restart};
  const DomCall call(this, host_call);
  EsExportedValue result;
  EsCallResult outcome;
  if (auto* state = call.RestartState<TableEditState>()) {
    outcome = ResumeTableEdit(call, *state, result);
  } else {
    DomObject* object = DomObject::FromEngineObject(AsObject(value));
    HtmlElement* part =
        object && object->Is(DomKind::HtmlElement) ? static_cast<DomNode*>(object)->GetTreeElement() : nullptr;
    if (!part || !part->IsMatchingType(type)) return PutThrowDomException(DomExceptionCode::HierarchyRequest, value);
    outcome = InsertPart(call, *static_cast<DomNode*>(object), type, result);
  }
  switch (outcome) {
    case EsCallResult::Value: return EsPutResult::Done;
    case EsCallResult::Restart: value = result; return EsPutResult::Suspend;
    case EsCallResult::NoMemory: return EsPutResult::NoMemory;
    case EsCallResult::Exception: value = result; return EsPutResult::Exception;
    default: return EsPutResult::NotHandled;
  }
}

EsCallResult DomHTMLElement::InsertPart(const DomCall& call, DomNode& part, ElementType type, EsExportedValue& result) {
  HtmlElement* element = GetTreeElement();
  if (!element) return EsCallResult::Value;
  DomNode* old_part = nullptr;
  if (HtmlElement* existing = FindChildOfType(type))
    if (RanOutOfMemory(NodeForElement(*existing, old_part))) return EsCallResult::NoMemory;
  DomNode* reference = nullptr;
  if (!old_part && type != ElementType::Body)
    if (HtmlElement* place = PlaceOfPart(*element, type))
      if (RanOutOfMemory(NodeForElement(*place, reference))) return EsCallResult::NoMemory;
  TableEditState* state = NewEdit(call, *this,
                                  old_part ? TableEditProgress{EditStep::Replace, this, &part, old_part}
                                           : TableEditProgress{EditStep::Insert, this, &part, reference});
  if (!state) return EsCallResult::NoMemory;
  return ResumeTableEdit(call, *state, result);
}

EsCallResult DomHTMLElement::ResumeTableEdit(const DomCall& call, DomRestartOf<TableEditProgress>& state,
                                             EsExportedValue& result) {
  DomRestartState* nested = state.TakeNested<DomRestartState>();
  TableEditProgress& at = state.progress;
  if (at.step == EditStep::InsertSectionThenRow) {
    const EsCallResult inserted = at.parent->InsertBefore(*at.node, at.reference, call, result, nested);
    if (inserted == EsCallResult::Restart) return SuspendWith(state, result);
    if (inserted != EsCallResult::Value) return inserted;
    nested = nullptr;
    at = {EditStep::Insert, at.node, at.row, nullptr, nullptr, at.answers_nothing};
  }
  EsCallResult outcome;
  switch (at.step) {
    case EditStep::Replace: outcome = at.parent->ReplaceChild(*at.node, *at.reference, call, result, nested); break;
    case EditStep::Remove: outcome = at.parent->RemoveChild(*at.node, call, result, nested); break;
    default: outcome = at.parent->InsertBefore(*at.node, at.reference, call, result, nested); break;
  }
  if (outcome == EsCallResult::Restart) return SuspendWith(state, result);
  if (outcome == EsCallResult::Value && at.answers_nothing) result = std::monostate();
  return outcome;
}

// The natives.

namespace {

/// The table element of a native's `this`, after the check of its kind.
std::optional<EsCallResult> ThisOfKind(const DomCall& call, DomKind kind, std::string_view check,
                                       EsExportedValue& result, DomHTMLElement*& element) {
  if (auto refused = DomCheckThis(call, kind, result)) return refused;
  if (auto refused = DomCheckArguments(call, check, result)) return refused;
  element = static_cast<DomHTMLElement*>(call.This());
  if (!element->GetTreeElement()) return EsCallResult::Value;
  return std::nullopt;
}

}  // namespace

EsCallResult DomHTMLElement::CreateTablePart(const DomCall& call, EsExportedValue& result, TablePart which) {
  if (auto* state = call.RestartState<TableEditState>())
    return static_cast<DomHTMLElement&>(*call.This()).ResumeTableEdit(call, *state, result);
  DomHTMLElement* table = nullptr;
  if (auto done = ThisOfKind(call, DomKind::HtmlTableElement, {}, result, table)) return *done;
  static constexpr std::u16string_view kNames[] = {u"caption", u"thead", u"tfoot"};
  const auto index = static_cast<size_t>(which);
  const ElementType type = kParts[index];
  if (HtmlElement* existing = table->FindChildOfType(type)) {
    EsExportedValue object;
    if (RanOutOfMemory(table->ObjectForElement(existing, object))) return EsCallResult::NoMemory;
    result = std::move(object);
    return EsCallResult::Value;
  }
  DomNode* part = nullptr;
  if (const Status status = table->CreateElement(kNames[index], part); IsError(status))
    return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
  return table->InsertPart(call, *part, type, result);
}

EsCallResult DomHTMLElement::DeleteTablePart(const DomCall& call, EsExportedValue& result, TablePart which) {
  if (auto* state = call.RestartState<TableEditState>())
    return static_cast<DomHTMLElement&>(*call.This()).ResumeTableEdit(call, *state, result);
  DomHTMLElement* table = nullptr;
  if (auto done = ThisOfKind(call, DomKind::HtmlTableElement, {}, result, table)) return *done;
  HtmlElement* existing = table->FindChildOfType(kParts[static_cast<size_t>(which)]);
  DomNode* part = nullptr;
  if (!existing) return EsCallResult::Value;
  if (RanOutOfMemory(table->NodeForElement(*existing, part))) return EsCallResult::NoMemory;
  // The delete methods give nothing back.
  TableEditState* state = NewEdit(call, *table, {EditStep::Remove, table, part, nullptr, nullptr, true});
  if (!state) return EsCallResult::NoMemory;
  return table->ResumeTableEdit(call, *state, result);
}

EsCallResult DomHTMLElement::InsertRow(const DomCall& call, EsExportedValue& result, RowOwner row_owner) {
  if (auto* state = call.RestartState<TableEditState>())
    return static_cast<DomHTMLElement&>(*call.This()).ResumeTableEdit(call, *state, result);
  const bool in_table = row_owner == RowOwner::Table;
  DomHTMLElement* owner = nullptr;
  const DomKind kind = in_table ? DomKind::HtmlTableElement : DomKind::HtmlTableSectionElement;
  if (auto done = ThisOfKind(call, kind, in_table ? "" : "n", result, owner)) return *done;
  // A table's index may be left out, and then means the end.
  const int index = call.IntegerArgument<int>(0, -1);
  EsExportedValue rows_value;
  if (owner->GetTableCollection(DomPrivateSlot::Rows, CollectionKind::Rows, &rows_value) == EsGetResult::NoMemory)
    return EsCallResult::NoMemory;
  auto* rows = static_cast<DomHTMLCollection*>(DomObject::FromEngineObject(AsObject(rows_value)));
  if (!rows) return EsCallResult::NoMemory;
  const int count = static_cast<int>(rows->Length());
  if (index < -1 || index > count) return ThrowIndexSize(*owner, result);

  DomNode* row = nullptr;
  if (const Status status = owner->CreateElement(u"tr", row); IsError(status))
    return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
  TableEditState* state = nullptr;
  const bool at_end = index == -1 || index == count;
  if (!in_table) {
    DomNode* reference = nullptr;
    if (!at_end && RanOutOfMemory(owner->NodeForElement(*rows->Item(index), reference))) return EsCallResult::NoMemory;
    state = NewEdit(call, *owner, {EditStep::Insert, owner, row, reference});
  } else if (count == 0) {
    DomNode* body = nullptr;
    if (HtmlElement* existing = owner->FindChildOfType(ElementType::Tbody)) {
      if (RanOutOfMemory(owner->NodeForElement(*existing, body))) return EsCallResult::NoMemory;
      state = NewEdit(call, *owner, {EditStep::Insert, body, row, nullptr});
    } else {
      if (const Status status = owner->CreateElement(u"tbody", body); IsError(status))
        return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
      DomNode* foot = nullptr;
      if (HtmlElement* existing = owner->FindChildOfType(ElementType::Tfoot))
        if (RanOutOfMemory(owner->NodeForElement(*existing, foot))) return EsCallResult::NoMemory;
      state = NewEdit(call, *owner, {EditStep::InsertSectionThenRow, owner, body, foot, row});
    }
  } else {
    HtmlElement* near = rows->Item(at_end ? count - 1 : index);
    DomNode* near_row = nullptr;
    DomNode* parent = nullptr;
    if (RanOutOfMemory(owner->NodeForElement(*near, near_row))) return EsCallResult::NoMemory;
    if (RanOutOfMemory(near_row->GetParentNode(parent))) return EsCallResult::NoMemory;
    if (!parent) return EsCallResult::Value;
    state = NewEdit(call, *owner, {EditStep::Insert, parent, row, at_end ? nullptr : near_row});
  }
  if (!state) return EsCallResult::NoMemory;
  return owner->ResumeTableEdit(call, *state, result);
}

EsCallResult DomHTMLElement::DeleteRowOrCell(const DomCall& call, EsExportedValue& result, DeletedLine line) {
  if (auto* state = call.RestartState<TableEditState>())
    return static_cast<DomHTMLElement&>(*call.This()).ResumeTableEdit(call, *state, result);
  static constexpr DomKind kKinds[] = {DomKind::HtmlTableElement, DomKind::HtmlTableSectionElement,
                                       DomKind::HtmlTableRowElement};
  DomHTMLElement* owner = nullptr;
  if (auto done = ThisOfKind(call, kKinds[static_cast<size_t>(line)], "n", result, owner)) return *done;
  const bool cells = line == DeletedLine::Cell;
  EsExportedValue collection_value;
  const EsGetResult got =
      cells ? owner->GetTableCollection(DomPrivateSlot::Cells, CollectionKind::Cells, &collection_value)
            : owner->GetTableCollection(DomPrivateSlot::Rows, CollectionKind::Rows, &collection_value);
  if (got == EsGetResult::NoMemory) return EsCallResult::NoMemory;
  auto* collection = static_cast<DomHTMLCollection*>(DomObject::FromEngineObject(AsObject(collection_value)));
  if (!collection) return EsCallResult::NoMemory;
  const int count = static_cast<int>(collection->Length());
  int index = call.IntegerArgument<int>(0);
  if (index == -1) index = count - 1;
  if (index < 0 || index >= count) return ThrowIndexSize(*owner, result);
  DomNode* removed = nullptr;
  DomNode* parent = nullptr;
  if (RanOutOfMemory(owner->NodeForElement(*collection->Item(index), removed))) return EsCallResult::NoMemory;
  if (line == DeletedLine::TableRow) {
    if (RanOutOfMemory(removed->GetParentNode(parent))) return EsCallResult::NoMemory;
  } else {
    parent = owner;
  }
  if (!parent) return EsCallResult::Value;
  TableEditState* state = NewEdit(call, *owner, {EditStep::Remove, parent, removed, nullptr});
  if (!state) return EsCallResult::NoMemory;
  return owner->ResumeTableEdit(call, *state, result);
}

EsCallResult DomHTMLElement::insertCell(const DomCall& call, EsExportedValue& result) {
  if (auto* state = call.RestartState<TableEditState>())
    return static_cast<DomHTMLElement&>(*call.This()).ResumeTableEdit(call, *state, result);
  DomHTMLElement* row = nullptr;
  if (auto done = ThisOfKind(call, DomKind::HtmlTableRowElement, "n", result, row)) return *done;
  const int index = call.IntegerArgument<int>(0);
  if (index < -1) return ThrowIndexSize(*row, result);
  HtmlElement* reference = nullptr;
  if (index >= 0) {
    HtmlElement* tree_row = row->GetTreeElement();
    int number = 0;
    bool found = false;
    for (HtmlElement* node = tree_row->FirstChildActual(); node && tree_row->IsAncestorOf(node);) {
      if (IsCell(*node)) {
        if (number++ == index) {
          reference = node;
          found = true;
          break;
        }
        node = node->NextSiblingOrAncestorActual();
      } else {
        node = node->NextActual();
      }
    }
    if (!found && index != number) return ThrowIndexSize(*row, result);
  }
  DomNode* cell = nullptr;
  DomNode* reference_node = nullptr;
  if (const Status status = row->CreateElement(u"td", cell); IsError(status))
    return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
  if (reference && RanOutOfMemory(row->NodeForElement(*reference, reference_node))) return EsCallResult::NoMemory;
  TableEditState* state = NewEdit(call, *row, {EditStep::Insert, row, cell, reference_node});
  if (!state) return EsCallResult::NoMemory;
  return row->ResumeTableEdit(call, *state, result);
}

}  // namespace torvi
