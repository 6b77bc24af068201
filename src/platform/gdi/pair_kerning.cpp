/*
 * Looks up the kerning of two glyphs in the raw bytes of an OpenType GPOS table. The constructor
 * walks the feature list once, collects the lookups that "kern" features name and stores the
 * offsets of their pair adjustment subtables. Get follows those offsets for each query and lets
 * the subtable's format choose between a list of glyph pairs and a matrix of classes. The offsets
 * mean something only together with the bytes in table_, and all access to these goes through the
 * bounds checks of TableReader.
 */
#include "platform/gdi/pair_kerning.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace torvi::platform {
namespace {

constexpr uint16_t kPairAdjustment = 2;
constexpr uint16_t kExtension = 9;
constexpr uint16_t kXAdvance = 0x0004;
/// The value record fields before XAdvance: XPlacement and YPlacement.
constexpr uint16_t kBeforeXAdvance = 0x0003;

/// Big-endian reads that answer nothing past the end.
class TableReader {
 public:
  explicit TableReader(std::span<const uint8_t> table) : table_(table) {}

  std::optional<uint16_t> U16(size_t at) const {
    if (at + 2 > table_.size()) return std::nullopt;
    return static_cast<uint16_t>(table_[at] << 8 | table_[at + 1]);
  }
  std::optional<uint32_t> U32(size_t at) const {
    const auto high = U16(at), low = U16(at + 2);
    if (!high || !low) return std::nullopt;
    return uint32_t{*high} << 16 | *low;
  }
  // Adjustments are signed: 0xFFCE reads as -50. A value past the end counts as 0.
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at).value_or(0)); }

  /// The glyph's index in a coverage table.
  std::optional<uint16_t> Coverage(size_t at, unsigned glyph) const {
    // Format 1 lists single glyphs, whose position is the index. Format 2 holds ranges of six
    // bytes: first glyph, last glyph and the index of the first.
    const uint16_t format = U16(at).value_or(0), count = U16(at + 2).value_or(0);
    for (uint16_t i = 0; i < count; ++i) {
      // An entry past the end of the table is an empty optional, which equals no glyph.
      if (format == 1 && U16(at + 4 + 2 * i) == glyph) return i;
      if (format != 2) continue;
      const size_t range = at + 4 + 6 * i;
      const auto start = U16(range), end = U16(range + 2), first_index = U16(range + 4);
      // For a range of glyphs 10 to 20 with first index 5, glyph 12 has index 7.
      if (start && end && first_index && glyph >= *start && glyph <= *end)
        return static_cast<uint16_t>(*first_index + glyph - *start);
    }
    return std::nullopt;
  }

  // A glyph that the table does not list belongs to class 0, which is a real class with
  // adjustments of its own.
  uint16_t Class(size_t at, unsigned glyph) const {
    const uint16_t format = U16(at).value_or(0);
    if (format == 1) {
      const uint16_t start = U16(at + 2).value_or(0), count = U16(at + 4).value_or(0);
      // The sum is an int, so it does not wrap at 16 bits.
      return glyph >= start && glyph < start + count ? U16(at + 6 + 2 * (glyph - start)).value_or(0) : 0;
    }
    if (format != 2) return 0;
    const uint16_t count = U16(at + 2).value_or(0);
    for (uint16_t i = 0; i < count; ++i) {
      const size_t range = at + 4 + 6 * i;
      // A range that starts past the end reads as 1 to 0, which holds no glyph.
      if (glyph >= U16(range).value_or(1) && glyph <= U16(range + 2).value_or(0)) return U16(range + 4).value_or(0);
    }
    return 0;
  }

 private:
  std::span<const uint8_t> table_;
};

// Each bit set in the format stands for one field of two bytes, so 0x0005 takes 4 bytes.
size_t RecordSize(uint16_t format) { return 2 * static_cast<size_t>(std::popcount(format)); }

/// The XAdvance of a value record, 0 when its format has none.
int XAdvance(const TableReader& reader, size_t record, uint16_t format) {
  if (!(format & kXAdvance)) return 0;
  // Fields are stored in the order of their bits, so those with lower bits come first: in format
  // 0x0005 XAdvance lies 2 bytes in.
  return reader.S16(record + RecordSize(format & kBeforeXAdvance));
}

// `first_index` selects the set of pairs for the left glyph. An empty result means the pair is not
// listed, so that Get tries the next subtable.
std::optional<int> PairFormat1(const TableReader& reader, size_t subtable, uint16_t first_index, unsigned right) {
  const uint16_t format1 = reader.U16(subtable + 4).value_or(0), format2 = reader.U16(subtable + 6).value_or(0);
  const uint16_t sets = reader.U16(subtable + 8).value_or(0);
  if (first_index >= sets) return std::nullopt;
  const size_t set = subtable + reader.U16(subtable + 10 + 2 * first_index).value_or(0);
  const uint16_t count = reader.U16(set).value_or(0);
  // The right glyph's value record is never read but has to be stepped over. Formats 4 and 0 give
  // a stride of 4.
  const size_t stride = 2 + RecordSize(format1) + RecordSize(format2);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t pair = set + 2 + stride * i;
    if (reader.U16(pair) == right) return XAdvance(reader, pair + 2, format1);
  }
  return std::nullopt;
}

