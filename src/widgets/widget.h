#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "display/views/display_view.h"
#include "document/cursor_shape.h"
#include "foundation/containers/list.h"
#include "foundation/containers/weak.h"
#include "foundation/messages/timer.h"
#include "foundation/status.h"
#include "prefs/input/input_context.h"
#include "style/css_color.h"
#include "widgets/skin/widget_skin_info.h"
#include "widgets/widget_listener.h"
#include "widgets/widget_ptr.h"
#include "widgets/widget_types.h"

namespace torvi {

class DocumentRendering;
class HtmlElement;
class LayoutProperties;
class PaintDevice;
class WidgetContainer;
class WidgetPainter;

/// What a widget tree asks of the form object that owns it.
class FormWidgetOwner {
 public:
  virtual HtmlElement* GetFormElement() const = 0;
  /// The document that holds the element.
  virtual DocumentRendering& GetFormRendering() const = 0;
  /// Gives the root the element's present position in the document.
  virtual void UpdateWidgetPosition() = 0;
  /// Whether the element, or the form that it belongs to, has turned the browser's suggestions off.
  virtual bool TurnsOffAutocompletion() const = 0;

 protected:
  ~FormWidgetOwner() = default;
};

/// The base of every control. A widget owns its children. The root of a tree lies in a WidgetContainer, or belongs to
/// a document, whose layout paints it with PaintAt. Lengths are document units.
class Widget : public InputContext, public ListElement<Widget>, public WeakTarget, public WidgetSkinInfoListener {
 public:
  Widget();
  ~Widget() override;

  /// Detaches and silences the widget now and frees it from the message loop, so that its own handlers may call this.
  void Delete();
  static Widget* GetFocusedWidget();
  /// Gives a wheel turn to the widget that claims them all, such as an open list.
  static bool OfferWheelToHook(int delta, bool vertical);

  // The tree.
  Widget* Parent() const { return parent_; }
  Widget& Root();
  const Widget& Root() const;
  const List<Widget>& Children() const { return children_; }
  /// The first child lies on top.
  void AddChild(std::unique_ptr<Widget> child);
  template <class Child, class... Arguments>
  Child& CreateChild(Arguments... arguments) {
    auto child = std::make_unique<Child>(arguments...);
    Child& added = *child;
    AddChild(std::move(child));
    return added;
  }
  /// The deepest visible widget at `point`; null outside this one.
  Widget* GetWidgetAt(Point point);
  /// Attaches the tree to a device; null detaches it.
  void GenerateOnAdded(PaintDevice* device, WidgetContainer* container = nullptr);
  PaintDevice* GetDevice() const;
  WidgetContainer* GetContainer() const { return container_; }
  /// The document that the widget is shown in, as far as the widget reads it.
  DocumentRendering* GetRendering() const;
  /// For the root, which also needs the form object as its parent input context.
  void SetFormOwner(FormWidgetOwner* owner) { form_owner_ = owner; }
  FormWidgetOwner* GetFormOwner() const { return Root().form_owner_; }
  HtmlElement* GetFormElement() const;
  bool IsInDocumentForm() const { return GetFormOwner() != nullptr; }
  /// A compound widget reports for its parts.
  void SetListener(WidgetListener* listener) { listener_ = listener; }
  WidgetListener* GetListener() const { return listener_; }
  /// What activating the widget runs, such as Enter in a one-line field; null when it only tells its listener.
  virtual void SetAction(std::unique_ptr<InputAction> action);
  const InputAction* GetAction() const { return action_.get(); }

  // Geometry.
  const Rect& GetRect() const { return rect_; }
  Rect GetBounds() const { return Rect::At({}, rect_.GetSize()); }
  void SetRect(const Rect& rect);
  void SetSize(Size size) { SetRect(Rect::At(rect_.Origin(), size)); }
  /// Where this widget's corner lies in the root.
  Point GetOffsetInRoot() const;
  Point GetDocumentPosition() const { return Root().document_position_ + GetOffsetInRoot(); }
  void SetDocumentPosition(Point position);
  Rect GetDocumentRect() const;
  PaintDevice* GetVisualDevice() const;
  /// In the coordinates of the view. For a widget of a document's form, the part of its element that is in view, and
  /// none when something painted after the element covers any of it or when none of it is in view; otherwise the
  /// widget's rectangle.
  std::optional<Rect> GetVisibleRect() const;
  /// A rectangle of this widget in pixels of the screen.
  Rect ToScreen(const Rect& rect) const;
  Point GetMousePosition() const;
  /// The bounds less the frame, which a widget with a CSS border does not have.
  Rect GetContentRect() const { return GetBounds().Inset(GetFrameWidth()); }
  int GetFrameWidth() const { return has_css_border_ ? 0 : 2; }
  /// With frame and padding. Text fields count in `columns` and `rows`, list boxes in `rows`.
  virtual Size GetPreferredSize(int /*columns*/ = 0, int /*rows*/ = 0) { return {}; }
  /// Scrolls the document so that `rect` of this widget shows.
  void ScrollIntoView(const Rect& rect);

