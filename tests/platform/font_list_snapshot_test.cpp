/*
 * Writes a font list snapshot to a file, reads it back and checks when ReadCurrent accepts it. The
 * fixture fills a snapshot with two families, three faces and the stamps of two configuration
 * paths, one present and one absent. A test then changes a stamped path or the snapshot's own
 * text, and the reader has to answer with nothing. The last two tests need no file: they check the
 * lookup of characters by column and the class given to a family by its name and pitch.
 */
#include "platform/gdi/font_list_snapshot.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

#include "platform/gdi/system_font_list.h"
#include "support/temporary_device.h"

namespace torvi::platform {
namespace {

class FontListSnapshotTest : public testing::Test {
 protected:
  FontListSnapshotTest() {
    // Has to be written before the stamps are taken below, as one of them describes this file.
    WriteHostFile(configuration_, "<fontconfig/>");
    // The tab, the percent sign and the letter beyond ASCII would upset a file of tab-separated
    // fields if they were written as they are.
    FontFamily sans{.name = u"Sans\tWith\u00e9 %20", .family_class = FamilyClass::SansSerif, .has_regular = true};
    // The first and the last column, a gap and two neighbours: the cases where a compact form of
    // the set could go wrong by one.
    sans.columns.set(0).set(2).set(3).set(sans.columns.size() - 1);
    FontFamily mono{
        .name = u"Mono", .family_class = FamilyClass::Other, .fixed_pitch = true, .has_bold = true, .has_italic = true};
    snapshot_.families = {sans, mono};
    // A face names its family by index into the list above, so the order of the families matters.
    snapshot_.faces = {{.family = 0, .path = "/fonts/sans\tregular.ttf", .weight = 80},
                       {.family = 1, .path = "/fonts/mono.ttc", .index = 2, .weight = 200, .slant = 100, .width = 75},
                       {.family = 1, .path = "/fonts/mono.ttc", .index = 3, .weight = 80, .width = 100}};
    // The absent path is stamped too, so that its later appearance counts as a change.
    snapshot_.stamps = {FontListSnapshot::Stamp::Of(configuration_), FontListSnapshot::Stamp::Of(missing_)};
  }

