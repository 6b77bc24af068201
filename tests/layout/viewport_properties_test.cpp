#include "layout/viewport_properties.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

ViewportProperties Complete(std::initializer_list<WideView> contents) {
  ViewportProperties viewport;
  for (const WideView content : contents) {
    ViewportMetaParseText(viewport, content);
    ViewportMetaComplete(viewport, {240, 320});
  }
  return viewport;
}

TEST(ViewportProperties, CompletesWhatThePageLeavesOut) {
  const struct {
    WideView content;
    Size size;
    double scale;
  } kCases[] = {
      {u"Width = Device-Width, initial-scale=1.0", {240, 320}, 1},
      {u"initial-scale=2", {120, 160}, 2},
      {u"height=480", {360, 480}, 240.0 / 360},
      {u"width=wide, height, initial-scale=", {980, 1306}, 1},
      {u"width\u2003=\u00A0600", {600, 800}, 0.4},
      {u"initial-scale=1,minimum-scale=3", {240, 320}, 3},
      {u"width=1e20", {32767, 32767}, 0.01},
      {u"initial-scale=0.0000001", {24000, 32000}, 0.01},
  };
  for (const auto& [content, size, scale] : kCases) {
    const ViewportProperties viewport = Complete({content});
    EXPECT_EQ((Size{viewport.width, viewport.height}), size) << ToUtf8(content);
    EXPECT_DOUBLE_EQ(viewport.initial_scale, scale) << ToUtf8(content);
  }
}

TEST(ViewportProperties, ALaterContentChangesOnlyWhatItNames) {
  const ViewportProperties viewport = Complete({u"maximum-scale=20, minimum-scale=0", u"user-scalable=no"});
  EXPECT_EQ(viewport.declared_width, 980);
  EXPECT_EQ(viewport.maximum_scale, 10);
  EXPECT_EQ(viewport.minimum_scale, 0);
  EXPECT_FALSE(viewport.user_scalable);
}

}  // namespace
}  // namespace torvi
