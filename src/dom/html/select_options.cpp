// SELECT and OPTION: the options and the selection as scripts see them, and the option-list edits that add, remove,
// writing length and writing an index share. Every edit is made of node operations, which may wait and resume.

#include "document/html_element.h"
#include "document/tree/attribute_access.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/html/options_edit_state.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "forms/dom_form_controls.h"
#include "forms/values/form_value_list.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

/// The private slots of a SELECT's collections.

using T = ElementType;

// The SELECT may be any ancestor, not just the parent, so an option inside a group still finds its
// list. The result is null for an option outside a list.
const HtmlElement* SelectOf(const HtmlElement& option) { return option.FindAncestor(T::Select); }

/// The OPTION elements of the SELECT, in document order.
std::vector<HtmlElement*> OptionsOf(const HtmlElement& select) {
  // The list is collected by a fresh walk at every call, so an index into it holds only until the
  // tree changes. Code that runs node operations has to ask again afterwards.
  std::vector<HtmlElement*> options;
  // The walk goes on in document order past the SELECT's last descendant, and the ancestor test
  // stops it there.
  for (HtmlElement* element = select.FirstChildActual(); element && select.IsAncestorOf(element);
       element = element->NextActual())
    if (element->IsMatchingType(T::Option) && SelectOf(*element) == &select) options.push_back(element);
  return options;
}

// The answer 0 stands both for the first option and for an option without a list. A caller that
// must tell them apart has to ask SelectOf first, as the selected property and EditOptions do.
int IndexOfOption(const HtmlElement& option) {
  const HtmlElement* select = SelectOf(option);
  if (!select) return 0;
  const std::vector<HtmlElement*> options = OptionsOf(*select);
  const auto found = std::find(options.begin(), options.end(), &option);
  return found == options.end() ? 0 : static_cast<int>(found - options.begin());
}

/// What an option stands for: its value attribute, else its text.
WideString OptionValue(const HtmlElement& option) {
  if (std::optional<WideString> value = option.GetAttrAsText(HtmlAttr::Value)) return *value;
  return option.GetNormalizedText();
}

}  // namespace

EsGetResult DomHTMLElement::GetSelectCollection(bool selected, EsExportedValue* value) {
  // A null value pointer asks only whether the property exists, so no collection is made for it.
  if (!value) return EsGetResult::Found;
  const DomPrivateSlot slot = selected ? DomPrivateSlot::SelectedOptions : DomPrivateSlot::Options;
  // A kept collection is handed out again, so repeated reads give a script the same object.
  if (std::optional<EsExportedValue> kept = GetPrivate(slot)) return FoundValue(value, *kept);
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return EsGetResult::NoMemory;
  DomHTMLCollection* collection = nullptr;
  if (selected) {
    // Only lack of memory fails the read here. Another error leaves the collection null, and the
    // last line then answers with a null object.
    if (RanOutOfMemory(DomHTMLCollection::Make(*this, slot, this, CollectionKind::SelectedOptions, collection)))
      return EsGetResult::NoMemory;
  } else {
    DomHTMLOptionsCollection* options = nullptr;
    if (IsError(DomHTMLOptionsCollection::Make(*runtime, *this, options))) return EsGetResult::NoMemory;
    // If the slot can't be written, the read fails. Otherwise a script would hold a collection
    // that the next read would not find and would replace with another.
    if (IsError(StorePrivate(slot, *options->GetEngineObject()))) return EsGetResult::NoMemory;
    collection = options;
  }
  return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
}

// A selection can change without any change to the tree, so the collections over this element have
// to be told. Call it after the change is complete, on the object of the SELECT and not of the
// option.
void DomHTMLElement::SelectionChanged() {
  HtmlElement* element = GetTreeElement();
  DomEnvironment* environment = GetEnvironment();
  if (element && environment) environment->ElementCollectionsChanged(*element);
}

