#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "support/engine/engine_test.h"

namespace torvi {

class Bitmap;
class FramesDocument;
class HtmlElement;

/// A page in a view of its own, fed and laid out by hand.
class TestPage {
 public:
  static constexpr Size kViewSize{400, 300};

  /// Parses `markup`, of which there is more to come if `more`, and lays it out.
  explicit TestPage(std::string_view markup, bool more = false);
  ~TestPage();

  void Feed(std::string_view markup, bool more);
  void Reflow();
  /// The pixels of a view's worth of the page, from `y` down.
  std::vector<uint32_t> Paint(int y = 0);
  /// Paints a view's worth of the page from `y` down into `bitmap`, which has the view's size.
  void PaintInto(Bitmap& bitmap, int y);

  FramesDocument& document();
  HtmlElement& Element(std::string_view id);
  /// The border box in the document; for an inline element, around its fragments.
  Rect RectOf(std::string_view id);
  void SetStyle(HtmlElement& element, std::string_view style);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

/// The base of tests that make a TestPage, which takes an engine that can open tabs.
class TestPageTest : public EngineTest {
 protected:
  void SetUp() override;
};

}  // namespace torvi
