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

/// Of fewer elements than cost a step of their own, or of a length that is a valid one; any other length needs the
/// body, which raises.
std::optional<EsValue> QuickNewArray(const EsRuntime& runtime, std::span<const EsValue> arguments) {
  if (arguments.size() == 1 && arguments[0].IsNumber()) {
    const double length = arguments[0].AsNumber();
    if (!(length >= 0 && length <= UINT32_MAX && length == std::trunc(length))) return std::nullopt;
    EsArray* const array = runtime.NewArray();
    array->SetLength(static_cast<uint32_t>(length));
    return EsValue(array);
  }
  if (arguments.size() >= EsInterpreter::kValuesPerStep) return std::nullopt;
  EsArray* const array = runtime.NewArray();
  array->Elements().Dense().assign(arguments.begin(), arguments.end());
  array->SetLength(static_cast<uint32_t>(arguments.size()));
  EsHeap::Get().Account(arguments.size_bytes());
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

constexpr EsNative kConstructor{"Array", ConstructArray, 0, {}, 0, nullptr, QuickNewArray};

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

/// The sort of array.js, in the same steps, so that a comparison function is called back with the same pairs in the
/// same order: a quicksort that parts around the middle element into the smaller, the equal and the greater ones,
/// sorts the smaller part first, gives up for a heap sort when its budget of parts is spent, and sorts runs of seven or
/// fewer by insertion. Its state lives in an array of its own between the calls back: the fields below, then a stack
/// of the ranges still to sort, three integers each.
class SortMachine {
 public:
  enum Field : uint8_t {
    kPhase,
    kBegin,
    kEnd,
    kBudget,
    kI,
    kJ,
    kLess,
    kGreater,
    kLast,
    kCount,
    kRoot,
    kChild,
    kSiftRoot,
    kSiftCount,
    /// The phase that a sift goes back to.
    kSiftReturn,
    /// Whether the order that is an object, kept below, is to be converted again for its second test.
    kConversion,
    kDepth,
    /// The pivot, the value being inserted, or the value being sifted.
    kValue,
    /// An order that is an object, kept for its second test.
    kOrder,
    kFieldCount,
  };
  enum Phase : int32_t {
    kRange,
    kPartition,
    kInsert,
    kInsertCompare,
    kHeapBuild,
    kHeapPop,
    kSift,
    kSiftChildren,
    kSiftValue,
    kDone,
  };
  enum Conversion : int32_t { kNone, kSecondTest };

  SortMachine(EsArray& state, EsDenseElements& values)
      : array_(state), state_(state.Elements().Dense()), values_(values) {}

  static void Start(EsArray& state, size_t count, int32_t budget) {
    EsDenseElements& fields = state.Elements().Dense();
    fields.resize(kFieldCount, EsValue::Int32(0));
    fields[kEnd] = EsValue::Integer(static_cast<int64_t>(count));
    fields[kBudget] = EsValue::Int32(budget);
    state.SetLength(kFieldCount);
  }

  int32_t Get(Field field) const { return state_[field].AsInt32(); }
  void Set(Field field, int64_t value) { state_[field] = EsValue::Integer(value); }
  EsValue& Value(Field field) { return state_[field]; }
  EsValue& At(int64_t index) { return values_[static_cast<size_t>(index)]; }

  /// Goes on until the next comparison, whose two values it gives, or to the end.
  std::optional<std::pair<EsValue, EsValue>> Advance() {
    while (true) {
      const int32_t begin = Get(kBegin), end = Get(kEnd);
      switch (static_cast<Phase>(Get(kPhase))) {
        case kRange:
          if (end - begin <= 7) {
            Set(kI, begin + 1);
            Set(kPhase, kInsert);
          } else if (Get(kBudget) == 0) {
            Set(kCount, end - begin);
            Set(kRoot, ((end - begin) >> 1) - 1);
            Set(kPhase, kHeapBuild);
          } else {
            Set(kBudget, Get(kBudget) - 1);
            const int32_t middle = begin + ((end - begin) >> 1);
            Value(kValue) = At(middle);
            At(middle) = At(end - 1);
            Set(kLess, begin);
            Set(kI, begin);
            Set(kGreater, end - 1);
            Set(kPhase, kPartition);
          }
          break;
        case kPartition: {
          const int32_t greater = Get(kGreater);
          if (Get(kI) < greater) return std::pair(At(Get(kI)), Value(kValue));
          At(end - 1) = At(greater);
          At(greater) = Value(kValue);
          Value(kValue) = {};
          const int32_t less = Get(kLess);
          // The smaller part first; the other is sorted when it is done, with the same budget.
          if (less - begin < end - (greater + 1))
            SortFirst(begin, less, greater + 1, end);
          else
            SortFirst(greater + 1, end, begin, less);
          break;
        }
        case kInsert:
          if (Get(kI) >= end) {
            Finish();
            break;
          }
          Value(kValue) = At(Get(kI));
          Set(kJ, Get(kI));
          Set(kPhase, kInsertCompare);
          break;
        case kInsertCompare:
          if (Get(kJ) > begin) return std::pair(Value(kValue), At(Get(kJ) - 1));
          Inserted();
          break;
        case kHeapBuild:
          if (Get(kRoot) >= 0) {
            StartSift(Get(kRoot), Get(kCount), kHeapBuild);
          } else {
            Set(kLast, Get(kCount) - 1);
            Set(kPhase, kHeapPop);
          }
          break;
        case kHeapPop: {
          const int32_t last = Get(kLast);
          if (last <= 0) {
            Finish();
            break;
          }
          std::swap(At(begin), At(begin + last));
          StartSift(0, last, kHeapPop);
          break;
        }
        case kSift: {
          const int32_t child = 2 * Get(kSiftRoot) + 1, count = Get(kSiftCount);
          if (child >= count) {
            Sifted();
            break;
          }
          Set(kChild, child);
          Set(kPhase, child + 1 < count ? kSiftChildren : kSiftValue);
          break;
        }
        case kSiftChildren: return std::pair(At(begin + Get(kChild)), At(begin + Get(kChild) + 1));
        case kSiftValue: return std::pair(Value(kValue), At(begin + Get(kChild)));
        case kDone: return std::nullopt;
      }
    }
  }

  /// Takes the number that the last comparison gave, as the script's tests of it would.
  void Take(double order) {
    const int32_t begin = Get(kBegin);
    switch (static_cast<Phase>(Get(kPhase))) {
      case kPartition: {
        const int32_t i = Get(kI);
        const EsValue value = At(i);
        if (order < 0) {
          At(i) = At(Get(kLess));
          At(Get(kLess)) = value;
          Set(kI, i + 1);
          Set(kLess, Get(kLess) + 1);
        } else if (order > 0) {
          Set(kGreater, Get(kGreater) - 1);
          At(i) = At(Get(kGreater));
          At(Get(kGreater)) = value;
        } else {
          Set(kI, i + 1);
        }
        break;
      }
      case kInsertCompare:
        if (!(order >= 0)) {
          At(Get(kJ)) = At(Get(kJ) - 1);
          Set(kJ, Get(kJ) - 1);
        } else {
          Inserted();
        }
        break;
      case kSiftChildren:
        if (order < 0) Set(kChild, Get(kChild) + 1);
        Set(kPhase, kSiftValue);
        break;
      case kSiftValue:
        if (!(order < 0)) {
          Sifted();
        } else {
          At(begin + Get(kSiftRoot)) = At(begin + Get(kChild));
          Set(kSiftRoot, Get(kChild));
          Set(kPhase, kSift);
        }
        break;
      default: break;
    }
  }

  /// Whether the last comparison's order is tested twice, first whether it is below 0 and then whether above.
  bool TestsTwice() const { return Get(kPhase) == kPartition; }

 private:
  void SortFirst(int32_t first_begin, int32_t first_end, int32_t then_begin, int32_t then_end) {
    const size_t top = kFieldCount + 3 * static_cast<size_t>(Get(kDepth));
    if (state_.size() < top + 3) {
      const size_t capacity = state_.capacity();
      state_.resize(top + 3, EsValue::Int32(0));
      array_.SetLength(static_cast<uint32_t>(state_.size()));
      if (state_.capacity() > capacity) EsHeap::Get().Account((state_.capacity() - capacity) * sizeof(EsValue));
    }
    state_[top] = EsValue::Int32(then_begin);
    state_[top + 1] = EsValue::Int32(then_end);
    state_[top + 2] = state_[kBudget];
    Set(kDepth, Get(kDepth) + 1);
    Set(kBegin, first_begin);
    Set(kEnd, first_end);
    Set(kPhase, kRange);
  }

  /// The range is sorted: on with the one that waited for it.
  void Finish() {
    Value(kValue) = {};
    const int32_t depth = Get(kDepth);
    if (depth == 0) {
      Set(kPhase, kDone);
      return;
    }
    const size_t top = kFieldCount + 3 * static_cast<size_t>(depth - 1);
    Set(kBegin, state_[top].AsInt32());
    Set(kEnd, state_[top + 1].AsInt32());
    Set(kBudget, state_[top + 2].AsInt32());
    Set(kDepth, depth - 1);
    Set(kPhase, kRange);
  }

  void Inserted() {
    At(Get(kJ)) = Value(kValue);
    Set(kI, Get(kI) + 1);
    Set(kPhase, kInsert);
  }

  void StartSift(int32_t root, int32_t count, Phase then) {
    Set(kSiftReturn, then);
    Set(kSiftRoot, root);
    Set(kSiftCount, count);
    Value(kValue) = At(Get(kBegin) + root);
    Set(kPhase, kSift);
  }

  void Sifted() {
    At(Get(kBegin) + Get(kSiftRoot)) = Value(kValue);
    Value(kValue) = {};
    if (Get(kSiftReturn) == kHeapBuild) {
      Set(kRoot, Get(kRoot) - 1);
      Set(kPhase, kHeapBuild);
    } else {
      Set(kLast, Get(kLast) - 1);
      Set(kPhase, kHeapPop);
    }
  }

  EsArray& array_;
  EsDenseElements& state_;
  EsDenseElements& values_;
};

/// sortInPlace(values, compare, budget): sorts a plain array of values, holes and undefined left out, as the quicksort
/// of array.js does with that budget and a comparison function written in script, called back for each comparison.
/// False, having done nothing, for any other function or list, which the script sorts itself.
EsValue SortInPlace(EsCall& call) {
  enum Kept { kState, kReturned };
  using Machine = SortMachine;
  EsArray* const values = EsObject::Cast<EsArray>(call[0]);
  EsFunction* const compare = EsObject::Cast<EsFunction>(call[1]);
  const std::span<const EsValue> kept = call.kept;
  EsArray* state;
  if (kept.empty()) {
    if (!values || !compare || compare->native || !compare->code || !call[2].IsInt32() || !values->HasPlainElements() ||
        !values->Elements().IsDense() || values->Elements().Dense().size() != values->Length() ||
        std::ranges::any_of(values->Elements().Dense(), [](EsValue value) { return value.IsAbsent(); }))
      return EsValue::Boolean(false);
    state = call.runtime.NewArray();
    Machine::Start(*state, values->Length(), call[2].AsInt32());
  } else {
    state = EsObject::Cast<EsArray>(kept[kState]);
  }
  Machine machine(*state, values->Elements().Dense());
  const uint32_t order_index = static_cast<uint32_t>(call.arguments.size()) + kReturned;
  if (kept.size() > kReturned) {
    const EsValue order = kept[kReturned];
    const bool twice = machine.TestsTwice();
    if (order.IsObject()) {
      // An object is made a number by its own methods for each test of it, as the script's would be.
      if (twice && machine.Get(Machine::kConversion) == Machine::kNone) machine.Value(Machine::kOrder) = order;
      return call.Ask(EsCall::Request::ConvertToNumber, order_index);
    }
    const double number = EsToNumber(order);
    if (!twice || !machine.Value(Machine::kOrder).IsObject()) {
      machine.Take(number);
    } else if (machine.Get(Machine::kConversion) == Machine::kNone && !(number < 0)) {
      // Not below 0: whether it is above is asked of the object again.
      machine.Set(Machine::kConversion, Machine::kSecondTest);
      call.Keep(EsValue(state), machine.Value(Machine::kOrder));
      return call.Ask(EsCall::Request::NextSlice);
    } else {
      const bool second = machine.Get(Machine::kConversion) == Machine::kSecondTest;
      machine.Set(Machine::kConversion, Machine::kNone);
      machine.Value(Machine::kOrder) = {};
      machine.Take(second ? (number > 0 ? 1 : 0) : number);
    }
  }
  if (call.interpreter.SliceSpent()) {
    call.Keep(EsValue(state));
    return call.Ask(EsCall::Request::NextSlice);
  }
  const std::optional<std::pair<EsValue, EsValue>> pair = machine.Advance();
  if (!pair) return EsValue::Boolean(true);
  call.interpreter.Charge(1);
  EsValue* const arguments = call.CallBackArgumentRoom(2, call.interpreter.CallBackArguments());
  arguments[0] = pair->first;
  arguments[1] = pair->second;
  call.Keep(EsValue(state));
  return call.CallBack(*compare);
}

constexpr EsNative kPrivates[] = {
    {"enterJoin", EnterJoin},
    {"leaveJoin", LeaveJoin},
    {"isArray", [](EsCall& call) { return EsValue::Boolean(EsObject::Cast<EsArray>(call[0]) != nullptr); }},
    {"isPlainList", IsPlainList},
    {"sortInPlace", SortInPlace},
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
