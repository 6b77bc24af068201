#pragma once

#include <array>
#include <optional>

#include "display/views/display_view.h"
#include "prefs/input/input_context.h"

namespace torvi {

class DisplayWindow;
class Painter;

/// The display view behind a ContentViewContainer: it turns paint passes and pointer events into calls of a listener.
class ContentViewWindow final : public DisplayView {
 public:
  class Listener {
   public:
    virtual bool PreparePaint() = 0;
    virtual void Paint(const Rect& rect, Painter& painter) = 0;
    virtual void OnPointerMove(Point point) = 0;
    virtual void OnPointerDown(Point point, PointerButton button, int clicks) = 0;
    virtual void OnPointerUp(Point point, PointerButton button) = 0;
    virtual void OnPointerLeave() = 0;
    virtual bool OnWheel(int delta, bool vertical) = 0;

   protected:
    ~Listener() = default;
  };

  /// Starts hidden and empty, at the bottom of `parent`, which is or lies in the view of `display_window`.
  ContentViewWindow(Listener& listener, DisplayWindow& display_window, DisplayView& parent);
  ~ContentViewWindow() override;

  DisplayWindow& GetDisplayWindow() const { return display_window_; }
  bool IsPainting() const { return painting_content_; }
  bool IsButtonDown(PointerButton button) const { return buttons_down_[static_cast<size_t>(button)]; }
  Point GetPointerPosition() const;

  /// Lets the context with the keyboard focus be edited through the device's input method. A running composition is
  /// committed first. The context must end the composition when it loses the focus.
  void StartInputMethod(bool password, WideView typed_text = {}, std::optional<int> max_length = {},
                        WideView input_style = {});
  /// The field has moved.
  void UpdateInputMethod();
  void EndInputMethod(bool commit);

 private:
  friend class InputMethodBridge;

  /// Null when the context that is being edited no longer has the focus.
  InputContext* ComposingContext() const;
  void OnInputMethodText(std::optional<WideView> text);
  void SetInputMethodText(WideView text, int caret);

  bool PreparePaint() override { return listener_.PreparePaint(); }
  void Paint(const Rect& rect, const SoftwareBitmapData& surface) override;
  void OnPointerDown(Point point, PointerButton button, int clicks) override;
  void OnPointerUp(Point point, PointerButton button) override;
  void OnPointerMove(Point point) override { listener_.OnPointerMove(point); }
  void OnPointerLeave() override { listener_.OnPointerLeave(); }
  bool OnWheel(int delta, bool vertical) override { return listener_.OnWheel(delta, vertical); }

  Listener& listener_;
  DisplayWindow& display_window_;
  std::array<bool, 3> buttons_down_{};
  bool painting_content_ = false;

  const InputContext* composing_context_ = nullptr;  ///< Only compared; it may be gone.
  ImeString composition_;
  bool composition_answered_ = false;
  bool changing_composition_ = false;
};

}  // namespace torvi
