/*
 * Checks how SvgFontFile reads a font from bytes built by hand. A FontWriter chain appends a
 * header, a 16-bit glyph count and the glyph records; the fixture stores them as a resource and
 * opens it, after which advances, text widths and outlines are compared. The faces that SvgFontSet
 * loads are checked separately, without such bytes.
 */
#include "svg/text/svg_font_file.h"

#include <string>

#include "support/engine/engine_test.h"
#include "text/fonts/font_attributes.h"

namespace torvi {
namespace {

/// Builds a font file in the built-in format.
class FontWriter {
 public:
  // The high byte goes first and bits above the low 16 are dropped: 0x4712 gives 0x47, 0x12.
  FontWriter& U16(uint32_t value) {
    bytes += static_cast<char>(value >> 8);
    bytes += static_cast<char>(value);
    return *this;
  }
  FontWriter& U32(uint32_t value) { return U16(value >> 16).U16(value & 0xFFFF); }
  // 16.16 fixed point: 800 becomes 0x03200000. Going through int32_t keeps negative values
  // defined, which a direct conversion to unsigned would not.
  FontWriter& Fixed(double value) { return U32(static_cast<uint32_t>(static_cast<int32_t>(value * 65536))); }
  // Stops before the glyph count, which the caller must append with U16.
  FontWriter& Header(uint16_t version = 1, uint32_t line_height = 1000) {
    U16(0x4712).U16(version).Fixed(800).Fixed(200).U32(line_height);
    U32(4);
    bytes += "Test";
    return U32(0);
  }
  /// A glyph of one line from (0, 0) to (advance, 100).
  FontWriter& Glyph(char16_t code, int advance) {
    // The length counts the bytes after itself: code 2, advance 4, three words 6, the line's three
    // words 6, closing word 2.
    return U16(0x0992)
        .U32(2 + 4 + 6 + 6 + 2)
        .U16(code)
        .Fixed(advance)
        .U16(0)
        .U16(0)
        .U16(0)
        .U16(1)
        .U16(advance)
        .U16(100)
        .U16(0x0991);
  }

  std::string bytes;
};

class SvgFontFileTest : public EngineTest {
 protected:
  Status Open(const std::string& bytes, std::unique_ptr<SvgFontFile>& font) {
    device_.WriteFile(u"test-font.dat", bytes, Folder::Resources);
    return SvgFontFile::Open(u"test-font.dat", font);
  }
};

TEST_F(SvgFontFileTest, RefusesAnotherFormatOrAFileCutShort) {
  std::unique_ptr<SvgFontFile> font;
  EXPECT_EQ(Open(FontWriter().Header(2).U16(0).bytes, font), STATUS_ERROR);
  EXPECT_EQ(Open(FontWriter().U16(0x4713).U16(1).bytes, font), STATUS_ERROR);
  // Nine bytes end inside the second fixed-point value: 2 + 2 + 4 + 1.
  EXPECT_EQ(Open(FontWriter().Header().bytes.substr(0, 9), font), STATUS_ERROR);
  EXPECT_FALSE(font);
  EXPECT_EQ(Open(FontWriter().Header().U16(0).bytes, font), STATUS_OK);
  EXPECT_EQ(font->first_name(), u"Test");
  EXPECT_EQ(font->ascent(), 800);
}

TEST_F(SvgFontFileTest, MeasuresGlyphsAndTheMissingGlyphBox) {
  std::unique_ptr<SvgFontFile> font;
  ASSERT_EQ(Open(FontWriter().Header().U16(2).Glyph(u'A', 600).Glyph(u'B', 300).bytes, font), STATUS_OK);
  EXPECT_EQ(font->Advance(u'A'), 600);
  EXPECT_FLOAT_EQ(font->Advance(u'Z'), 770);
  EXPECT_EQ(font->GetTextWidth(u"AB", 0), 900);
  // 600 + 770 for the missing glyph + 50: two glyphs take the spacing once.
  EXPECT_EQ(font->GetTextWidth(u"AZ", 50), 1420);
  // The pen never goes back before the start, so the widest single glyph is what remains.
  EXPECT_EQ(font->GetTextWidth(u"BAB", -1000), 600);

  size_t index = 0;
  float advance = 0;
  Ref<SvgPathValue> outline;
  ASSERT_EQ(font->NextGlyph(u"AZ", index, advance, outline), STATUS_OK);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(advance, 600);
  EXPECT_EQ(outline->list().Count(), 2u);
  ASSERT_EQ(font->NextGlyph(u"AZ", index, advance, outline), STATUS_OK);
  EXPECT_EQ(outline->list().Count(), 11u);
  EXPECT_EQ(font->NextGlyph(u"AZ", index, advance, outline), STATUS_BAD_ARGUMENT);
}

TEST_F(SvgFontFileTest, AGlyphThatCannotBeReadIsMissingOnlyForThatCall) {
  FontWriter writer;
  writer.Header().U16(1).Glyph(u'A', 600);
  std::unique_ptr<SvgFontFile> font;
  // The 8 bytes cut off are the line's three words and the closing word, so the header and count
  // are still whole.
  ASSERT_EQ(Open(writer.bytes.substr(0, writer.bytes.size() - 8), font), STATUS_OK);
  EXPECT_FLOAT_EQ(font->Advance(u'A'), 770);
  device_.WriteFile(u"test-font.dat", writer.bytes, Folder::Resources);
  // The font is not opened again; the glyph is read anew from the replaced file.
  EXPECT_EQ(font->Advance(u'A'), 600);
}

TEST_F(SvgFontFileTest, TheBuiltInSetHasSixFacesMadeFromTheSystemFonts) {
  SvgFontSet fonts;
  ASSERT_EQ(fonts.Load(), STATUS_OK);
  for (const auto face : {SvgFontSet::Face::Monospace, SvgFontSet::Face::Serif, SvgFontSet::Face::SansSerif}) {
    SvgFontFile* normal = fonts.Choose(face, false);
    SvgFontFile* bold = fonts.Choose(face, true);
    ASSERT_TRUE(normal && bold);
    EXPECT_NE(normal, bold);
    EXPECT_GT(normal->glyph_count(), 200u);
    EXPECT_GT(normal->ascent(), 0);
    EXPECT_GT(normal->Advance(u'W'), normal->Advance(u'.') * (face == SvgFontSet::Face::Monospace ? 0.99 : 1.5));
    EXPECT_GT(normal->GetGlyph(u'g').outline->list().Count(), 4u);
  }
  // Faces are compared by address, so a request counts as bold only if it yields the very object
  // of a bold face.
  const auto is_bold = [&](int weight) {
    FontAttributes request;
    request.weight = weight;
    const SvgFontFile* chosen = fonts.Choose(request);
    EXPECT_NE(chosen, nullptr);
    return chosen && (chosen == fonts.Choose(SvgFontSet::Face::Monospace, true) ||
                      chosen == fonts.Choose(SvgFontSet::Face::Serif, true) ||
                      chosen == fonts.Choose(SvgFontSet::Face::SansSerif, true));
  };
  EXPECT_TRUE(is_bold(6));
  EXPECT_FALSE(is_bold(5));
}

}  // namespace
}  // namespace torvi
