#include "dom/nodes/dom_character_data.h"

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/environment_events.h"
#include "dom/events/mutation_events.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "dom/threads/es_thread.h"
#include "foundation/unicode/character_class.h"
#include "xml/names/xml_characters.h"

namespace torvi {
namespace {

DomDocument* DocumentOf(DomNode& node) {
  return node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
}

EsCallResult Throw(const DomObject& object, DomExceptionCode code, EsExportedValue& result) {
  return object.CallThrowDomException(code, result);
}

/// Binds a node object for a tree element that the factory was asked for.
template <class Node>
Status BindNode(std::unique_ptr<Node> made, HtmlElement& element, DomRuntime& runtime, DomPrototype prototype,
                std::string_view class_name, DomNode*& node) {
  auto* bound = DomObject::Bind(std::move(made), runtime, runtime.GetPrototype(prototype), class_name);
  if (!bound) return STATUS_NO_MEMORY;
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

/// A new node of `owner`'s document for an element that is in no tree yet, which the node then owns.
Status AdoptNewElement(DomNode& owner, std::unique_ptr<HtmlElement> element, DomNode*& node) {
  DomEnvironment* environment = owner.GetEnvironment();
  if (!environment) return STATUS_ERROR;
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*element, DocumentOf(owner), node));
  static_cast<void>(element.release());
  node->SetKeepAlive();
  return STATUS_OK;
}

}  // namespace

// CharacterData.

bool DomCharacterData::IsA(DomKind kind) const { return kind == kKind || DomNode::IsA(kind); }

Status DomCharacterData::Create(DomNode& owner, WideView text, ElementType type, bool cdata, DomNode*& node) {
  return AdoptNewElement(
      owner, DomCreateTextOrComment(owner.GetDocumentContext(), cdata ? ElementType::Cdata : type, text), node);
}

WideString DomCharacterData::GetData() const {
  const HtmlElement* element = GetTreeElement();
  return element ? GetDomTextContent(*element) : WideString();
}

Status DomCharacterData::SetData(DomNode& node, WideView text, DomRuntime* caller, const DomTextChange* change) {
  HtmlElement* element = node.GetTreeElement();
  DomEnvironment* environment = node.GetEnvironment();
  if (!element || !environment) return STATUS_ERROR;
  const size_t old_length = GetDomTextContent(*element).size();
  if (environment->IsEnabled() && environment->HasHandlers(DomEventType::DomCharacterDataModified) &&
      environment->HasEventHandler(*element, DomEventType::DomCharacterDataModified, true)) {
    const WideString previous = GetDomTextContent(*element);
    RETURN_IF_ERROR(DomMutationEvent::SendCharacterDataModified(caller ? caller->GetCurrentThread() : nullptr, node,
                                                                previous, text));
  }
  {
    DomEnvironmentScope scope(*environment, caller);
    DomSetText(*element, node.GetDocumentContext(), text);
  }
  const DomTextChange whole{DomTextChange::Kind::Replace, 0, old_length, text.size()};
  RETURN_IF_ERROR(environment->GetEvents().CharacterDataChanged(*element, change ? *change : whole));
  return node.FireSubtreeModified(caller ? caller->GetCurrentThread() : nullptr);
}

Status DomCharacterData::AppendData(WideView text, DomRuntime* caller, EsThread*) {
  return SetData(*this, GetData() + WideString(text), caller);
}

EsGetResult DomCharacterData::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Data:
    case DomAtom::NodeValue:
    case DomAtom::TextContent: return value ? FoundText(value, GetData()) : EsGetResult::Found;
    case DomAtom::Length: return value ? FoundNumber(value, static_cast<double>(GetData().size())) : EsGetResult::Found;
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

EsPutResult DomCharacterData::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Data:
    case DomAtom::NodeValue:
    case DomAtom::TextContent: {
      const WideString* text = AsString(value);
      if (!text) return EsPutResult::NeedString;
      return RanOutOfMemory(SetData(*this, *text, DomCallerOf(access))) ? EsPutResult::NoMemory : EsPutResult::Done;
    }
    case DomAtom::Length: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

