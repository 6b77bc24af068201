#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "foundation/strings/wide_string.h"
#include "script/heap/es_heap.h"

namespace torvi {

class EsAtom;

/// Whether two texts hold the same units: their bytes compared at once, which for the short texts of names and ids
/// costs less than comparing them unit by unit, in order. Texts of one length that differ mostly differ in their first
/// unit, and single units are compared often (a switch on a character), so that unit is compared before the call.
inline bool EsSameText(WideView a, WideView b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  if (size == 0) return true;
  if (a.front() != b.front()) return false;
  // Up to eight units are compared as two words that may overlap, which costs less than a call of memcmp.
  const auto same_ends = [&]<class Word>(Word) {
    constexpr size_t kUnits = sizeof(Word) / sizeof(char16_t);
    Word a_head, b_head, a_tail, b_tail;
    std::memcpy(&a_head, a.data(), sizeof(Word));
    std::memcpy(&b_head, b.data(), sizeof(Word));
    std::memcpy(&a_tail, a.data() + size - kUnits, sizeof(Word));
    std::memcpy(&b_tail, b.data() + size - kUnits, sizeof(Word));
    return ((a_head ^ b_head) | (a_tail ^ b_tail)) == 0;
  };
  if (size > 8) return std::memcmp(a.data() + 1, b.data() + 1, (size - 1) * sizeof(char16_t)) == 0;
  if (size >= 4) return same_ends(uint64_t{});
  if (size >= 2) return same_ends(uint32_t{});
  return true;
}

/// An immutable script string. Its text lies behind the cell itself or behind another's: substrings share their
/// parent's, and a concatenation is written into the spare room behind its left half when that is still free. Only a
/// string made with room to spare keeps the count of it, behind the cell, so a short string costs no more than its
/// text.
class EsString : public EsCell {
 public:
  static EsString* FromText(WideView text);
  /// The two texts one after the other, written straight into the string.
  static EsString* FromText(WideView first, WideView second);
  /// For a text that a host hands out, or a short piece of another string: a short string made lately by a
  /// concatenation, a host or a piece, with the same text, is shared. The compiler's constants never are, since some
  /// are told apart by their cells.
  static EsString* FromHostText(WideView text);
  static EsString* FromAscii(std::string_view text) { return FromText(FromLatin1(text)); }
  static EsString* FromUnit(char16_t unit);
  static EsString* Concat(EsString& left, EsString& right);
  static EsString* Concat(EsString& left, WideView right);
  /// For a text that a built-in puts together piece by piece before anything else sees it: `builder` (null at first,
  /// then what the last call gave) with the texts on its end, written in place while its room lasts. Null while
  /// nothing has been added. Once the built-in hands the string out it is an ordinary one, and is never added to
  /// again.
  static EsString* Append(EsString* builder, WideView first, WideView second = {});
  /// Append of `first` and then the piece of `text` from `start` that is `length` units long. A short piece is
  /// copied as a block of fixed size, read on past its end from `text` and written on into the room, which the next
  /// addition writes over: the lengths of the gaps between the matches of a pattern vary from piece to piece, and a
  /// copy that took its course by the length would mostly be mispredicted.
  static EsString* AppendPiece(EsString* builder, WideView first, WideView text, size_t start, size_t length);
  /// A builder for Append with nothing in it yet and room for `capacity` units, for a text whose length is about known
  /// before it is built: it does not grow, and copy what it holds, as often.
  static EsString* Builder(size_t capacity) { return Grown(nullptr, capacity); }

  /// A string of `length` units, more than one, that `write` puts where it is told: all of them, and while it makes
  /// no cell.
  template <class Write>
  static EsString* Written(size_t length, Write write) {
    EsString* made = Unwritten(length);
    write(const_cast<char16_t*>(made->text_));
    return made;
  }

  /// The range must lie inside the string.
  EsString* Substring(size_t start, size_t length);

  WideView Text() const { return {text_, length_}; }
  uint32_t Length() const { return length_; }
  bool Equals(const EsString& other) const { return this == &other || EsSameText(Text(), other.Text()); }
  EsAtom* Intern();
  /// The atom of the same text, when it is known already.
  EsAtom* KnownAtom() const { return atom_; }
  /// The atom of the same text, kept from then on; null when there is none, and none is made.
  EsAtom* FindAtom();

