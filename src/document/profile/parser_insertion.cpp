// What happens when a parser puts a node into a document, and when it ends an element.

#include "document/document_context.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/document_string_ids.h"
#include "document/document_tab.h"
#include "document/element_script_environment.h"
#include "document/form_support.h"
#include "document/logical_document.h"
#include "document/named_elements.h"
#include "document/profile/meta_elements.h"
#include "document/scripts/document_scripts.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "document/tree/form_value.h"
#include "document/tree/tree_hooks.h"
#include "document/wml/wml_context.h"
#include "foundation/unicode/character_class.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

using enum ElementType;

constexpr char16_t kIdeographicSpace = 0x3000;

/// After the parent's own content, which is before its ::after.
void LinkAsLastContent(HtmlElement& parent, HtmlElement& node) {
  HtmlElement* last = parent.last_child();
  if (last && last->generated_role() == GeneratedRole::After)
    node.InsertBefore(*last);
  else
    node.AppendTo(parent);
}

// Feeds content_seen_, which keeps a later FRAMESET from taking over the page. The text must be
// linked already, and text in a group is judged by the group's parent.
bool IsShownText(const HtmlElement& text) {
  const HtmlElement* owner = text.parent();
  if (owner->IsMatchingType(TextGroup)) owner = owner->parent();
  return !owner->IsMatchingType(Title) && !owner->IsStyleElement() && !owner->IsScriptElement() && !owner->IsSvg() &&
         !text.IsWhitespaceOnly();
}

/// The value of a one-line control has plain blanks only; a text field drops its line breaks.
void NormalizeValueLineBreaks(HtmlElement& control) {
  const InputType type = control.GetInputType();
  if (type == InputType::Checkbox || type == InputType::Radio || type == InputType::Hidden ||
      type == InputType::Image || type == InputType::Password || type == InputType::File)
    return;
  const WideView value = control.GetTextAttr(HtmlAttr::Value);
  WideString normalized;
  for (char16_t c : value) {
    // A value of a, CR, LF, b becomes "ab" in a text field, but on a button two blanks stay
    // between the letters.
    if (type == InputType::Text && (c == '\r' || c == '\n')) continue;
    normalized += UniIsSpace(c) && c != kIdeographicSpace ? u' ' : c;
  }
  if (normalized == value) return;
  control.SetAttr(HtmlAttr::Value, AttrValue::Text(normalized));
  if (FormValue* form_value = control.GetFormValue()) form_value->ResetToDefault(control);
}

// Builds a rule, the prompt, a text field and a second rule as children. Only a missing PROMPT
// gets the text from the language strings; an empty one stays empty.
void ConstructIsindex(HtmlElement& isindex, DocumentProfile& profile) {
  const std::optional<WideView> prompt = isindex.FindTextAttr(HtmlAttr::Prompt);
  const HtmlTokenAttr field[] = {{HtmlAttr::Type, u"text"}, {HtmlAttr::Size, u"20"}};
  isindex.AppendChild(HtmlElement::Construct(&profile, NamespaceIndex::Html, Hr));
  isindex.AppendChild(
      HtmlElement::ConstructText(prompt ? WideString(*prompt) : GetLanguageString(kStringIsindexPrompt)));
  isindex.AppendChild(HtmlElement::Construct(&profile, NamespaceIndex::Html, Input, field));
  isindex.AppendChild(HtmlElement::Construct(&profile, NamespaceIndex::Html, Hr));
}

/// An image whose page waits for its load or error event cannot wait for its box.
void LoadImageWithHandler(HtmlElement& image, DocumentParts& document) {
  if (!image.HasAttr(HtmlAttr::Onload) && !image.HasAttr(HtmlAttr::Onerror)) return;
  const Url url = image.GetImageUrl();
  if (url.IsEmpty()) return;
  // With images off no load will come to fire an event, so the error is fired at once and a page
  // waiting for it can go on.
  if (const DocumentContext context(&document); context.rendering->GetDisplayMode().LoadsImages())
    context.rendering->LoadInline(url, InlineKind::Image, image);
  else
    image.FireLoadOrError(DomEventType::Error, document);
}

}  // namespace

