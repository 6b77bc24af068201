#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "widgets/forms/button_widget.h"
#include "widgets/text/edit_widget.h"
#include "widgets/widget_host.h"

namespace torvi {

/// The widget of a file input: an edit with the names, each in double quotes and joined by ";", and a button that
/// opens the file dialog.
class FileChooserWidget : public Widget, private WidgetListener {
 public:
  FileChooserWidget();

  void SetMaxFiles(int count);
  /// Gives the accept list of the input, read again each time the dialog opens; nothing when it has none.
  void SetAcceptSource(std::function<std::optional<WideString>()> source) { accept_source_ = std::move(source); }
  /// The kinds of file that an accept list of content types names, by the extensions the browser knows for them,
  /// followed by any file. Empty when no item names a known type.
  static std::vector<FileTypeFilter> BuildAcceptFilter(WideView accept);
  /// Does nothing while a dialog is open.
  void Browse();
  /// Takes the dialog's answer.
  void SetFileNames(WideView names);

  /// Only clears the names: which files are sent is the user's choice alone.
  Status SetText(WideView text) override;
  WideString GetText() const override { return edit_.GetText(); }
  void SelectAll() override { edit_.SelectAll(); }
  /// What the button beside the names takes of the width. The chooser has no size of its own: its field is as large
  /// as the page makes it, paddings and all.
  int GetButtonWidth();
  void OnFocus(bool focused, FocusReason reason) override;

 private:
  void OnLayout() override;
  void OnBeforePaint() override;
  void OnTimer() override;
  void OnClick(Widget& widget) override;
  void OnChange(Widget&) override { NotifyChange(); }
  void OnChangeWhenLostFocus(Widget&) override { NotifyChange(); }

  EditWidget& edit_;
  ButtonWidget& button_;
  std::function<std::optional<WideString>()> accept_source_;
  int max_files_ = 1;
  bool dialog_pending_ = false;
};

}  // namespace torvi
