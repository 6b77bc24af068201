// What every form object does: it owns the widget, places and paints it, and passes pointer input and focus on.

#include "forms/form_object.h"

#include <algorithm>

#include "display/paint_device.h"
#include "document/document_context.h"
#include "document/document_memory_account.h"
#include "document/document_rendering.h"
#include "document/element_box.h"
#include "document/html_element.h"
#include "document/svg_support.h"
#include "forms/document_forms.h"
#include "forms/form_values.h"
#include "forms/objects/form_widget_listener.h"
#include "style/layout_properties.h"
#include "widgets/forms/validation_bubble.h"
#include "widgets/widget.h"

namespace torvi {
namespace {

/// Where a rectangle of the document lands on the screen.
Rect InPixels(PaintDevice& device, const Rect& rect) {
  const PaintDevice::UnscaledState state = device.PushUnscaledState(rect);
  device.PopUnscaledState(state);
  return state.screen_rect;
}

bool IsDrawn(const BorderEdge& edge) {
  return edge.IsVisible() && edge.style != BorderStyle::None && edge.style != BorderStyle::Hidden;
}

/// Zoomed out, a border thinner than a pixel keeps the pixel where the widget inside it starts, which the widget then
/// paints over: the page's border loses its top or left side. Such a side is drawn again over the widget's edge.
void RedrawCoveredBorder(PaintDevice& device, const LayoutProperties& style, const Rect& widget) {
  constexpr int kFullSize = 100;
  if (device.ScaleToScreen(kFullSize) >= kFullSize) return;
  const BorderEdge& top = style.border.top;
  const BorderEdge& left = style.border.left;
  const Rect inner = InPixels(device, widget);
  const Rect outer =
      InPixels(device, Rect::FromEdges(widget.x - left.width, widget.y - top.width, widget.Right(), widget.Bottom()));
  const PaintDevice::UnscaledState unscaled = device.PushUnscaledState(widget);
  if (IsDrawn(top) && outer.y == inner.y) device.FillRectWithColor({inner.x, inner.y, inner.width, 1}, top.color);
  if (IsDrawn(left) && outer.x == inner.x) device.FillRectWithColor({inner.x, inner.y, 1, inner.height}, left.color);
  device.PopUnscaledState(unscaled);
}

/// The frame that a control whose value was refused flashes along the edge of its widget.
void DrawFlashFrame(PaintDevice& device, const Rect& box, CssColor color) {
  constexpr int kWidth = 2;
  const int across = std::min(kWidth, std::min(box.width, box.height) / 2);
  device.FillRectWithColor({box.x, box.y, box.width, across}, color);
  device.FillRectWithColor({box.x, box.Bottom() - across, box.width, across}, color);
  device.FillRectWithColor({box.x, box.y, across, box.height}, color);
  device.FillRectWithColor({box.Right() - across, box.y, across, box.height}, color);
}

bool HasAnyBorder(const LayoutProperties& style) {
  const auto& border = style.border;
  return border.left.width > 0 || border.top.width > 0 || border.right.width > 0 || border.bottom.width > 0;
}

/// A control that the password manager can fill in wears a frame inside its own, so that the user sees it.
constexpr CssColor kStoredLoginMark = CssColor::FromRgb(0x00CDFF);

}  // namespace

FormObject::FormObject(DocumentParts& document, HtmlElement& element)
    : document_(document),
      rendering_(*DocumentContext(&document).rendering),
      element_(element),
      listener_(std::make_unique<FormWidgetListener>(*this)) {
  PaintDevice* const device = rendering_.GetView().GetVisualDevice();
  SetParentInputContext(device ? &device->GetViews().GetInputContext() : nullptr);
}

FormObject::~FormObject() {
  bubble_.reset();
  if (FormValue* value = element_.GetFormValue()) value->Unexternalize(*this);
  DocumentFormMarks& marks = DocumentContext(&document_).forms->GetMarks();
  if (marks.focused_form_object == this) marks.focused_form_object = nullptr;
  if (marks.default_button == &element_) marks.default_button = nullptr;
  if (widget_) {
    widget_->SetListener(nullptr);
    widget_->SetFormOwner(nullptr);
  }
  DocumentMemoryAccount::SubtractSize(memory_charge_);
}

void FormObject::ChargeMemory(size_t bytes) {
  DocumentMemoryAccount::AddSize(bytes);
  memory_charge_ += bytes;
}

void FormObject::InstallWidget(OwnedWidget widget, const LayoutProperties& style) {
  widget_ = std::move(widget);
  widget_->SetListener(listener_.get());
  widget_->SetFormOwner(listener_.get());
  widget_->SetParentInputContext(this);
  ApplyStyle(style);
  Configure();
  if (FormValue* value = element_.GetFormValue()) value->Externalize(*this);
}

// Layout and painting.

void FormObject::SetWidgetSize(Size size) {
  size_ = size;
  widget_->SetSize(size);
}

void FormObject::PaintWidget(const LayoutProperties& style, PaintDevice& device, Point) {
  widget_offset_ =
      UseCssBorderForFormWidget(style, element_) ? Point{style.border.left.width, style.border.top.width} : Point();
  widget_->PaintAt(device, Rect::At(widget_offset_, size_));
  if (widget_offset_ != Point()) RedrawCoveredBorder(device, style, Rect::At(widget_offset_, size_));
  if (const FormValue* value = element_.GetFormValue(); value && value->HasStoredLogin()) {
    const CssColor before = device.GetColor();
    device.SetColor(kStoredLoginMark);
    device.DrawRect(widget_->GetContentRect().Offset(widget_offset_));
    device.SetColor(before);
  }
  // A control whose value was refused flashes its border while its message shows; its text stays readable. The frame
  // lies on the widget's own edge, which is what the flashing repaints.
  if (const std::optional<CssColor> flash = bubble_ ? bubble_->GetFlashColor() : std::nullopt)
    DrawFlashFrame(device, Rect::At(widget_offset_, size_), *flash);
  // The page's border hides the look that marks the default button, so the button is outlined round its border.
  if (DocumentContext(&document_).forms->GetMarks().default_button == &element_ && HasAnyBorder(style)) {
    const CssColor before = device.GetColor();
    device.SetColor(kCssBlack);
    device.DrawRect(GetBorderBoxRect().Offset(widget_offset_));
    device.SetColor(before);
  }
  if (bubble_) bubble_->Reposition();
}

Point FormObject::GetWidgetDocumentPosition() {
  ElementBox* box = element_.element_box();
  Rect border;
  if (!box || !box->GetLayoutRect(document_, RectKind::Border, border)) return widget_->GetDocumentPosition();
  const Point position = border.Origin() + widget_offset_;
  // The HTML inside a foreignObject has a layout of its own, which the drawing places in the document.
  const HtmlElement* foreign_object = box->GetForeignContentRoot();
  SvgSupport* svg = foreign_object ? SvgSupport::TryGet() : nullptr;
  return svg ? svg->MapForeignContentPoint(*foreign_object, position).value_or(position) : position;
}

void FormObject::UpdateWidgetPosition() { widget_->SetDocumentPosition(GetWidgetDocumentPosition()); }

Point FormObject::ToWidgetPoint(Point document_point) {
  ElementBox* box = element_.element_box();
  const HtmlElement* foreign_object = box ? box->GetForeignContentRoot() : nullptr;
  SvgSupport* svg = foreign_object ? SvgSupport::TryGet() : nullptr;
  Rect border;
  if (svg && box->GetLayoutRect(document_, RectKind::Border, border)) {
    if (const std::optional<Point> local = svg->MapDocumentPointToForeignContent(*foreign_object, document_point))
      return *local - border.Origin() - widget_offset_;
  }
  return document_point - widget_->GetDocumentPosition();
}

bool FormObject::RepaintThroughDrawing() const {
  const ElementBox* box = element_.element_box();
  if (!box || !box->GetForeignContentRoot()) return false;
  box->Invalidate(rendering_);
  return true;
}

Rect FormObject::GetBorderBoxRect() const {
  const ElementBox* box = element_.element_box();
  if (!box) return widget_->GetBounds();
  return {-widget_offset_.x, -widget_offset_.y, box->GetWidth(), box->GetHeight()};
}

void FormObject::Repaint() { widget_->InvalidateAll(); }

// State.

WideString FormObject::GetFormWidgetValue(bool) const { return widget_->GetText(); }

void FormObject::SetFormWidgetValue(WideView text) {
  IgnoreStatus(widget_->SetText(text));
  Repaint();
}

void FormObject::Configure() { SetEnabled(!element_.IsDisabled(&document_)); }

void FormObject::SetEnabled(bool enabled) {
  if (widget_->IsEnabled() != enabled) widget_->SetEnabled(enabled);
}

void FormObject::SetReadOnly(bool read_only) {
  if (TakesReadOnly()) widget_->SetReadOnly(read_only);
}

FormTextSelection FormObject::GetSelection() const {
  const CharacterRange range = widget_->GetSelection();
  return {range.start, range.end};
}

void FormObject::SetSelection(FormTextSelection selection) { widget_->SetSelection({selection.start, selection.end}); }
int FormObject::GetCaretOffset() const { return widget_->GetCaretOffset(); }
void FormObject::SetCaretOffset(int offset) { widget_->SetCaretOffset(offset); }
void FormObject::SelectAll() { widget_->SelectAll(); }

// Pointer input. The widget takes its own coordinates.

void FormObject::OnMouseDown(const PointerEvent& event) {
  if (const ElementBox* box = element_.element_box(); box && box->GetForeignContentRoot()) UpdateWidgetPosition();
  const auto button = static_cast<PointerButton>(event.button);
  const Point point = ToWidgetPoint(event.position);
  // A press gives the control the keys, as a tap on a field opens it for typing; one on a scrollbar only scrolls.
  const Widget* const hit = widget_->GetWidgetAt(point);
  const bool on_scrollbar = hit && hit->GetType() == InputContextType::Scrollbar;
  if (button == PointerButton::Left && widget_->IsEnabled() && !on_scrollbar) SetFocus(FocusReason::Mouse);
  widget_->GenerateOnMouseDown(point, button, std::max(event.click_count, 1));
}

void FormObject::OnMouseMove(const PointerEvent& event) { widget_->GenerateOnMouseMove(ToWidgetPoint(event.position)); }

void FormObject::OnMouseUp(const PointerEvent& event) {
  const auto button = static_cast<PointerButton>(event.button);
  widget_->GenerateOnMouseUp(ToWidgetPoint(event.position), button, std::max(event.click_count, 1));
}

void FormObject::OnSetCursor(Point position) { widget_->GenerateOnSetCursor(ToWidgetPoint(position)); }

bool FormObject::OnMouseWheel(int delta, bool vertical) { return widget_->GenerateOnMouseWheel(delta, vertical); }

// Focus.

bool FormObject::FocusNextWidget(bool forward) {
  Widget* next = widget_->FindNextNavigable(forward);
  if (!next) return false;
  next->SetFocus(FocusReason::Keyboard);
  return true;
}

void FormObject::FocusFirstWidget(bool forward) {
  Widget* first = widget_->FindFirstNavigable(forward);
  (first ? first : widget_.get())->SetFocus(FocusReason::Keyboard);
}

void FormObject::SetFocus(FocusReason reason) {
  // A control that has not been painted since it got its box, such as one a script has just shown, meets the
  // document's device here, so that it takes the keys at once and not only after the user taps it.
  if (!widget_->GetDevice() && element_.element_box()) {
    if (PaintDevice* device = rendering_.GetView().GetVisualDevice()) {
      widget_->GenerateOnAdded(device);
      UpdateWidgetPosition();
    }
  }
  if (!widget_->IsFocused() && !widget_->HasFocusedDescendant()) widget_->SetFocus(reason);
}

void FormObject::OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason reason) {
  InputContext::OnFocusGained(new_context, old_context, reason);
  // A move between the parts of one control is no news, but the widget that hands the focus back to the control has
  // been left, as a text field is by Escape, and the form's button no longer waits for Enter.
  if (old_context && (old_context == this || IsParentOf(old_context))) {
    if (new_context == this && old_context != this) LeaveDefaultButton();
    return;
  }
  FocusGained(reason);
}

void FormObject::OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) {
  InputContext::OnFocusLost(new_context, old_context, reason);
  if (new_context && (new_context == this || IsParentOf(new_context))) return;
  FocusLost(reason);
}

void FormObject::ShowValidationMessage(WideView text) {
  bubble_.reset();
  bubble_ = std::make_unique<ValidationBubble>(*widget_, text);
}

}  // namespace torvi