// Links a parsed node into the tree, then lets the document react. From the release on the tree is
// to own the node, so linking comes first; later steps also look at its parent. StopParsing comes
// back only for a META that HandleMeta answers with false.
DocumentProfile::InsertResult DocumentProfile::InsertElement(HtmlElement& parent,
                                                             std::unique_ptr<HtmlElement> element) {
  HtmlElement& node = *element.release();
  LinkAsLastContent(parent, node);
  // Nodes of any other kind keep it, since checks such as those in StartForm and SetFormNumber
  // depend on it.
  if (scripts_->IsParsingAhead() && node.insertion_kind() == InsertionKind::Markup)
    node.set_insertion_kind(InsertionKind::Provisional);

  if (DocumentRendering* document = rendering()) {
    node.MarkSiblingsForRestyle(document);
    node.MarkPropsDirty(document);
    if (ElementScriptEnvironment* environment = DocumentContext(this).environment) {
      environment->ElementInserted(node);
      if (node.IsMatchingType(Object)) environment->StartElementPlugin(node);
    }
  }
  // Text skips the reactions below, which deal with names, access keys and forms. Once shown text
  // has been seen, it stays noted.
  if (node.IsTextOrGroup()) {
    content_seen_ = content_seen_ || IsShownText(node);
    return InsertResult::Inserted;
  }
  return ReactToInsertion(node);
}

DocumentProfile::InsertResult DocumentProfile::ReactToInsertion(HtmlElement& element) {
  if (element.IsElement() && element.parent()->IsRoot()) NoteInsertedUnderRoot(element);
  // A page that has not declared itself a handheld one by the time its content begins is not one.
  if (!element.parent()->IsRoot()) ReportHandheld(false);
  document_.named_elements().Add(element);
  // Held until the end: an element that stops the parser is in the tree all the same, and the
  // steps below still have to run for it.
  const InsertResult result = ReactToHtmlInsertion(element);
  if (const auto key = element.GetWmlOrHtmlAttr(HtmlAttr::Accesskey, WmlAttr::Accesskey))
    access_keys_.Add(*key, element);
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && element.IsSvg())
    svg->OnSubtreeChanged(*element.parent(), element, true);

  if (DocumentParts* document = document_parts()) {
    FormSupport::Get().ElementInserted(*document, element);
    if (element.IsWml()) GetWmlContext()->Register(element, *document_parts());
  }
  return result;
}

void DocumentProfile::NoteInsertedUnderRoot(HtmlElement& element) {
  // Only the first element under the root becomes the document element; later ones change nothing
  // here.
  if (document_.document_element()) return;
  document_.SetDocumentElement(&element);
  if (element.IsMatchingType(SvgElementType::Svg)) almost_standards_ = true;
  if (ElementScriptEnvironment* environment = DocumentContext(this).environment) environment->NewRootElement(element);
}

// The order of the cases matters, as they fall through: an INPUT has its value normalized, is
// numbered as a control and gets its form's number; a SELECT skips the first step, and a FIELDSET
// takes only the last.
DocumentProfile::InsertResult DocumentProfile::ReactToHtmlInsertion(HtmlElement& element) {
  switch (element.html_type()) {
    case Link:
    case ProcessingInstruction: HandleStyleLink(element); break;
    case Meta:
      return HandleMeta(element, *this, MetaOrigin::Parser) ? InsertResult::Inserted : InsertResult::StopParsing;
    case Base:
      // A BASE without HREF leaves the place open for a later one; once a base address is set, no
      // other BASE replaces it here.
      if (base_url_.IsEmpty() && element.HasAttr(HtmlAttr::Href)) UpdateBaseUrl(document_);
      break;
    case Body:
      if (!body_element_) SetBodyElement(&element);
      break;
    case Form: StartForm(element); break;
    case Input:
    case Button: NormalizeValueLineBreaks(element); [[fallthrough]];
    case Select:
    case Keygen:
    case Textarea: NumberFormControl(element); [[fallthrough]];
    case Embed:
    case Label:
    case Object:
    case Legend:
    case Output:
    case Fieldset: SetFormNumber(element); break;
    case Img:
      // Before the first form an image gets no form number at all, whereas a control gets -1.
      if (form_numbering_.current_form) SetFormNumber(element);
      if (document_parts()) LoadImageWithHandler(element, *document_parts());
      break;
    case Iframe: CreateFrameOfIframe(*this, element); break;
    case Isindex: ConstructIsindex(element, *this); break;
    case Bgsound: SetBgsoundElement(element); break;
    case Frameset: NoteFrameset(element); break;
    default: break;
  }
  return InsertResult::Inserted;
}

void DocumentProfile::NoteFrameset(HtmlElement& frameset) {
  // Shown text that came first makes this an ordinary page for good. A FRAMESET directly in a BODY
  // does not count, and one in another FRAMESET is only a part of that.
  if (is_frameset_ || content_seen_ || frameset.parent()->IsAnyOf(Body, Frameset) ||
      !IsEnabled(DocumentFeature::Frames))
    return;
  is_frameset_ = true;
  if (const DocumentRendering* document = rendering(); document && document->GetHtmlDocument())
    DocumentContext(this).loading->DeleteHtmlDocument();
}

