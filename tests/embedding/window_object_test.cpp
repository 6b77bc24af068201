/*
 * Builds small trees of ZupoWindowObject on the stack and drives them by hand, with bitmaps in
 * memory as the screen. AddChild links children by reference, so the objects of a tree must live
 * as long as it is used. A display pass hands opacity and displacement down from parent to child,
 * and a later Render draws the result. The input callback is shared by the whole class, while
 * messages wait in queues of the single object.
 */
#include "embedding/api/window_object.h"

#include <gtest/gtest.h>

#include <string>

namespace torvi {
namespace {

using enum ZupoWindowObject::Kind;

TEST(WindowObjectTest, ChildrenAreDrawnAndHitInOrderAtTheirPlaces) {
  constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
  ZupoWindowObject root(Plain), lower(Image), upper(Image);
  root.SetPosition({2, 2});
  // The red pixel is stretched to 4x4 and, with the root's offset, covers 2 to 5 both ways; the
  // blue bitmap keeps its 2x2 and covers 2 to 3.
  lower.SetImage(ZupoBitmap({1, 1}, kRed), {4, 4});
  upper.SetImage(ZupoBitmap({2, 2}, kBlue));
  root.AddChild(lower);
  root.AddChild(upper);

  const ZupoBitmap target({8, 8}, kWhite);
  root.Render(target.Pixels());
  // Row 3 crosses both children: blue at 2 and 3, where the later child hides the earlier one,
  // then red at 4 and 5, with background on either side.
  const uint32_t* const row = target.Pixels().Row<uint32_t>(3);
  EXPECT_EQ(std::vector(row + 1, row + 7), (std::vector{kWhite, kBlue, kBlue, kRed, kRed, kWhite}));

  std::vector<ZupoWindowObject*> hits;
  ZupoWindowObject::SetInputCallback([&](ZupoWindowObject& object, int) { hits.push_back(&object); });
  root.HandleInput(0, {3, 3});
  root.SendChildToBack(upper);
  root.HandleInput(0, {3, 3});
  EXPECT_FALSE(root.HandleInput(0, {1, 1}));
  // The callback is static and refers to the local `hits`, so it has to go before the test ends.
  ZupoWindowObject::SetInputCallback(nullptr);
  EXPECT_EQ(hits, (std::vector{&upper, &lower}));
}

constexpr uint32_t kRed = 0xFFFF0000, kBlack = 0xFF000000;

/// Moves its object by `offset` and lets it be drawn while `shows` is set.
class TestAnimator : public ZupoWindowObject::Animator {
 public:
  TestAnimator(Point offset, const bool& shows) : offset_(offset), shows_(shows) {}
  Point Apply(uint32_t) override { return offset_; }
  bool Step(uint32_t) override { return shows_; }