  // State.
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  bool IsAllVisible() const;
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  void SetReadOnly(bool read_only);
  bool IsReadOnly() const { return read_only_; }
  void SetTabStop(bool stop) { tab_stop_ = stop; }
  bool IsTabStop() const { return tab_stop_; }
  void SetFocusable(bool focusable) { focusable_ = focusable; }
  /// Has the tree show where the focus is, as the keyboard is in use.
  void SetViewModeFlag(bool on);
  bool ShowsFocusRect() const { return Root().shows_focus_ && IsFocused(); }
  bool IsHovered() const;
  /// The next stop of the keyboard in this tree after the focused widget, or without one the first; null at the end.
  Widget* FindNextNavigable(bool forward);
  Widget* FindFirstNavigable(bool forward);

  // Style. Text colour, font and direction apply to the whole subtree. Colours, border and background are ignored for
  // forms on which styling is turned off.
  void SetForegroundColor(std::optional<CssColor> color);
  void SetBackgroundColor(std::optional<CssColor> color);
  std::optional<CssColor> GetForegroundColor() const { return foreground_; }
  std::optional<CssColor> GetBackgroundColor() const { return background_; }
  void SetHasCssBorder(bool has);
  void SetHasCssBackground(bool has);
  bool HasCssBorder() const { return has_css_border_; }
  bool HasCssBackground() const { return has_css_background_; }
  void SetFontInfo(const FontAttributes& font, int letter_spacing = 0);
  void SetRightToLeft(bool right_to_left);
  bool IsRightToLeft() const { return text_style_.right_to_left; }
  WidgetTextStyle GetTextStyle() const;
  /// Once the user has chosen an alignment, the style no longer changes it.
  void SetAlignment(WidgetAlignment alignment, bool by_user = false);
  WidgetAlignment GetAlignment() const { return alignment_; }
  int GetTextIndent() const { return text_indent_; }
  void SetPadding(const WidgetEdges& padding);
  const WidgetEdges& GetPadding() const { return padding_; }
  /// Takes the text indent, the text transform and the paddings from the element's computed style.
  void SetStyleBasics(const LayoutProperties& style);
  /// What lies under the widget, the widget's main look, and the picture on it. They keep the widget's skin state.
  WidgetSkinInfo& GetBackgroundSkin() { return background_skin_; }
  WidgetSkinInfo& GetBorderSkin() { return border_skin_; }
  WidgetSkinInfo& GetForegroundSkin() { return foreground_skin_; }
  const WidgetSkinInfo& GetBorderSkin() const { return border_skin_; }
  const WidgetSkinInfo& GetForegroundSkin() const { return foreground_skin_; }
  /// Every change of look repaints the widget.
  void OnSkinInfoChanged(WidgetSkinInfo&) override { InvalidateAll(); }
  /// Whether the style asks for what no skin can give.
  virtual bool IsStyled() const { return has_css_border_ || has_css_background_ || background_; }
  /// True when the skin cannot draw the widget as it stands, so that plain shapes draw all of it.
  virtual bool SkinDeclines() const { return false; }

  // Content, for the widgets that have such.
  /// STATUS_ERROR, and no change, for a text that the widget cannot hold. Tells no listener.
  virtual Status SetText(WideView) { return STATUS_ERROR; }
  virtual WideString GetText() const { return {}; }
  virtual void SetValue(int /*value*/) {}
  virtual int GetValue() const { return 0; }
  virtual CharacterRange GetSelection() const { return {}; }
  virtual void SetSelection(CharacterRange) {}
  virtual void SelectAll() {}
  bool HasSelection() const { return !GetSelection().IsEmpty(); }
  void SelectNothing() { SetCaretOffset(GetCaretOffset()); }
  virtual int GetCaretOffset() const { return 0; }
  virtual void SetCaretOffset(int /*offset*/) {}
  virtual bool FindText(WideView, const WidgetSearch&) { return false; }
  virtual void ScrollIfNeeded(bool /*document_too*/) {}
  virtual bool IsScrollable(bool /*vertical*/) { return false; }
  /// Returns whether anything moved.
  virtual bool OnScrollAction(int /*delta*/, bool /*vertical*/) { return false; }
  virtual bool IsDefaultButton() const { return false; }
  virtual void SetDefaultLook(bool /*on*/) {}
  virtual void ClosePopup() {}

