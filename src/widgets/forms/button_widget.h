#pragma once

#include <optional>

#include "widgets/text/widget_string.h"
#include "widgets/widget.h"

namespace torvi {

enum class ButtonType { Push, Radio, Checkbox };

/// A push button, a radio button or a check box. While its value is set, a push button looks pressed.
class ButtonWidget : public Widget {
 public:
  explicit ButtonWidget(ButtonType type = ButtonType::Push);

  void SetDefault(bool is_default);
  bool IsDefaultButton() const override { return is_default_; }
  void SetDefaultLook(bool on) override;
  bool HasDefaultLook() const { return default_look_; }
  /// Shows an arrow in place of the text.
  void SetArrow(ArrowDirection direction);
  std::optional<ArrowDirection> GetArrow() const { return arrow_; }
  /// Toggles a check box. Any other button only reports the click; what it means is the listener's business.
  void Click();
  /// Reports OnChange, OnClick and OnChange.
  void Toggle();
  /// For a check box or radio button with a text, where its focus is shown.
  std::optional<Rect> GetTextFocusArea() const { return text_focus_area_; }
  bool LooksPressed() const { return pressed_by_key_ || (held_ && pointer_inside_); }
  /// Draws the text in the middle of `rect`, giving up padding where it is tight.
  void DrawText(PaintDevice& device, const Rect& rect, CssColor color, bool underline = false);

  Status SetText(WideView text) override;
  WideString GetText() const override { return text_.GetText(); }
  /// Reports OnChange.
  void SetValue(int value) override;
  int GetValue() const override { return checked_; }
  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  InputContextType GetType() const override;
  WideView GetInputContextName() const override;
  bool OnInputAction(InputAction& action) override;
  void OnFocus(bool, FocusReason) override { OnStateChanged(); }

 private:
  void OnPaint(WidgetPainter& painter) override;
  void OnMouseMove(Point point) override { SetPointerInside(GetBounds().Contains(point)); }
  void OnMouseLeave() override { SetPointerInside(false); }
  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  void OnMouseUp(Point point, PointerButton button, int clicks) override;
  void OnCaptureLost() override;
  void OnTimer() override;
  void OnStateChanged() override;
  SkinStates GetSkinState() const override;
  int GetSkinHoverValue() const override { return hover_amount_; }
  /// The picture takes the state too.
  void UpdateSkinState() override;
  /// Outside a page's form, the skin may draw the text bold in some states.
  void OnBeforePaint() override;
  void SetPointerInside(bool inside);
  void FadeHover();
  /// The skin's mark when the skin draws the button, else the plain one.
  Size GetMarkSize() const;

  ButtonType type_;
  WidgetString text_;
  std::optional<ArrowDirection> arrow_;
  bool checked_ = false;
  bool is_default_ = false;
  bool default_look_ = false;
  bool held_ = false;
  bool pointer_inside_ = false;
  bool pressed_by_key_ = false;
  std::optional<Rect> text_focus_area_;
  int hover_amount_ = 0;
  double hover_time_ = 0;
  Timer fade_timer_{[this] { FadeHover(); }};
};

}  // namespace torvi
