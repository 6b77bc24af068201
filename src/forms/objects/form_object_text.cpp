/*
 * Creates and serves the objects of text areas and file inputs, each wrapping a widget of one
 * fixed type that the code casts back to when it needs more than the general interface. Create
 * sets the object up, charges its memory and installs the widget with the style. From then on,
 * text, scrolling, wrapping and sizes are answered from the widget and the element's current
 * attributes, so little is stored in the objects themselves.
 */
#include "forms/objects/form_object_text.h"

#include "document/html_element.h"
#include "forms/form_elements.h"
#include "forms/objects/form_object_metrics.h"
#include "foundation/strings/ascii.h"
#include "style/layout_properties.h"
#include "widgets/forms/file_chooser_widget.h"
#include "widgets/text/multiline_edit_widget.h"
#include "widgets/values/number_stepping.h"

namespace torvi {
namespace {

// Used when the size attribute gives no positive number.
constexpr int kDefaultFileColumns = 20;
constexpr size_t kTextAreaObjectCharge = 92;
constexpr size_t kFileObjectCharge = 80;
/// Room after the last character of the names.
constexpr int kFileNamesSlack = 6;
/// However large its max attribute, a file input takes no more files than this.
constexpr double kMostChosenFiles = 1000;

// Valid only for an object whose widget is a MultilineEditWidget, as FormObjectTextArea::Create
// installs; a file object must not be passed.
MultilineEditWidget& EditOf(const FormObject& object) { return static_cast<MultilineEditWidget&>(object.GetWidget()); }

/// The input's own accept list, else its form's.
std::optional<WideString> AcceptListOf(DocumentParts& document, const HtmlElement& element) {
  // The form is searched only when the input has no list of its own; the two are not merged.
  if (const auto own = element.FindTextAttr(HtmlAttr::Accept)) return WideString(*own);
  const HtmlElement* const form = FindFormOfElement(&document, element);
  if (const auto inherited = form ? form->FindTextAttr(HtmlAttr::Accept) : std::nullopt) return WideString(*inherited);
  return std::nullopt;
}

}  // namespace

// Text area.

std::unique_ptr<FormObjectTextArea> FormObjectTextArea::Create(DocumentParts& document, HtmlElement& element,
                                                               const LayoutProperties& style) {
  auto object = std::make_unique<FormObjectTextArea>(document, element);
  object->ChargeMemory(kTextAreaObjectCharge);
  object->InstallWidget(OwnedWidget(new MultilineEditWidget()), style);
  object->SetReadOnly(element.HasAttr(HtmlAttr::Readonly));
  return object;
}

WideString FormObjectTextArea::GetFormWidgetValue(bool for_submission) const {
  const bool hard_wrap = EqualsIgnoreCase(GetElement().GetTextAttr(HtmlAttr::Wrap), "hard");
  // Both conditions are needed: a script or a saved state that reads the value without
  // `for_submission` gets the text without the breaks that wrapping adds.
  return for_submission && hard_wrap ? EditOf(*this).GetWrappedText() : EditOf(*this).GetText();
}

Point FormObjectTextArea::GetScrollPosition() const { return EditOf(*this).GetScrollPosition(); }
void FormObjectTextArea::SetScrollPosition(Point position) { EditOf(*this).SetScrollPosition(position); }
std::optional<Size> FormObjectTextArea::GetScrollSize() const { return EditOf(*this).GetContentSize(); }

void FormObjectTextArea::ApplyKindStyle(const LayoutProperties& style) {
  MultilineEditWidget& edit = EditOf(*this);
  // Either the attribute or the style is enough to turn wrapping off.
  const bool no_wrap =
      EqualsIgnoreCase(GetElement().GetTextAttr(HtmlAttr::Wrap), "off") || style.white_space == WhiteSpace::Nowrap;
  edit.SetWrap(!no_wrap);
  const ScrollbarMode scrollbars =
      style.overflow_y == Overflow::Hidden ? ScrollbarMode::None : ScrollbarMode::Automatic;
  // Set only on a real change, since this runs at every styling.
  if (edit.GetScrollbarMode() != scrollbars) edit.SetScrollbarMode(scrollbars);
  edit.SetLineHeight(style.GetLineHeightPixels());
}

Size FormObjectTextArea::GetWidgetGrid() const { return {GetElement().GetCols(), GetElement().GetRows()}; }

// File.

std::unique_ptr<FormObjectFile> FormObjectFile::Create(DocumentParts& document, HtmlElement& element,
                                                       const LayoutProperties& style) {
  auto object = std::make_unique<FormObjectFile>(document, element);
  object->ChargeMemory(kFileObjectCharge);
  // The plain pointer serves to configure the chooser while OwnedWidget already holds it. A max of
  // "2.7" allows 2 files, "5000" is cut to 1000, and a value below 1 or no number leaves the
  // widget's own limit. The cut is made before the conversion to int, so a huge number cannot
  // overflow it.
  auto* const widget = new FileChooserWidget();
  OwnedWidget chooser(widget);
  // The max attribute is kept as its text, as validation reads it too.
  if (const std::optional<double> most = ParseNumberText(element.GetTextAttr(HtmlAttr::Max)); most && *most >= 1)
    widget->SetMaxFiles(static_cast<int>(std::min(*most, kMostChosenFiles)));
  // The object owns the widget, so the source never outlives what it reads.
  widget->SetAcceptSource(
      [object = object.get()] { return AcceptListOf(object->GetDocument(), object->GetElement()); });
  // Installed last, so the limit and the accept source are in place when the style is applied.
  object->InstallWidget(std::move(chooser), style);
  return object;
}

bool FormObjectFile::FitsElement() const { return GetElement().GetInputType() == InputType::File; }

Size FormObjectFile::GetBaseSize(const LayoutProperties&) {
  const int columns = GetElement().GetNumberAttr(HtmlAttr::Size);
  auto& chooser = static_cast<FileChooserWidget&>(GetWidget());
  // With a button of 80 pixels and an average character of 7, size 10 gives 80 + 70 + 6 = 156, and
  // no size gives 80 + 140 + 6 = 226.
  return {chooser.GetButtonWidth() + (columns > 0 ? columns : kDefaultFileColumns) * AverageCharWidthOf(chooser) +
              kFileNamesSlack,
          LineHeightOf(chooser)};
}

}  // namespace torvi
