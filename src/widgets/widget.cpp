/*
 * Implements the base of the control tree: ownership, geometry, inherited style, invalidation and
 * painting. A device is handed down the tree by GenerateOnAdded, while a repaint request climbs
 * from child to root through InvalidateRect and ends at the root's listener or device. Painting
 * goes down again, with the device's origin moved to each child's corner. The form owner, the
 * document position and the focus display flag are read from the root. A widget without a device
 * invalidates nothing, which PaintAt uses to change the layout without asking for another paint.
 */
#include "widgets/widget.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "document/document_rendering.h"
#include "document/logical_document.h"
#include "document/page_interaction.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/input/input_action.h"
#include "style/layout_properties.h"
#include "text/fonts/font_manager.h"
#include "widgets/painters/skinned_widget_painter.h"
#include "widgets/painters/widget_info.h"
#include "widgets/text/scoped_widget_font.h"
#include "widgets/widget_manager.h"

namespace torvi {

Widget::Widget() {
  for (WidgetSkinInfo* skin : {&background_skin_, &border_skin_, &foreground_skin_}) skin->SetListener(this);
  // Without a font manager the text style keeps its default font.
  if (const FontManager* fonts = FontManager::TryGet())
    text_style_.font.font_number = fonts->GetGenericFont(GenericFamily::SansSerif);
}

Widget::~Widget() {
  // Comes first, while the children and members still exist, so that nothing run by their
  // destruction reaches this widget through a weak pointer.
  DropWeakPointers();
  device_ = nullptr;
  children_.Clear();
}

void Widget::SetAction(std::unique_ptr<InputAction> action) { action_ = std::move(action); }

void WidgetDeleter::operator()(Widget* widget) const { widget->Delete(); }

void Widget::Delete() {
  // Silenced first, for losing the focus must not be reported to an owner that is going.
  VisitSubtree([](Widget& widget) {
    widget.listener_ = nullptr;
    widget.form_owner_ = nullptr;
  });
  // Must come while the parent link and the device are still there, as InvalidateRect needs both
  // to reach the root.
  if (parent_) InvalidateAll();
  // Also stops the timers of the whole subtree and clears the manager's hover and capture if they
  // name a widget in it.
  GenerateOnAdded(nullptr);
  SetParentInputContext(nullptr);
  Unlink();
  parent_ = nullptr;
  // Unlink has taken the widget out of its parent's list, so this is now the sole owner. Without a
  // manager the widget is freed when this function ends, so callers must not touch it afterwards.
  std::unique_ptr<Widget> self(this);
  if (WidgetManager* manager = WidgetManager::TryGet()) manager->DeleteLater(std::move(self));
}

Widget& Widget::Root() { return parent_ ? parent_->Root() : *this; }

const Widget& Widget::Root() const { return parent_ ? parent_->Root() : *this; }

void Widget::VisitSubtree(const std::function<void(Widget&)>& visit) {
  visit(*this);
  for (Widget& child : children_) child.VisitSubtree(visit);
}

void Widget::AddChild(std::unique_ptr<Widget> child) {
  // Appended last, so a new child lies beneath its older siblings, both in painting and in
  // GetWidgetAt.
  Widget& added = children_.Append(std::move(child));
  added.parent_ = this;
  added.SetParentInputContext(this);
  added.GenerateOnAdded(GetDevice(), container_);
  // Has an effect only now that the child has the parent and the device through which the request
  // travels.
  added.InvalidateAll();
}

Widget* Widget::GetWidgetAt(Point point) {
  if (!visible_ || !GetBounds().Contains(point)) return nullptr;
  // List order is top to bottom, so the first hit wins. A point (50, 30) over a child at (40, 20)
  // is passed on as (10, 10).
  for (Widget& child : children_) {
    if (Widget* found = child.GetWidgetAt(point - child.rect_.Origin())) return found;
  }
  return this;
}

void Widget::GenerateOnAdded(PaintDevice* device, WidgetContainer* container) {
  // The children go first: when OnRemoving runs below, this widget still has its device but its
  // children have already lost theirs.
  for (Widget& child : children_) child.GenerateOnAdded(device, container);
  if (!device) {
    // A widget that had no device is not told again, so detaching twice reports one removal.
    if (device_) OnRemoving();
    StopTimer();
    if (WidgetManager* manager = WidgetManager::TryGet()) {
      if (manager->hover_ == this) manager->hover_ = nullptr;
      if (manager->captured_ == this) manager->captured_ = nullptr;
    }
  }
  device_ = device;
  container_ = container;
}

PaintDevice* Widget::GetDevice() const { return device_.get(); }

PaintDevice* Widget::GetVisualDevice() const { return Root().GetDevice(); }

Rect Widget::GetDocumentRect() const { return Rect::At(GetDocumentPosition(), rect_.GetSize()); }

DocumentRendering* Widget::GetRendering() const { return device_ ? device_->GetRendering() : nullptr; }

HtmlElement* Widget::GetFormElement() const { return GetFormOwner() ? GetFormOwner()->GetFormElement() : nullptr; }

std::optional<Rect> Widget::GetVisibleRect() const {
  if (!IsInDocumentForm()) return rect_;
  // The widget may not have been painted yet, or not since the page scrolled, so the element's document is asked.
  const HtmlElement* const element = GetFormElement();
  DocumentRendering& rendering = GetFormOwner()->GetFormRendering();
  LogicalDocument* const document = rendering.GetLogicalDocument();
  if (!element || !document) return std::nullopt;
  const std::optional<Rect> rect = document->GetVisibleElementRect(*element);
  if (!rect) return std::nullopt;
  // The scroll position turns document coordinates into view coordinates: an element at y 500 on a
  // page scrolled by 300 is at y 200.
  return rect->Offset(-rendering.GetView().GetScrollPosition());
}

void Widget::SetRect(const Rect& rect) {
  if (rect == rect_) return;
  // What a document holds is repainted by its layout.
  if (container_) InvalidateAll();
  // InvalidateAll reads rect_, so the old area has to be invalidated before this exchange and the
  // new one after the handlers have run.
  const Rect old_rect = std::exchange(rect_, rect);
  if (old_rect.GetSize() != rect.GetSize()) OnLayout();
  // The origin of a root does not count as a move, since its place comes from SetDocumentPosition.
  if (parent_ && old_rect.Origin() != rect.Origin()) GenerateOnMove();
  if (container_) InvalidateAll();
}

// The root's own origin is left out. A widget at (10, 5) in a parent at (20, 30) directly under
// the root gives (30, 35).
Point Widget::GetOffsetInRoot() const { return parent_ ? parent_->GetOffsetInRoot() + rect_.Origin() : Point(); }

void Widget::SetDocumentPosition(Point position) {
  if (std::exchange(document_position_, position) != position) GenerateOnMove();
}

void Widget::GenerateOnMove() {
  VisitSubtree([](Widget& widget) { widget.OnMove(); });
}

Rect Widget::ToScreen(const Rect& rect) const {
  if (!device_ || !device_->GetViews().GetView()) return {};
  // The order matters: the document position is added in document units, and the scroll position
  // and the view's place on the screen only after scaling, in pixels.
  const Rect in_view = device_->ScaleRectToScreen(rect.Offset(GetDocumentPosition()))
                           .Offset(-device_->GetScroller().GetScreenScrollPosition());
  return in_view.Offset(device_->GetViews().GetView()->ToScreen({}));
}

Point Widget::GetMousePosition() const {
  if (!device_ || !device_->GetViews().GetView()) return {};
  // Runs ToScreen's steps backwards from view pixels, so the scroll position is added before
  // scaling and the document position subtracted after it.
  const Point pixels =
      device_->GetViews().GetView()->GetPointerPosition() + device_->GetScroller().GetScreenScrollPosition();
  return device_->ScalePointToDoc(pixels) - GetDocumentPosition();
}

void Widget::ScrollIntoView(const Rect& rect) {
  const DocumentRendering* const document = GetRendering();
  if (!document || !document->GetInteraction() || !GetFormOwner()) return;
  // Must precede GetDocumentPosition below, which would otherwise use the place from the last
  // paint or update.
  GetFormOwner()->UpdateWidgetPosition();
  document->GetInteraction()->ScrollToRect(rect.Offset(GetDocumentPosition()), ScrollAlign::CenterIfHidden,
                                           GetFormElement());
}

void Widget::SetVisible(bool visible) {
  if (visible == visible_) return;
  // InvalidateRect ignores a hidden widget, so just one of the two calls counts: this one when
  // hiding, the one after the change when showing.
  InvalidateAll();
  visible_ = visible;
  InvalidateAll();
  if (visible) return;
  ReleaseFocus();
  if (IsHovered()) WidgetManager::Get().ReleaseHover();
}

bool Widget::IsAllVisible() const { return device_ && visible_ && (!parent_ || parent_->IsAllVisible()); }

void Widget::SetEnabled(bool enabled) {
  // Children that were enabled on their own since follow again, even when this widget keeps its state.
  for (Widget& child : children_) child.SetEnabled(enabled);
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) ReleaseFocus();
  UpdateSkinState();
  OnStateChanged();
  InvalidateAll();
  if (listener_) listener_->OnEnabledChanged(*this, enabled);
}

