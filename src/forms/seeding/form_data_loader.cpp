// Reading the XML that fills a form with values or a list with options.

#include "forms/seeding/form_data_loader.h"

#include "document/document_context.h"
#include "document/document_rendering.h"
#include "document/document_selection.h"
#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "forms/form_controls.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/form_values.h"
#include "forms/repetition/repetition_templates.h"
#include "forms/submission/form_submission.h"
#include "widgets/text/edit_widget.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {
namespace {

using enum ElementType;

bool IsInSubmissionNamespace(const HtmlElement& element, WideView name) {
  // The name is compared exactly, before the namespace is looked up.
  if (!element.IsElement() || element.GetName() != name) return false;
  // Compares the namespace URI and not the prefix, so a reply may bind any prefix to it.
  return XmlNamespaceTable::Get().GetEntry(element.ns_index()).uri == FromUtf8(kFormSubmissionNamespace);
}

bool ElementIsSubmissionField(const HtmlElement& element) { return IsInSubmissionNamespace(element, u"field"); }
bool ElementIsSubmissionFile(const HtmlElement& element) { return IsInSubmissionNamespace(element, u"file"); }

// Nodes that may stand anywhere in a reply, such as the white space between fields.
bool IsTextOrComment(const HtmlElement& node) { return node.IsTextOrGroup() || node.type() == Comment; }

/// A field that offers the list's options while its suggestions are showing shows the new options at once.
void RefreshShownSuggestions(const DocumentContext& context, const HtmlElement& list) {
  // A field refers to its list by id, so no field can be showing a list that has none.
  if (!context.rendering || list.GetId().empty()) return;
  const HtmlElement* focused = context.rendering->GetSelection().GetFocusTarget();
  // The focused field must name this very list. A field without a list attribute compares unequal
  // to the id and is left alone.
  if (!focused || !ElementIsInput(*focused, {InputType::Text, InputType::Password, InputType::Url, InputType::Email}) ||
      focused->FindTextAttr(HtmlAttr::List) != list.GetId())
    return;
  FormObject* object = focused->GetFormObject();
  if (!object) return;
  // The cast relies on the input types tested above, which are edited in an EditWidget.
  EditAutocompletion& suggestions = static_cast<EditWidget&>(object->GetWidget()).Autocompletion();
  if (suggestions.IsOpen()) suggestions.Update();
}

}  // namespace

// Keeps references to the document and the element, so both must outlive the loader. Nothing is
// parsed before Feed.
FormDataLoader::FormDataLoader(DocumentParts& document, HtmlElement& element, Mode mode)
    : document_(document), element_(element), mode_(mode) {}

FormDataLoader::~FormDataLoader() = default;

Status FormDataLoader::Feed(WideView text, const Url& url) {
  LogicalDocument* tree = DocumentContext(&document_).logical_document;
  if (!tree) return STATUS_ERROR;
  // The parser works with this handler by reference and may go on after Feed returns, so both are
  // members. The parser is declared later and is therefore destroyed first.
  handler_ = std::make_unique<XmlSourceTokenHandler>(*tree, static_cast<XmlFragmentListener&>(*this), u"");
  XmlParserConfig config;
  // A reply cannot make the parser fetch further resources through its entities.
  config.external_entities = XmlParserConfig::ExternalEntities::Never;
  parser_ = std::make_unique<XmlParser>(static_cast<XmlParserListener*>(this), *tree->parser_context(), *handler_, url,
                                        config);
  return parser_->Parse(text, false);
}

void FormDataLoader::Done(std::unique_ptr<HtmlElement> root) {
  // Set before anything is applied and also for a null root, so a reply without a tree still
  // counts as finished.
  done_ = true;
  if (!root) return;
  // The reply's tree is freed when this function returns, so whatever the document is to keep must
  // be unlinked from it first.
  mode_ == Mode::List ? ApplyOptions(*root) : ApplyFormValues(*root);
}

void FormDataLoader::ApplyFormValues(HtmlElement& top) {
  HtmlElement* root = nullptr;
  for (HtmlElement& node : Children(top))
    if (node.first_child()) {
      // The first child with content of its own is the root. Comments and empty nodes before it
      // are skipped.
      root = &node;
      break;
    }
  if (!root) return;
  // Fields belong directly under the root; any other element rejects the whole reply.
  for (const HtmlElement& node : Subtree(*root)) {
    // The whole reply is checked before the first value is set, so a rejected one changes no
    // control.
    if (&node == root || IsTextOrComment(node)) continue;
    const bool is_entry = ElementIsSubmissionField(node) || ElementIsSubmissionFile(node);
    if (!is_entry || node.parent() != root) return;
  }
  for (const HtmlElement& field : Children(*root)) {
    // "file" entries pass the check above but are never applied.
    if (!ElementIsSubmissionField(field)) continue;
    const std::optional<WideString> field_name = field.GetAttrByName(u"name");
    if (!field_name || field_name->empty()) continue;
    const std::optional<WideString> index = field.GetAttrByName(u"index");
    // A missing index means the first control of that name. A malformed one becomes -1, which
    // SetControlByName ignores.
    SetControlByName(*field_name, index ? ParseRepeatIndex(*index).value_or(-1) : 0, field.GetTextContent());
  }
}

void FormDataLoader::SetControlByName(WideView name, int index, WideView text) {
  if (index < 0 || name.empty()) return;
  FormControlIterator iterator(&document_, element_);
  while (HtmlElement* control = iterator.Next()) {
    // The index is lowered only on a matching name, since `||` stops at a mismatch. For index 1
    // and controls a, b, a, the first "a" lowers it to 0, "b" leaves it alone, and the second "a"
    // is taken.
    if (control->GetNameAttr() != name || index-- > 0) continue;
    // A page may never choose the file that a form uploads.
    FormValue* value = control->GetFormValue();
    // A file input still uses up its place in the count, and the search ends there without trying
    // the next control of that name.
    if (!value || ElementIsInput(*control, {InputType::File})) return;
    // The change is announced only if the control accepted the text.
    if (IsOk(value->SetValueText(*control, text))) FormValueChanged(document_, *control);
    return;
  }
}

void FormDataLoader::ApplyOptions(HtmlElement& top) {
  HtmlElement* found = nullptr;
  for (HtmlElement& node : Children(top))
    if (node.IsAnyOf(Select, Datalist)) {
      // Only the first list directly under the top counts, and later ones are ignored.
      found = &node;
      break;
    }
  if (!found) return;
  const DocumentContext context(&document_);
  // An "incremental" reply adds to the options already there. Any other value, or none, replaces
  // them.
  if (found->GetAttrByName(u"type") != u"incremental") {
    while (HtmlElement* child = element_.FirstChildActual()) {
      // The loop asks for the first child again each time, so it relies on this call taking the
      // child out of the list.
      child->OptionRemoved(context);
      child->ForgetSubtree(context);
      if (!child->IsHeldByScript()) child->Free();
    }
  }
  while (HtmlElement* child = found->first_child()) {
    // Each child leaves the reply's tree before it joins the list, which also moves the loop on to
    // the next one.
    child->Unlink();
    InsertParsedSubtree(element_, context, *child, nullptr);
  }
  // Done once, after all the options are in, and not for each option.
  RefreshShownSuggestions(context, element_);
}

}  // namespace torvi
