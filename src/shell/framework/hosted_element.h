#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "embedding/api/window_object.h"
#include "platform/windows/window.h"
#include "shell/framework/skin_image_set.h"

namespace torvi {

/// What an element tells its owner. A disabled or hidden element reports no input.
struct ElementEventHandler {
  /// The pen has gone down on it.
  std::function<void()> on_press;
  /// The pen has come up on it, or Return was pressed while it had the focus.
  std::function<void()> on_click;
  std::function<void(bool gained)> on_focus_change;
};

/// A piece of the chrome: a window that shows the skin picture of its state through an object of the user interface's
/// overlay tree. Its text is its name, and is not drawn. Disabled or pressed without a picture of its own, it shows the
/// normal one, dimmed or highlighted; any other state without a picture shows none.
class HostedElement : public platform::Window {
 public:
  enum class Fit { Center, Stretch };

  explicit HostedElement(std::u16string_view name = {}, SkinImageSet images = {}, Fit fit = Fit::Center);

  const SkinImageSet& GetImageSet() const { return images_; }
  void SetImageSet(SkinImageSet images);
  /// Painted under the picture; none by default.
  void SetBackground(platform::Color color);

  /// `Disable` while it is not enabled, and `Press` while the pen is on it or it has the keypad's focus.
  ElementState GetState() const;
  /// `Disable` disables it; any other state enables it and is shown while it is at rest.
  void SetState(ElementState state);

  /// Without one it asks for the size of its normal picture.
  void SetPreferredSize(Size size);
  int PreferredWidth() const override { return PreferredSize().width; }
  int PreferredHeight(int) const override { return PreferredSize().height; }

  /// What the element shows, as it was last painted.
  const ZupoWindowObject& GetWindowObject() const { return window_object_; }

  ElementEventHandler events;

 protected:
  /// What `SetPreferredSize` was given.
  Size AskedSize() const { return preferred_size_.value_or(Size{}); }

  void OnPaint(const platform::DeviceContext& context) override;
  void OnPointerDown(Point point) override;
  void OnPointerMove(Point point) override;
  void OnPointerUp(Point point) override;
  void OnPointerCancel() override { SetPressed(false); }
  bool OnKeyDown(const platform::KeyEvent& event) override;
  void OnFocusChanged(bool gained, platform::Window* other) override;

 private:
  /// The picture that is shown, fitted to the area it is shown in.
  struct ShownPicture {
    const uint32_t* pixels = nullptr;
    Size area;
    bool lights_blank = false;
    bool operator==(const ShownPicture&) const = default;
  };

  Size PreferredSize() const;
  void SetPressed(bool pressed);
  /// Gives the window object the picture and drawing mode of the current state.
  void ShowStatePicture();

  SkinImageSet images_;
  ZupoWindowObject window_object_;
  ShownPicture shown_;
  Fit fit_;
  std::optional<platform::Color> background_;
  std::optional<Size> preferred_size_;
  ElementState resting_state_ = ElementState::Enable;
  bool pressed_ = false;
};

/// A button of a bar: an element that can take the focus, with a caption that is drawn over its picture.
class CaptionedElement : public HostedElement {
 public:
  CaptionedElement(std::u16string_view name, SkinImageSet images, std::function<void()> on_click = {});

  const std::u16string& GetCaption() const { return caption_; }
  void SetCaption(std::u16string_view caption);

 protected:
  void OnPaint(const platform::DeviceContext& context) override;

 private:
  std::u16string caption_;
};

}  // namespace torvi