void Widget::SetReadOnly(bool read_only) {
  if (std::exchange(read_only_, read_only) == read_only) return;
  OnStateChanged();
  InvalidateAll();
}

void Widget::SetViewModeFlag(bool on) {
  if (std::exchange(Root().shows_focus_, on) != on) InvalidateAll();
}

bool Widget::IsFormStylingAllowed() const {
  if (!IsInDocumentForm()) return true;
  const DocumentRendering* const document = GetRendering();
  return DisplayPrefs::Get().Boolean(DisplayPref::EnableStylingOnForms, document ? document->GetHostName() : u"");
}

void Widget::SetForegroundColor(std::optional<CssColor> color) {
  // A refused colour is not merely ignored: it becomes none, which also clears an earlier colour
  // from the whole subtree.
  if (color && !IsFormStylingAllowed()) color.reset();
  VisitSubtree([color](Widget& widget) { widget.foreground_ = color; });
}

void Widget::SetBackgroundColor(std::optional<CssColor> color) {
  if (color && !IsFormStylingAllowed()) color.reset();
  background_ = color;
}

void Widget::SetHasCssBorder(bool has) {
  has = has && IsFormStylingAllowed();
  // A CSS border takes the frame width from 2 to 0, which changes the content rectangle, hence the
  // layout.
  if (std::exchange(has_css_border_, has) != has) OnLayout();
}