  // Painting.
  void InvalidateRect(const Rect& rect);
  void InvalidateAll() { InvalidateRect(GetBounds()); }
  /// For a root that layout draws: attaches it to the device, places it at `rect` in the coordinates that the device
  /// stands at, and paints it there.
  void PaintAt(PaintDevice& device, const Rect& rect);
  void GenerateOnBeforePaint();
  /// The device stands at this widget's corner.
  void GenerateOnPaint(const Rect& rect);

  // Pointer input, for the root and in its coordinates.
  void GenerateOnMouseMove(Point point);
  void GenerateOnMouseLeave();
  void GenerateOnMouseDown(Point point, PointerButton button, int clicks);
  void GenerateOnMouseUp(Point point, PointerButton button, int clicks);
  bool GenerateOnMouseWheel(int delta, bool vertical) { return visible_ && OnMouseWheel(delta, vertical); }
  void GenerateOnSetCursor(Point point);

  InputContextType GetType() const override { return InputContextType::Widget; }
  bool IsInputContextAvailable(FocusReason reason) override;
  void OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason reason) override;
  void OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) override;

 protected:
  virtual void OnBeforePaint() {}
  virtual void OnPaint(WidgetPainter&) {}
  /// Draws over the children, with the painter that drew the widget.
  virtual void OnPaintAfterChildren(WidgetPainter&) {}
  virtual void OnMouseMove(Point) {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseDown(Point, PointerButton, int /*clicks*/) {}
  virtual void OnMouseUp(Point, PointerButton, int /*clicks*/) {}
  /// The pointer was taken away while a button was down.
  virtual void OnCaptureLost() {}
  virtual bool OnMouseWheel(int /*delta*/, bool /*vertical*/) { return false; }
  virtual bool OnContextMenu(Point) { return false; }
  virtual CursorShape GetCursor(Point) const { return CursorShape::Arrow; }
  virtual void OnTimer() {}
  /// The size, or a part of the style that decides where things lie, has changed.
  virtual void OnLayout() {}
  virtual void OnMove() {}
  /// The widget was enabled, disabled, or made read-only or writable.
  virtual void OnStateChanged() {}
  /// The widget is losing its device.
  virtual void OnRemoving() { ClosePopup(); }
  /// The skin state that the widget's own state gives; UpdateSkinState hands it to the skins.
  virtual SkinStates GetSkinState() const;
  /// How far the hover look has faded in, in percent; a widget that does not fade is hovered in full.
  virtual int GetSkinHoverValue() const { return GetSkinState().Has(SkinState::Hover) ? 100 : 0; }
  /// To be called whenever a part of GetSkinState or GetSkinHoverValue changes.
  virtual void UpdateSkinState();

  /// OnTimer repeats until StopTimer.
  void StartTimer(int interval_ms);
  void StopTimer() { timer_.Stop(); }
  bool IsTimerRunning() const { return timer_.IsRunning(); }
  void NotifyChange();
  void NotifyMouseEvent(const WidgetMouseEvent& event);
  bool IsLeftButtonDown() const;
  /// For a part of a compound widget.
  void PassFrameStyleTo(Widget& part) const;

 private:
  friend class WidgetManager;

  void VisitSubtree(const std::function<void(Widget&)>& visit);
  bool IsFormStylingAllowed() const;
  void GenerateOnMove();
  void OnTimeOut();
  void SetCursor(CursorShape shape);
  void LeaveMouse();
  std::vector<Widget*> NavigableLeaves(bool forward);

  Widget* parent_ = nullptr;
  OwningList<Widget> children_;
  Weak<PaintDevice> device_;
  WidgetContainer* container_ = nullptr;
  FormWidgetOwner* form_owner_ = nullptr;
  WidgetListener* listener_ = nullptr;
  std::unique_ptr<InputAction> action_;

  Rect rect_;
  Point document_position_;
  WidgetEdges padding_;
  WidgetTextStyle text_style_;
  WidgetAlignment alignment_ = WidgetAlignment::Left;
  int text_indent_ = 0;
  std::optional<CssColor> foreground_;
  std::optional<CssColor> background_;
  WidgetSkinInfo background_skin_{false};
  WidgetSkinInfo border_skin_{false};
  WidgetSkinInfo foreground_skin_{true};

  Timer timer_{[this] { OnTimeOut(); }};
  int timer_interval_ = 0;
  /// Indexed by PointerButton, of which Middle is the last.
  std::array<bool, static_cast<size_t>(PointerButton::Middle) + 1> pressed_buttons_{};
  bool enabled_ = true;
  bool visible_ = true;
  bool read_only_ = false;
  bool tab_stop_ = false;
  bool focusable_ = true;
  bool shows_focus_ = false;
  bool aligned_by_user_ = false;
  bool has_css_border_ = false;
  bool has_css_background_ = false;
};

}  // namespace torvi
