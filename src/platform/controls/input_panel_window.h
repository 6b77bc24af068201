#pragma once

#include <optional>
#include <vector>

#include "platform/windows/top_level_window.h"
#include "platform/windows/window_timer.h"

namespace torvi::platform {

/// The on-screen keyboard, which types into the window that has the focus.
class InputPanelWindow : public TopLevelWindow {
 public:
  InputPanelWindow() : TopLevelWindow(Kind::Overlay) {}

  static Rect PlaceOn(Size screen);
  /// Goes back to the small letters, or to the digits.
  void Reset(bool digits) { SetPage(digits ? Page::Digits : Page::Letters); }

 protected:
  void OnScreenChanged() override;
  void OnLayout() override;
  void OnPaint(const DeviceContext& context) override;
  void OnPointerDown(Point point) override;
  void OnPointerMove(Point point) override;
  void OnPointerUp(Point point) override;
  void OnPointerCancel() override { SetPressed({}); }

 private:
  enum class Page { Letters, Capitals, Digits, Signs };
  struct Key {
    char16_t code;
    Rect area;
  };

  bool ShowsLetters() const { return page_ == Page::Letters || page_ == Page::Capitals; }
  void SetPage(Page page);
  void SetPressed(std::optional<char16_t> code);
  std::optional<char16_t> KeyAt(Point point) const;
  void PaintKey(const DeviceContext& context, const Key& key) const;
  void Type(char16_t code);
  void RepeatBackspace();

  Page page_ = Page::Letters;
  std::vector<Key> keys_;
  std::optional<char16_t> pressed_;
  WindowTimer repeat_timer_{[this] { RepeatBackspace(); }};
};

}  // namespace torvi::platform
