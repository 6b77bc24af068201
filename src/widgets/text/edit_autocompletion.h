#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/strings/wide_string.h"
#include "widgets/widget_listener.h"

namespace torvi {

class EditWidget;
class ListboxWidget;
class PopupWidgetWindow;
struct InputAction;

/// A text that could complete what was typed.
struct Suggestion {
  enum class Origin { Offered, History };

  WideString value;
  WideString label;
  /// A page from the history reaches the field, and so the page that holds it, only once the user takes it.
  Origin origin = Origin::Offered;
};

using SuggestionSource = std::function<std::vector<Suggestion>(WideView typed)>;

/// Offers suggestions in a list below an edit while the user types.
class EditAutocompletion : private WidgetListener {
 public:
  explicit EditAutocompletion(EditWidget& edit);
  ~EditAutocompletion() override;

  /// Without a source nothing is offered. See suggestion_sources.h.
  void SetSource(SuggestionSource source) { source_ = std::move(source); }
  /// For a text of several entries, such as addresses after commas: only what follows the last of these characters is
  /// completed, and what comes before it is kept.
  void SetSeparators(WideView separators) { separators_ = separators; }
  /// Asks for the suggestions for the edit's text, and shows them.
  void Update();
  /// Takes the keys that belong to an open list.
  bool OnInputAction(const InputAction& action);
  bool IsOpen() const;
  /// The window of the list, while there is one.
  PopupWidgetWindow* GetPopup() { return popup_.get(); }
  void ClosePopup();
  void DestroyPopup();
  void SetHidden(bool hidden);

 private:
  ListboxWidget& List() const;
  /// Where the entry that is being completed starts in the typed text.
  size_t TokenStart() const;
  void Show();
  void Choose(int index);
  /// Writes a suggestion that was kept aside into the edit.
  void RestorePendingText();
  void Accept();
  void OnChange(Widget& widget) override;
  void OnMouseEvent(Widget& widget, const WidgetMouseEvent& event) override;

  EditWidget& edit_;
  SuggestionSource source_;
  WideString separators_;
  WideString typed_;
  std::vector<Suggestion> suggestions_;
  int selected_ = -1;  ///< -1 is the typed text.
  /// Else the suggestion chosen is kept aside until it is taken.
  bool apply_directly_ = true;
  WideString pending_text_;
  std::unique_ptr<PopupWidgetWindow> popup_;
};

}  // namespace torvi
