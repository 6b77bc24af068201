#include "display/skin/skin_file.h"

#include <gmock/gmock.h>

#include "display/paint_device.h"
#include "display/painter/painter.h"
#include "images/bitmap.h"
#include "images/image_manager.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

class SkinFileTest : public EngineTest {
 protected:
  std::unique_ptr<SkinFile> LoadIni(std::string_view ini) {
    device_.WriteFile(u"skin.ini", ini, Folder::Temp);
    return SkinFile::Load(FromUtf8(device_.HostPath(u"skin.ini", Folder::Temp)), 100);
  }
};

TEST_F(SkinFileTest, StatesFallBackToTheNearestSectionThatTheyInclude) {
  const auto skin = LoadIni(
      "[Edit Skin]\nPadding Left=2\nMargin Top=1\n"
      "[Edit Skin.hover]\nPadding Left=5\n"
      "[Edit Skin.focused]\nClone=Edit Skin\nPadding Left=7\n");
  ASSERT_TRUE(skin);
  const SkinElement* const edit = skin->FindElement("Edit Skin", {});
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->GetPadding().left, 2);
  EXPECT_EQ(edit->GetPadding(SkinState::Hover).left, 5);
  EXPECT_EQ(edit->GetPadding(SkinStates(SkinState::Focused) | SkinState::Pressed).left, 7);
  // A state section starts from the base section's spacing, and a clone takes what it names.
  EXPECT_EQ(edit->GetMargin(SkinState::Focused).top, 1);
  EXPECT_EQ(skin->FindElement("No Such Skin", {}), nullptr);
}

// A state is found whatever the case of its words, in a section or in the list of boxes; a name that only begins with
// the element's belongs to another element.
TEST_F(SkinFileTest, EveryStateThatTheFileNamesIsRead) {
  const auto skin = LoadIni(
      "[Button Skin]\nPadding Left=1\n"
      "[button skin.Pressed.HOVER]\nPadding Left=4\n"
      "[Button Skin.large]\nPadding Left=9\n"
      "[Boxes]\nButton Skin.focused.mini=none.png,,0,0,0,0,6,0,0,0\n");
  ASSERT_TRUE(skin);
  const SkinElement* const button = skin->FindElement("Button Skin", {});
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetPadding(SkinStates(SkinState::Pressed) | SkinState::Hover).left, 4);
  EXPECT_EQ(button->GetPadding(SkinState::Pressed).left, 1);
  EXPECT_EQ(button->GetPadding(SkinStates(SkinState::Focused) | SkinState::Mini).left, 6);
  const SkinElement* const large = skin->FindElement("Button Skin", {.large = true});
  ASSERT_TRUE(large);
  EXPECT_EQ(large->GetPadding(SkinState::Pressed).left, 9);
}

// The channels of a gradient are plain numbers; a colour or a word is none.
TEST_F(SkinFileTest, ADecimalIsReadOnlyFromDigits) {
  const auto skin = LoadIni("[Highlight Gradient]\nGradient Top Red=65280\nGradient Top Blue=#00FF00\nName=x1\n");
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->ReadDecimal(u"highlight gradient", u"Gradient Top Red"), 65280);
  EXPECT_EQ(skin->ReadDecimal(u"Highlight Gradient", u"Gradient Top Blue"), std::nullopt);
  EXPECT_EQ(skin->ReadDecimal(u"Highlight Gradient", u"Name"), std::nullopt);
  EXPECT_EQ(skin->ReadDecimal(u"Highlight Gradient", u"Gradient Top Green"), std::nullopt);
}

TEST_F(SkinFileTest, CyclesOfClonesAndChildrenEnd) {
  const auto skin = LoadIni(
      "[A]\nClone=B\nPadding Left=3\nChild0=A\nChild1=C\n"
      "[B]\nClone=a\nMargin Top=4\n"
      "[C]\nChild0=C\nChild1=A\n");
  ASSERT_TRUE(skin);
  const SkinElement* const a = skin->FindElement("A", {});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetPadding().left, 3);
  EXPECT_EQ(a->GetMargin().top, 4);
}