 private:
  Point offset_;
  // A reference, so that the test can still stop the animator after the object has taken ownership
  // of it.
  const bool& shows_;
};

uint32_t PixelAt(const ZupoBitmap& bitmap, Point point) { return bitmap.Pixels().Row<uint32_t>(point.y)[point.x]; }

TEST(WindowObjectTest, DisplayPassComposesOpacityAndAnimatorsDownTheTree) {
  ZupoWindowObject root(Plain), parent(Image), child(Image);
  parent.SetImage(ZupoBitmap({1, 1}, kRed));
  child.SetImage(ZupoBitmap({1, 1}, kRed));
  child.SetPosition({2, 0});
  root.AddChild(parent);
  EXPECT_EQ(parent.AddChild(child), 0u);
  EXPECT_EQ(parent.AddChild(child), 0u);
  EXPECT_EQ(parent.GetChildren().size(), 1u);

  root.DisplayPass(0, 128);
  EXPECT_EQ(child.GetOpacity(), 128);
  parent.SetOpacityCallback([](uint32_t) { return uint8_t{128}; });
  root.DisplayPass(0, 128);
  // 128 of 255 applied to 128 gives 64, which the child takes over unchanged.
  EXPECT_EQ(parent.GetOpacity(), 64);
  EXPECT_EQ(child.GetOpacity(), 64);

  // Both displacements move the subtree; the second animator's stop hides it all, the first one's only the children.
  bool first_shows = true, second_shows = true;
  parent.SetOpacityCallback(nullptr);
  parent.SetFirstAnimator(std::make_unique<TestAnimator>(Point{1, 0}, first_shows));
  parent.SetSecondAnimator(std::make_unique<TestAnimator>(Point{0, 1}, second_shows));
  // The parent moves to {1, 1} and the child, 2 to its right, to {3, 1}. Equality with kRed also
  // needs full opacity, as the black ground would darken the pixel otherwise.
  const auto drawn = [&] {
    root.DisplayPass(0);
    const ZupoBitmap target({4, 2}, kBlack);
    root.Render(target.Pixels());
    return std::pair(PixelAt(target, {1, 1}) == kRed, PixelAt(target, {3, 1}) == kRed);
  };
  EXPECT_EQ(drawn(), std::pair(true, true));
  first_shows = false;
  EXPECT_EQ(drawn(), std::pair(true, false));
  second_shows = false;
  EXPECT_EQ(drawn(), std::pair(false, false));
}

TEST(WindowObjectTest, QueuesGiveTheNewestMessageFirstAndPassesHandleTheirOwn) {
  using enum ZupoWindowObject::Queue;
  ZupoWindowObject object(Plain);
  testing::internal::CaptureStdout();
  object.PostMessage({.id = 1}, Work);
  object.PostMessage({.id = 2}, Work);
  object.PostMessage({.id = 3, .kind = Display}, Work);
  // The fourth call finds the queue empty, ends the loop and prints nothing. Message 3 comes out
  // of the work queue despite its Display kind.
  std::vector<int> taken;
  while (const auto message = object.GetMessage(Work)) taken.push_back(message->id);
  object.PostMessage({.id = 4, .kind = Display}, Work);
  EXPECT_EQ(object.GetMessage(Work)->kind, Display);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "PostMessage sucessful. Messages in queue (including this): 1\n"
            "PostMessage sucessful. Messages in queue (including this): 2\n"
            "PostMessage sucessful. Messages in queue (including this): 3\n"
            "GetMessage() successful. Messages in queue (including this): 3\n"
            "GetMessage() successful. Messages in queue (including this): 2\n"
            "GetMessage() successful. Messages in queue (including this): 1\n"
            "PostMessage sucessful. Messages in queue (including this): 1\n"
            "GetMessage() successful. Messages in queue (including this): 1\n");
  EXPECT_EQ(taken, (std::vector{3, 2, 1}));

  // A disabled object is enabled again by its first work pass, and by no later one.
  object.PostMessage({}, Display);
  object.PostMessage({}, Work);
  object.SetEnabled(false);
  testing::internal::CaptureStdout();
  // Display passes run before and after the work pass that enables the object, so the check
  // accepts its message from either.
  object.DisplayPass(0);
  object.WorkPass();
  object.DisplayPass(0);
  const std::string handled = testing::internal::GetCapturedStdout();
  EXPECT_NE(handled.find("WorkThreadMessageHandler\n"), std::string::npos);
  EXPECT_NE(handled.find("DisplayThreadMessageHandler\n"), std::string::npos);
  EXPECT_TRUE(object.IsEnabled());
  object.SetEnabled(false);
  object.WorkPass();
  EXPECT_FALSE(object.IsEnabled());
}

TEST(WindowObjectTest, OnlyAnImageObjectHasASize) {
  ZupoWindowObject plain(Plain), image(Image);
  plain.SetSize({5, 5});
  image.SetSize({5, 5});
  EXPECT_EQ(plain.GetSize(), (Size{-1, -1}));
  EXPECT_EQ(image.GetSize(), (Size{5, 5}));
}

// An object that sticks out of a 100-pixel screen is brought back with a margin of 5; its parent's place counts.
TEST(WindowObjectTest, KeepInsideScreenMovesOnlyWhatSticksOut) {
  // At a width of 20, x = 80 just fits, while 81 goes to 100 - 20 - 5 = 75. An object at 0 stays,
  // as the margin applies only to what is moved. In the fifth case 30 + 60 = 90 sticks out, and
  // the placed 75 is a screen coordinate, not one relative to the parent.
  const struct {
    int parent_x;
    int x;
    int placed_x;
  } kCases[] = {
      {0, -10, 5}, {0, 80, 80}, {0, 81, 75}, {0, 0, 0}, {30, 60, 75}, {-20, 10, 5},
  };
  for (const auto& each : kCases) {
    ZupoWindowObject parent(Plain), object(Image);
    parent.SetPosition({each.parent_x, 0});
    parent.AddChild(object);
    object.SetSize({20, 10});
    object.SetPosition({each.x, 7});
    object.KeepInsideScreen(100);
    EXPECT_EQ(object.GetPlacementPosition(), (Point{each.placed_x, 7})) << each.parent_x << " " << each.x;
  }
}

}  // namespace
}  // namespace torvi
