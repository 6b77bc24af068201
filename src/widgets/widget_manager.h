#pragma once

#include <memory>

#include "display/skin/skin_manager.h"
#include "foundation/core/engine_module.h"
#include "foundation/singleton.h"
#include "widgets/view_scrollbars.h"
#include "widgets/widget.h"

namespace torvi {

class TextFieldWidget;

enum class EditCommand { SelectAll = 0, Copy = 1, Paste = 2 };

/// The state that all widgets share.
class WidgetManager : public Singleton<WidgetManager> {
 public:
  WidgetManager();
  ~WidgetManager();

  /// A drop-down list, a calendar or a field's suggestions.
  bool HasOpenPopup() const { return static_cast<bool>(popup_owner_); }
  Widget* GetPopupOwner() const { return popup_owner_.get(); }
  void ClosePopup();
  /// Closes the popup of any other widget.
  void OnPopupOpened(Widget& owner);
  void OnPopupClosed(const Widget& owner);

  Widget* GetHoverWidget() const { return hover_.get(); }
  /// The widget that keeps the pointer until its buttons are up. Moves and releases belong to its Root().
  Widget* GetCapturedWidget() const { return captured_.get(); }
  void ReleaseHover();
  void ReleaseCapture();

  /// Acts on the field that last asked for a context menu, if that still exists.
  void RunEditCommand(EditCommand command);
  void SetContextMenuField(TextFieldWidget& field);

  /// Adds a character to the word that is being typed into a list, and returns the word.
  WideView TypeAhead(char16_t character);
  /// Measures text for widgets that are not attached.
  PaintDevice& MeasuringDevice();

 private:
  friend class Widget;

  void DeleteLater(std::unique_ptr<Widget> widget);

  Weak<Widget> hover_;
  Weak<Widget> captured_;
  Weak<Widget> popup_owner_;
  Weak<TextFieldWidget> context_menu_field_;
  WideString typed_;
  double typed_time_ = 0;
  std::unique_ptr<PaintDevice> measuring_device_;
  OwningList<Widget> deleted_;
  Timer deletion_timer_{[this] { deleted_.Clear(); }};
};

/// Owns the skins, the widgets' shared state and the maker of the document views' scrollbars.
class WidgetsModule final : public EngineModule {
 private:
  SkinManager skins_;
  WidgetManager widgets_;
  ViewScrollbarMaker scrollbars_;
};

}  // namespace torvi
