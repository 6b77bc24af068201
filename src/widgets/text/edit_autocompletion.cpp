/*
 * Offers suggestions for the text of an edit in a popup list. Update takes the typed text, asks
 * the source about its last token and shows or closes the list. Keys and clicks then go through
 * Choose, which builds the new text from the typed one and either writes it into the edit or holds
 * it as pending. Accept writes what is pending, closes the list and reports the result through the
 * edit's action or its listener.
 */
#include "widgets/text/edit_autocompletion.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "widgets/lists/listbox_widget.h"
#include "widgets/popup_widget_window.h"
#include "widgets/text/edit_widget.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

// Limits the height of the popup, not the number of suggestions in the list.
constexpr int kMaxRows = 10;
constexpr WideView kLabelGap = u"  \u2013  ";

WideString RowText(const Suggestion& suggestion) {
  if (suggestion.label.empty()) return suggestion.value;
  return suggestion.value + WideString(kLabelGap) + suggestion.label;
}

}  // namespace

EditAutocompletion::EditAutocompletion(EditWidget& edit) : edit_(edit) {}

EditAutocompletion::~EditAutocompletion() { DestroyPopup(); }

// Needs a popup. The cast holds because Show puts nothing but a ListboxWidget into it.
ListboxWidget& EditAutocompletion::List() const { return static_cast<ListboxWidget&>(popup_->Content()); }

// A closed popup lives on until its timer resets popup_, so the pointer alone does not tell.
bool EditAutocompletion::IsOpen() const { return popup_ && !popup_->IsClosing(); }

size_t EditAutocompletion::TokenStart() const {
  if (separators_.empty()) return 0;
  // With a comma as separator, "ann, bo" has its last one at 3; the space at 4 is skipped and the
  // token "bo" starts at 5. After a trailing separator the start is the text's length and the
  // token is empty.
  const size_t last = typed_.find_last_of(separators_);
  if (last == WideString::npos) return 0;
  size_t start = last + 1;
  while (start < typed_.size() && typed_[start] == u' ') ++start;
  return start;
}

void EditAutocompletion::Update() {
  suggestions_.clear();
  selected_ = -1;
  typed_ = edit_.GetText();
  pending_text_.clear();
  if (source_) suggestions_ = source_(WideView(typed_).substr(TokenStart()));
  // A single suggestion from the history is enough to make Choose hold back every choice until it
  // is accepted.
  apply_directly_ = std::ranges::none_of(
      suggestions_, [](const Suggestion& suggestion) { return suggestion.origin == Suggestion::Origin::History; });
  if (suggestions_.empty()) return ClosePopup();
  Show();
}

void EditAutocompletion::Show() {
  if (!PopupWidgetWindow::CanOpenAt(edit_)) return;
  // A closing popup ignores placing, so it is replaced by a new one; an open one is kept and
  // refilled.
  if (!popup_ || popup_->IsClosing()) {
    DestroyPopup();
    auto list = std::make_unique<ListboxWidget>();
    list->MakePopupList(edit_);
    list->SetListener(this);
    // The list is drawn at its own size, whatever the zoom of the page below it.
    popup_ = std::make_unique<PopupWidgetWindow>(edit_, std::move(list), 100, [this] { popup_.reset(); });
  }
  ListboxWidget& list = List();
  list.RemoveAll();
  for (const Suggestion& suggestion : suggestions_) list.AddItem(RowText(suggestion));
  const int rows = std::min(static_cast<int>(suggestions_.size()), kMaxRows);
  const Size preferred = list.GetPreferredSize(0, rows);
  // At least as wide as the field is on the screen.
  const int field_width = edit_.ToScreen(edit_.GetBounds()).width;
  // The size includes the popup's frame, one pixel on each side at this scale.
  popup_->PlaceInPixels({std::max(preferred.width + 2, field_width), preferred.height + 2});
  WidgetManager::Get().OnPopupOpened(edit_);
}

void EditAutocompletion::ClosePopup() {
  selected_ = -1;
  pending_text_.clear();
  if (!IsOpen()) return;
  // Close does not destroy the popup, which matters when a click in the list led here and the list
  // is still handling it.
  popup_->Close();
  WidgetManager::Get().OnPopupClosed(edit_);
}

void EditAutocompletion::DestroyPopup() {
  if (!popup_) return;
  popup_.reset();
  // The destructor also comes here, and the manager may be absent by then.
  if (WidgetManager* manager = WidgetManager::TryGet()) manager->OnPopupClosed(edit_);
}