namespace {

/// The checks that every data method makes; gives the node on success.
std::optional<EsCallResult> CheckDataCall(const DomCall& call, std::string_view arguments, DomKind kind,
                                          EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kind, result)) return refused;
  if (auto refused = DomCheckArguments(call, arguments, result)) return refused;
  if (!DomObject::CheckRuntimeAccess(*call.This(), call.Caller())) return EsCallResult::Error;
  return std::nullopt;
}

double NumberArgument(const DomCall& call, size_t index) { return std::get<double>(call.Argument(index)); }

EsCallResult Stored(DomNode& node, WideView text, const DomCall& call, const DomTextChange& change) {
  const Status status = DomCharacterData::SetData(node, text, call.Caller(), &change);
  return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
}

}  // namespace

EsCallResult DomCharacterData::substringData(const DomCall& call, EsExportedValue& result) {
  if (auto refused = CheckDataCall(call, "nn", kKind, result)) return *refused;
  auto& node = static_cast<DomCharacterData&>(*call.This());
  const WideString text = node.GetData();
  const std::optional<TextSpan> span = CheckTextSpan(NumberArgument(call, 0), NumberArgument(call, 1), text.size());
  if (!span) return Throw(node, DomExceptionCode::IndexSize, result);
  result = text.substr(span->offset, span->count);
  return EsCallResult::Value;
}

EsCallResult DomCharacterData::appendData(const DomCall& call, EsExportedValue& result) {
  if (auto refused = CheckDataCall(call, "s", kKind, result)) return *refused;
  auto& node = static_cast<DomCharacterData&>(*call.This());
  const WideString data = node.GetData();
  const WideString& added = *AsString(call.Argument(0));
  return Stored(node, data + added, call, {DomTextChange::Kind::Insert, data.size(), 0, added.size()});
}

EsCallResult DomCharacterData::insertData(const DomCall& call, EsExportedValue& result) {
  if (auto refused = CheckDataCall(call, "ns", kKind, result)) return *refused;
  auto& node = static_cast<DomCharacterData&>(*call.This());
  const WideString text = node.GetData();
  const std::optional<size_t> offset = CheckTextOffset(NumberArgument(call, 0), text.size());
  if (!offset) return Throw(node, DomExceptionCode::IndexSize, result);
  const WideString& added = *AsString(call.Argument(1));
  return Stored(node, SpliceText(text, {*offset, 0}, added), call,
                {DomTextChange::Kind::Insert, *offset, 0, added.size()});
}

EsCallResult DomCharacterData::deleteData(const DomCall& call, EsExportedValue& result) {
  if (auto refused = CheckDataCall(call, "nn", kKind, result)) return *refused;
  auto& node = static_cast<DomCharacterData&>(*call.This());
  const WideString text = node.GetData();
  const std::optional<TextSpan> span = CheckTextSpan(NumberArgument(call, 0), NumberArgument(call, 1), text.size());
  if (!span) return Throw(node, DomExceptionCode::IndexSize, result);
  return Stored(node, SpliceText(text, *span, {}), call, {DomTextChange::Kind::Delete, span->offset, span->count, 0});
}

EsCallResult DomCharacterData::replaceData(const DomCall& call, EsExportedValue& result) {
  if (auto refused = CheckDataCall(call, "nns", kKind, result)) return *refused;
  auto& node = static_cast<DomCharacterData&>(*call.This());
  const WideString text = node.GetData();
  const std::optional<TextSpan> span = CheckTextSpan(NumberArgument(call, 0), NumberArgument(call, 1), text.size());
  if (!span) return Throw(node, DomExceptionCode::IndexSize, result);
  const WideString& added = *AsString(call.Argument(2));
  return Stored(node, SpliceText(text, *span, added), call,
                {DomTextChange::Kind::Replace, span->offset, span->count, added.size()});
}

// Text and CDATA sections.

Status DomText::Make(DomNode& owner, WideView text, DomText*& node) {
  DomNode* made = nullptr;
  RETURN_IF_ERROR(Create(owner, text, ElementType::Text, false, made));
  node = static_cast<DomText*>(made);
  return STATUS_OK;
}

Status DomCDATASection::Make(DomNode& owner, WideView text, DomCDATASection*& node) {
  DomNode* made = nullptr;
  RETURN_IF_ERROR(Create(owner, text, ElementType::Text, true, made));
  node = static_cast<DomCDATASection*>(made);
  return STATUS_OK;
}

