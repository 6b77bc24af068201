/*
 * Decides, one element at a time, whether it belongs to a live collection and whether the walk
 * goes on below it. Fixed kinds take the two answers from two separate switches, IsTypeMember and
 * DescendsInto. Name and tag-name filters may wrap a clone of another filter: they ask it first,
 * can only narrow its membership, and pass its descent answer on unchanged. Visit is const and
 * reads the element afresh, so a changed attribute counts at the next walk. The class-name filter
 * relies on the token helpers at the end.
 */
#include "dom/nodes/collection_filters.h"

#include "document/document_context.h"
#include "document/html_element.h"
#include "document/link_relation.h"
#include "document/logical_document.h"
#include "document/tree/embedded_objects.h"
#include "forms/form_elements.h"
#include "forms/values/form_value_list.h"
#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {
namespace {

using enum ElementType;

bool IsNamedElementOfAllCollection(const HtmlElement& element) {
  if (element.IsTextOrGroup() || element.type() == Comment || element.type() == Root) return false;
  return element.type() != Unknown;
}

// The HTML test goes with the type test, so an element of another vocabulary does not count as,
// say, an IMG.
bool IsHtml(const HtmlElement& element, auto... types) { return element.IsHtml() && element.IsAnyOf(types...); }

DocumentParts* PartsOf(LogicalDocument* document) { return document ? document->document_parts() : nullptr; }

/// A FORM that the parser could not give a number stays out of document.forms while it sits in the shown document.
bool IsListedForm(const HtmlElement& form, LogicalDocument* document) {
  // The number matters only for an actual, non-secondary form in a shown document that is not XML.
  // In the other cases the form is listed without asking, and a null document ends the test before
  // it is used.
  if (!document || document->IsXml() || !form.IsActual() || form.insertion_kind() == InsertionKind::Secondary)
    return true;
  return form.GetFormOwnerNumber(document->document_parts()) != -1;
}

bool IsInRepetitionTemplate(const HtmlElement& element) {
  // The walk starts at the element itself, so a control that is a template counts as inside one.
  for (const HtmlElement* node = &element; node; node = node->ParentActual())
    if (ElementIsRepetitionTemplate(*node)) return true;
  return false;
}

bool IsListedControl(const HtmlElement& element) {
  if (!element.IsHtml()) return false;
  if (element.IsMatchingType(Input)) return element.GetInputType() != InputType::Image;
  // OPTION is accepted here, but DescendsInto stops the form walks at SELECT and DATALIST, so only
  // options outside those are reached.
  return element.IsAnyOf(Object, Option, Select, Keygen, Button, Output, Textarea, Fieldset, Datalist);
}

std::optional<ElementType> ObjectContent(const HtmlElement& object, LogicalDocument* document) {
  // An empty result equals no type in the comparisons below, so such an OBJECT is neither an
  // applet nor a plug-in.
  return ResolveObjectContentType(object, GetEmbeddedUrl(object), false, DocumentContext(document).rendering);
}

bool HasNameOrId(const HtmlElement& element) { return !element.GetNameAttr().empty() || !element.GetId().empty(); }

bool IsTypeMember(CollectionKind kind, const HtmlElement& element, LogicalDocument* document) {
  switch (kind) {
    case CollectionKind::All:
    case CollectionKind::AllElements:
    case CollectionKind::Children: return IsNamedElementOfAllCollection(element);
    case CollectionKind::ChildNodes: return true;
    case CollectionKind::Options: return IsHtml(element, Option);
    case CollectionKind::SelectedOptions: return IsHtml(element, Option) && FormValueList::OptionSelectedness(element);
    case CollectionKind::Images: return IsHtml(element, Img);
    // Controls in repetition templates are left out of this kind only; FormAllControls keeps them.
    case CollectionKind::FormElements: return IsListedControl(element) && !IsInRepetitionTemplate(element);
    case CollectionKind::FormAllControls: return IsListedControl(element);
    case CollectionKind::Applets:
      if (IsHtml(element, Applet)) return true;
      return IsHtml(element, Object) && ObjectContent(element, document) == Applet;
    case CollectionKind::Links: return IsHtml(element, Area, A) && element.HasAttr(HtmlAttr::Href);
    case CollectionKind::Forms: return IsHtml(element, Form) && IsListedForm(element, document);
    case CollectionKind::Anchors: return IsHtml(element, A) && element.HasAttr(HtmlAttr::Name);
    case CollectionKind::DocumentNamed:
      if (IsHtml(element, Form)) return IsListedForm(element, document) && HasNameOrId(element);
      return IsHtml(element, Img, Embed, Object, Canvas, Applet, Iframe) && HasNameOrId(element);
    case CollectionKind::Embeds: return IsHtml(element, Embed);
    case CollectionKind::Plugins: {
      if (IsHtml(element, Embed)) return true;
      if (!IsHtml(element, Object)) return false;
      const std::optional<ElementType> content = ObjectContent(element, document);
      // An OBJECT that resolves to Applet is listed under Applets instead, so it does not appear
      // in both collections.
      return content == Embed || content == Object;
    }
    case CollectionKind::Areas: return IsHtml(element, Area);
    case CollectionKind::Rows: return IsHtml(element, Tr);
    case CollectionKind::Cells: return IsHtml(element, Td, Th);
    case CollectionKind::TBodies: return IsHtml(element, Tbody);
    case CollectionKind::WindowNamed:
      if (!element.IsHtml() || !element.IsElement()) return false;
      if (element.IsMatchingType(Form)) return IsListedForm(element, document);
      // A control that has a form owner is left out; -1 means that it has none.
      if (element.IsAnyOf(Input, Select, Option, Button, Textarea))
        return element.GetFormOwnerNumber(PartsOf(document)) == -1;
      return true;
    case CollectionKind::Scripts: return IsHtml(element, Script);
    case CollectionKind::StyleSheetOwners: return IsStyleSheetOwner(element);
  }
  return false;
}

bool DescendsInto(CollectionKind kind, const HtmlElement& element) {
  switch (kind) {
    case CollectionKind::Children:
    case CollectionKind::ChildNodes: return false;
    case CollectionKind::Options:
    case CollectionKind::SelectedOptions: return !IsHtml(element, Option);
    case CollectionKind::FormElements:
    case CollectionKind::FormAllControls: return !IsHtml(element, Select, Datalist);
    // Stopping at a TR keeps out the rows of a table nested in one of its cells. Cells and TBodies
    // stop at their own members for the same reason.
    case CollectionKind::Rows: return !IsHtml(element, Tr);
    case CollectionKind::Cells: return !IsHtml(element, Td, Th);
    case CollectionKind::TBodies: return !IsHtml(element, Tbody);
    default: return true;
  }
}

}  // namespace

