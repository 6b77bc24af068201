#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "display/test_screen.h"
#include "display/views/display_window.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "support/engine/engine_test.h"
#include "support/fake_clock.h"
#include "widgets/widget.h"
#include "widgets/widget_container.h"
#include "widgets/widget_listener.h"

namespace torvi {

/// Widgets in a window on a screen of the device's size, used through the screen's pointer and the input manager's
/// keys, as the user would.
class WidgetScreenTest : public EngineTest {
 protected:
  static constexpr Size kScreen{480, 800};

  /// Without the skin, every widget is drawn as plain shapes.
  explicit WidgetScreenTest(bool skinned = true) : skinned_(skinned || RemoveSkin()) {
    window_.SetSize(kScreen);
    window_.Show(true);
    container_.SetSize(kScreen);
    // As a page would, the background shows where a popup has gone.
    container_.SetBackground(CssColor::FromRgb(0xECEAE6));
  }

  template <class T, class... Arguments>
  T& Add(const Rect& rect, Arguments... arguments) {
    T& widget = container_.Root().CreateChild<T>(arguments...);
    widget.SetRect(rect);
    return widget;
  }

  /// Presses and releases at a point of the screen.
  void Tap(Point point) {
    screen_.RoutePointerMove(point);
    screen_.RoutePointerDown(point, PointerButton::Left, 1);
    screen_.RoutePointerUp(point, PointerButton::Left);
    RunDueMessages();
  }
  void Drag(Point from, Point to) {
    screen_.RoutePointerMove(from);
    screen_.RoutePointerDown(from, PointerButton::Left, 1);
    for (int step = 1; step <= 4; ++step)
      screen_.RoutePointerMove(from + Point{(to.x - from.x) * step / 4, (to.y - from.y) * step / 4});
    screen_.RoutePointerUp(to, PointerButton::Left);
    RunDueMessages();
  }
  bool Press(Key key, KeyModifiers modifiers = {}) {
    InputManager& input = InputManager::Get();
    // The shortcut is looked up even when the key went down to the focused widget.
    const bool went_down = input.OnKeyDown(key, modifiers);
    const bool handled = input.ProcessKeyShortcut(key, modifiers) || went_down;
    input.OnKeyUp(key, modifiers);
    RunDueMessages();
    return handled;
  }
  /// The pixels as they are after every pending paint.
  std::vector<Pixel> Pixels() {
    Settle(screen_);
    return Snapshot(screen_.Surface());
  }
  Pixel PixelAt(Point point) { return Pixels()[point.y * kScreen.width + point.x]; }

  /// Writes the screen as a binary PPM, for a person to look at.
  void SaveScreenshot(const std::string& path) {
    const std::vector<Pixel> pixels = Pixels();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", kScreen.width, kScreen.height);
    for (const Pixel pixel : pixels) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                    static_cast<unsigned char>(pixel)};
      std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
  }

  bool RemoveSkin() {
    device_.WriteFile(u"standard_skin.zip", "not a skin", Folder::ButtonSet);
    return false;
  }

  bool skinned_;
  FakeClock clock_;
  DibDisplayScreen screen_{kScreen, PixelFormat::Rgb565};
  DisplayWindow window_{DisplayWindowType::Child, screen_};
  WidgetContainer container_{window_, Rect::At({}, kScreen)};
};

/// Writes down what a widget reports.
struct WidgetLog final : WidgetListener {
  void OnClick(Widget&) override { text += "click "; }
  void OnChange(Widget& widget) override { text += "change" + std::to_string(widget.GetValue()) + " "; }
  void OnChangeWhenLostFocus(Widget&) override { text += "left "; }
  void OnMouseEvent(Widget&, const WidgetMouseEvent& event) override {
    if (event.option >= 0) text += (event.down ? "down" : "up") + std::to_string(event.option) + " ";
  }
  void OnPopupShown(Widget&, bool shown) override { text += shown ? "open " : "closed "; }
  std::string Take() { return std::exchange(text, {}); }

  std::string text;
};

}  // namespace torvi