EsGetResult DomHTMLElement::GetSelectProperty(DomAtom atom, EsExportedValue* value) {
  HtmlElement* element = GetTreeElement();
  if (!element) return EsGetResult::NotFound;
  if (element->IsMatchingType(T::Select)) {
    switch (atom) {
      case DomAtom::Options: return GetSelectCollection(false, value);
      case DomAtom::SelectedOptions: return GetSelectCollection(true, value);
      case DomAtom::Length: return FoundNumber(value, static_cast<double>(OptionsOf(*element).size()));
      case DomAtom::SelectedIndex: return FoundNumber(value, DomGetSelectedIndex(*element));
      case DomAtom::Value: {
        const int index = DomGetSelectedIndex(*element);
        const std::vector<HtmlElement*> options = OptionsOf(*element);
        // The index can lie outside the list, as -1 does when no option is selected, and the value
        // then reads as an empty string.
        if (index < 0 || index >= static_cast<int>(options.size())) return FoundText(value, u"");
        return FoundText(value, OptionValue(*options[index]));
      }
      case DomAtom::Type:
        return FoundText(value, element->HasAttr(HtmlAttr::Multiple) ? u"select-multiple" : u"select-one");
      default: return EsGetResult::NotFound;
    }
  }
  if (!element->IsMatchingType(T::Option)) return EsGetResult::NotFound;
  const HtmlElement* select = SelectOf(*element);
  switch (atom) {
    case DomAtom::Index: return FoundNumber(value, IndexOfOption(*element));
    case DomAtom::Length:
      // An option outside a list has no length to report. The null pointer is handled here because
      // the value itself would be filled in.
      if (!select) return value ? FoundValue(value, std::monostate()) : EsGetResult::Found;
      return FoundNumber(value, static_cast<double>(OptionsOf(*select).size()));
    case DomAtom::Selected: {
      // Outside a list the option keeps its own selectedness, apart from the attribute that gives its default.
      if (!select) return FoundBool(value, FormValueList::OptionSelectedness(*element));
      const std::vector<HtmlElement*> options = OptionsOf(*select);
      const int index = IndexOfOption(*element);
      // This gives a single index, so in a list with several selected options it finds just one of
      // them.
      const int selected = DomGetSelectedIndex(*select);
      // The first selected option is not the only one in a list that allows several.
      if (selected == index) return FoundBool(value, true);
      // Without the multiple attribute a differing index settles the matter. With it, suppose
      // options 0 and 2 are selected and option 2 is asked: its index 2 differs from 0, so the
      // collection of selected options decides.
      if (!select->HasAttr(HtmlAttr::Multiple)) return FoundBool(value, false);
      DomNode* select_node = nullptr;
      DomHTMLCollection* chosen = nullptr;
      // The collection belongs to the SELECT's object, so that object is fetched first. If it
      // can't be had, nothing is searched and the option reads as not selected.
      if (IsOk(NodeForElement(*const_cast<HtmlElement*>(select), select_node)) && select_node) {
        auto& select_object = static_cast<DomHTMLElement&>(*select_node);
        EsExportedValue collection;
        if (select_object.GetSelectCollection(true, &collection) == EsGetResult::Found)
          chosen = static_cast<DomHTMLCollection*>(DomObject::FromEngineObject(AsObject(collection)));
      }
      bool on = false;
      for (size_t i = 0; chosen && i < chosen->Length(); ++i) on |= chosen->Item(i) == element;
      return FoundBool(value, on);
    }
    case DomAtom::Value: return FoundText(value, OptionValue(*element));
    case DomAtom::Text: return FoundText(value, element->GetNormalizedText());
    default: return EsGetResult::NotFound;
  }
}

