#include "script/heap/es_string.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "script/es_engine.h"
#include "script/es_error.h"

namespace torvi {
namespace {

constexpr size_t kMaxLength = (1 << 30) - 1;
/// A shorter concatenation is seldom the start of a long run of them.
constexpr size_t kMinLengthToGrow = 24;
/// A shorter substring is copied, so that it does not keep a long text alive; or it is a short string of the same text
/// made lately, as the words that a pattern picks out of a text again and again are, together with the name it found.
constexpr size_t kMinLengthToShare = 12;
/// Short texts are often made again, as a host's attribute values or names are read from element after element, or
/// an id is put together and then read back from its element; up to this length such a text made lately is shared.
constexpr size_t kMaxRecentLength = 16;

/// Every short string made is hashed for its place among those made lately, so the hash reads four units, not all:
/// texts of one length that are made again and again, such as ids and names with a number, differ at their ends or
/// in their middle. A text that it misses is only not shared.
[[gnu::always_inline]] inline size_t HashOfRecent(WideView text) {
  if (text.empty()) return 0;
  const size_t last = text.size() - 1;
  const uint64_t units =
      text[0] | uint64_t{text[last / 3]} << 16 | uint64_t{text[(last + 1) / 2]} << 32 | uint64_t{text[last]} << 48;
  return static_cast<size_t>(((units ^ text.size()) * 0x9E3779B97F4A7C15) >> 32);
}

/// Copies a text into a string's room. A call of memcpy costs more than a few moves, and much less than a loop over
/// many units; up to sixteen units are moved as two words that may overlap, or one unit.
[[gnu::always_inline]] inline void CopyUnits(WideView text, char16_t* to) {
  const size_t size = text.size();
  const char16_t* const from = text.data();
  const auto move = [&]<class Word>(Word) {
    Word head, tail;
    constexpr size_t kUnits = sizeof(Word) / sizeof(char16_t);
    std::memcpy(&head, from, sizeof(Word));
    std::memcpy(&tail, from + size - kUnits, sizeof(Word));
    std::memcpy(to, &head, sizeof(Word));
    std::memcpy(to + size - kUnits, &tail, sizeof(Word));
  };
  if (size > 16) {
    std::memcpy(to, from, size * sizeof(char16_t));
  } else if (size >= 8) {
    struct Units8 {
      char16_t units[8];
    };
    move(Units8{});
  } else if (size >= 4) {
    move(uint64_t{});
  } else if (size >= 2) {
    move(uint32_t{});
  } else if (size == 1) {
    *to = *from;
  }
}

size_t BytesOf(size_t units) {
  if (units > kMaxLength) EsThrowError(EsErrorKind::MemoryError);
  return units * sizeof(char16_t);
}

}  // namespace

// In line: every string is made through it, and the shortest are made most often.
[[gnu::always_inline]] inline EsString::EsString(EsCellKind kind, char16_t* storage, WideView text)
    : EsCell(kind), length_(static_cast<uint32_t>(text.size())), text_(storage) {
  CopyUnits(text, storage);
}

EsString::EsString(WideView first, WideView second)
    : EsString(EsCellKind::String, reinterpret_cast<char16_t*>(this + 1), first) {
  CopyUnits(second, const_cast<char16_t*>(text_) + length_);
  length_ += static_cast<uint32_t>(second.size());
}

EsString::EsString(WideView text, size_t capacity)
    : EsCell(EsCellKind::String),
      has_room_(true),
      length_(static_cast<uint32_t>(text.size())),
      text_(reinterpret_cast<char16_t*>(reinterpret_cast<Room*>(this + 1) + 1)) {
  ::new (this + 1) Room{length_, static_cast<uint32_t>(capacity - length_)};
  CopyUnits(text, const_cast<char16_t*>(text_));
}

EsString::EsString(EsString& owner, WideView text)
    : EsCell(EsCellKind::String), shares_text_(true), length_(static_cast<uint32_t>(text.size())), text_(text.data()) {
  *reinterpret_cast<EsString**>(this + 1) = &owner;
}

EsString* EsString::FromText(WideView text) {
  if (text.size() == 1) return FromUnit(text.front());
  return EsHeap::NewWithTail<EsString>(BytesOf(text.size()), text);
}

EsString* EsString::FromText(WideView first, WideView second) {
  if (first.empty() || second.empty()) return FromText(first.empty() ? second : first);
  const size_t length = first.size() + second.size();
  EsString* made = EsHeap::NewWithTail<EsString>(BytesOf(length), first);
  CopyUnits(second, const_cast<char16_t*>(made->text_) + made->length_);
  made->length_ = static_cast<uint32_t>(length);
  return made;
}

EsString* EsString::Unwritten(size_t length) {
  const WideView nothing_yet;
  EsString* made = EsHeap::NewWithTail<EsString>(BytesOf(length), nothing_yet);
  made->length_ = static_cast<uint32_t>(length);
  return made;
}

EsString* EsString::FromHostText(WideView text) {
  if (text.size() <= 1 || text.size() > kMaxRecentLength) return FromText(text);
  EsCell*& recent = EsHeap::Get().RecentString(HashOfRecent(text));
  if (recent && EsSameText(static_cast<EsString*>(recent)->Text(), text)) return static_cast<EsString*>(recent);
  EsString* made = FromText(text);
  recent = made;
  return made;
}

EsString* EsString::FromUnit(char16_t unit) {
  auto& predefined = EsEngine::Get().single_units;
  const WideView text(&unit, 1);
  if (unit >= predefined.size()) return EsHeap::NewWithTail<EsString>(BytesOf(1), text);
  if (!predefined[unit]) predefined[unit] = EsAtom::FromText(text);
  return predefined[unit];
}

/// Most results are made to measure, at once: a short one, or one whose left half is short beside the right. Only a
/// left half whose text has room behind it may be added to in place, and a long left half is given room to grow. The
/// choice is made before anything needs a register of its own, so that either course is entered at once.
[[gnu::always_inline]] inline EsString* EsString::ConcatText(EsString& left, WideView right) {
  const size_t length = size_t{left.length_} + right.size();
  if (length >= kMinLengthToGrow && !right.empty() && left.length_ != 0 &&
      (2 * size_t{left.length_} > length || left.has_room_ || left.shares_text_))
    return ConcatInRoom(left, right, length);
  return ConcatToMeasure(left, right, length);
}

EsString* EsString::ConcatToMeasure(EsString& left, WideView right, size_t length) {
  if (right.empty()) return &left;
  if (left.length_ == 0) return FromText(right);
  EsString* made = EsHeap::NewWithTail<EsString>(BytesOf(length), left.Text(), right);
  if (length <= kMaxRecentLength) EsHeap::Get().RecentString(HashOfRecent(made->Text())) = made;
  return made;
}

EsString* EsString::Concat(EsString& left, EsString& right) {
  if (left.length_ == 0) return &right;
  return ConcatText(left, right.Text());
}

EsString* EsString::Concat(EsString& left, WideView right) { return ConcatText(left, right); }

EsString* EsString::ConcatInRoom(EsString& left, WideView right, size_t length) {
  EsString* owner = left.Owner();
  Room* room = owner->RoomOf();
  EsString* result;
  if (room && left.text_ + left.length_ == owner->text_ + room->used && right.size() <= room->spare) {
    result = EsHeap::NewWithTail<EsString>(sizeof(EsString*), *owner, left.Text());
  } else if (2 * size_t{left.length_} > length) {
    const size_t capacity = std::max(length, std::min(2 * size_t{left.length_}, kMaxLength));
    result = owner = EsHeap::NewWithTail<EsString>(sizeof(Room) + BytesOf(capacity), left.Text(), capacity);
    room = owner->RoomOf();
  } else {
    // Made to measure: the right half goes straight behind the left, in room for both.
    result = EsHeap::NewWithTail<EsString>(BytesOf(length), left.Text());
    room = nullptr;
  }
  const auto units = static_cast<uint32_t>(right.size());
  CopyUnits(right, const_cast<char16_t*>(result->text_) + result->length_);
  if (room) {
    room->used += units;
    room->spare -= units;
  }
  result->length_ += units;
  return result;
}

/// A builder with room for `added` more units behind the text of the one before, if any: at least twice as much.
EsString* EsString::Grown(EsString* builder, size_t added) {
  const size_t length = builder ? size_t{builder->length_} : 0;
  const size_t capacity = std::max({length + added, std::min(2 * length, kMaxLength), kMinLengthToGrow});
  return EsHeap::NewWithTail<EsString>(sizeof(Room) + BytesOf(capacity), builder ? builder->Text() : WideView(),
                                       capacity);
}

EsString* EsString::Append(EsString* builder, WideView first, WideView second) {
  const size_t added = first.size() + second.size();
  if (added == 0) return builder;
  Room* room = builder ? builder->RoomOf() : nullptr;
  if (!room || added > room->spare) [[unlikely]] {
    builder = Grown(builder, added);
    room = builder->RoomOf();
  }
  const size_t length = builder->length_;
  char16_t* const end = const_cast<char16_t*>(builder->text_) + length;
  CopyUnits(first, end);
  CopyUnits(second, end + first.size());
  const auto units = static_cast<uint32_t>(added);
  room->used += units;
  room->spare -= units;
  builder->length_ += units;
  return builder;
}

EsString* EsString::AppendPiece(EsString* builder, WideView first, WideView text, size_t start, size_t length) {
  constexpr size_t kBlock = 8;
  Room* const room = builder ? builder->RoomOf() : nullptr;
  const size_t added = first.size() + length;
  if (length > kBlock || start + kBlock > text.size() || !room || first.size() + kBlock > room->spare ||
      added > room->spare)
    return Append(builder, first, text.substr(start, length));
  char16_t* const end = const_cast<char16_t*>(builder->text_) + builder->length_;
  CopyUnits(first, end);
  std::memcpy(end + first.size(), text.data() + start, kBlock * sizeof(char16_t));
  const auto units = static_cast<uint32_t>(added);
  room->used += units;
  room->spare -= units;
  builder->length_ += units;
  return builder;
}

EsString* EsString::Substring(size_t start, size_t length) {
  if (length == length_) return this;
  // The words that a pattern picks out of a text are often of one unit.
  if (length == 1 && start < length_) return FromUnit(text_[start]);
  const WideView text = Text().substr(start, length);
  // So are those of two, and then they are often used as names: the atom is found without a hash.
  if (length == 2) {
    EsAtomTable& atoms = EsEngine::Get().atom_table;
    if (const int pair = EsAtomTable::PairPlaceOf(text); pair >= 0) {
      EsAtom*& atom = atoms.PairAt(pair);
      if (!atom) atom = EsAtom::FromText(text);
      return atom;
    }
  }
  return length < kMinLengthToShare ? FromHostText(text)
                                    : EsHeap::NewWithTail<EsString>(sizeof(EsString*), *Owner(), text);
}

EsAtom* EsString::Intern() {
  if (!atom_) atom_ = EsAtom::FromText(Text());
  return atom_;
}

EsAtom* EsString::FindAtom() {
  if (!atom_) atom_ = EsEngine::Get().atom_table.Find(Text(), EsAtomTable::HashOf(Text()));
  return atom_;
}

void EsString::Trace(EsHeap& heap) {
  if (shares_text_) heap.Mark(Owner());
  heap.Mark(atom_);
}

EsAtom::EsAtom(WideView text)
    : EsString(EsCellKind::Atom, reinterpret_cast<char16_t*>(this + 1), text),
      array_index(EsParseArrayIndex(text).value_or(kNotAnIndex)) {
  atom_ = this;
}

EsAtom::~EsAtom() {
  if (!unique_) EsEngine::Get().atom_table.Remove(*this);
}

EsAtom* EsAtom::FromText(WideView text) {
  EsAtomTable& table = EsEngine::Get().atom_table;
  const uint32_t hash = EsAtomTable::HashOf(text);
  if (EsAtom* const found = table.Find(text, hash)) return found;
  EsAtom* atom = MakeUnique(text);
  table.Add(*atom, hash);
  atom->unique_ = false;
  return atom;
}

EsAtom* EsAtom::MakeUnique(WideView description) {
  return EsHeap::NewWithTail<EsAtom>(BytesOf(description.size()), description);
}

std::optional<uint32_t> EsParseArrayIndex(WideView text) {
  if (text.empty() || (text.front() == '0' && text.size() > 1)) return std::nullopt;
  uint64_t value = 0;
  for (const char16_t c : text) {
    value = value * 10 + (c - '0');
    if (!IsAsciiDigit(c) || value >= UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

EsKey EsKey::FromString(EsString& text) {
  if (EsAtom* atom = text.KnownAtom())
    return atom->array_index == EsAtom::kNotAnIndex ? EsKey(atom) : EsKey(atom->array_index);
  const std::optional<uint32_t> index = EsParseArrayIndex(text.Text());
  return index ? EsKey(*index) : EsKey(text.Intern());
}

}  // namespace torvi