void EditAutocompletion::SetHidden(bool hidden) {
  if (popup_) popup_->SetHidden(hidden);
}

bool EditAutocompletion::OnInputAction(const InputAction& action) {
  if (!IsOpen()) return false;
  const int count = static_cast<int>(suggestions_.size());
  switch (action.id) {
    case Action::NextLine:
    case Action::PreviousLine: {
      // One step past either end is the typed text again.
      int next = selected_ + (action.id == Action::NextLine ? 1 : -1);
      // With three suggestions, going down runs 0, 1, 2, then -1; going up from -1 gives -2 and so
      // lands on 2.
      if (next < -1) next = count - 1;
      if (next >= count) next = -1;
      Choose(next);
      return true;
    }
    case Action::PageDown:
    case Action::PageUp: {
      // At least one row, even if the list is lower than a row. Paging stops at the ends instead
      // of wrapping: from -1, a page of 10 in four suggestions goes to 3.
      const int page = std::max(List().GetRect().height / std::max(List().GetRowHeight(), 1), 1);
      Choose(std::clamp(selected_ + (action.id == Action::PageDown ? page : -page), -1, count - 1));
      return true;
    }
    case Action::KeyPress:
      if (action.GetKey() != Key::Enter) return false;
      // What the edit holds is taken, chosen or typed.
      Accept();
      return true;
    default: return false;
  }
}

void EditAutocompletion::Choose(int index) {
  // Set before the list is touched, so that OnChange finds the list's value equal to it and does
  // not choose again.
  selected_ = index;
  if (IsOpen()) {
    List().SelectOption(index);
    // Back at the typed text, the list is seen as it was when it opened.
    index < 0 ? List().ScrollToTop() : List().ScrollIfNeeded(false);
  }
  // Starts from the typed text, as the edit may already hold an earlier choice. For "ann, bo",
  // choosing "bob" gives "ann, bob", and then "bonnie" gives "ann, bonnie".
  WideString text = typed_;
  if (index >= 0 && index < std::ssize(suggestions_)) text = typed_.substr(0, TokenStart()) + suggestions_[index].value;
  pending_text_.clear();
  if (index >= 0 && !apply_directly_) {
    pending_text_ = std::move(text);
    return;
  }
  // Avoids an edit that changes nothing.
  if (text == edit_.GetText()) return;
  // Written as the user's own edit, which can be undone.
  edit_.SetSelection({0, static_cast<int>(edit_.GetText().size())});
  edit_.InsertText(text);
  edit_.ScrollIfNeeded(false);
}

void EditAutocompletion::RestorePendingText() {
  if (pending_text_.empty()) return;
  // Emptied before the insertion, so that a call arriving here in the course of it has nothing to
  // write again.
  const WideString text = std::exchange(pending_text_, {});
  edit_.SetSelection({0, static_cast<int>(edit_.GetText().size())});
  edit_.InsertText(text);
  edit_.ScrollIfNeeded(false);
}

void EditAutocompletion::Accept() {
  // What the user took goes into the field before the list closes.
  RestorePendingText();
  // This clears the pending text, so in the other order the choice would be lost.
  ClosePopup();
  const InputAction* const own = edit_.GetAction();
  InputManager* const input = InputManager::TryGet();
  // The edit's action is copied, given the final text and run on the parent context. Without an
  // action or an input manager, the listener is told instead, if there is one.
  if (own && input) {
    InputAction action = *own;
    action.text = edit_.GetText();
    input->InvokeAction(std::move(action), {.target = edit_.GetParentInputContext()});
  } else if (WidgetListener* listener = edit_.GetListener()) {
    listener->OnChange(edit_);
  }
}

void EditAutocompletion::OnChange(Widget& widget) {
  // A value equal to selected_ is the echo of a choice already made.
  if (IsOpen() && &widget == &List() && List().GetValue() != selected_) Choose(List().GetValue());
}

void EditAutocompletion::OnMouseEvent(Widget& widget, const WidgetMouseEvent& event) {
  // Only the first press on a row counts; a negative option is no row, and the second press of a
  // double click is ignored.
  if (!IsOpen() || &widget != &List() || !event.down || event.clicks != 1 || event.option < 0) return;
  Choose(event.option);
  Accept();
}

}  // namespace torvi
