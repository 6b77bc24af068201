/*
 * Joins a content view to a tree of widgets. Paint and pointer calls from the view have their
 * coordinates scaled by device_ and then go to the root, which passes them down the tree. Stepping
 * with the keyboard flattens the tree into a list and looks for the next stop, counting a group of
 * radio buttons as one. Both public constructors go through the private one, which registers the
 * container as a handler and listener; the destructor takes all of that back.
 */
#include "widgets/widget_container.h"

#include <algorithm>
#include <vector>

#include "display/views/content_view_container.h"
#include "foundation/core/status_condition.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/input/input_action.h"
#include "widgets/widget.h"
#include "widgets/widget_listener.h"

namespace torvi {
namespace {

// A widget comes before its children, so the root is at index 0. NextFocusable relies on this when
// it reverses the rest.
void CollectInOrder(Widget& widget, std::vector<Widget*>& widgets) {
  widgets.push_back(&widget);
  for (Widget& child : widget.Children()) CollectInOrder(child, widgets);
}

std::vector<Widget*> WidgetsInOrder(Widget& root) {
  std::vector<Widget*> widgets;
  CollectInOrder(root, widgets);
  return widgets;
}

bool IsRadioButton(const Widget& widget) { return widget.GetType() == InputContextType::RadioButton; }

Widget* RadioGroupOf(const Widget& widget) {
  Widget* const parent = widget.Parent();
  return IsRadioButton(widget) && parent && parent->GetType() == InputContextType::RadioGroup ? parent : nullptr;
}

bool IsStop(const Widget& widget) { return widget.IsEnabled() && widget.IsAllVisible() && widget.IsTabStop(); }

/// A group of radio buttons is one stop: its checked button, if it has one.
Widget& StopOfGroup(Widget& group, Widget& first_met) {
  // A checked button that is not a stop itself, say because it is disabled, does not count. With
  // buttons A, B and C and none checked, going forward enters at A and going backward enters at C,
  // as that is the one met first.
  for (Widget& button : group.Children()) {
    if (IsRadioButton(button) && button.GetValue() != 0 && IsStop(button)) return button;
  }
  return first_met;
}

}  // namespace

WidgetContainer::WidgetContainer(DisplayWindow& window, const Rect& rect)
    : WidgetContainer(std::make_unique<ContentViewContainer>(window), nullptr) {
  view_.SetParentInputContext(this);
  view_.SetPosition(rect.Origin());
  SetSize(rect.GetSize());
  view_.SetVisible(true);
}

WidgetContainer::WidgetContainer(ContentView& view) : WidgetContainer(nullptr, &view) { SetSize(view.GetSize()); }

// One of the two arguments is null, and view_ refers to the other. The initialisers read members
// set before them, so owned_view_ has to stay declared before view_, and view_ before device_.
WidgetContainer::WidgetContainer(std::unique_ptr<ContentView> owned_view, ContentView* view)
    : owned_view_(std::move(owned_view)), view_(view ? *view : *owned_view_), device_(&view_), root_(new Widget) {
  view_.SetPaintHandler(this);
  view_.SetInputHandler(this);
  root_->GenerateOnAdded(&device_, this);
  root_->SetParentInputContext(this);
  root_->SetDocumentPosition({});
  DisplayPrefs::Get().RegisterListener(this);
}

WidgetContainer::~WidgetContainer() {
  if (DisplayPrefs* prefs = DisplayPrefs::TryGet()) prefs->UnregisterListener(this);
  // While the container that the widgets report to is still whole.
  root_.reset();
  // A view that the caller keeps lives on, and would otherwise go on calling a container that is
  // gone.
  view_.SetPaintHandler(nullptr);
  view_.SetInputHandler(nullptr);
}

void WidgetContainer::SetSize(Size size) {
  view_.SetSize(size);
  // The view takes the size in pixels, while the root's rectangle is in the scaled units of the
  // document.
  root_->SetRect(device_.ScaleRectToDoc(Rect::At({}, size)));
}

void WidgetContainer::SetBackground(std::optional<CssColor> color) {
  background_ = color;
  device_.InvalidateAll();
}

void WidgetContainer::IntegerPrefChanged(PrefId pref, int) {
  if (pref == DisplayPref::EnableScrollbarColors) root_->InvalidateAll();
}

bool WidgetContainer::PreparePaint() {
  root_->GenerateOnBeforePaint();
  return true;
}

void WidgetContainer::Paint(const Rect& rect, Painter& painter, ContentView&, Point origin) {
  RecordStatusCondition(TrapFrame::Run([&] {
    const Rect area = device_.BeginPaint(rect, painter, origin);
    if (background_) device_.FillRectWithColor(area, *background_);
    root_->GenerateOnPaint(area);
  }));
  // Stands outside the lambda, so a failure that Run turns into a status does not skip it.
  device_.EndPaint();
}

void WidgetContainer::OnPointerMove(Point point, ContentView&) {
  // The root outlives this container if a listener closes it.
  Widget& root = *root_;
  // Scaled before any widget code runs, because device_ goes away with the container.
  point = device_.ScalePointToDoc(point);
  root.GenerateOnMouseMove(point);
  root.GenerateOnSetCursor(point);
}

void WidgetContainer::OnPointerDown(Point point, PointerButton button, int clicks, ContentView&) {
  // Kept for OnPointerUp, which is not told a count: a press with clicks of 2 makes its release
  // report 2 as well.
  clicks_ = clicks;
  root_->GenerateOnMouseDown(device_.ScalePointToDoc(point), button, clicks);
}

void WidgetContainer::OnPointerUp(Point point, PointerButton button, ContentView&) {
  root_->GenerateOnMouseUp(device_.ScalePointToDoc(point), button, clicks_);
}

void WidgetContainer::OnPointerLeave() { root_->GenerateOnMouseLeave(); }

bool WidgetContainer::OnWheel(int delta, bool vertical, ContentView&) {
  Widget* const focused = Widget::GetFocusedWidget();
  // The owner of an open popup has the first say. After it comes the focused widget, which may lie
  // in another container.
  return Widget::OfferWheelToHook(delta, vertical) || (focused && focused->GenerateOnMouseWheel(delta, vertical));
}

Widget* WidgetContainer::FocusedWidget() const {
  Widget* const focused = Widget::GetFocusedWidget();
  return IsParentOf(focused) ? focused : nullptr;
}

Widget* WidgetContainer::NextFocusable(Widget& from, bool forward) const {
  std::vector<Widget*> widgets = WidgetsInOrder(*root_);
  // The root stays in front, so it is the starting point both ways: root, A, B, C becomes root, C,
  // B, A.
  if (!forward) std::reverse(widgets.begin() + 1, widgets.end());
  const auto start = std::ranges::find(widgets, &from);
  if (start == widgets.end()) return nullptr;
  for (Widget* widget : std::span(start + 1, widgets.end())) {
    Widget* const group = RadioGroupOf(*widget);
    // Other buttons in the group of `from` are passed over, so that one step leaves the group;
    // MoveRadioFocus moves within it.
    if (!IsStop(*widget) || (group && group == RadioGroupOf(from))) continue;
    return group ? &StopOfGroup(*group, *widget) : widget;
  }
  return nullptr;
}

void WidgetContainer::MoveFocus(bool forward) {
  Widget* next = FocusedWidget() ? NextFocusable(*FocusedWidget(), forward) : nullptr;
  // Starting again from the root wraps around: the first stop when going forward, the last when
  // going backward. This also serves when no widget here has the focus.
  if (!next) next = NextFocusable(*root_, forward);
  if (!next) return;
  root_->SetViewModeFlag(true);
  next->SetFocus(FocusReason::Keyboard);
}

bool WidgetContainer::MoveRadioFocus(bool forward) {
  Widget* button = FocusedWidget();
  if (!button || !RadioGroupOf(*button)) return false;
  do {
    // Passes anything that is not an available radio button. Running out of widgets returns false
    // and leaves value and focus as they were.
    button = forward ? button->Next() : button->Previous();
  } while (button && !(IsRadioButton(*button) && button->IsInputContextAvailable(FocusReason::Other)));
  if (!button) return false;
  root_->SetViewModeFlag(true);
  button->SetValue(1);
  button->SetFocus(FocusReason::Keyboard);
  // Told last, so the listener finds the button already checked and focused.
  if (WidgetListener* listener = button->GetListener()) listener->OnClick(*button);
  return true;
}

bool WidgetContainer::OnInputAction(InputAction& action) {
  switch (action.id) {
    case Action::FocusNextWidget:
    case Action::FocusPreviousWidget:
      // Around a document's view there are only scrollbars; the keys belong to the document.
      if (!owned_view_) return false;
      MoveFocus(action.id == Action::FocusNextWidget);
      return true;
    case Action::ClickDefaultButton: return std::ranges::any_of(WidgetsInOrder(*root_), &Widget::IsDefaultButton);
    case Action::FocusNextRadioWidget:
    case Action::FocusPreviousRadioWidget: return MoveRadioFocus(action.id == Action::FocusNextRadioWidget);
    default: return false;
  }
}

void WidgetContainer::UpdateDefaultButton() {
  if (!tracks_default_button_) return;
  const Widget* const focused = FocusedWidget();
  const bool button_has_focus = focused && focused->GetType() == InputContextType::Button;
  for (Widget* widget : WidgetsInOrder(*root_)) {
    // Every widget is set, with false for the others, so the button that had the look before loses
    // it.
    widget->SetDefaultLook(button_has_focus ? widget == focused : widget->IsDefaultButton() && widget->IsEnabled());
  }
}

}  // namespace torvi
