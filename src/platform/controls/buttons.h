#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/windows/window.h"

namespace torvi::platform {

/// A control that acts when it is tapped, or on Space or Return while it has the focus.
class Pressable : public Window {
 public:
  /// A control inside a form may leave Return to its dialog.
  enum class ActivationKeys { SpaceAndReturn, SpaceOnly };

  explicit Pressable(ActivationKeys keys = ActivationKeys::SpaceAndReturn) : keys_(keys) { SetFocusable(true); }

  std::function<void()> on_click;

 protected:
  virtual void OnClick();
  bool IsPressed() const { return pressed_; }
  /// Whether to paint a sign of the focus.
  bool ShowsFocus() const;

  void OnPointerDown(Point) override { SetPressed(true); }
  void OnPointerMove(Point point) override { SetPressed(ClientRect().Contains(point)); }
  void OnPointerUp(Point point) override;
  void OnPointerCancel() override { SetPressed(false); }
  bool OnKeyDown(const KeyEvent& event) override;

 private:
  void SetPressed(bool pressed);

  ActivationKeys keys_;
  bool pressed_ = false;
};

/// A push button.
class Button : public Pressable {
 public:
  enum class Style { Plain, Primary, Critical };

  explicit Button(std::u16string_view text, Style style = Style::Plain, std::function<void()> action = {});

  int PreferredWidth() const override;
  int PreferredHeight(int width) const override;

  /// Pictures stretched over the button in place of the device's face, with the colour of its text. Without a
  /// picture the device's face stays.
  struct Face {
    Picture normal;
    Picture pressed;
    std::optional<Color> ink;
  };
  void SetFace(Face face);
  /// Drawn before the text, the two centred together; empty for none. The pressed picture, where there is one, stands
  /// in while the button is held down.
  void SetIcon(Picture icon, Picture pressed = {});

 protected:
  void OnPaint(const DeviceContext& context) override;

 private:
  void PaintContent(const DeviceContext& context, Color ink) const;

  Style style_;
  Face face_;
  Picture icon_;
  Picture pressed_icon_;
};

/// A box to tick, with its label. `on_click` runs after the user has changed it.
class CheckBox : public Pressable {
 public:
  explicit CheckBox(std::u16string_view text, bool checked = false);

  bool IsChecked() const { return checked_; }
  void SetChecked(bool checked);

  int PreferredWidth() const override;
  int PreferredHeight(int width) const override;

 protected:
  void OnClick() override;
  void OnPaint(const DeviceContext& context) override;

 private:
  bool checked_;
};

}  // namespace torvi::platform