// An empty optional means that the write was not handled here. The type of the value is checked
// before access is, so a value of the wrong type is answered first.
std::optional<EsPutResult> DomHTMLElement::PutSelectProperty(DomAtom atom, EsExportedValue& value,
                                                             const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  if (!element) return std::nullopt;
  // The exception is put into the value that was being written, which also serves as the way out
  // for results.
  const auto read_only = [&] { return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value); };
  DomRuntime* caller = DomCallerOf(access);
  const DocumentContext context = GetDocumentContext();
  if (element->IsMatchingType(T::Select)) {
    switch (atom) {
      case DomAtom::Options:
      case DomAtom::SelectedOptions:
      case DomAtom::Type: return read_only();
      case DomAtom::Length: {
        const double* number = std::get_if<double>(&value);
        if (!number) return EsPutResult::NeedNumber;
        // A negative length counts as 0, so writing -3 empties the list. The edit may wait for
        // listeners, which is why it goes through EditFromPut, and access is checked there.
        return EditFromPut(OptionListEdit::SetLength, nullptr, std::max(0, SaturateCast<int>(*number)), value, access);
      }
      case DomAtom::SelectedIndex: {
        const double* number = std::get_if<double>(&value);
        if (!number) return EsPutResult::NeedNumber;
        // Access is checked before the selection is touched, so a refused caller changes nothing.
        if (!CheckRuntimeAccess(*this, caller)) return EsPutResult::SecurityError;
        DomSetSelectedIndex(*element, context, SaturateCast<int>(*number));
        SelectionChanged();
        return EsPutResult::Done;
      }
      case DomAtom::Value: {
        const WideString* text = AsString(value);
        if (!text) return EsPutResult::NeedString;
        if (!CheckRuntimeAccess(*this, caller)) return EsPutResult::SecurityError;
        const std::vector<HtmlElement*> options = OptionsOf(*element);
        // The first option with the wanted value wins when several share it. If none has it, -1 is
        // passed on as the index.
        int index = -1;
        for (size_t i = 0; i < options.size() && index < 0; ++i)
          if (OptionValue(*options[i]) == *text) index = static_cast<int>(i);
        DomSetSelectedIndex(*element, context, index);
        SelectionChanged();
        return EsPutResult::Done;
      }
      default: return std::nullopt;
    }
  }
  if (!element->IsMatchingType(T::Option)) return std::nullopt;
  switch (atom) {
    case DomAtom::Index: return read_only();
    case DomAtom::Selected: {
      const bool* on = std::get_if<bool>(&value);
      if (!on) return EsPutResult::NeedBoolean;
      if (!CheckRuntimeAccess(*this, caller)) return EsPutResult::SecurityError;
      HtmlElement* select = const_cast<HtmlElement*>(SelectOf(*element));
      // An option without a list keeps its selectedness itself, and there is no SELECT whose
      // collections need telling.
      if (!select) {
        FormValueList::SetOptionSelectedness(*element, *on);
        return EsPutResult::Done;
      }
      DomSetOptionSelected(*select, context, IndexOfOption(*element), *on);
      DomNode* select_node = nullptr;
      // The collections hang on the SELECT, so its object has to be the one that announces the
      // change, not this option's.
      if (IsOk(NodeForElement(*select, select_node)) && select_node)
        static_cast<DomHTMLElement&>(*select_node).SelectionChanged();
      return EsPutResult::Done;
    }
    case DomAtom::Text: return SetTextContent(value, access, nullptr);
    default: return std::nullopt;
  }
}

// Runs an edit for a property write and turns its answer into a put result. An empty edit is for
// resuming only: if no saved state is found, nothing happens.
EsPutResult DomHTMLElement::EditFromPut(std::optional<OptionListEdit> edit, DomNode* option, int target,
                                        EsExportedValue& value, const EsHostAccess& access) {
  if (!CheckRuntimeAccess(*this, DomCallerOf(access))) return EsPutResult::SecurityError;
  // A put has no argument list, so a host call with empty arguments is built around it. The edit
  // then runs through the same code as add and remove, and the restart value goes along.
  const EsHostCall host_call{&access.caller, access.receiver, {}, access.restart};
  const DomCall call(this, host_call);
  EsExportedValue result;
  EsCallResult outcome;
  // A saved state takes precedence over the edit, option and target passed in. On a resumed write
  // those may be placeholders, since the state holds the real ones.
  if (auto* state = call.RestartState<DomOptionsEditState>())
    outcome = ContinueOptionsEdit(call, *state, result);
  else if (edit)
    outcome = EditOptions(call, *edit, option, nullptr, target, result);
  else
    return EsPutResult::Done;
  switch (outcome) {
    case EsCallResult::Value: return EsPutResult::Done;
    // The result holds the state of the waiting edit, and the value carries it out so that the
    // write can be resumed with it.
    case EsCallResult::Restart: value = result; return EsPutResult::Suspend;
    case EsCallResult::NoMemory: return EsPutResult::NoMemory;
    case EsCallResult::Exception: value = result; return EsPutResult::Exception;
    default: return EsPutResult::Done;
  }
}