Status DomText::MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  if (element.IsCdata())
    return BindNode(std::unique_ptr<DomCDATASection>(new DomCDATASection(owner)), element, runtime, DomPrototype::Text,
                    "CDATASection", node);
  return BindNode(std::unique_ptr<DomText>(new DomText(DomNodeType::Text, owner)), element, runtime, DomPrototype::Text,
                  "Text", node);
}

bool DomText::IsA(DomKind kind) const { return kind == kKind || DomCharacterData::IsA(kind); }
bool DomCDATASection::IsA(DomKind kind) const { return kind == kKind || DomText::IsA(kind); }

bool DomText::IsWhitespaceOnly(const DomText& text) {
  const WideString data = text.GetData();
  const DomDocument* document = text.GetOwnerDocument();
  if (document && document->IsXml()) return XmlIsAllSpace(data);
  return std::ranges::all_of(data, [](char16_t c) { return c <= 0x20 || UniIsSpace(c); });
}

WideString DomText::GetWholeText() const {
  const HtmlElement* element = GetTreeElement();
  if (!element) return {};
  const HtmlElement* first = element;
  while (const HtmlElement* previous = first->PrevSiblingActual()) {
    if (!previous->IsTextOrGroup()) break;
    first = previous;
  }
  WideString text;
  for (const HtmlElement* node = first; node && node->IsTextOrGroup(); node = node->NextSiblingActual())
    text += GetDomTextContent(*node);
  return text;
}

EsGetResult DomText::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::NodeName:
      return FoundText(value, GetNodeType() == DomNodeType::CdataSection ? u"#cdata-section" : u"#text");
    case DomAtom::WholeText: return value ? FoundText(value, GetWholeText()) : EsGetResult::Found;
    default: return DomCharacterData::GetByAtom(atom, value, access);
  }
}

EsPutResult DomText::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::WholeText) return EsPutResult::Done;
  return DomCharacterData::PutByAtom(atom, value, access);
}

namespace {

enum class SplitPhase { Inserting = 1, Finished = 2 };
enum class ReplacePhase { Removing = 1, Replacing = 2 };

NodeRestartState* NewState(const DomCall& call) {
  return call.Caller() ? NodeRestartState::Make(*call.Caller()) : nullptr;
}

NodeRestartState* TakeNested(NodeRestartState& state) {
  EsObject* nested = std::exchange(state.nested, nullptr);
  return nested ? dynamic_cast<NodeRestartState*>(DomObject::FromEngineObject(nested)) : nullptr;
}

bool IsCallerBlocked(const DomCall& call) {
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  return thread && thread->IsBlocked();
}

}  // namespace

EsCallResult DomText::splitText(const DomCall& call, EsExportedValue& result) {
  NodeRestartState* state = call.RestartState<NodeRestartState>();
  DomText* node = nullptr;
  DomText* split = nullptr;
  size_t offset = 0;
  if (state) {
    node = static_cast<DomText*>(state->nodes[0]);
    split = static_cast<DomText*>(state->nodes[1]);
    offset = state->offset;
    if (state->step == static_cast<int>(SplitPhase::Finished)) {
      result = state->saved;
      return EsCallResult::Value;
    }
  } else {
    if (auto refused = CheckDataCall(call, "n", kKind, result)) return *refused;
    node = static_cast<DomText*>(call.This());
    const double requested = NumberArgument(call, 0);
    const WideString text = node->GetData();
    const std::optional<size_t> checked = CheckTextOffset(requested, text.size());
    if (!checked) return Throw(*node, DomExceptionCode::IndexSize, result);
    offset = *checked;
    if (IsError(Make(*node, WideView(text).substr(offset), split))) return EsCallResult::NoMemory;
  }
  const auto suspend = [&](SplitPhase phase) {
    if (!state && !(state = NewState(call))) return EsCallResult::NoMemory;
    state->step = static_cast<int>(phase);
    state->nodes = {node, split, nullptr, nullptr};
    state->offset = offset;
    state->saved = split->GetEngineObject();
    if (phase == SplitPhase::Inserting) state->nested = AsObject(result);
    return DomCall::Suspend(result, *state->GetEngineObject());
  };

  DomNode* parent = nullptr;
  NodeRestartState* nested = state ? TakeNested(*state) : nullptr;
  if (nested) {
    parent = nested->nodes[0];
  } else if (!state && RanOutOfMemory(node->GetParentNode(parent))) {
    return EsCallResult::NoMemory;
  }
  if (parent) {
    DomNode* next = nested ? nested->nodes[2] : nullptr;
    if (!nested && RanOutOfMemory(node->GetNextSibling(next))) return EsCallResult::NoMemory;
    const EsCallResult inserted = parent->InsertBefore(*split, next, call, result, nested);
    if (inserted == EsCallResult::Restart) return suspend(SplitPhase::Inserting);
    if (inserted != EsCallResult::Value) return inserted;
  }
  // Listeners may have shortened the text meanwhile.
  const WideString text = node->GetData();
  if (text.size() < offset) return Throw(*node, DomExceptionCode::IndexSize, result);
  // Told as a deletion of the tail, so that a range before the split point stays where it is.
  const DomTextChange tail{DomTextChange::Kind::Delete, offset, text.size() - offset, 0};
  if (RanOutOfMemory(SetData(*node, WideView(text).substr(0, offset), call.Caller(), &tail)))
    return EsCallResult::NoMemory;
  if (IsCallerBlocked(call)) return suspend(SplitPhase::Finished);
  result = split->GetEngineObject();
  return EsCallResult::Value;
}

