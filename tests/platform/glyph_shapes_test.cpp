#include <gtest/gtest.h>

#include "platform/gdi/device_font.h"
#include "platform/gdi/pair_kerning.h"

namespace torvi::platform {
namespace {

/// A positioning table with one kern lookup of one pair adjustment by glyph: 5 before 7 moves by -40. Fonts name
/// their kern feature once for every script and language, so `kern_features` records may all name that lookup.
std::vector<uint8_t> OnePairTable(unsigned kern_features = 1) {
  std::vector<uint8_t> table;
  const auto u16 = [&](unsigned value) {
    table.push_back(static_cast<uint8_t>(value >> 8));
    table.push_back(static_cast<uint8_t>(value));
  };
  const unsigned feature_at = 2 + 6 * kern_features, lookups_at = 10 + feature_at + 6;
  // Header: version 1.0, script list (none), feature list at 10, lookup list after it.
  u16(1), u16(0), u16(0), u16(10), u16(lookups_at);
  // Feature list: the "kern" records, all naming the one feature after them, which names lookup 0.
  u16(kern_features);
  for (unsigned i = 0; i < kern_features; ++i) u16('k' << 8 | 'e'), u16('r' << 8 | 'n'), u16(feature_at);
  u16(0), u16(1), u16(0);
  // Lookup list: one lookup at 4 from it, of type 2 with one subtable at 8 from the lookup.
  u16(1), u16(4), u16(2), u16(0), u16(1), u16(8);
  // The subtable: format 1, coverage at 18, XAdvance in the first record only, one pair set at 12.
  u16(1), u16(18), u16(0x0004), u16(0), u16(1), u16(12);
  // The pair set: one pair, glyph 7 and -40.
  u16(1), u16(7), u16(static_cast<uint16_t>(-40));
  // Coverage: glyph 5.
  u16(1), u16(1), u16(5);
  return table;
}

TEST(GlyphShapes, PairKerningReadsTheKernFeature) {
  const PairKerning kerning(OnePairTable());
  EXPECT_FALSE(kerning.IsEmpty());
  EXPECT_EQ(kerning.Get(5, 7), -40);
  EXPECT_EQ(kerning.Get(7, 5), 0);
  EXPECT_EQ(kerning.Get(5, 8), 0);
  std::vector<uint8_t> cut = OnePairTable();
  cut.resize(cut.size() - 5);
  EXPECT_EQ(PairKerning(cut).Get(5, 7), 0);
  EXPECT_TRUE(PairKerning({}).IsEmpty());
  // A lookup that several scripts' kern features name applies once.
  EXPECT_EQ(PairKerning(OnePairTable(3)).Get(5, 7), -40);
}

TEST(GlyphShapes, SystemFontsGiveOutlinesAndKerning) {
  const std::unique_ptr<DeviceFont> font = DeviceFont::CreateByName(u"Liberation Sans", 100);
  ASSERT_TRUE(font);
  GlyphOutline outline;
  ASSERT_TRUE(font->GetOutline(U'O', outline));
  EXPECT_EQ(outline.ops.front(), GlyphOutline::Op::Move);
  EXPECT_GT(outline.advance, 0.5f);
  EXPECT_LT(outline.advance, 1.0f);
  float top = 0;
  for (size_t i = 1; i < outline.points.size(); i += 2) top = std::max(top, outline.points[i]);
  EXPECT_GT(top, 0.6f);
  EXPECT_LT(top, 0.8f);
  EXPECT_LT(font->GetKerning(U'A', U'V'), -0.02f);
  EXPECT_EQ(font->GetKerning(U'H', U'H'), 0);
  // The face's lines: the underline below the baseline, the line through at about half the x-height.
  const std::optional<DecorationLines> lines = font->GetDecorationLines();
  ASSERT_TRUE(lines);
  EXPECT_LT(lines->underline_position, -0.02f);
  EXPECT_GT(lines->underline_position, -0.2f);
  EXPECT_GT(lines->underline_thickness, 0.03f);
  EXPECT_LT(lines->underline_thickness, 0.12f);
  EXPECT_GT(lines->strikeout_position, 0.2f);
  EXPECT_LT(lines->strikeout_position, 0.4f);
  EXPECT_GT(lines->strikeout_thickness, 0.03f);
}

}  // namespace
}  // namespace torvi::platform