void Widget::SetHasCssBackground(bool has) { has_css_background_ = has && IsFormStylingAllowed(); }

void Widget::PassFrameStyleTo(Widget& part) const {
  // The flags have passed the styling check on this widget and are copied directly. Border and
  // padding use the setters, because the part has to lay itself out again when they change.
  part.background_ = background_;
  part.has_css_background_ = has_css_background_;
  part.SetHasCssBorder(has_css_border_);
  part.SetPadding(padding_);
}

void Widget::SetFontInfo(const FontAttributes& font, int letter_spacing) {
  // Done before the early return, so that a child with a font of its own follows even when this
  // widget's font stays the same.
  for (Widget& child : children_) child.SetFontInfo(font, letter_spacing);
  if (font == text_style_.font && letter_spacing == text_style_.letter_spacing) return;
  text_style_.font = font;
  text_style_.letter_spacing = letter_spacing;
  OnLayout();
}

void Widget::SetRightToLeft(bool right_to_left) {
  for (Widget& child : children_) child.SetRightToLeft(right_to_left);
  if (std::exchange(text_style_.right_to_left, right_to_left) == right_to_left) return;
  OnLayout();
  InvalidateAll();
}

WidgetTextStyle Widget::GetTextStyle() const {
  WidgetTextStyle style = text_style_;
  // Read at each call rather than stored, as one widget can be painted on devices of different
  // scales.
  if (device_) style.scale = device_->GetScale();
  return style;
}

void Widget::SetAlignment(WidgetAlignment alignment, bool by_user) {
  if (aligned_by_user_ && !by_user) return;
  aligned_by_user_ = by_user;
  if (std::exchange(alignment_, alignment) != alignment) InvalidateAll();
}

void Widget::SetPadding(const WidgetEdges& padding) {
  if (std::exchange(padding_, padding) != padding) OnLayout();
}

namespace {

/// Capitalising needs word boundaries that a control's one string does not keep, so it shows the text as it is.
WidgetTextTransform TransformOf(TextTransform transform) {
  switch (transform) {
    case TextTransform::Uppercase: return WidgetTextTransform::Uppercase;
    case TextTransform::Lowercase: return WidgetTextTransform::Lowercase;
    default: return WidgetTextTransform::None;
  }
}

}  // namespace

void Widget::SetStyleBasics(const LayoutProperties& style) {
  text_style_.transform = TransformOf(style.text_transform);
  SetPadding({style.padding.left.Resolve(0), style.padding.top.Resolve(0), style.padding.right.Resolve(0),
              style.padding.bottom.Resolve(0)});
  const int indent = style.text_indent.Resolve(0);
  if (std::exchange(text_indent_, indent) != indent) InvalidateAll();
}

SkinStates Widget::GetSkinState() const {
  SkinStates state;
  state.Set(SkinState::Disabled, !enabled_);
  state.Set(SkinState::Focused, IsFocused());
  return state;
}

void Widget::UpdateSkinState() {
  // The mini look is the size the widget was given, not a state it goes through.
  constexpr SkinStates kStates = {SkinState::Disabled, SkinState::Attention, SkinState::Hover,  SkinState::Focused,
                                  SkinState::Open,     SkinState::Selected,  SkinState::Pressed};
  const SkinStates state = GetSkinState();
  const int hover = GetSkinHoverValue();
  background_skin_.SetState(state, kStates, hover);
  border_skin_.SetState(state, kStates, hover);
}

