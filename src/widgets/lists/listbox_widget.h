#pragma once

#include <optional>

#include "widgets/forms/scrollbar_widget.h"
#include "widgets/lists/item_list_widget.h"

namespace torvi {

/// A scrolling list of options.
class ListboxWidget : public ItemListWidget, private WidgetListener {
 public:
  explicit ListboxWidget(bool multiple = false);

  void SetScrollbarColors(const StyleScrollbarColors& colors) { scrollbar_.SetScrollbarColors(colors); }
  /// Dragging then scrolls the list, and only a tap selects.
  void SetDragScroll(bool on) { drag_scrolls_ = on; }
  /// Sets it up as the list of `owner`'s popup, whose selection follows the pointer and which never takes the focus.
  void MakePopupList(const Widget& owner);
  bool IsPopupList() const { return in_popup_; }
  int GetRowHeight() const { return items_.GetRowSize(*this).height; }
  Rect GetOptionRect(int index);
  /// -1 when there is none.
  int OptionAt(Point point);

  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  bool IsStyled() const override;
  void ScrollIfNeeded(bool document_too) override;
  void ScrollToTop() { scrollbar_.SetValue(0); }
  bool IsScrollable(bool vertical) override;
  bool OnScrollAction(int delta, bool vertical) override;
  InputContextType GetType() const override { return InputContextType::Listbox; }
  WideView GetInputContextName() const override { return u"List Widget"; }
  bool OnInputAction(InputAction& action) override;
  void OnFocus(bool focused, FocusReason reason) override;

 private:
  /// The pointer's button is down.
  struct Press {
    Point point;
    int scroll = 0;
    int selected = -1;
    bool dragged = false;
  };

  void OnItemsChanged() override;
  void OnLayout() override;
  void OnBeforePaint() override { UpdateScrollbar(); }
  void OnPaint(WidgetPainter& painter) override;
  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  // The listener's handlers of the same names, for the parts, stay as they are.
  using WidgetListener::OnMouseMove;
  void OnMouseMove(Point point) override;
  void OnMouseUp(Point point, PointerButton button, int clicks) override;
  void OnCaptureLost() override;
  bool OnMouseWheel(int delta, bool vertical) override;
  void OnTimer() override;
  void OnScroll(Widget&, int, int, bool) override { InvalidateAll(); }

  Rect RowsRect() const;
  int ScrollValue() const;
  void UpdateScrollbar();
  void RevealOption(int index);
  void PressOption(int index, bool extend);
  void FocusOption(int index);
  void SelectRangeTo(int index);
  bool StepFocus(bool forward);
  /// What a key did to the list.
  enum class KeyOutcome {
    NotMine,      ///< The key is not the list's, and nothing changed.
    Unused,       ///< The key is the list's but did nothing here.
    Used,         ///< The focused option is to be brought into sight.
    UsedInPlace,  ///< The list scrolled, and the focus stays where it is.
  };
  KeyOutcome RunKeyAction(const InputAction& action);
  /// Returns whether the key is used.
  bool CheckFocused(bool check);
  void RestartTicker();
  void Tick();

  ScrollbarWidget& scrollbar_;
  std::optional<Press> press_;
  int pointer_anchor_ = -1;
  int hover_ = -1;       ///< The option that the held pointer is over.
  int auto_scroll_ = 0;  ///< -1 or 1 while the held pointer is above or below the list.
  bool in_popup_ = false;
  bool drag_scrolls_ = false;
  bool reveal_focused_ = false;
  int ticker_offset_ = 0;
  Timer ticker_{[this] { Tick(); }};
};

}  // namespace torvi
