// The Array constructor, and shortcuts for the methods of array.js that work on the vector of a plain array.

#include <algorithm>

#include "script/interpreter/es_interpreter.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

constexpr uint32_t kMaxHolesToFill = 1 << 16;

/// An array whose elements are all in its vector, where a hole hides nothing and no element is an accessor.
EsArray* AsPlainArray(EsValue value) {
  EsArray* array = EsObject::Cast<EsArray>(value);
  if (!array || EsEngine::Get().has_index_accessors || !array->Elements().IsDense()) return nullptr;
  for (EsObject* ancestor = array->Prototype(); ancestor; ancestor = ancestor->Prototype())
    if (!ancestor->Elements().IsEmpty() || !ancestor->HasPlainElements()) return nullptr;
  EsDenseElements& elements = array->Elements().Dense();
  if (array->Length() - elements.size() > kMaxHolesToFill) return nullptr;
  elements.resize(array->Length(), EsValue::Absent());
  return array;
}

EsValue MakeArray(EsCall& call, std::span<const EsValue> elements) {
  EsArray* array = call.runtime.NewArray();
  array->Elements().Dense().assign(elements.begin(), elements.end());
  array->SetLength(static_cast<uint32_t>(elements.size()));
  EsHeap::Get().Account(elements.size_bytes());
  call.interpreter.ChargeValues(elements.size());
  return EsValue(array);
}

EsValue ConstructArray(EsCall& call) {
  if (call.arguments.size() != 1 || !call[0].IsNumber()) return MakeArray(call, call.arguments);
  EsArray* array = call.runtime.NewArray();
  array->SetLength(call[0]);
  return EsValue(array);
}

using Elements = EsDenseElements;
/// Gives nothing when the method has to run as script after all.
using Shortcut = std::optional<EsValue> (*)(EsCall&, Elements&);

template <Shortcut kShortcut>
EsValue OnPlainArray(EsCall& call) {
  EsArray* array = AsPlainArray(call.this_value);
  if (!array) return call.Ask(EsCall::Request::FallBack);
  Elements& elements = array->Elements().Dense();
  const size_t capacity = elements.capacity();
  const std::optional<EsValue> result = kShortcut(call, elements);
  array->SetLength(static_cast<uint32_t>(elements.size()));
  if (elements.capacity() > capacity) EsHeap::Get().Account(elements.capacity() * sizeof(EsValue));
  return !result ? call.Ask(EsCall::Request::FallBack) : result->IsAbsent() ? EsValue() : *result;
}

std::optional<EsValue> Push(EsCall& call, Elements& elements) {
  for (const EsValue value : call.arguments) elements.push_back(value);
  return EsValue::Integer(std::ssize(elements));
}

std::optional<EsValue> Pop(EsCall&, Elements& elements) {
  if (elements.empty()) return EsValue();
  const EsValue last = elements.back();
  elements.pop_back();
  return last;
}

std::optional<EsValue> Shift(EsCall& call, Elements& elements) {
  if (elements.empty()) return EsValue();
  const EsValue first = elements.front();
  elements.erase(elements.begin());
  call.interpreter.ChargeValues(elements.size());
  return first;
}

std::optional<EsValue> Unshift(EsCall& call, Elements& elements) {
  elements.insert(elements.begin(), call.arguments.begin(), call.arguments.end());
  call.interpreter.ChargeValues(elements.size());
  return EsValue::Integer(std::ssize(elements));
}

std::optional<EsValue> Reverse(EsCall& call, Elements& elements) {
  std::ranges::reverse(elements);
  call.interpreter.ChargeValues(elements.size());
  return call.this_value;
}

std::optional<EsValue> Slice(EsCall& call, Elements& elements) {
  if (call[0].IsObject() || call[1].IsObject()) return std::nullopt;
  const EsSliceRange range(call[0], call[1], static_cast<uint32_t>(elements.size()));
  return MakeArray(call, std::span(elements).subspan(range.first, range.count));
}

std::optional<EsValue> Splice(EsCall& call, Elements& elements) {
  if (call[0].IsObject() || call[1].IsObject()) return std::nullopt;
  const auto length = static_cast<uint32_t>(elements.size());
  const uint32_t start = EsClampPosition(call[0], length, true);
  const uint32_t count = call.arguments.size() == 1 ? length - start : EsClampPosition(call[1], length - start);
  const EsValue removed = MakeArray(call, std::span(elements).subspan(start, count));
  const auto inserted = call.arguments.subspan(std::min<size_t>(2, call.arguments.size()));
  elements.insert(elements.begin() + start + count, inserted.begin(), inserted.end());
  elements.erase(elements.begin() + start, elements.begin() + start + count);
  call.interpreter.ChargeValues(elements.size());
  return removed;
}