 protected:
  /// The text is copied to `storage`, which has room for it and no more.
  EsString(EsCellKind kind, char16_t* storage, WideView text);
  void Trace(EsHeap& heap) override;

 private:
  friend class EsHeap;
  /// Of an owner with room to spare: how much has been written behind it, and how much more would fit.
  struct Room {
    uint32_t used;
    uint32_t spare;
  };

  /// In room for the text, or for as much more as the cell was made with.
  explicit EsString(WideView text) : EsString(EsCellKind::String, reinterpret_cast<char16_t*>(this + 1), text) {}
  /// The two texts one after the other, in room for both.
  EsString(WideView first, WideView second);
  /// With room for `capacity` units, of which the text takes the first.
  EsString(WideView text, size_t capacity);
  /// Shares the text that lies in the owner's cell; made with room behind it to name the owner.
  EsString(EsString& owner, WideView text);

  static EsString* Unwritten(size_t length);
  static EsString* ConcatText(EsString& left, WideView right);
  [[gnu::noinline]] static EsString* ConcatToMeasure(EsString& left, WideView right, size_t length);
  /// Concat of a long result: in the room behind the left half's text when that is free, or else with room to grow.
  [[gnu::noinline]] static EsString* ConcatInRoom(EsString& left, WideView right, size_t length);
  [[gnu::noinline]] static EsString* Grown(EsString* builder, size_t added);
  Room* RoomOf() { return has_room_ ? reinterpret_cast<Room*>(this + 1) : nullptr; }
  /// The string whose cell holds the text: this one, or the one named behind the cell of a string that shares it.
  EsString* Owner() { return shares_text_ ? *reinterpret_cast<EsString**>(this + 1) : this; }

  // The small fields first, where they share a word with the cell's own.
  bool has_room_ = false;
  bool shares_text_ = false;
  uint32_t length_;
  const char16_t* text_;

 protected:
  EsAtom* atom_ = nullptr;  ///< Of the same text, once it has been asked for.
};

/// A name: the one string of its text in the atom table, so that names are compared by address.
class EsAtom final : public EsString {
 public:
  static EsAtom* FromText(WideView text);
  /// One that is in no table, and so cannot be spelled by a script.
  static EsAtom* MakeUnique(WideView description);
  ~EsAtom() override;

  bool IsUnique() const { return unique_; }

  bool names_accessor = false;  ///< Some object has had a getter or setter of this name.
  bool names_lazy = false;      ///< Some objects make their property of this name only when it is asked for.
  /// A number that the embedder keeps for this name, so that it works it out once.
  static constexpr int16_t kNoHostNumber = INT16_MIN;
  int16_t host_number = kNoHostNumber;
  /// The array index that the text spells, worked out when the atom is made; kNotAnIndex when it spells none.
  static constexpr uint32_t kNotAnIndex = UINT32_MAX;
  uint32_t array_index = kNotAnIndex;
  /// A hash of the text that the embedder works out once for this name; zero until it has.
  uint64_t host_hash = 0;
  /// What the embedder has noted of this name.
  uint8_t host_marks = 0;
  /// Some object has had a read-only property of this name, which a prototype may then hold.
  bool names_read_only = false;
  /// Where the last large table of names that found this name had it. Only a guess, which the table checks against its
  /// own entry before it trusts it: the same names are read again and again from one dictionary.
  mutable uint32_t last_place = 0;
  /// The empty shape that leads to the shapes of objects whose first property is this name, once there has been one.
  EsCell* first_shape = nullptr;

 private:
  friend class EsHeap;
  explicit EsAtom(WideView text);
  void Trace(EsHeap& heap) override {
    EsString::Trace(heap);
    heap.Mark(first_shape);
  }

  bool unique_ = true;
};

/// The array index that the text is the decimal form of, without leading zeros.
std::optional<uint32_t> EsParseArrayIndex(WideView text);

/// What a property is found by: a name, or an array index.
struct EsKey {
  EsKey(EsAtom* key_name) : name(key_name) {}
  explicit EsKey(uint32_t key_index) : index(key_index) {}
  static EsKey FromString(EsString& text);

  EsAtom* name = nullptr;
  uint32_t index = 0;
};

}  // namespace torvi