namespace {

/// Where a replaceWholeText stands: the text node, its parent, the node of the run being removed and the one after
/// it, and the new text. A suspended call keeps it in its restart state.
struct WholeTextReplacement {
  DomText* node = nullptr;
  DomNode* parent = nullptr;
  DomNode* current = nullptr;
  DomNode* next = nullptr;
  WideString content;
  ReplacePhase phase = ReplacePhase::Removing;

  void Save(NodeRestartState& state) const {
    state.step = static_cast<int>(phase);
    state.nodes = {node, parent, current, next};
    state.text = content;
  }
  void Load(NodeRestartState& state) {
    node = static_cast<DomText*>(state.nodes[0]);
    parent = state.nodes[1];
    current = state.nodes[2];
    next = state.nodes[3];
    content = state.text;
    phase = static_cast<ReplacePhase>(state.step);
  }
};

/// A fresh call: the node, its text, and the first text node of the run that the node belongs to.
std::optional<EsCallResult> BeginWholeTextReplacement(const DomCall& call, EsExportedValue& result,
                                                      WholeTextReplacement& at) {
  if (auto refused = DomCheckThis(call, DomText::kKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "s", result)) return *refused;
  at.node = static_cast<DomText*>(call.This());
  at.content = *AsString(call.Argument(0));
  if (RanOutOfMemory(at.node->GetParentNode(at.parent))) return EsCallResult::NoMemory;
  HtmlElement* first = at.node->GetTreeElement();
  while (first && first->PrevSiblingActual() && first->PrevSiblingActual()->IsTextOrGroup())
    first = first->PrevSiblingActual();
  if (first && RanOutOfMemory(at.node->NodeForElement(*first, at.current))) return EsCallResult::NoMemory;
  return std::nullopt;
}

/// Removes the run's nodes from `at.current` on, all but the node itself unless the new text is empty. A removal
/// whose listeners suspend the call answers Restart with `at` where the call resumes; nullopt once the run is gone.
std::optional<EsCallResult> RemoveWholeTextRun(const DomCall& call, EsExportedValue& result, WholeTextReplacement& at,
                                               NodeRestartState* nested) {
  if (nested) {
    // What we were removing, and what comes next, must still be where they were.
    DomNode* still = nullptr;
    if ((at.next && (at.next->GetParentNode(still) != STATUS_OK || still != at.parent)) ||
        (at.current->GetParentNode(still) != STATUS_OK || still != at.parent))
      return at.node->CallThrowInternalException(InternalExceptionIndex::UnexpectedMutation, result);
    const EsCallResult removed = at.parent->RemoveChild(*at.current, call, result, nested);
    if (removed != EsCallResult::Value) return removed;
    at.current = at.next;
  }
  while (at.current) {
    at.next = nullptr;
    HtmlElement* following = at.current->GetTreeElement() ? at.current->GetTreeElement()->NextSiblingActual() : nullptr;
    if (following && following->IsTextOrGroup() && RanOutOfMemory(at.node->NodeForElement(*following, at.next)))
      return EsCallResult::NoMemory;
    // A node without a parent is a run of its own, and there is nothing to remove it from.
    if (at.parent && (at.current != at.node || at.content.empty())) {
      const EsCallResult removed = at.parent->RemoveChild(*at.current, call, result, nullptr);
      if (removed != EsCallResult::Value) return removed;
    }
    at.current = at.next;
  }
  return std::nullopt;
}

}  // namespace