bool IsStyleSheetOwner(const HtmlElement& element) {
  if (element.type() == ProcessingInstruction) return element.GetPiTarget() == u"xml-stylesheet";
  // Tested before the HTML check below, which would turn the SVG element away.
  if (element.IsMatchingType(SvgElementType::Style)) return true;
  if (!element.IsHtml()) return false;
  if (element.IsMatchingType(Style)) return true;
  if (!element.IsMatchingType(Link)) return false;
  const LinkKind kind = LinkRelationKind(element.GetTextAttr(HtmlAttr::Rel));
  return kind == LinkKind::StyleSheet || kind == LinkKind::AlternateStyleSheet;
}

FilterVerdict DomTypeFilter::Visit(const HtmlElement& element, LogicalDocument* document) const {
  // The two answers are independent: a P is no member of Rows but is walked into, while a TR is a
  // member and is not.
  return {IsTypeMember(kind_, element, document), DescendsInto(kind_, element)};
}

bool DomTypeFilter::MayStopDescent() const {
  // These have to be the kinds for which DescendsInto can answer false; a new stopping rule there
  // needs its kind here as well.
  switch (kind_) {
    case CollectionKind::Children:
    case CollectionKind::ChildNodes:
    case CollectionKind::Options:
    case CollectionKind::SelectedOptions:
    case CollectionKind::FormElements:
    case CollectionKind::Rows:
    case CollectionKind::Cells:
    case CollectionKind::TBodies:
    case CollectionKind::FormAllControls: return true;
    default: return false;
  }
}

// The base is cloned, so the caller's filter need not outlive this one. Clone goes through here
// too and thereby copies a whole chain.
DomNameFilter::DomNameFilter(const DomCollectionFilter* base, WideView name, NameMatch match)
    : base_(base ? base->Clone() : nullptr), name_(name), match_(match) {}

FilterVerdict DomNameFilter::Visit(const HtmlElement& element, LogicalDocument* document) const {
  FilterVerdict verdict;
  if (base_) {
    verdict = base_->Visit(element, document);
    // The base's descend answer goes back with the refusal, so members below a non-member are
    // still found.
    if (!verdict.include) return verdict;
  }
  verdict.include = (match_.name && element.GetNameAttr() == name_) || (match_.id && element.GetId() == name_);
  return verdict;
}

std::unique_ptr<DomCollectionFilter> DomNameFilter::Clone() const {
  return std::make_unique<DomNameFilter>(base_.get(), name_, match_);
}

bool DomNameFilter::Contradicts(const DomCollectionFilter* other) const {
  if (other && other->GetClass() == FilterClass::Name && other->GetName() != GetName()) return true;
  return base_ && base_->Contradicts(this);
}

