/*
 * Converts between double-byte codes and positions in the forward tables, and builds and searches
 * the reverse tables. A double-byte set has two of those: "-1" is an array of codes for one block
 * of characters, indexed by distance from the block's start, and "-2" holds sorted pairs of
 * character and code for the rest. BuildReverseTable and ReverseTable::Find must agree on this
 * layout, and the code_at functions must stay the inverses of the Position functions.
 */
#include "text/encodings/cjk_tables.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/bytes.h"

namespace torvi {
namespace {

// Rows 0x21 to 0x7D; row 0x7E has no place in a plane.
constexpr size_t kCnsPlaneSize = 93 * 94;
constexpr size_t kKscExtendedSize = 70 * 178;  // The leads up to 0xC6, which also take the trails of code page 949.

size_t Code(size_t lead, size_t trail) { return lead << 8 | trail; }

// Undoes KscPosition. The three offsets step over the gaps between the trail ranges: position 25
// is 0x815A, 26 is 0x8161 and 52 is 0x8181.
size_t KscCode(size_t position) {
  if (position >= kKscExtendedSize)
    return Code(0xC7 + (position - kKscExtendedSize) / 94, 0xA1 + (position - kKscExtendedSize) % 94);
  const size_t trail = position % 178;
  return Code(0x81 + position / 178, trail + (trail < 26 ? 0x41 : trail < 52 ? 0x47 : 0x4D));
}

/// A double-byte set: the block of characters that its "-1" table holds, and the code at a forward position.
struct DoubleByteSet {
  std::string_view name_prefix;
  char16_t block_start;
  size_t block_size;
  size_t (*code_at)(size_t position);
};

// Names are matched by prefix. For CNS, position 8837 is 8742 + 95, so it gives plane 2, row 0x22
// and cell 0x22; the cell needs no reduction by plane, because a plane is a whole number of rows.
constexpr DoubleByteSet kDoubleByteSets[] = {
    {"big5", 0x4E00, 20901, [](size_t p) { return Code(0xA1 + p / 191, 0x40 + p % 191); }},
    {"gbk", 0x4E00, 20902, [](size_t p) { return Code(0x81 + p / 191, 0x40 + p % 191); }},
    {"jis-020", 0x4E00, 20897, [](size_t p) { return Code(0x21 + p / 94, 0x21 + p % 94); }},
    {"jis-021", 0x4E00, 20897, [](size_t p) { return Code(0x21 + p / 94, 0x21 + p % 94); }},
    {"ksc5601", 0xAC00, 11172, KscCode},
    {"cns11643", 0x4E00, 20902,
     [](size_t p) { return (p / kCnsPlaneSize + 1) << 14 | (0x21 + p % kCnsPlaneSize / 94) << 7 | (0x21 + p % 94); }},
};

const DoubleByteSet* FindDoubleByteSet(std::string_view name) {
  for (const DoubleByteSet& set : kDoubleByteSets) {
    if (name.starts_with(set.name_prefix)) return &set;
  }
  return nullptr;
}

using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;

/// One section of "zz-revbuild".
struct BuildInstructions {
  Pairs excluded_positions;  // First and last.
  Pairs extra_codes;         // Character and code.
};

/// Takes a count byte and that many items off `bytes`.
std::string_view TakeCounted(std::string_view& bytes, size_t item_size) {
  if (bytes.empty()) return {};
  // The cast keeps counts above 127 from turning negative. A count that runs past the end is cut
  // to what is left, and the removal below uses that real size.
  const std::string_view items = bytes.substr(1, static_cast<uint8_t>(bytes[0]) * item_size);
  bytes.remove_prefix(1 + items.size());
  return items;
}

Pairs TakePairs(std::string_view& bytes) {
  Pairs pairs;
  for (ByteView items = AsBytes(TakeCounted(bytes, 4)); items.size() >= 4; items = items.subspan(4)) {
    pairs.emplace_back(DecodeInteger(items.first(2), ByteOrder::LittleEndian),
                       DecodeInteger(items.subspan(2, 2), ByteOrder::LittleEndian));
  }
  return pairs;
}

BuildInstructions FindInstructions(std::string_view table, std::string_view base_name) {
  if (!table.empty()) table.remove_prefix(1);
  while (!table.empty()) {
    const std::string_view name = TakeCounted(table, 1);
    // The order matters: braces evaluate from left to right, so the excluded positions are read
    // before the extra codes, as they are stored.
    BuildInstructions section{TakePairs(table), TakePairs(table)};
    if (name == base_name) return section;
  }
  return {};
}

/// The characters of a forward table with their positions, without gaps and excluded positions.
Pairs MappedPositions(const EncodingTable& forward, const Pairs& excluded) {
  // Positions are stored in 16 bits, so anything past 0xFFFF is left out.
  std::vector<bool> skipped(std::min<size_t>(forward.WordCount(), 0x10000));
  for (const auto& [first, last] : excluded) {
    // The counter is wider than the pair's members, so a range that ends at 0xFFFF still
    // terminates.
    for (size_t position = first; position <= last && position < skipped.size(); ++position) skipped[position] = true;
  }
  Pairs mapped;
  for (size_t position = 0; position < skipped.size(); ++position) {
    if (!skipped[position] && forward.At(position) != EncodingTable::kUnmapped)
      mapped.emplace_back(forward.At(position), position);
  }
  return mapped;
}

NarrowString WordBytes(size_t word) { return {static_cast<char>(word), static_cast<char>(word >> 8)}; }

// Makes records of three bytes in ascending order of character: U+20AC at position 0 of a table
// that starts at 0x80 becomes AC 20 80.
NarrowString BuildSingleByteTable(Pairs mapped, size_t first_byte) {
  std::ranges::sort(mapped);
  NarrowString table;
  for (const auto& [character, position] : mapped)
    table += WordBytes(character) + static_cast<char>(first_byte + position);
  return table;
}

NarrowString BuildBlockTable(const DoubleByteSet& set, const Pairs& mapped) {
  NarrowString table(2 * set.block_size, '\0');
  for (const auto& [character, position] : mapped) {
    // A character below the block wraps round to a huge index and fails the test. Entries left at
    // 0 mean no code. When a character occurs twice, the higher position wins.
    if (const size_t index = size_t{character} - set.block_start; index < set.block_size)
      table.replace(2 * index, 2, WordBytes(set.code_at(position)));
  }
  return table;
}

NarrowString BuildPairTable(const DoubleByteSet& set, const Pairs& mapped, Pairs codes) {
  // Takes what BuildBlockTable leaves out, except character 0. Extra codes are added here alone,
  // so they serve characters outside the block.
  for (const auto& [character, position] : mapped) {
    if (character != 0 && size_t{character} - set.block_start >= set.block_size)
      codes.emplace_back(character, set.code_at(position));
  }
  std::ranges::sort(codes);
  NarrowString table;
  for (size_t i = 0; i < codes.size(); ++i) {
    // Sorting puts the lowest code of a character first, and that one is kept: of 0xA2A4 and
    // 0xF9F9 for one character, 0xA2A4 stays. An extra code can therefore lose to a lower one from
    // the forward table unless that position is excluded.
    if (i == 0 || codes[i].first != codes[i - 1].first) table += WordBytes(codes[i].first) + WordBytes(codes[i].second);
  }
  return table;
}

}  // namespace

size_t JisPosition(uint8_t row, uint8_t cell) {
  return IsGraphicByte(row) && IsGraphicByte(cell) ? (row - 0x21) * 94 + (cell - 0x21) : kNoPosition;
}

size_t CnsPosition(int plane, uint8_t row, uint8_t cell) {
  const size_t position = JisPosition(row, cell);
  // The size test also catches kNoPosition from bad bytes. Planes count from 1, so plane 2 starts
  // at 8742.
  return plane >= 1 && position < kCnsPlaneSize ? (plane - 1) * kCnsPlaneSize + position : kNoPosition;
}

size_t GbkPosition(uint8_t lead, uint8_t trail) {
  return InRange(lead, 0x81, 0xFE) && InRange(trail, 0x40, 0xFE) ? (lead - 0x81) * 191 + (trail - 0x40) : kNoPosition;
}

size_t Big5Position(uint8_t lead, uint8_t trail) {
  // Rows are 191 wide although the trails 0x7F to 0xA0 are not allowed; 0xA4A1 is 3 × 191 + 97 =
  // 670.
  const bool valid = IsEucByte(lead) && (InRange(trail, 0x40, 0x7E) || IsEucByte(trail));
  return valid ? (lead - 0xA1) * 191 + (trail - 0x40) : kNoPosition;
}

size_t KscPosition(uint8_t lead, uint8_t trail) {
  if (!InRange(lead, 0x81, 0xFE)) return kNoPosition;
  if (lead > 0xC6) return IsEucByte(trail) ? kKscExtendedSize + (lead - 0xC7) * 94 + (trail - 0xA1) : kNoPosition;
  const size_t row = (lead - 0x81) * 178;
  if (InRange(trail, 0x41, 0x5A)) return row + trail - 0x41;
  if (InRange(trail, 0x61, 0x7A)) return row + trail - 0x47;
  return InRange(trail, 0x81, 0xFE) ? row + trail - 0x4D : kNoPosition;
}

bool IsDoubleByteTableName(std::string_view name) { return FindDoubleByteSet(name) != nullptr; }

EncodingTable RequireTable(std::string_view name) {
  EncodingTableManager* manager = EncodingTableManager::TryGet();
  EncodingTable table = manager ? manager->GetTable(name) : EncodingTable();
  if (!table) RaiseError(STATUS_NOT_FOUND);
  return table;
}

// The stem must begin with a known prefix, since the result of the search is used unchecked.
ReverseTable::ReverseTable(std::string_view stem)
    : block_start_(FindDoubleByteSet(stem)->block_start),
      block_(RequireTable(NarrowString(stem) + "-1")),
      others_(RequireTable(NarrowString(stem) + "-2")) {}

uint16_t ReverseTable::Find(char32_t character) const {
  if (character > 0xFFFF) return 0;
  // The length of the "-1" table sets the end of the block. A 0 found there is final; the pairs
  // are not searched.
  if (const size_t index = size_t{character} - block_start_; index < block_.WordCount()) return block_.At(index);
  return others_.FindPair(static_cast<uint16_t>(character));
}

NarrowString BuildReverseTable(std::string_view name, const EncodingTable& forward, std::string_view instructions) {
  const BuildInstructions section = FindInstructions(instructions, name.substr(0, name.find("-rev")));
  const Pairs mapped = MappedPositions(forward, section.excluded_positions);
  if (const DoubleByteSet* set = FindDoubleByteSet(name))
    return name.ends_with('2') ? BuildPairTable(*set, mapped, section.extra_codes) : BuildBlockTable(*set, mapped);
  // A table of 128 entries describes the bytes from 0x80 and one of 256 those from 0, hence the
  // first byte passed below.
  if (forward.WordCount() != 128 && forward.WordCount() != 256) return {};
  return BuildSingleByteTable(mapped, 256 - forward.WordCount());
}

}  // namespace torvi