// An empty skin is a skin: it has no elements of its own, so the standard skin draws them, but its general values
// (focus rectangle, selection colours) are the defaults rather than the standard skin's.
TEST_F(SkinFileTest, AnotherSystemsSkinIsRefusedAndAnEmptyOneIsASkin) {
  EXPECT_FALSE(LoadIni("[Options]\nNative Skin=1\n[Edit Skin]\nPadding Left=2\n"));
  EXPECT_FALSE(LoadIni("[Options]\nNative Skin=wINDOWS\n"));
  EXPECT_TRUE(LoadIni("[Options]\nNative Skin=0\n"));
  EXPECT_TRUE(LoadIni("[Options]\nNative Skin=\n"));
  const auto empty = LoadIni("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->FindElement("Edit Skin", {}), nullptr);
}

// Each listener is told of the element's end once, and one that another makes stop listening while it is told is not.
TEST(SkinElementTest, ListenersAreToldOnceEvenAsTheyStopListening) {
  struct Listener : SkinElementListener {
    void OnElementDeleted(SkinElement& element) override {
      ++told;
      if (other) element.RemoveListener(*other);
    }
    int told = 0;
    Listener* other = nullptr;
  };
  Listener first, second, third;
  first.other = &second;
  {
    SkinElement element(std::vector<SkinStateEntry>(1));
    for (Listener* listener : {&first, &second, &first, &third}) element.AddListener(*listener);
  }
  EXPECT_EQ(first.told, 1);
  EXPECT_EQ(second.told, 0);
  EXPECT_EQ(third.told, 1);
}

// A transparent pixel takes its visible neighbour's colour, so the edge of a picture fades without darkening, and each
// channel is cut to a whole number as it is worked out.
TEST(ScaleBitmapBilinearTest, EdgesFadeInTheirOwnColour) {
  const auto source = Bitmap::Create({2, 1});
  ASSERT_TRUE(source);
  source->Row(0)[0] = 0xFFFF0000;
  source->Row(0)[1] = 0x00000000;
  const auto scaled = ScaleBitmapBilinear(*source, {4, 1});
  ASSERT_TRUE(scaled);
  const Pixel row[] = {scaled->Row(0)[0], scaled->Row(0)[1], scaled->Row(0)[2], scaled->Row(0)[3]};
  EXPECT_THAT(row, testing::ElementsAre(0xFFFF0000u, 0x7FFF0000u, 0u, 0u));
}

class SkinBoxTest : public SkinFileTest {
 protected:
  static Image Tile(std::initializer_list<Pixel> pixels) {
    auto bitmap = Bitmap::Create({static_cast<int>(pixels.size()), 1});
    int x = 0;
    for (const Pixel pixel : pixels) bitmap->Row(0)[x++] = pixel;
    return ImageManager::Get().CreateImageFromBitmap(std::move(bitmap));
  }
  /// One row of the entry drawn in a box that wide: '#' for black, '+' for white, '.' for nothing.
  static std::string Row(const SkinStateEntry& entry, int width) {
    const auto target = Bitmap::Create({width, 1});
    Painter painter(target->Surface());
    PaintDevice device;
    device.BeginPaint(target->Bounds(), painter, {});
    entry.Draw(device, {0, 0, width, 1}, {});
    device.EndPaint();
    std::string row;
    for (const Pixel pixel : target->Row(0)) row += pixel == 0 ? '.' : pixel == kOpaqueBlack ? '#' : '+';
    return row;
  }
};

// Edges too wide for the box each give up their share of the excess, rounded down, so they may still overlap: in a box
// of 5 the edges of 3 and 3 stay whole, and the left one shows through the right one's clear first column.
TEST_F(SkinBoxTest, EdgesTooWideForTheBoxShrinkInProportion) {
  SkinStateEntry entry{.type = SkinStateEntry::Type::BoxTile};
  entry.tiles[SkinStateEntry::kLeft] = Tile({kOpaqueBlack, kOpaqueBlack, kOpaqueBlack});
  entry.tiles[SkinStateEntry::kRight] = Tile({0, kOpaqueWhite, kOpaqueWhite});
  EXPECT_EQ(Row(entry, 5), "###++");
}

// A picture drawn once is whole, with its middle at the middle of its room, each middle rounded down.
TEST_F(SkinBoxTest, APictureDrawnOnceIsWholeAndCentred) {
  SkinStateEntry entry{.type = SkinStateEntry::Type::Box};
  entry.tiles[SkinStateEntry::kCenter] = Tile({kOpaqueBlack});
  EXPECT_EQ(Row(entry, 4), "..#.");
  entry.tiles[SkinStateEntry::kCenter] = Tile({kOpaqueBlack, kOpaqueBlack, kOpaqueBlack});
  entry.tiles[SkinStateEntry::kLeft] = Tile({kOpaqueWhite});
  entry.tiles[SkinStateEntry::kRight] = Tile({kOpaqueWhite});
  EXPECT_EQ(Row(entry, 5), "+###+");
  EXPECT_EQ(Row(entry, 3), "###");
}

}  // namespace
}  // namespace torvi