  // The stream is a temporary, closed at the end of the statement, so the text is on the disk when
  // the function returns.
  static void WriteHostFile(const std::string& path, std::string_view text) { std::ofstream(path) << text; }
  static std::string ReadHostFile(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  // Declared first because the paths below are built from its root, and members are initialised in
  // the order of declaration.
  TemporaryDevice device_;
  const std::string configuration_ = device_.Root() + "/fonts.conf";
  const std::string missing_ = device_.Root() + "/user fonts\nfolder";
  const std::string path_ = device_.Root() + "/fontlist.dat";
  FontListSnapshot snapshot_;
};

TEST_F(FontListSnapshotTest, KeepsTheFamiliesWhileTheConfigurationStands) {
  snapshot_.Write(path_);
  const std::optional<FontListSnapshot> read = FontListSnapshot::ReadCurrent(path_);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->families.size(), 2u);
  for (size_t index = 0; index < 2; ++index) {
    const FontFamily& expected = snapshot_.families[index];
    const FontFamily& family = read->families[index];
    EXPECT_EQ(family.name, expected.name);
    EXPECT_EQ(family.family_class, expected.family_class);
    EXPECT_EQ(std::tuple(family.fixed_pitch, family.has_regular, family.has_bold, family.has_italic),
              std::tuple(expected.fixed_pitch, expected.has_regular, expected.has_bold, expected.has_italic));
    EXPECT_EQ(family.columns, expected.columns);
  }
  EXPECT_EQ(read->faces, snapshot_.faces);
  EXPECT_EQ(read->stamps, snapshot_.stamps);
}

TEST_F(FontListSnapshotTest, LapsesWhenWhatTheConfigurationReadChanges) {
  snapshot_.Write(path_);
  WriteHostFile(configuration_, "<fontconfig><dir>/elsewhere</dir></fontconfig>");
  EXPECT_FALSE(FontListSnapshot::ReadCurrent(path_));

  // The old stamps describe the earlier text; without new ones the snapshot would be refused from
  // the start and the next step would prove nothing.
  snapshot_.stamps = {FontListSnapshot::Stamp::Of(configuration_), FontListSnapshot::Stamp::Of(missing_)};
  snapshot_.Write(path_);
  ASSERT_TRUE(FontListSnapshot::ReadCurrent(path_));
  // Even an empty file counts, since the stamp was taken while nothing was there.
  WriteHostFile(missing_, "");
  EXPECT_FALSE(FontListSnapshot::ReadCurrent(path_));
}

TEST_F(FontListSnapshotTest, RefusesAFileOfAnotherEnvironmentOrDamaged) {
  snapshot_.Write(path_);
  const std::string whole = ReadHostFile(path_);
  const size_t environment = whole.find("environment\t");
  const size_t family = whole.find("family\t");
  const size_t face = whole.find("face\t");
  // In order: an empty file, a lost last character, an environment line removed or altered, a
  // family field out of place, a number that is none, another heading, faces without their
  // families, a 0 field turned into 9, and text after the end.
  const std::string damaged[] = {
      "",
      whole.substr(0, whole.size() - 1),
      whole.substr(0, environment) + whole.substr(whole.find('\n', environment) + 1),
      std::string(whole).insert(whole.find('\n', environment), ";HOME=/elsewhere"),
      std::string(whole).replace(family + 7, 1, "7"),
      std::string(whole).replace(whole.rfind('\t') + 1, 1, "x"),
      "torvi9 font list 1" + whole.substr(whole.find('\n')),
      whole.substr(0, family) + whole.substr(face),
      std::string(whole).replace(whole.find("\t0\t", face), 3, "\t9\t"),
      whole + "extra\n",
  };
  // The configuration is unchanged throughout, so a refusal can only come from the text itself.
  for (const std::string& text : damaged) {
    WriteHostFile(path_, text);
    EXPECT_FALSE(FontListSnapshot::ReadCurrent(path_)) << text;
  }
  EXPECT_FALSE(FontListSnapshot::ReadCurrent(device_.Root() + "/none.dat"));
}

TEST(FontFamilyTest, TellsWhetherARangeHoldsACharacterOfTheFamily) {
  FontFamily family;
  constexpr int kColumn = FontFamily::kColumnSize;
  // The set knows whole columns, not characters: setting the one that holds 0x41 makes every
  // character in it count as present.
  family.columns.set(0x41 / kColumn).set(0x4E00 / kColumn).set(family.columns.size() - 1);
  struct Range {
    char16_t first, last;
    bool has;
  };
  // The false ranges start or stop just beside a set column, at 0x50, 0x4DFF, 0x4E10 and 0xFFEF.
  // The last range runs backwards and so holds nothing.
  constexpr Range kRanges[] = {
      {0x41, 0x41, true},      {0x30, 0x4F, true},     {0x50, 0x4DFF, false}, {0x50, 0x4E00, true},
      {0x4E10, 0xFFEF, false}, {0x4E10, 0xFFFF, true}, {0x0, 0xFFFF, true},   {0x50, 0x4F, false},
  };
  for (const Range& range : kRanges)
    EXPECT_EQ(family.HasCharactersIn(range.first, range.last), range.has)
        << std::hex << int{range.first} << "-" << int{range.last};
}

// A family's class comes from its name; one of fixed pitch has none, except the device's Japanese system faces, which
// are the sans-serif faces of their script in any letter case.
TEST(FamilyClass, ComesFromTheNameAndThePitch) {
  // "DejaVu Sans Mono" has Sans in its name, yet its fixed pitch wins. The device's own faces are
  // the reverse: their names decide whatever the pitch, which "IPA Mincho" does not share.
  const std::tuple<std::u16string_view, bool, FamilyClass> kCases[] = {
      {u"DejaVu Sans", false, FamilyClass::SansSerif},
      {u"Liberation Serif", false, FamilyClass::Serif},
      {u"DejaVu Sans Mono", true, FamilyClass::Other},
      {u"MS Gothic", true, FamilyClass::SansSerif},
      {u"ms mincho", true, FamilyClass::SansSerif},
      {u"MS MINCHO", false, FamilyClass::SansSerif},
      {u"\uFF2D\uFF33 \u660E\u671D", true, FamilyClass::SansSerif},
      {u"IPA Mincho", true, FamilyClass::Other},
      {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", true, FamilyClass::SansSerif}};
  for (const auto& [name, fixed_pitch, expected] : kCases)
    EXPECT_EQ(ClassOfFamily(name, fixed_pitch), expected) << static_cast<int>(expected);
}

}  // namespace
}  // namespace torvi::platform