DomTagNameFilter::DomTagNameFilter(const DomCollectionFilter* base, std::optional<WideView> ns,
                                   std::optional<WideView> local_name, bool exact_case, TagNameForm form)
    : base_(base ? base->Clone() : nullptr),
      any_namespace_(ns == u"*"),
      any_name_(local_name == u"*"),
      exact_case_(exact_case),
      form_(form) {
  // An empty namespace is stored like a null one, as no value. An empty local name is also left
  // unset, and without "*" it matches nothing.
  if (ns && !ns->empty()) ns_ = WideString(*ns);
  if (local_name && !local_name->empty()) local_name_ = WideString(*local_name);
}

// Written out because the base has to be cloned; a new member must be added to this list by hand.
DomTagNameFilter::DomTagNameFilter(const DomTagNameFilter& other)
    : base_(other.base_ ? other.base_->Clone() : nullptr),
      ns_(other.ns_),
      local_name_(other.local_name_),
      any_namespace_(other.any_namespace_),
      any_name_(other.any_name_),
      exact_case_(other.exact_case_),
      form_(other.form_) {}

std::unique_ptr<DomCollectionFilter> DomTagNameFilter::Clone() const {
  // The copy constructor is private, so make_unique could not call it.
  return std::unique_ptr<DomCollectionFilter>(new DomTagNameFilter(*this));
}

FilterVerdict DomTagNameFilter::Visit(const HtmlElement& element, LogicalDocument* document) const {
  FilterVerdict verdict;
  if (base_) {
    verdict = base_->Visit(element, document);
    if (!verdict.include) return verdict;
  }
  verdict.include = false;
  const WideView local = element.IsElement() ? element.GetName() : WideView();
  if (local.empty()) return verdict;
  const WideView prefix = XmlNamespaceTable::Get().GetEntry(element.ns_index()).prefix;
  WideString name(local);
  // For prefix svg and local name rect, the qualified form compares "svg:rect" and the local form
  // "rect".
  if (form_ == TagNameForm::Qualified && !prefix.empty()) name = WideString(prefix) + u":" + name;
  if (!any_namespace_) {
    const WideView uri = XmlNamespaceTable::Get().GetEntry(element.ns_index()).uri;
    // An element without a namespace passes only if none was asked for. One with a namespace needs
    // an equal ns_, and an unset ns_ equals no URI, so asking for null keeps it out.
    if (uri.empty() ? ns_.has_value() : uri != ns_) return verdict;
  }
  if (any_name_)
    verdict.include = true;
  else if (local_name_)
    verdict.include = exact_case_ ? name == *local_name_ : EqualsIgnoreCase(name, *local_name_);
  return verdict;
}

FilterVerdict DomClassNameFilter::Visit(const HtmlElement& element, LogicalDocument*) const {
  if (!element.IsElement()) return {};
  const WideView text = element.GetClassAttr();
  if (text.empty()) return {};
  // One missing name is enough to refuse the element; the empty verdict still lets the walk
  // descend.
  for (const WideString& name : names_)
    if (!ClassTextHasName(text, name)) return {};
  return {true, true};
}

bool IsClassNameSeparator(char16_t c) {
  if (IsAsciiSpace(c)) return true;
  const CharClass found = UnicodeCharClass(c);
  return found == CharClass::SpaceSeparator || found == CharClass::LineSeparator ||
         found == CharClass::ParagraphSeparator;
}

bool ClassTextHasName(WideView text, WideView name) {
  // An empty name would be found at every position, so it is turned away first.
  if (name.empty()) return false;
  // Looks on after a hit inside a longer word: for "bar" in "foobar bar" the hit at 3 follows an
  // "o" and fails, and the one at 7 follows a space, ends at 10, the text's size, and counts.
  for (size_t at = text.find(name); at != WideView::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    // The edge tests come first and keep both index accesses inside the text.
    if ((at == 0 || IsClassNameSeparator(text[at - 1])) && (end == text.size() || IsClassNameSeparator(text[end])))
      return true;
  }
  return false;
}

std::vector<WideString> SplitClassNames(WideView text) {
  std::vector<WideString> names;
  // Narrower than IsClassNameSeparator: an argument with a no-break space between a and b stays
  // one name, which is then looked for as a whole, space included.
  constexpr WideView kSeparators = u" \t\r\n\f";
  for (size_t start = text.find_first_not_of(kSeparators); start != WideView::npos;) {
    // Without a further separator the search gives npos, which min cuts to the size. For " a  b"
    // the names are taken from 1 to 2 and from 4 to 5; the next search then finds nothing and ends
    // the loop.
    const size_t end = std::min(text.find_first_of(kSeparators, start), text.size());
    names.emplace_back(text.substr(start, end - start));
    start = text.find_first_not_of(kSeparators, end);
  }
  return names;
}

}  // namespace torvi
