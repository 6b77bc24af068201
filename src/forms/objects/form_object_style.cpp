// What ties a form control's widget to the page: the style, the preferred size, the focus and the default button.

#include <algorithm>

#include "display/paint_device.h"
#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/link_target.h"
#include "document/logical_document.h"
#include "document/page_interaction.h"
#include "document/tree/element_range.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/objects/form_object_metrics.h"
#include "forms/values/form_value_radio_check.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/strings/ascii.h"
#include "prefs/input/input_action.h"
#include "style/layout_properties.h"
#include "widgets/text/scoped_widget_font.h"
#include "widgets/widget.h"

namespace torvi {
namespace {

using enum ElementType;

/// What the widget draws of its own around the base size when the page's border does not replace its frame.
constexpr int kOwnFrame = 4;

// Left also stands in for the alignments that have no case of their own.
WidgetAlignment AlignmentOf(const LayoutProperties& style) {
  switch (style.text_align) {
    case TextAlign::Right: return WidgetAlignment::Right;
    case TextAlign::Center: return WidgetAlignment::Center;
    default: return WidgetAlignment::Left;
  }
}

/// The form that the element belongs to, or null; an ISINDEX counts as none here.
const HtmlElement* FormOwnerOf(DocumentParts& document, const HtmlElement& element) {
  // Null is a usable answer: two controls without a form compare as having the same owner in
  // SelectNextRadio.
  return FindFormOfElement(&document, element);
}

}  // namespace

bool UseCssBorderForFormWidget(const LayoutProperties& style, const HtmlElement& element) {
  if (!style.has_author_border) return false;
  // A check box or radio button gives up its own frame only if the page styles all four sides; one
  // side with style none keeps the widget's frame. For other controls any author border is enough.
  if (!ElementIsInput(element, {InputType::Checkbox, InputType::Radio})) return true;
  const auto& sides = style.border;
  return std::ranges::none_of(std::array{sides.top, sides.right, sides.bottom, sides.left},
                              [](const BorderEdge& edge) { return edge.style == BorderStyle::None; });
}

// Passes the computed style to the widget, then to the kind's own hook. ComputePreferredSize calls
// it first, so it runs again at each measuring and must bear repetition; the part that should
// happen once stands behind styled_once_.
void FormObject::ApplyStyle(const LayoutProperties& style) {
  Widget& widget = *widget_;
  FontAttributes font{.font_number = style.font_number,
                      .size = style.font_size,
                      .weight = style.font_weight,
                      .italic = style.font_style != FontSlant::Normal};
  widget.SetFontInfo(font, style.letter_spacing);
  widget.SetAlignment(AlignmentOf(style));
  widget.SetHasCssBorder(UseCssBorderForFormWidget(style, element_));
  // The box paints a background that the page gave, a transparent one too, so the widget must not paint over it.
  widget.SetHasCssBackground(style.background.image || style.has_author_background);
  widget.SetRightToLeft(style.IsRtl());
  widget.SetForegroundColor(style.color);
  // A transparent colour is passed as no colour at all, which keeps it apart from a real
  // background.
  widget.SetBackgroundColor(style.background.color.IsTransparent() ? std::nullopt
                                                                   : std::optional(style.background.color));
  widget.SetStyleBasics(style);

  // Skipped when there is no VaspManager. The value is told either answer, while the document's
  // mark is only ever raised here, so one password field without stored data does not clear what
  // another has set.
  if (ElementIsInput(element_, {InputType::Password}) && VaspManager::TryGet()) {
    const bool stored = VaspManager::Get().HasData(document_);
    if (FormValue* value = element_.GetFormValue()) value->SetHasStoredLogin(stored);
    if (stored) DocumentContext(&document_).forms->GetMarks().has_password_controls = true;
  }
  // The kind's hook follows the shared setters, so it finds the widget with its font and colours
  // in place and can override them.
  ApplyKindStyle(style);

  // Autofocus is considered at the first styling only. The first element to claim it keeps it, and
  // none can once the user has focused a control by mouse or keyboard, which clears `untouched`.
  if (std::exchange(styled_once_, true)) return;
  DocumentFormMarks& marks = DocumentContext(&document_).forms->GetMarks();
  if (element_.HasAttr(HtmlAttr::Autofocus) && !marks.autofocus_element && marks.untouched)
    marks.autofocus_element = &element_;
}

Size FormObject::ComputePreferredSize(const LayoutProperties& style) {
  // The style must go in before anything is measured: the font and the border flag read below come
  // from the widget.
  ApplyStyle(style);
  const Size grid = GetWidgetGrid();
  // The widget's own wish counts only if both dimensions are positive; otherwise the size is built
  // from the kind's base size.
  if (const Size wanted = widget_->GetPreferredSize(grid.width, grid.height); wanted.width > 0 && wanted.height > 0)
    return AdjustPreferredSize(wanted);
  const Size base = GetBaseSize(style);
  // A base of 100 by 16 with padding of 2 in each direction comes to 106 by 22 with the widget's
  // own frame, and to 102 by 18 when the page's border replaces it.
  const int frame = widget_->HasCssBorder() ? 0 : kOwnFrame;
  const WidgetEdges& padding = widget_->GetPadding();
  return {base.width + frame + padding.Horizontal(), base.height + frame + padding.Vertical()};
}

/// The width of `size` characters: wide ones for a short field, average ones with a margin for a longer.
int FieldWidthForCharacters(const Widget& widget, int size) {
  const ScopedWidgetFont font(widget);
  const int wide = font->GetFonts().GetTextWidth(u"W");
  if (size <= 0) return 100;
  if (size <= 2) return size * wide;
  // The two wide characters are the margin. With a "W" of 12 pixels and an average of 7, size 2
  // gives 24, size 3 gives 7 + 24 = 31 and size 20 gives 18 * 7 + 24 = 150.
  return (size - 2) * font->GetFonts().GetFontAveCharWidth() + 2 * wide;
}

int LineHeightOf(const Widget& widget) { return ScopedWidgetFont(widget)->GetFonts().GetFontHeight(); }

int TextWidthOf(const Widget& widget, WideView text) { return ScopedWidgetFont(widget)->GetFonts().GetTextWidth(text); }

int AverageCharWidthOf(const Widget& widget) { return ScopedWidgetFont(widget)->GetFonts().GetFontAveCharWidth(); }

// Input actions.

bool FormObject::OnInputAction(InputAction& action) {
  switch (action.id) {
    case Action::ClickDefaultButton: return SubmitFocusedFormControl(document_, element_, {});
    default: return false;
  }
}

// Moves the focus and the check to the nearest usable radio button of the same group, walking the
// document in the given direction. The walk does not wrap round: at the end of the document it
// returns false and changes nothing.
bool FormObject::SelectNextRadio(bool forward) {
  if (!ElementIsInput(element_, {InputType::Radio})) return false;
  const HtmlElement* form = FormOwnerOf(document_, element_);
  const WideView name = element_.GetNameAttr();
  for (HtmlElement* node = forward ? element_.Next() : element_.Prev(); node;
       node = forward ? node->Next() : node->Prev()) {
    // A group is a shared form owner and a shared name, compared without regard to case. Radio
    // buttons outside any form have a null owner and so group with each other.
    if (!ElementIsInput(*node, {InputType::Radio}) || FormOwnerOf(document_, *node) != form) continue;
    if (!EqualsIgnoreCase(node->GetNameAttr(), name)) continue;
    FormObject* object = node->GetFormObject();
    // Buttons without an object or with a disabled widget are stepped over, not stopped at.
    if (!object || !object->GetWidget().IsEnabled()) continue;
    auto* value = static_cast<FormValueRadioCheck*>(node->GetFormValue());
    object->SetFocus(FocusReason::Keyboard);
    // The state is saved before SetChecked alters it, and the click event comes last, so its
    // handlers see the new button focused and checked.
    value->SaveCheckedState(*node);
    value->SetChecked(*node, true, &document_);
    rendering_.GetEvents().HandleEvent(DomEventType::Click, *node);
    return true;
  }
  return false;
}

// Focus.

void FormObject::FocusGained(FocusReason reason) {
  DocumentFormMarks& marks = DocumentContext(&document_).forms->GetMarks();
  // A repeated report for the focused object does nothing. The mark is set before any event goes
  // out, so a handler that focuses this control again ends here.
  if (marks.focused_form_object == this) return;
  marks.focused_form_object = this;
  UpdateWidgetPosition();
  UpdateDefaultButton();
  PageInteraction* interaction = rendering_.GetInteraction();
  if (interaction) {
    interaction->SetCurrentElement(&element_, false);
    interaction->SetHighlightedElement(&element_);
    if (ElementIsTextFormControl(element_)) interaction->SetSelectionFormElement(&element_);
  }
  // Focus given by a script does not count as the user's touch, so autofocus stays possible after
  // it.
  if (reason == FocusReason::Mouse || reason == FocusReason::Keyboard) marks.untouched = false;
  const LogicalDocument* tree = rendering_.GetLogicalDocument();
  const bool is_html = tree && !tree->IsWml();
  // Other reasons move the focus without an event, as do WML documents and documents without a
  // tree.
  if (is_html && (reason == FocusReason::Mouse || reason == FocusReason::Keyboard || reason == FocusReason::Script))
    rendering_.GetEvents().HandleEvent(DomEventType::Focus, element_);
}

void FormObject::FocusLost(FocusReason reason) {
  DocumentFormMarks& marks = DocumentContext(&document_).forms->GetMarks();
  // A late report from an object that no longer holds the focus must not clear the mark of its
  // successor.
  if (marks.focused_form_object != this) return;
  marks.focused_form_object = nullptr;
  // A release is silent: the default button stays as it is and no blur event is sent.
  if (reason != FocusReason::Release) LeaveDefaultButton();
  const LogicalDocument* tree = rendering_.GetLogicalDocument();
  if (tree && !tree->IsWml() && reason != FocusReason::Release)
    rendering_.GetEvents().HandleEvent(DomEventType::Blur, element_);
}

// The default button.

HtmlElement* FormObject::GetDefaultButton() const {
  const HtmlElement* form = FormOwnerOf(document_, element_);
  return form ? FindDefaultButton(&document_, *form) : nullptr;
}

void FormObject::SetDefaultLook(bool is_default) {
  widget_->SetDefaultLook(is_default);
  // The outline of a default button lies on its border, outside the widget.
  if (PaintDevice* device = widget_->GetDevice())
    device->Invalidate(GetBorderBoxRect().Offset(widget_->GetDocumentPosition()));
}

void FormObject::UpdateDefaultButton() {
  // A focused button is the default itself; any other control defers to its form's default button,
  // which may be null.
  HtmlElement* candidate = ElementIsFormButton(element_) ? &element_ : GetDefaultButton();
  DocumentFormMarks& marks = DocumentContext(&document_).forms->GetMarks();
  if (candidate == marks.default_button) return;
  // The mark moves before the looks and styles change, so whatever the restyling runs already
  // finds the new default button. Either button may lack an object, but both are restyled.
  HtmlElement* old = std::exchange(marks.default_button, candidate);
  if (FormObject* object = old ? old->GetFormObject() : nullptr) object->SetDefaultLook(false);
  if (FormObject* object = candidate ? candidate->GetFormObject() : nullptr) object->SetDefaultLook(true);
  if (old) FormValueRestyle(&document_, *old);
  if (candidate) FormValueRestyle(&document_, *candidate);
}

void FormObject::LeaveDefaultButton() {
  const HtmlElement* button = DocumentContext(&document_).forms->GetMarks().default_button;
  // Cleared only if the marked button is the one this control would have chosen; a default that
  // belongs elsewhere is left alone.
  if (button && button == (ElementIsFormButton(element_) ? &element_ : GetDefaultButton()))
    ClearDefaultButton(document_);
}

void ClearDefaultButton(DocumentParts& document) {
  // The mark is emptied before the old button is restyled, and a second call finds null and
  // returns.
  HtmlElement* old = std::exchange(DocumentContext(&document).forms->GetMarks().default_button, nullptr);
  if (!old) return;
  if (FormObject* object = old->GetFormObject()) object->SetDefaultLook(false);
  FormValueRestyle(&document, *old);
}

}  // namespace torvi