EsPutResult DomHTMLElement::PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) {
  const HtmlElement* element = GetTreeElement();
  if (!element || !element->IsMatchingType(T::Select)) return DomElement::PutIndex(index, value, access);
  // A resumed write has to be caught before the value is looked at, because all it needs is in the
  // saved state.
  if (access.restart) return EditFromPut(std::nullopt, nullptr, 0, value, access);
  // An index above 2147483647 is clamped to it. The target therefore can't turn negative, and -1
  // would mean the end of the list to EditOptions.
  const int target = SaturateCast<int>(static_cast<double>(index));
  // Writing null or undefined to an index removes the option there.
  if (IsNullOrUndefined(value)) return EditFromPut(OptionListEdit::Remove, nullptr, target, value, access);
  DomObject* object = DomObject::FromEngineObject(AsObject(value));
  if (!object) return EsPutResult::Done;
  // Any other object, like a value that is no object, is ignored without an error.
  auto* option = object->Is(DomKind::HtmlOptionElement) ? static_cast<DomNode*>(object) : nullptr;
  if (!option) return EsPutResult::Done;
  return EditFromPut(OptionListEdit::Replace, option, target, value, access);
}

std::vector<uint32_t> DomHTMLElement::GetIndexes(EsHostRuntime& caller) {
  const HtmlElement* element = GetTreeElement();
  if (!element || !element->IsMatchingType(T::Select)) return DomElement::GetIndexes(caller);
  // The indexes are 0 up to one less than the number of options, so a SELECT with three options
  // gives 0, 1 and 2.
  std::vector<uint32_t> indexes(OptionsOf(*element).size());
  for (uint32_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  return indexes;
}

// Sets up the state of a new edit and starts it. A reference option overrides the target, and a
// target of -1 means the end of the list.
EsCallResult DomHTMLElement::EditOptions(const DomCall& call, OptionListEdit edit, DomNode* option, DomNode* reference,
                                         int target, EsExportedValue& result) {
  HtmlElement* select = GetTreeElement();
  if (!select) return EsCallResult::Value;
  DomRuntime* runtime = call.Caller() ? call.Caller() : GetDomRuntime();
  if (!runtime) return EsCallResult::NoMemory;
  // The state is an object of the engine from the start, since a waiting operation hands it out as
  // the value to resume with.
  auto* state = DomObject::BindPlain(std::make_unique<DomOptionsEditState>(), *runtime);
  if (!state) return EsCallResult::NoMemory;
  state->select = this;
  state->edit = edit;
  state->option = option;
  state->reference = reference;
  if (reference) {
    const HtmlElement* tree_reference = reference->GetTreeElement();
    // The reference must be in this very list. The check also ensures that a 0 from IndexOfOption
    // below is a real position and not its answer for an option without a list.
    if (!tree_reference || SelectOf(*tree_reference) != select)
      return CallThrowDomException(DomExceptionCode::NotFound, result);
    target = IndexOfOption(*tree_reference);
  }
  // With three options, -1 becomes 3, the place just past the last. The number is fixed now and
  // does not follow the list if listeners change it while the edit waits.
  state->target = target == -1 ? static_cast<int>(OptionsOf(*select).size()) : target;
  return ContinueOptionsEdit(call, *state, result);
}

namespace {

using Operation = DomOptionsEditState::Operation;

/// The steps of one option-list edit of `element`, a SELECT whose tree element is `select`. Each node operation is
/// kept in the state while it waits for listeners, and finishes first when the edit resumes.
struct OptionsEdit {
  DomHTMLElement& element;
  HtmlElement& select;
  const DomCall& call;
  DomOptionsEditState& state;
  EsExportedValue& result;

  // Performs one node operation. Its kind and its nodes are saved before the call, because the
  // call may wait and Resume must then repeat it with the same ones.
  EsCallResult Run(Operation operation, DomNode& parent, DomNode& child, DomNode* other, DomRestartState* nested) {
    state.pending = operation;
    state.parent = &parent;
    state.child = &child;
    state.other = other;
    EsCallResult done;
    switch (operation) {
      case Operation::Remove: done = parent.RemoveChild(child, call, result, nested); break;
      // The child is the new node here and the other is the one that gives way. For an insertion
      // the other is the node to insert before, or null to append.
      case Operation::Replace: done = parent.ReplaceChild(child, *other, call, result, nested); break;
      default: done = parent.InsertBefore(child, other, call, result, nested); break;
    }
    if (done == EsCallResult::Restart) {
      // The result holds the node operation's own state at this point. It is tucked into the
      // edit's state, which takes its place in the result, so that resuming enters the edit first
      // and the node operation through it.
      state.nested = AsObject(result);
      return DomCall::Suspend(result, *state.GetEngineObject());
    }
    // Reached on every outcome except a wait, exceptions included, so a pending operation always
    // means one that waits.
    state.pending = Operation::None;
    return done;
  }

  // An empty optional means success here, and a filled one is the answer to return at once.
  std::optional<EsCallResult> NewOption(DomNode*& made) {
    const Status status = element.CreateElement(u"option", made);
    if (IsError(status)) return DomFailedAnswer(status);
    return std::nullopt;
  }

  /// Finishes the node operation that waited.
  EsCallResult Resume() {
    // The nested state is taken out before the operation runs again, so that a second wait can
    // store its own.
    EsObject* nested_object = std::exchange(state.nested, nullptr);
    auto* nested = nested_object ? dynamic_cast<DomRestartState*>(DomObject::FromEngineObject(nested_object)) : nullptr;
    // The nested state is what tells the node operation to carry on instead of starting anew. Run
    // may suspend again, any number of times.
    return Run(state.pending, *state.parent, *state.child, state.other, nested);
  }

  /// An insertion or a longer list first pads the list with empty options.
  EsCallResult PadToTarget() {
    // The options are counted again at each turn, since listeners may have changed the list and a
    // resumed edit enters this loop afresh. With two options and a target of 5, three empty ones
    // are added and the edit's own option then goes to index 5.
    while (static_cast<int>(OptionsOf(select).size()) < state.target) {
      DomNode* padding = nullptr;
      if (auto failed = NewOption(padding)) return *failed;
      if (const EsCallResult done = Run(Operation::Insert, element, *padding, nullptr, nullptr);
          done != EsCallResult::Value)
        return done;
    }
    return EsCallResult::Value;
  }

  /// A shorter list loses the options from the target on.
  EsCallResult CutToTarget() {
    // The option at the target is removed each time and the later ones move down into its place.
    // Going from five options to two removes index 2 three times.
    while (static_cast<int>(OptionsOf(select).size()) > state.target) {
      DomNode* doomed = nullptr;
      DomNode* parent = nullptr;
      if (IsError(element.NodeForElement(*OptionsOf(select)[state.target], doomed)) || !doomed)
        return EsCallResult::NoMemory;
      // The option may sit in a group, so its own parent must do the removing, not the SELECT. If
      // it has no parent, the cutting ends without an error.
      if (IsError(doomed->GetParentNode(parent)) || !parent) return EsCallResult::Value;
      if (const EsCallResult done = Run(Operation::Remove, *parent, *doomed, nullptr, nullptr);
          done != EsCallResult::Value)
        return done;
    }
    return EsCallResult::Value;
  }

  /// Inserts the option at the target, or puts it in the place of the option there, or removes that one.
  EsCallResult EditAtTarget() {
    // No node operation runs between this list and its use below, so the target still fits it. If
    // the target lies past the last option, there is no option at the target and the parent stays
    // the SELECT.
    const std::vector<HtmlElement*> options = OptionsOf(select);
    DomNode* at = nullptr;
    DomNode* parent = &element;
    if (state.target >= 0 && state.target < static_cast<int>(options.size())) {
      if (IsError(element.NodeForElement(*options[state.target], at)) || !at) return EsCallResult::NoMemory;
      if (IsError(at->GetParentNode(parent)) || !parent) return EsCallResult::Value;
    }
    // Set before the operation runs, so that an edit resumed after it knows that only the
    // finishing work is left and does not pad or edit again.
    state.main = true;
    if (state.edit == OptionListEdit::Remove)
      return at ? Run(Operation::Remove, *parent, *at, nullptr, nullptr) : EsCallResult::Value;
    DomNode* option = state.option;
    if (!option)
      if (auto failed = NewOption(option)) return *failed;
    // A newly made option is kept in the state too, whose trace marks it for the heap.
    state.option = option;
    const bool replace = state.edit == OptionListEdit::Replace;
    if (replace && at) {
      // The index is saved in the state and not in a local, because the replacement may wait. If
      // it does, ContinueOptionsEdit restores the index after resuming, and otherwise the lines
      // below do.
      state.kept_selected_index = DomGetSelectedIndex(select);
      const EsCallResult done = Run(Operation::Replace, *parent, *option, at, nullptr);
      if (done == EsCallResult::Value)
        DomSetSelectedIndex(select, element.GetDocumentContext(), state.kept_selected_index);
      return done;
    }
    // Replacing past the last option appends to the SELECT itself.
    return Run(Operation::Insert, replace ? element : *parent, *option, replace ? nullptr : at, nullptr);
  }
};

}  // namespace

// Both a new edit and a resumed one come through here. A waiting operation is finished first, and
// the remaining steps are then worked out from the list as it stands.
EsCallResult DomHTMLElement::ContinueOptionsEdit(const DomCall& call, DomOptionsEditState& state,
                                                 EsExportedValue& result) {
  HtmlElement* select = GetTreeElement();
  // The SELECT may have lost its tree element during a wait, and the edit then ends quietly.
  if (!select) return EsCallResult::Value;
  OptionsEdit edit{*this, *select, call, state, result};
  if (state.pending != Operation::None) {
    // Copied now, because Run clears the pending operation once it is done, and the kind is still
    // needed below.
    const Operation resumed = state.pending;
    if (const EsCallResult done = edit.Resume(); done != EsCallResult::Value) return done;
    // If the finished operation was only padding or cutting, control falls through to the loops
    // below, which count again and do what is left.
    if (state.main) {
      if (resumed == Operation::Replace) DomSetSelectedIndex(*select, GetDocumentContext(), state.kept_selected_index);
      SelectionChanged();
      return EsCallResult::Value;
    }
  }
  // A removal does not pad, so removing past the last option finds nothing and leaves the list as
  // it is.
  if (state.edit != OptionListEdit::Remove)
    if (const EsCallResult done = edit.PadToTarget(); done != EsCallResult::Value) return done;
  // A new length needs no step at the target. Going from five options to two passes the padding
  // untouched and cuts three, and going from two to five pads three and cuts none.
  if (state.edit == OptionListEdit::SetLength) {
    if (const EsCallResult done = edit.CutToTarget(); done != EsCallResult::Value) return done;
    SelectionChanged();
    return EsCallResult::Value;
  }
  const EsCallResult done = edit.EditAtTarget();
  // An edit that waits is not announced yet. The resumed run does that when it finishes.
  if (done == EsCallResult::Value) SelectionChanged();
  return done;
}

// The natives.

namespace {

/// The undefined that an option-list edit answers, or its answer other than a value.
DomResult<void> EditAnswer(EsCallResult answer, EsExportedValue& value) { return DomFromAnswer(answer, value); }

}  // namespace

// The SELECT is taken from the state, because the call may have come through its options, which
// forward add and remove to it.
DomResult<void> DomHTMLElement::ResumeOptionsEdit(const DomCall& call, DomOptionsEditState& state) {
  EsExportedValue value;
  const EsCallResult answer = static_cast<DomHTMLElement&>(*state.select).ContinueOptionsEdit(call, state, value);
  return EditAnswer(answer, value);
}

// The second argument gives the place: a number is an index, an option is the one to insert
// before, and null or undefined appends. Another object is a wrong argument, while a string or a
// boolean makes the call do nothing.
DomResult<void> DomHTMLElement::add(const DomCall& call, const EsExportedValue& option, const EsExportedValue& before) {
  const auto wrong_arguments = [] { return DomFailure::Internal(InternalExceptionIndex::WrongArguments); };
  DomObject* object = DomObject::FromEngineObject(AsObject(option));
  if (!object || !object->Is(DomKind::HtmlOptionElement)) return wrong_arguments();
  DomNode* reference = nullptr;
  int target = -1;
  if (const double* number = std::get_if<double>(&before)) {
    target = SaturateCast<int>(*number);
    // Returning here also keeps a -1 from a script apart from the -1 that stands for appending.
    if (target < 0) return {};
  } else if (EsObject* reference_object = AsObject(before)) {
    DomObject* dom = DomObject::FromEngineObject(reference_object);
    if (!dom || !dom->Is(DomKind::HtmlOptionElement)) return wrong_arguments();
    reference = static_cast<DomNode*>(dom);
  } else if (!IsNullOrUndefined(before)) {
    return {};
  }
  // The arguments are judged before access is, and nothing has been changed up to this point.
  if (!CheckRuntimeAccess(*this, call.Caller())) return DomFailure::Failed();
  EsExportedValue value;
  const EsCallResult answer =
      EditOptions(call, OptionListEdit::Insert, static_cast<DomNode*>(object), reference, target, value);
  return EditAnswer(answer, value);
}

// Anything but a number or an option is ignored. Past these checks there is always a reference or
// an index of at least 0, so a removal does not reach EditOptions with the -1 that means the end.
DomResult<void> DomHTMLElement::remove(const DomCall& call, const EsExportedValue& what) {
  DomNode* reference = nullptr;
  int target = -1;
  if (const double* number = std::get_if<double>(&what)) {
    target = SaturateCast<int>(*number);
    if (target < 0) return {};
  } else if (DomObject* object = DomObject::FromEngineObject(AsObject(what));
             object && object->Is(DomKind::HtmlOptionElement)) {
    reference = static_cast<DomNode*>(object);
  } else {
    return {};
  }
  if (!CheckRuntimeAccess(*this, call.Caller())) return DomFailure::Failed();
  EsExportedValue value;
  const EsCallResult answer = EditOptions(call, OptionListEdit::Remove, nullptr, reference, target, value);
  return EditAnswer(answer, value);
}

namespace {

/// The SELECT's options, made on first use.
DomResult<DomHTMLCollection*> OptionsOf(EsGetResult found, const EsExportedValue& options_value) {
  // Lack of memory while reading the property and a value that holds no collection both end as
  // lack of memory, so a successful result is never null.
  if (found == EsGetResult::NoMemory) return DomFailure::NoMemory();
  auto* options = static_cast<DomHTMLCollection*>(DomObject::FromEngineObject(AsObject(options_value)));
  if (!options) return DomFailure::NoMemory();
  return options;
}

}  // namespace

DomResult<EsExportedValue> DomHTMLElement::OptionItem(double index) {
  EsExportedValue options_value;
  const EsGetResult found = GetSelectCollection(false, &options_value);
  DomResult<DomHTMLCollection*> options = OptionsOf(found, options_value);
  if (!options.ok()) return options.failure();
  const int at = SaturateCast<int>(index);
  // The sign is tested before the conversion, since -1 as a size_t would become a huge index. A
  // negative index and one without an item both give an empty value.
  HtmlElement* item = at >= 0 ? options.value()->Item(static_cast<size_t>(at)) : nullptr;
  if (!item) return EsExportedValue();
  EsExportedValue value;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(ObjectForElement(item, value)));
  return value;
}

