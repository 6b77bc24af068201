#pragma once

#include <memory>

#include "widgets/lists/item_list_widget.h"

namespace torvi {

class ListboxWidget;
class PopupWidgetWindow;

/// A field that shows the selected option and opens a list of all. It keeps the focus while the list is open.
class DropdownWidget : public ItemListWidget, private WidgetListener {
 public:
  DropdownWidget();
  ~DropdownWidget() override;

  /// Reports every choice, even of the option that was selected.
  void SetAlwaysNotify(bool always) { always_notify_ = always; }
  /// A choice in the list is all that activating a drop-down does.
  void SetAction(std::unique_ptr<InputAction> action) override;
  void SelectAndNotify(int index);
  void TogglePopup();
  void ClosePopup() override;
  /// Null unless the popup is open.
  ListboxWidget* GetList() const;

  /// Selects the option with that text, ignoring case.
  Status SetText(WideView text) override;
  void SetValue(int index) override { SelectAndNotify(index); }
  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  bool IsScrollable(bool) override { return GetList() != nullptr; }
  InputContextType GetType() const override { return InputContextType::Dropdown; }
  WideView GetInputContextName() const override { return u"Dropdown Widget"; }
  bool OnInputAction(InputAction& action) override;
  void OnInputContextHidden(bool hidden) override;
  void OnFocus(bool focused, FocusReason reason) override;

 private:
  SkinStates GetSkinState() const override;
  void OnItemsChanged() override;
  bool SkinDeclines() const override;
  void OnPaint(WidgetPainter& painter) override;
  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  // The listener's handlers of the same names, for the parts, stay as they are.
  using WidgetListener::OnMouseLeave;
  using WidgetListener::OnMouseMove;
  void OnMouseMove(Point point) override;
  void OnMouseUp(Point point, PointerButton button, int clicks) override;
  void OnMouseLeave() override;
  void OnCaptureLost() override;
  bool OnMouseWheel(int delta, bool vertical) override;
  void OnMove() override { PlacePopup(); }
  void OnRemoving() override;
  void OnMouseEvent(Widget& list, const WidgetMouseEvent& event) override;

  void PlacePopup();
  void OnPopupClosed();
  void Choose(int index);
  int OptionUnder(Point point) const;
  bool HandleClosedAction(const InputAction& action);

  std::unique_ptr<PopupWidgetWindow> popup_;
  int index_at_open_ = -1;
  Point press_point_;  ///< On the screen.
  bool hovered_ = false;
  bool dragging_into_list_ = false;
  bool always_notify_ = false;
};

}  // namespace torvi
