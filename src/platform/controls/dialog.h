#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/controls/buttons.h"
#include "platform/controls/dialog_form.h"
#include "platform/controls/label.h"
#include "platform/controls/soft_key_bar.h"
#include "platform/windows/top_level_window.h"

namespace torvi::platform {

inline constexpr int kCommandOk = 1;
inline constexpr int kCommandCancel = 2;

/// A dialog. Its template is the order in which it adds its controls, which it owns; there are no coordinates.
///
///   class LoginDialog : public Dialog {
///    public:
///     LoginDialog() : Dialog(Style::Card, u"Log in") {
///       AddButton(kCommandOk, u"OK");
///       AddButton(kCommandCancel, u"Cancel");
///     }
///     Edit& name = AddField<Edit>(u"Name");
///     CheckBox& remember = Add<CheckBox>(u"Remember me");
///   };
///
/// Return sends `kCommandOk`, unless the focused control takes it or there are buttons and none has that command.
/// Escape sends `kCommandCancel`. Tab, Up and Down move the focus, which starts on the first control that takes it.
class Dialog : public TopLevelWindow {
 public:
  enum class Style {
    Page,  ///< Fills the work area; the title is in the title bar.
    Card,  ///< As high as its content, over the dimmed screen; the title is its heading.
  };

  /// A look of the program's own. What it leaves empty keeps the device's look.
  struct Look {
    Picture background;  ///< Stretched over the dialog, behind its controls, and over each of its lists.
    Button::Face button;
    std::optional<Color> text;  ///< Of its static texts.
  };

  Dialog(Style style, std::u16string_view title);

  /// A row of its own.
  template <class T, class... Arguments>
  T& Add(Arguments&&... arguments) {
    return AddRow<T>({}, std::forward<Arguments>(arguments)...);
  }
  /// A row with a label, which is hidden with the control.
  template <class T, class... Arguments>
  T& AddField(std::u16string_view label, Arguments&&... arguments) {
    return AddRow<T>({.label = &form_.MakeChild<Label>(label, Label::Style::Caption)},
                     std::forward<Arguments>(arguments)...);
  }
  /// A row, usually a list, that takes the height that is left.
  template <class T, class... Arguments>
  T& AddFilling(Arguments&&... arguments) {
    return AddRow<T>({.fills = true}, std::forward<Arguments>(arguments)...);
  }
  /// At the right end of the row that was added last.
  template <class T, class... Arguments>
  T& AddBeside(Arguments&&... arguments) {
    T& control = form_.MakeChild<T>(std::forward<Arguments>(arguments)...);
    form_.SetBesideLastRow(control);
    return control;
  }
  /// How the buttons share their row.
  enum class ButtonRow {
    Spread,   ///< Alike in width where they can be, and filling the row together.
    AtEdges,  ///< Each as wide as the last, the first at the left edge and the last at the right; one alone is
              ///< centred at its own width.
  };
  void SetButtonRow(ButtonRow row) { button_row_ = row; }

  /// A button under the rows that sends `command`. That of `kCommandOk` is primary unless another style is given.
  Button& AddButton(int command, std::u16string_view text, std::optional<Button::Style> style = {});
  void AddSoftKey(SoftKey key) { soft_keys_.AddKey(std::move(key)); }
  /// The button or soft key that sends `command`, if there is one.
  Window* FindCommand(int command) const;
  /// A disabled command is not sent by keys either.
  void EnableCommand(int command, bool enabled);

  void SetText(std::u16string_view title) override;
  /// Takes effect each time the dialog is shown, for every control it has then.
  void SetLook(Look look) { look_ = std::move(look); }
  /// Beside the heading of a card.
  void SetIcon(Picture icon) { heading_.SetIcon(std::move(icon)); }
  bool HasIcon() const { return heading_.HasIcon(); }
  /// Where the card stands, in the dialog's coordinates; the whole room for a page.
  const Rect& CardRect() const { return card_; }

  /// Shows it and waits. The command that closed it; `kCommandCancel` when the program is quitting.
  int RunModal();
  /// Shows it and returns; brings it to the front when it is open already.
  void Open();
  bool IsOpen() const { return open_; }
  /// Asks `OnCommand`, and closes the dialog if that agrees.
  virtual void SendCommand(int command);
  void Close(int result);

 protected:
  /// Runs each time before it is shown, and may ask for the input panel; false closes it with `kCommandCancel`.
  virtual bool OnInitDialog() { return true; }
  /// True closes the dialog with this command as its result.
  virtual bool OnCommand(int /*command*/) { return true; }
  /// A dialog that is not modal may be destroyed from here.
  virtual void OnClosed(int /*result*/) {}
  /// A dialog that places its own controls gives the height of its client area at a width; none lays it out from its
  /// rows. A page's client area is the whole room whatever it gives; a card's is centred below its heading, which
  /// only a titled card has, and is never taller than the room.
  virtual std::optional<int> PlacedHeight(int /*width*/) const { return std::nullopt; }
  /// Places the controls of such a dialog; `client` is its client area in the dialog's coordinates.
  virtual void OnSize(const Rect& /*client*/) {}

  void OnActivate(bool active) override;
  void OnPaint(const DeviceContext& context) override;
  void OnLayout() override;
  bool OnKeyDown(const KeyEvent& event) override;

 private:
  template <class T, class... Arguments>
  T& AddRow(DialogForm::Row row, Arguments&&... arguments) {
    T& control = form_.MakeChild<T>(std::forward<Arguments>(arguments)...);
    row.control = &control;
    form_.AddRow(row);
    return control;
  }
  bool Prepare();
  void ApplyLook(Window& window) const;
  void ListControls(std::vector<Window*>& found);
  void MoveFocus(bool forward);
  bool PressSoftKey(VirtualKey key);
  std::vector<Window*> VisibleButtons() const;
  int ButtonsHeight(int width) const;
  void PlaceButtons(const Rect& area);
  void LayOutPlaced(const Rect& room, int width, int client_height);
  bool PlaceButtonsAtEdges(const std::vector<Window*>& buttons, const Rect& area);

  Style style_;
  Label heading_;
  DialogForm form_;
  SoftKeyBar soft_keys_;
  std::vector<std::pair<int, Button*>> buttons_;
  Rect card_;
  Look look_;
  ButtonRow button_row_ = ButtonRow::Spread;
  bool open_ = false;
  bool wants_input_panel_ = false;
};

enum class MessageBoxButtons { Ok, OkCancel, YesNo };
/// True for OK or Yes.
bool ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                    MessageBoxButtons buttons = MessageBoxButtons::Ok);

}  // namespace torvi::platform