// The options take the call as it came, with their own checks, the name among them.
DomResult<EsExportedValue> DomHTMLElement::OptionNamedItem(const DomCall& call, WideView) {
  EsExportedValue options_value;
  const EsGetResult found = GetSelectCollection(false, &options_value);
  DomResult<DomHTMLCollection*> options = OptionsOf(found, options_value);
  if (!options.ok()) return options.failure();
  // The caller and the arguments are passed on unchanged, but the receiver becomes the options
  // collection. The restart value is null, so the forwarded call starts fresh.
  const EsHostCall forwarded{call.EngineCaller(), *options.value()->GetEngineObject(), call.Arguments(), nullptr};
  // The binding wraps the collection's method with its own argument handling, which is why the
  // converted name that this method receives goes unused.
  static constexpr DomMethod kNamedItem = DomBind<&DomHTMLCollection::namedItem, "s-", "s">("namedItem");
  EsExportedValue value;
  const EsCallResult answer = kNamedItem.routine(DomCall(options.value(), forwarded), value);
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, value));
  return value;
}

}  // namespace torvi

namespace torvi {

/// new Option(text, value, defaultSelected, selected), which also works as a plain call.
class DomOptionConstructor final : public DomObject {
 public:
  explicit DomOptionConstructor(DomEnvironment& environment) : environment_(environment) {}

