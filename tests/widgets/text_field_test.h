#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foundation/services/clipboard.h"
#include "widgets/widget_screen.h"

namespace torvi {

/// A clipboard that the test can read and fill.
class TestClipboard final : public ClipboardProvider {
 public:
  TestClipboard() { Clipboard::Get().SetProvider(this); }
  ~TestClipboard() override { Clipboard::Get().SetProvider(nullptr); }

  bool HasText() override { return text.has_value(); }
  Status SetText(WideView copied) override {
    text = WideString(copied);
    return STATUS_OK;
  }
  std::optional<WideString> GetText() override { return text; }

  std::optional<WideString> text;
};

/// Text fields on the device's screen, with a clipboard, used through keys and the pointer.
class TextFieldTest : public WidgetScreenTest {
 protected:
  /// As a dialog's face, which labels stand on.
  explicit TextFieldTest(bool skinned = true) : WidgetScreenTest(skinned) {
    container_.SetBackground(CssColor::FromRgb(0xECEAE6));
  }

  static void Focus(Widget& widget) { widget.SetFocus(FocusReason::Keyboard); }

  void Type(WideView text) {
    for (const char16_t c : text) Press(c == u'\n' ? Key::Enter : static_cast<Key>(c));
  }
  static bool Run(Widget& widget, Action action, WideView text = {}) {
    InputAction input(action, 0, text);
    return widget.OnInputAction(input);
  }

  /// At a point of `widget`.
  void Tap(const Widget& widget, Point point, int clicks = 1) {
    const Point at = point + widget.GetOffsetInRoot();
    screen_.RoutePointerMove(at);
    screen_.RoutePointerDown(at, PointerButton::Left, clicks);
    screen_.RoutePointerUp(at, PointerButton::Left);
    RunDueMessages();
  }
  void Drag(const Widget& widget, Point from, Point to) {
    WidgetScreenTest::Drag(from + widget.GetOffsetInRoot(), to + widget.GetOffsetInRoot());
  }

  /// The whole screen, painted afresh.
  std::vector<Pixel> Paint() {
    screen_.Invalidate(screen_.Bounds());
    return Pixels();
  }
  static Pixel ColorAt(const std::vector<Pixel>& pixels, Point point) {
    return pixels[point.y * kScreen.width + point.x] & 0xFFFFFF;
  }
  /// How many pixels of `rect` are dark, as text is.
  static int InkIn(const std::vector<Pixel>& pixels, const Rect& rect) {
    int dark = 0;
    for (int y = rect.y; y < rect.Bottom(); ++y)
      for (int x = rect.x; x < rect.Right(); ++x) dark += GreenOf(pixels[y * kScreen.width + x]) < 0xB0;
    return dark;
  }

  /// With TORVI_WIDGET_SHOTS naming a folder, keeps the screen there as NAME.ppm for a person to look at.
  void KeepScreenshot(const std::string& name) {
    if (const char* folder = std::getenv("TORVI_WIDGET_SHOTS")) {
      screen_.Invalidate(screen_.Bounds());
      SaveScreenshot(std::string(folder) + "/" + name + ".ppm");
    }
  }

  TestClipboard clipboard_;
};

}  // namespace torvi
