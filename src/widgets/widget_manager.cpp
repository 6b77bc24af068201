/*
 * Keeps the state that widgets share: hover, capture, the open popup, typed characters and widgets
 * awaiting deletion. Widgets are held weakly, except those in deleted_, so one that goes away
 * leaves a null here.
 */
#include "widgets/widget_manager.h"

#include <memory>
#include <utility>

#include "display/paint_device.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/time/clock.h"
#include "widgets/text/text_field_widget.h"

namespace torvi {
namespace {

constexpr double kTypeAheadPauseMs = 600;

}  // namespace

WidgetManager::WidgetManager() = default;

WidgetManager::~WidgetManager() { deleted_.Clear(); }

void WidgetManager::ClosePopup() {
  if (popup_owner_) popup_owner_->ClosePopup();
}

void WidgetManager::OnPopupOpened(Widget& owner) {
  if (popup_owner_ != &owner) ClosePopup();
  popup_owner_ = &owner;
}

void WidgetManager::OnPopupClosed(const Widget& owner) {
  // A report from an earlier owner must not clear the record of a newer popup.
  if (popup_owner_ == &owner) popup_owner_ = nullptr;
}

void WidgetManager::ReleaseHover() {
  Widget* const widget = hover_.get();
  // Cleared before the handler runs, so that a nested call finds nothing left to release.
  hover_ = nullptr;
  if (widget) widget->LeaveMouse();
}

void WidgetManager::ReleaseCapture() {
  Widget* const widget = captured_.get();
  captured_ = nullptr;
  if (!widget) return;
  widget->pressed_buttons_.fill(false);
  widget->OnCaptureLost();
}

void WidgetManager::SetContextMenuField(TextFieldWidget& field) { context_menu_field_ = &field; }

void WidgetManager::RunEditCommand(EditCommand command) {
  TextFieldWidget* const field = context_menu_field_.get();
  if (!field || !field->GetDevice() || !field->IsEnabled()) return;
  switch (command) {
    case EditCommand::SelectAll: return field->SelectAll();
    case EditCommand::Copy: return field->Copy();
    case EditCommand::Paste: return field->Paste();
  }
}

WideView WidgetManager::TypeAhead(char16_t character) {
  const double now = GetRuntimeMS();
  // The pause counts from the previous character: typing at 0, 500 and 1000 ms builds one word,
  // while a gap of 700 ms starts a new one.
  if (now - std::exchange(typed_time_, now) > kTypeAheadPauseMs) typed_.clear();
  return typed_ += UniStrUpper({&character, 1});
}

PaintDevice& WidgetManager::MeasuringDevice() {
  if (!measuring_device_) measuring_device_ = std::make_unique<PaintDevice>();
  return *measuring_device_;
}

void WidgetManager::DeleteLater(std::unique_ptr<Widget> widget) {
  deleted_.Append(std::move(widget));
  // The timer destroys the widgets later, not within the handler that is running now. One run
  // clears all that have gathered.
  if (!deletion_timer_.IsRunning()) deletion_timer_.Start(0);
}

}  // namespace torvi