std::optional<EsValue> Concatenate(EsCall& call, Elements& elements) {
  std::vector<EsValue> all(elements.begin(), elements.end());
  for (const EsValue argument : call.arguments) {
    if (EsArray* array = AsPlainArray(argument))
      all.insert(all.end(), array->Elements().Dense().begin(), array->Elements().Dense().end());
    else if (EsObject::Cast<EsArray>(argument))
      return std::nullopt;
    else
      all.push_back(argument);
  }
  return MakeArray(call, all);
}

/// The text of a join of strings alone, measured first and then written straight into the result; null when it is
/// too short for that.
EsString* JoinStrings(const Elements& elements, WideView separator) {
  const auto text_of = [](const EsValue& element) { return element.IsString() ? element.AsString()->Text() : u""; };
  size_t length = separator.size() * (elements.size() - 1);
  for (const EsValue& element : elements) length += text_of(element).size();
  if (length <= 1) return nullptr;
  // Most pieces are a few units, which a loop copies for less than a call does.
  const auto put = [](WideView text, char16_t* units) {
    constexpr size_t kMostCopiedInLine = 8;
    if (text.size() > kMostCopiedInLine) return std::ranges::copy(text, units).out;
    for (const char16_t unit : text) *units++ = unit;
    return units;
  };
  return EsString::Written(length, [&](char16_t* units) {
    for (const EsValue& element : elements) {
      if (&element != elements.data()) units = put(separator, units);
      units = put(text_of(element), units);
    }
  });
}

std::optional<EsValue> JoinWith(EsCall& call, const Elements& elements, WideView separator) {
  if (std::ranges::any_of(elements, &EsValue::IsObject)) return std::nullopt;
  call.interpreter.ChargeValues(elements.size());
  const auto is_text = [](const EsValue& element) {
    return element.IsString() || element.IsAbsent() || element.IsNullOrUndefined();
  };
  if (!elements.empty() && std::ranges::all_of(elements, is_text))
    if (EsString* joined = JoinStrings(elements, separator)) return EsValue(joined);
  WideString text;
  for (const EsValue& element : elements) {
    if (&element != elements.data()) text += separator;
    if (!element.IsAbsent() && !element.IsNullOrUndefined()) text += EsToString(element)->Text();
  }
  return EsValue(EsString::FromText(text));
}

std::optional<EsValue> Join(EsCall& call, Elements& elements) {
  if (call[0].IsObject()) return std::nullopt;
  return JoinWith(call, elements, call[0].IsUndefined() ? u"," : EsToString(call[0])->Text());
}

std::optional<EsValue> ToText(EsCall& call, Elements& elements) { return JoinWith(call, elements, u","); }

constexpr EsNative kConstructor{"Array", ConstructArray};

constexpr EsNative kShortcuts[] = {
    {"push", OnPlainArray<Push>},          {"pop", OnPlainArray<Pop>},         {"shift", OnPlainArray<Shift>},
    {"unshift", OnPlainArray<Unshift>},    {"reverse", OnPlainArray<Reverse>}, {"slice", OnPlainArray<Slice>},
    {"splice", OnPlainArray<Splice>},      {"join", OnPlainArray<Join>},       {"toString", OnPlainArray<ToText>},
    {"concat", OnPlainArray<Concatenate>},
};

/// isPlainList(value): whether all its elements can be read without script or a host.
EsValue IsPlainList(EsCall& call) { return EsValue::Boolean(EsIsPlainList(call[0])); }

/// enterJoin(list): false when the list is already being joined further out; otherwise notes it and gives true.
EsValue EnterJoin(EsCall& call) {
  std::vector<EsObject*>& joining = call.interpreter.Joining();
  EsObject* list = call[0].IsObject() ? call[0].AsObject() : nullptr;
  if (!list || std::ranges::find(joining, list) != joining.end()) return EsValue::Boolean(false);
  joining.push_back(list);
  return EsValue::Boolean(true);
}

EsValue LeaveJoin(EsCall& call) {
  if (!call.interpreter.Joining().empty()) call.interpreter.Joining().pop_back();
  return {};
}

constexpr EsNative kPrivates[] = {
    {"enterJoin", EnterJoin},
    {"leaveJoin", LeaveJoin},
    {"isArray", [](EsCall& call) { return EsValue::Boolean(EsObject::Cast<EsArray>(call[0]) != nullptr); }},
    {"isPlainList", IsPlainList},
    {"position", [](EsCall& call) { return EsValue::Integer(EsClampPosition(call[0], EsToUint32(call[1]), true)); }, 2,
     "-n"},
};

}  // namespace

bool EsIsPlainList(EsValue value) {
  EsArguments* arguments = EsObject::Cast<EsArguments>(value);
  const bool plain_arguments =
      arguments && !EsEngine::Get().has_index_accessors && arguments->GetQuietly(EsPredefined().length).IsNumber();
  return plain_arguments || AsPlainArray(value);
}

const EsClassNatives kEsArrayNatives{&kConstructor};
const EsNativeTable kEsArrayShortcuts = kShortcuts;
const EsNativeTable kEsArrayPrivates = kPrivates;

}  // namespace torvi