EsCallResult DomText::replaceWholeText(const DomCall& call, EsExportedValue& result) {
  NodeRestartState* state = call.RestartState<NodeRestartState>();
  WholeTextReplacement at;
  NodeRestartState* nested = nullptr;
  if (state) {
    at.Load(*state);
    nested = TakeNested(*state);
  } else if (const auto done = BeginWholeTextReplacement(call, result, at)) {
    return *done;
  }
  const auto suspend = [&](bool keep_result) {
    if (!state && !(state = NewState(call))) return EsCallResult::NoMemory;
    at.Save(*state);
    if (keep_result) state->nested = AsObject(result);
    return DomCall::Suspend(result, *state->GetEngineObject());
  };

  if (at.phase == ReplacePhase::Removing) {
    if (const auto removed = RemoveWholeTextRun(call, result, at, nested))
      return *removed == EsCallResult::Restart ? suspend(true) : *removed;
  }
  if (at.content.empty()) {
    result = nullptr;
    return EsCallResult::Value;
  }
  if (RanOutOfMemory(SetData(*at.node, at.content, call.Caller()))) return EsCallResult::NoMemory;
  if (IsCallerBlocked(call)) {
    at.phase = ReplacePhase::Replacing;
    at.current = at.next = nullptr;
    at.content.clear();
    return suspend(false);
  }
  result = at.node->GetEngineObject();
  return EsCallResult::Value;
}

// Comments.

Status DomComment::Make(DomNode& owner, WideView text, DomComment*& node) {
  DomNode* made = nullptr;
  RETURN_IF_ERROR(Create(owner, text, ElementType::Comment, false, made));
  node = static_cast<DomComment*>(made);
  return STATUS_OK;
}

Status DomComment::MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  return BindNode(std::unique_ptr<DomComment>(new DomComment(owner)), element, runtime, DomPrototype::Comment,
                  "Comment", node);
}

bool DomComment::IsA(DomKind kind) const { return kind == kKind || DomCharacterData::IsA(kind); }

EsGetResult DomComment::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::NodeName) return FoundText(value, u"#comment");
  return DomCharacterData::GetByAtom(atom, value, access);
}

// Processing instructions.

Status DomProcessingInstruction::Make(DomNode& owner, WideView target, WideView data, DomProcessingInstruction*& node) {
  DomNode* made = nullptr;
  RETURN_IF_ERROR(
      AdoptNewElement(owner, DomCreateProcessingInstruction(owner.GetDocumentContext(), target, data), made));
  node = static_cast<DomProcessingInstruction*>(made);
  return STATUS_OK;
}

Status DomProcessingInstruction::MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime,
                                                DomNode*& node) {
  return BindNode(std::unique_ptr<DomProcessingInstruction>(new DomProcessingInstruction(owner)), element, runtime,
                  DomPrototype::Node, "ProcessingInstruction", node);
}

bool DomProcessingInstruction::IsA(DomKind kind) const {
  return kind == DomKind::ProcessingInstruction || DomNode::IsA(kind);
}

EsGetResult DomProcessingInstruction::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const HtmlElement* element = GetTreeElement();
  switch (atom) {
    case DomAtom::Target:
    case DomAtom::NodeName: return FoundText(value, element ? element->GetPiTarget() : WideView());
    case DomAtom::Data:
    case DomAtom::NodeValue:
    case DomAtom::TextContent:
      return value ? FoundText(value, element ? GetDomTextContent(*element) : WideString()) : EsGetResult::Found;
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

EsPutResult DomProcessingInstruction::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Target: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    case DomAtom::Data:
    case DomAtom::NodeValue:
    case DomAtom::TextContent: {
      const WideString* text = AsString(value);
      if (!text) return EsPutResult::NeedString;
      return RanOutOfMemory(DomCharacterData::SetData(*this, *text, DomCallerOf(access))) ? EsPutResult::NoMemory
                                                                                          : EsPutResult::Done;
    }
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

}  // namespace torvi