void DocumentProfile::SetBgsoundElement(HtmlElement& element) {
  // The first BGSOUND is remembered even when preferences or the view mode keep it silent, so a
  // later one cannot play in its place.
  if (bgsound_element_) return;
  bgsound_element_ = &element;
  element.NoteDocumentState();
  const DocPrefs& prefs = DocPrefs::Get();
  const bool plays = view_mode_ == DocumentViewMode::Author &&
                     prefs.Boolean(DocPref::PlayBackgroundSound, GetHostName()) &&
                     prefs.Boolean(DocPref::SoundsEnabled, GetHostName());
  if (plays && rendering())
    rendering()->LoadInline(element.GetUrlAttr(HtmlAttr::Src), InlineKind::BackgroundSound, element);
}

void DocumentProfile::StartForm(HtmlElement& form) {
  // A copy that layout makes of a form is no form of the document's.
  if (form.insertion_kind() == InsertionKind::Generated) return;
  FormNumbering& forms = form_numbering_;
  // The count is written to the earlier form even when the new one turns out to be nested and is
  // ignored below.
  if (forms.current_form && forms.control_count > 0)
    forms.current_form->SetAttr(InternalAttr::FormControlCount, AttrValue::Number(forms.control_count));
  // A form inside an open one gets no serial number, and its controls go on counting towards the
  // outer form.
  if (forms.current_form && !forms.form_closed) return;
  // Assigning the whole struct also puts the control count and the closed flag back to their
  // defaults; only the form count is carried over, one higher.
  forms = {.current_form = &form, .form_count = forms.form_count + 1};
  form.NoteDocumentState();
  form.SetAttr(InternalAttr::SerialNumber, AttrValue::Number(forms.form_count));
}

// Controls that follow a closed form still count on from it; numbering starts over with the next
// form that StartForm accepts.
void DocumentProfile::NumberFormControl(HtmlElement& control) {
  control.SetAttr(InternalAttr::SerialNumber, AttrValue::Number(++form_numbering_.control_count));
}

void DocumentProfile::SetFormNumber(HtmlElement& control) const {
  // What a script or a copy puts into the tree belongs to no form by where it stands.
  const bool in_form = form_numbering_.current_form && !form_numbering_.form_closed &&
                       control.insertion_kind() != InsertionKind::Secondary;
  // While form_count is 2 and that form is open, a control gets 2; once it is closed the next gets
  // -1, though current_form still points to the form.
  control.SetAttr(InternalAttr::FormNumber, AttrValue::Number(in_form ? form_numbering_.form_count : -1));
}

// Does the work that needs the element's content, which is still to come when ReactToInsertion
// runs.
void DocumentProfile::EndElement(HtmlElement& element) {
  RecheckStructure(rendering(), element);
  if (element.IsHtml()) EndHtmlElement(element);
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && element.IsSvg()) svg->OnElementParsed(element);
  if (element.IsWml() && HasWmlContext()) GetWmlContext()->ElementEnded(element, *document_parts());
}

void DocumentProfile::EndHtmlElement(HtmlElement& element) {
  DocumentParts* document = document_parts();
  switch (element.html_type()) {
    case Form:
      // Until IsClosed holds, the form stays open and the controls that follow still belong to it.
      if (element.IsClosed()) form_numbering_.form_closed = true;
      break;
    case Title:
      if (document) rendering()->GetView().GetTab()->UpdateTitle(true);
      break;
    case Object:
    case Applet: element.MarkPropsDirty(rendering()); break;
    case Select:
      // Variables go in before the selection is settled, as they may change what is chosen;
      // marking comes last so that layout sees the outcome.
      if (HasWmlContext()) GetWmlContext()->ApplySelectVariables(element);
      FormSupport::Get().SettleSelection(element);
      element.MarkPropsDirty(rendering());
      break;
    case Input:
      if (HasWmlContext()) GetWmlContext()->ApplyInputVariable(element);
      break;
    case Textarea:
      // The default value of a TEXTAREA is its text, which is complete only now; the flags are
      // refreshed after it so that they match the new value.
      element.GetFormValue()->ResetToDefault(element);
      element.GetFormValue()->RefreshPseudoClassFlags(document, element);
      break;
    default: break;
  }
  // Comes last so that FormSupport finds the values set above.
  if (document) FormSupport::Get().ElementEnded(*document, element);
}

}  // namespace torvi
