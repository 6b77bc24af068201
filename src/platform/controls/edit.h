#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/text_layout.h"
#include "platform/windows/window.h"
#include "platform/windows/window_timer.h"

namespace torvi::platform {

/// A field for one line of text. A tap focuses it and raises the input panel; a hold offers the clipboard. Return, Up,
/// Down and Escape pass on to the parent unless a callback takes them.
class Edit : public Window {
 public:
  explicit Edit(std::u16string_view text = {});

  /// Puts the caret at the end. Does not call `on_change`.
  void SetText(std::u16string_view text) override;
  /// Shown while it is empty.
  void SetHint(std::u16string_view hint);
  /// A press on the field then takes the hint away, and it comes back when the field loses the focus while empty or
  /// is given a hint again; `color` is the hint's own.
  void SetHintLeavesOnPress(Color color);
  /// A hold then opens the menu even when it has nothing to offer, so that a hold never goes on as a tap.
  void SetHoldAlwaysOpensMenu(bool always) { hold_always_opens_menu_ = always; }
  /// A hold then offers select all, copy and paste each time, whether or not there is anything for them to do.
  void SetHoldOffersEveryCommand(bool every) { hold_offers_every_command_ = every; }
  /// Hides the text and keeps it from being copied.
  void SetPassword(bool password);
  void SetMaxLength(size_t length) { max_length_ = length; }
  /// Shown at the left and the right of the text; empty for none.
  void SetLeadingIcon(Picture icon);
  bool HasLeadingIcon() const { return bool(leading_icon_); }
  /// The text is written from the top of this rectangle, in place of on a line centred between the sides, and the
  /// leading icon lies in the room before it. An empty one leaves the text centred.
  void SetFormattingRect(const Rect& rect);
  /// The text's font, in place of the body font; the field grows to hold its line.
  void SetFont(const UiFont& font);

  /// The caret goes to `end`. Both are clamped to the text.
  void Select(size_t start, size_t end);
  void SelectAll() { Select(0, Text().size()); }
  std::u16string_view SelectedText() const;
  /// As typing does.
  void ReplaceSelection(std::u16string_view text);
  void Copy();
  void Paste();

  int PreferredWidth() const override;
  int PreferredHeight(int width) const override;

  /// The user has changed the text.
  std::function<void()> on_change;
  /// Typed or pasted text did not fit within the limit. Where this is set, such text is refused whole rather than cut.
  std::function<void()> on_overflow;
  std::function<void()> on_return;
  /// Sees each key first; true takes it.
  std::function<bool(const KeyEvent&)> on_key;
  /// What this selects survives the tap that brought the focus.
  std::function<void(bool gained, Window* other)> on_focus_change;

 protected:
  /// Paints what lies under the text.
  virtual void PaintFrame(const DeviceContext& context);

  void OnPaint(const DeviceContext& context) override;
  void OnLayout() override { RevealCaret(); }
  void OnPointerDown(Point point) override;
  void OnPointerMove(Point point) override;
  void OnPointerUp(Point point) override;
  bool TakesDrag(Point movement) const override;
  bool OnHold(Point point) override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnKeyUp(const KeyEvent& event) override;
  bool OnCharacter(char16_t character) override;
  void OnFocusChanged(bool gained, Window* other) override;

 private:
  bool OnShortcut(VirtualKey key);
  void MoveCaret(size_t position, bool extend) { Select(extend ? anchor_ : position, position); }
  void Erase(bool forward);
  size_t Neighbor(size_t position, bool forward) const;
  std::u16string ShownText() const;
  Rect TextArea() const;
  /// Where the line of text lies within the text area.
  Rect TextLine() const;
  int OffsetOf(size_t position) const;
  UiFont Font() const;
  size_t PositionAt(Point point) const;
  void RevealCaret();
  void Blink();

  std::u16string hint_;
  std::optional<Color> leaving_hint_color_;
  bool hint_hidden_ = false;
  bool hold_always_opens_menu_ = false;
  bool hold_offers_every_command_ = false;
  Picture leading_icon_;
  Picture trailing_icon_;
  Rect formatting_rect_;
  std::optional<UiFont> font_;
  size_t max_length_ = 30000;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  size_t press_position_ = 0;
  int scroll_ = 0;
  int blinks_left_ = 0;
  bool password_ = false;
  bool selecting_ = false;
  bool dragged_ = false;
  WindowTimer blink_timer_{[this] { Blink(); }};
};

}  // namespace torvi::platform
