#pragma once

#include <memory>
#include <optional>

#include "document/attributes/attr_keywords.h"
#include "document/tree/form_value.h"
#include "prefs/input/input_context.h"
#include "prefs/input/pointer_event.h"
#include "widgets/widget_ptr.h"

namespace torvi {

class DocumentRendering;
class FormWidgetListener;
class DocumentParts;
class HtmlElement;
class LayoutProperties;
class PaintDevice;
class ValidationBubble;
class Widget;

/// The bridge between a form-control element and its widget.
///
/// Layout makes one with FormObjectCreate, then measures, sizes and paints it. The object does the rest by itself: it
/// binds the element's value while it lives, joins the view's input contexts, follows the attributes, labels a button
/// that has no value, and keeps a list in step with its options. Sizes are those of the widget, which covers the
/// border box less the borders that UseCssBorderForFormWidget leaves to the page.
class FormObject : public InputContext {
 public:
  ~FormObject() override;

  HtmlElement& GetElement() const { return element_; }
  DocumentParts& GetDocument() const { return document_; }
  /// The same document, as painting reads it and as it raises events.
  DocumentRendering& GetRendering() const { return rendering_; }
  Widget& GetWidget() const { return *widget_; }
  /// Nothing for a SELECT, KEYGEN or TEXTAREA.
  virtual std::optional<InputType> GetInputType() const { return std::nullopt; }
  /// Whether an object that has outlived its box still suits the element's attributes.
  virtual bool FitsElement() const { return true; }

  // Layout and painting.

  /// Applies the style and measures for the element's size, rows and cols. The padding is included.
  Size ComputePreferredSize(const LayoutProperties& style);
  void SetWidgetSize(Size size);
  /// The device's translation must be at the corner of the border box, which lies at `document_position`.
  void PaintWidget(const LayoutProperties& style, PaintDevice& device, Point document_position);
  /// Moves the widget to where the view now shows its place in the document.
  void UpdateWidgetPosition();
  /// A field inside an SVG foreignObject is seen only where the drawing paints it: has the drawing paint it again,
  /// and answers whether it is such a field.
  bool RepaintThroughDrawing() const;
  Point GetWidgetDocumentPosition();
  /// A point of the document in the widget's own coordinates. Inside a foreignObject it is found through the drawing,
  /// which may turn or scale the field.
  Point ToWidgetPoint(Point document_point);
  /// Relative to the widget.
  Rect GetBorderBoxRect() const;
  void Repaint();

  // State.

  /// The widget's value as text. With `for_submission`, a text area with hard wrapping adds its line breaks.
  virtual WideString GetFormWidgetValue(bool for_submission = false) const;
  virtual void SetFormWidgetValue(WideView text);
  /// Brings the widget in line with the element's attributes.
  virtual void Configure();
  void SetEnabled(bool enabled);
  /// Only a field whose text the user writes, or a slider, can be read-only; others ignore the attribute.
  void SetReadOnly(bool read_only);
  /// Acts as a click of the user on a check box or radio button.
  virtual void Click() {}

  FormTextSelection GetSelection() const;
  void SetSelection(FormTextSelection selection);
  int GetCaretOffset() const;
  void SetCaretOffset(int offset);
  void SelectAll();
  virtual Point GetScrollPosition() const { return {}; }
  virtual void SetScrollPosition(Point /*position*/) {}
  /// The size of what scrolls inside the widget, for a control that scrolls its own content.
  virtual std::optional<Size> GetScrollSize() const { return std::nullopt; }

  // Pointer input, at document positions.

  void OnMouseDown(const PointerEvent& event);
  void OnMouseMove(const PointerEvent& event);
  void OnMouseUp(const PointerEvent& event);
  void OnSetCursor(Point position);
  /// False when the widget has nothing to scroll.
  bool OnMouseWheel(int delta, bool vertical);
  /// The OPTION of a list box at a document position, else the control.
  virtual HtmlElement& GetElementAtPoint(Point /*position*/) { return element_; }

  // Focus.

  /// Moves the focus to the next part of a compound control; false when there is none.
  bool FocusNextWidget(bool forward);
  void FocusFirstWidget(bool forward);
  /// The first submit button of the control's form.
  HtmlElement* GetDefaultButton() const;
  /// Gives or takes the look of the button that Enter would press.
  void SetDefaultLook(bool is_default);

  /// Checks the next or the previous radio button of the group, and focuses it. False when there is none.
  bool SelectNextRadio(bool forward);
  /// Shows the text beside the control, in place of an earlier message.
  void ShowValidationMessage(WideView text);

  WideView GetInputContextName() const override { return u"Form"; }
  bool OnInputAction(InputAction& action) override;
  void SetFocus(FocusReason reason) override;
  void OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason reason) override;
  void OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) override;

  using OwnedWidget = WidgetPtr<Widget>;

 protected:
  FormObject(DocumentParts& document, HtmlElement& element);

  virtual bool TakesReadOnly() const { return false; }

  FormWidgetListener& GetListener() const { return *listener_; }
  /// Counts the object and its widget in the memory that cached documents hold, until the object goes.
  void ChargeMemory(size_t bytes);
  /// Takes the widget that the kind has made, gives it its listener and style, and binds the value to it.
  void InstallWidget(OwnedWidget widget, const LayoutProperties& style);
  /// What the kind adds to the shared styling.
  virtual void ApplyKindStyle(const LayoutProperties& /*style*/) {}
  /// The size that the kind asks for when its widget has no preference; padding and frame are added to it.
  virtual Size GetBaseSize(const LayoutProperties& style) = 0;
  /// The columns and rows with which the widget is asked for its preferred size.
  virtual Size GetWidgetGrid() const { return {}; }
  /// The kind's last word on the size that the widget asked for.
  virtual Size AdjustPreferredSize(Size wanted) { return wanted; }

 private:
  void ApplyStyle(const LayoutProperties& style);
  void FocusGained(FocusReason reason);
  void FocusLost(FocusReason reason);
  void UpdateDefaultButton();
  /// Takes the default look off the button that this control's focus gave it.
  void LeaveDefaultButton();

  DocumentParts& document_;
  DocumentRendering& rendering_;
  HtmlElement& element_;
  std::unique_ptr<FormWidgetListener> listener_;
  OwnedWidget widget_;
  std::unique_ptr<ValidationBubble> bubble_;
  Size size_;
  Point widget_offset_;  ///< From the border box: the page's border, when the page draws it.
  size_t memory_charge_ = 0;
  bool styled_once_ = false;
};

/// The object of an INPUT, SELECT, KEYGEN or TEXTAREA; null for a hidden or image INPUT and for any other element.
std::unique_ptr<FormObject> FormObjectCreate(DocumentParts& document, HtmlElement& element,
                                             const LayoutProperties& style);

/// Whether the page's border is drawn around the widget, by layout, in place of the widget's own.
bool UseCssBorderForFormWidget(const LayoutProperties& style, const HtmlElement& element);

/// Takes the default look off the document's default button and forgets it.
void ClearDefaultButton(DocumentParts& document);

}  // namespace torvi
