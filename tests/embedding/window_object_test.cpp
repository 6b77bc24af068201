#include "embedding/api/window_object.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

using enum ZupoWindowObject::Kind;

TEST(WindowObjectTest, ChildrenAreDrawnAndHitInOrderAtTheirPlaces) {
  constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
  ZupoWindowObject root(Plain), lower(Image), upper(Image);
  root.SetPosition({2, 2});
  lower.SetImage(ZupoBitmap({1, 1}, kRed), {4, 4});
  upper.SetImage(ZupoBitmap({2, 2}, kBlue));
  root.AddChild(lower);
  root.AddChild(upper);

  const ZupoBitmap target({8, 8}, kWhite);
  root.Render(target.Pixels());
  const uint32_t* const row = target.Pixels().Row<uint32_t>(3);
  EXPECT_EQ(std::vector(row + 1, row + 7), (std::vector{kWhite, kBlue, kBlue, kRed, kRed, kWhite}));

  std::vector<ZupoWindowObject*> hits;
  ZupoWindowObject::SetInputCallback([&](ZupoWindowObject& object, int) { hits.push_back(&object); });
  root.HandleInput(0, {3, 3});
  root.SendChildToBack(upper);
  root.HandleInput(0, {3, 3});
  EXPECT_FALSE(root.HandleInput(0, {1, 1}));
  ZupoWindowObject::SetInputCallback(nullptr);
  EXPECT_EQ(hits, (std::vector{&upper, &lower}));
}

}  // namespace
}  // namespace torvi