// Unlike PairFormat1 this has an answer for each right glyph, if only 0, so Get looks no further
// in that lookup once the left glyph is covered.
int PairFormat2(const TableReader& reader, size_t subtable, unsigned left, unsigned right) {
  const uint16_t format1 = reader.U16(subtable + 4).value_or(0), format2 = reader.U16(subtable + 6).value_or(0);
  const uint16_t class1 = reader.Class(subtable + reader.U16(subtable + 8).value_or(0), left);
  const uint16_t class2 = reader.Class(subtable + reader.U16(subtable + 10).value_or(0), right);
  const uint16_t class1_count = reader.U16(subtable + 12).value_or(0);
  const uint16_t class2_count = reader.U16(subtable + 14).value_or(0);
  if (class1 >= class1_count || class2 >= class2_count) return 0;
  const size_t record = RecordSize(format1) + RecordSize(format2);
  // The matrix follows the 16-byte header row by row. Classes 2 and 3 with five columns and 2-byte
  // records lead to 16 + 13 * 2 = 42.
  return XAdvance(reader, subtable + 16 + (static_cast<size_t>(class1) * class2_count + class2) * record, format1);
}

}  // namespace

PairKerning::PairKerning(std::vector<uint8_t> gpos) : table_(std::move(gpos)) {
  const TableReader reader(table_);
  const size_t features = reader.U16(6).value_or(0), lookups = reader.U16(8).value_or(0);
  if (!features || !lookups) return;
  std::vector<uint16_t> lookup_indices;
  const uint16_t feature_count = reader.U16(features).value_or(0);
  for (uint16_t i = 0; i < feature_count; ++i) {
    // A feature record is a four-byte tag and an offset counted from the start of the feature
    // list.
    const size_t record = features + 2 + 6 * i;
    if (reader.U32(record) != 0x6B65726E) continue;  // "kern"
    const size_t feature = features + reader.U16(record + 4).value_or(0);
    const uint16_t count = reader.U16(feature + 2).value_or(0);
    for (uint16_t j = 0; j < count; ++j)
      if (const auto index = reader.U16(feature + 4 + 2 * j)) lookup_indices.push_back(*index);
  }
  // Every script and language has a kern feature record of its own, and they mostly name the same lookups: each
  // applies once, in the order of the lookup list.
  std::ranges::sort(lookup_indices);
  lookup_indices.erase(std::ranges::unique(lookup_indices).begin(), lookup_indices.end());
  const uint16_t lookup_count = reader.U16(lookups).value_or(0);
  for (const uint16_t index : lookup_indices) {
    if (index >= lookup_count) continue;
    const size_t lookup = lookups + reader.U16(lookups + 2 + 2 * index).value_or(0);
    const uint16_t type = reader.U16(lookup).value_or(0), count = reader.U16(lookup + 4).value_or(0);
    std::vector<uint32_t>& subtables = lookups_.emplace_back();
    for (uint16_t j = 0; j < count; ++j) {
      size_t subtable = lookup + reader.U16(lookup + 6 + 2 * j).value_or(0);
      if (type == kExtension) {
        // An extension subtable names the real lookup type at 2 and holds at 4 a 32-bit offset,
        // counted from itself, to the real subtable.
        if (reader.U16(subtable + 2) != kPairAdjustment) continue;
        subtable += reader.U32(subtable + 4).value_or(0);
      } else if (type != kPairAdjustment) {
        continue;
      }
      subtables.push_back(static_cast<uint32_t>(subtable));
    }
    // Lookups without usable subtables are dropped, so that IsEmpty tells whether there is
    // anything to search.
    if (subtables.empty()) lookups_.pop_back();
  }
}

int PairKerning::Get(unsigned left, unsigned right) const {
  const TableReader reader(table_);
  int total = 0;
  for (const std::vector<uint32_t>& subtables : lookups_) {
    for (const uint32_t subtable : subtables) {
      const uint16_t format = reader.U16(subtable).value_or(0);
      const auto first_index = reader.Coverage(subtable + reader.U16(subtable + 2).value_or(0), left);
      if (!first_index) continue;
      // Stays empty for an unknown format too, and the search moves on. An adjustment of 0 is a
      // found pair and ends it.
      std::optional<int> adjustment;
      if (format == 1) adjustment = PairFormat1(reader, subtable, *first_index, right);
      if (format == 2) adjustment = PairFormat2(reader, subtable, left, right);
      if (!adjustment) continue;
      total += *adjustment;
      break;
    }
  }
  return total;
}

}  // namespace torvi::platform