void Widget::InvalidateRect(const Rect& rect) {
  if (!device_ || !visible_) return;
  // For a child of 100 by 20 at (10, 5), a request for x 90, width 50 is cut to width 10 and
  // reaches the parent at x 100. Each ancestor clips again, and a hidden one stops the request.
  const Rect clipped = rect.Intersection(GetBounds());
  if (clipped.IsEmpty()) return;
  if (parent_) return parent_->InvalidateRect(clipped.Offset(rect_.Origin()));
  // Only a root gets this far. Its listener can take over the repaint by returning true.
  if (listener_ && listener_->OnInvalidate(*this, clipped.Offset(document_position_))) return;
  device_->Invalidate(clipped.Offset(document_position_));
}

void Widget::PaintAt(PaintDevice& device, const Rect& rect) {
  // What changes now is about to be painted, so the tree is detached meanwhile and invalidates nothing.
  const auto attach = [this](PaintDevice* to) { VisitSubtree([to](Widget& widget) { widget.device_ = to; }); };
  PaintDevice* const home = GetDevice();
  attach(nullptr);
  SetRect(rect);
  // A device without a view, such as a thumbnail's, is only visited.
  const bool visiting = home && home != &device && !device.GetViews().GetView();
  attach(&device);
  // A visit leaves the document position alone, because it belongs to the home device, to which
  // the tree returns.
  if (!visiting) SetDocumentPosition(rect.Origin() + device.GetTranslation());
  {
    // Taken before Translate, so that the saved draw state is the one without the shift.
    const ScopedWidgetFont saved_state(*this);
    GenerateOnBeforePaint();
    device.Translate(rect.Origin());
    GenerateOnPaint(GetBounds().Intersection(device.GetClipRect()));
  }
  // In the other case the tree stays attached to the device that painted it, and later
  // invalidations go there.
  if (visiting) attach(home);
}

void Widget::GenerateOnBeforePaint() {
  if (!visible_) return;
  OnBeforePaint();
  for (Widget& child : children_) child.GenerateOnBeforePaint();
}

void Widget::GenerateOnPaint(const Rect& rect) {
  if (rect.IsEmpty() || !visible_ || !device_) return;
  const ScopedWidgetFont device(*this);
  const ScopedClip clip(*device, GetBounds());
  const auto paint = [&](WidgetPainter& painter) {
    OnPaint(painter);
    // From last to first, so that the first child is drawn last and ends on top.
    for (Widget* child = children_.Last(); child; child = child->Previous()) {
      const Point corner = child->rect_.Origin();
      device->Translate(corner);
      // The area is cut to the child and moved to its coordinates. With an area of 100 by 100 and
      // a child of 40 by 20 at (80, 10), the child gets (0, 0) with 20 by 20.
      child->GenerateOnPaint(rect.Intersection(child->rect_).Offset(-corner));
      // Undone at once, as the next sibling and OnPaintAfterChildren draw from this widget's
      // corner.
      device->Translate(-corner);
    }
    OnPaintAfterChildren(painter);
  };
  if (UseBuiltInPainter(*this)) {
    WidgetPainter painter(*device, *this);
    paint(painter);
  } else {
    SkinnedWidgetPainter painter(*device, *this);
    painter.DrawBorderSkin();
    paint(painter);
  }
}

void Widget::StartTimer(int interval_ms) {
  timer_interval_ = interval_ms;
  timer_.Start(interval_ms);
}

void Widget::OnTimeOut() {
  if (FormWidgetOwner* owner = GetFormOwner()) owner->UpdateWidgetPosition();
  // Started again before OnTimer runs, so that a handler that calls StopTimer or StartTimer has
  // the last word.
  timer_.Start(timer_interval_);
  OnTimer();
}

void Widget::NotifyChange() {
  if (listener_) listener_->OnChange(*this);
}

ScopedWidgetFont::ScopedWidgetFont(const Widget& widget, int font_percent)
    : device_(widget.GetDevice() ? *widget.GetDevice() : WidgetManager::Get().MeasuringDevice()),
      saved_(device_.GetDrawState()) {
  WidgetTextStyle style = widget.GetTextStyle();
  // Integer division rounds down, and 1 is the least size: 13 at 80 percent gives 10, and 1 at 50
  // percent stays 1.
  if (font_percent != 100) style.font.size = std::max(style.font.size * font_percent / 100, 1);
  device_.SetFontAttributes(style.font);
  device_.SetExtraSpacing(style.letter_spacing);
}

}  // namespace torvi