  // Calling Option as a function builds an element just as new does.
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall& call, EsExportedValue& result) override {
    DomNode* option = nullptr;
    // A filled optional means that no element could be made, and its answer ends the construction.
    if (const auto refused = DomConstructHtmlElement(environment_, u"option", option)) return *refused;
    const std::span<const EsExportedValue> arguments = call.arguments;
    // A missing argument gives null, so it is treated like one of the wrong type: the step that
    // would use it is skipped and no error is raised.
    const auto argument = [&](size_t i) -> const EsExportedValue* {
      return i < arguments.size() ? &arguments[i] : nullptr;
    };
    const DomCall dom_call(option, call);
    EsExportedValue ignored;
    if (const WideString* text = argument(0) ? AsString(*argument(0)) : nullptr) {
      DomText* node = nullptr;
      if (IsError(DomText::Make(*option, *text, node))) return EsCallResult::NoMemory;
      // Inserting before null appends the text. Only lack of memory stops the construction, and
      // any other outcome of the insertion is dropped.
      if (option->InsertBefore(*node, nullptr, dom_call, ignored, nullptr) == EsCallResult::NoMemory)
        return EsCallResult::NoMemory;
    }
    auto& element = static_cast<DomHTMLElement&>(*option);
    // Without a string here no value attribute is set, and the option's value then reads as its
    // text.
    if (const WideString* value = argument(1) ? AsString(*argument(1)) : nullptr)
      if (RanOutOfMemory(element.SetOrRemoveAttribute(u"value", std::nullopt, *value, DomCallerOf(call.caller))))
        return EsCallResult::NoMemory;
    // Only a boolean true counts. A number such as 1 or a string is not converted.
    const auto is_true = [&](size_t i) {
      const bool* on = argument(i) ? std::get_if<bool>(argument(i)) : nullptr;
      return on && *on;
    };
    if (is_true(2) || is_true(3)) {
      EsExportedValue on = true;
      const EsHostAccess access{*call.caller, *option->GetEngineObject()};
      if (element.PutByAtom(DomAtom::DefaultSelected, on, access) == EsPutResult::NoMemory)
        return EsCallResult::NoMemory;
    }
    result = option->GetEngineObject();
    return EsCallResult::Value;
  }

 private:
  // Held by reference, so the environment has to outlive this constructor object.
  DomEnvironment& environment_;
};

void DomHTMLElement::RegisterOptionConstructor(DomObject& window, DomEnvironment& environment) {
  DomAddFunctionObject(window, "Option", std::make_unique<DomOptionConstructor>(environment), "Option", "ssbb-", false);
}

}  // namespace torvi
