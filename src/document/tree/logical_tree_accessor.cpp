/*
 * Presents the element tree to XML code as nodes in document order, narrowed by a filter that the
 * caller sets. Raw steps such as Parent, NextSibling, Successor and Predecessor move from element
 * to element, and FirstPassing repeats a step until Passes accepts an element or filter_.stop is
 * reached. A text group counts as a single leaf, and a top element that is no root gets a virtual
 * root above it. Attributes and namespaces are read through one iterator each, owned by the
 * accessor, so opening it for another node takes it away from the one before. Text that must be
 * put together is returned as a view of the caller's buffer.
 */
#include "document/tree/logical_tree_accessor.h"

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/names/markup_names.h"
#include "document/tree/xml_logical_tree_walker.h"
#include "foundation/unicode/character_class.h"
#include "xml/names/xml_characters.h"
#include "xml/names/xml_namespace_declaration.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {
namespace {

// Types are handled as plain ints so that the filter can keep markers such as -1 and -2 beside
// them. kAnyElementCode has two uses: as a filter type it admits every element, and as the type of
// a name it means that the names themselves must be compared.
constexpr int kTextCode = static_cast<int>(ElementType::Text);
constexpr int kTextGroupCode = static_cast<int>(ElementType::TextGroup);
constexpr int kAnyElementCode = static_cast<int>(ElementType::Unknown);

int TypeCode(const HtmlElement& element) { return static_cast<int>(element.type()); }

bool EqualsIgnoringCase(WideView a, WideView b) {
  // Characters are compared one to one, so strings of different length are never equal here.
  if (a.size() != b.size()) return false;
  for (size_t index = 0; index < a.size(); ++index)
    if (UnicodeToLower(a[index]) != UnicodeToLower(b[index])) return false;
  return true;
}

XmlNameRef AttributeName(const HtmlAttrEntry& entry) {
  return XmlNamespaceTable::Get().MakeName(entry.ns, entry.Name());
}

// Either sign is enough: the namespace the entry was stored under, or the form of its name.
bool IsNamespaceDeclaration(const HtmlAttrEntry& entry) {
  return XmlNamespaceTable::Get().GetType(entry.ns) == NamespaceType::Xmlns ||
         AttributeName(entry).IsNamespaceDeclaration();
}

}  // namespace

LogicalTreeAccessor::LogicalTreeAccessor(LogicalDocument& document, HtmlElement* top, Url base_url,
                                         std::optional<XmlDocumentInfo> document_info)
    : document_(document), base_url_(std::move(base_url)), document_info_(std::move(document_info)) {
  // Three cases: no top takes the whole document, a root is used as it stands with its first
  // element child as document element, and anything else is put below a virtual root.
  if (!top) {
    root_ = document.root();
    document_element_ = document.document_element();
  } else if (top->IsRoot()) {
    root_ = top;
    document_element_ = nullptr;
    for (HtmlElement* child = top->FirstChildActual(); child; child = child->NextSiblingActual()) {
      if (child->IsElement()) {
        document_element_ = child;
        break;
      }
    }
  } else {
    // The virtual root is not linked to the top in either direction. FirstChild, LastChild, Parent
    // and the sibling steps make the connection, so tree walks must go through them and not
    // through the element's own pointers.
    virtual_root_ = HtmlElement::Construct(nullptr, NamespaceIndex::None, ElementType::Root);
    root_ = virtual_root_.get();
    document_element_ = top->IsElement() ? top : nullptr;
  }
}

LogicalTreeAccessor::~LogicalTreeAccessor() = default;

// Only a document element in the HTML namespace makes names case-insensitive; a tree without a
// document element is case-sensitive.
bool LogicalTreeAccessor::IsCaseSensitive() const {
  return !document_element_ || document_element_->ns_index() != NamespaceIndex::Html;
}

XmlTreeNodeType LogicalTreeAccessor::GetNodeType(XmlTreeNode node) const {
  const HtmlElement& element = *Element(node);
  switch (element.type()) {
    case ElementType::Root: return XmlTreeNodeType::Root;
    case ElementType::Text:
    // A group is reported as one text or CDATA node, as its pieces are not nodes of their own.
    case ElementType::TextGroup: return element.IsCdata() ? XmlTreeNodeType::Cdata : XmlTreeNodeType::Text;
    case ElementType::Comment: return XmlTreeNodeType::Comment;
    case ElementType::ProcessingInstruction: return XmlTreeNodeType::ProcessingInstruction;
    case ElementType::Doctype: return XmlTreeNodeType::Doctype;
    default: return XmlTreeNodeType::Element;
  }
}

// The pieces of a group are hidden from navigation; code that needs their text loops over
// first_child() and next() itself.
bool LogicalTreeAccessor::IsLeaf(const HtmlElement& element) const { return element.type() == ElementType::TextGroup; }

HtmlElement* LogicalTreeAccessor::Parent(const HtmlElement& element) const {
  if (&element == root_) return nullptr;
  HtmlElement* parent = element.ParentActual();
  // An element without a parent is placed below root_, which is how a detached top reaches the
  // virtual root.
  return parent ? parent : root_;
}

HtmlElement* LogicalTreeAccessor::FirstChild(const HtmlElement& element) const {
  if (IsLeaf(element)) return nullptr;
  // The virtual root has no real children, so the document element stands in as its only child,
  // first and last alike.
  if (&element == virtual_root_.get()) return document_element_;
  return element.FirstChildActual();
}

HtmlElement* LogicalTreeAccessor::LastChild(const HtmlElement& element) const {
  if (IsLeaf(element)) return nullptr;
  if (&element == virtual_root_.get()) return document_element_;
  return element.LastChildActual();
}

HtmlElement* LogicalTreeAccessor::NextSibling(const HtmlElement& element) const {
  // Below a virtual root the document element is an only child, even if it has neighbours in the
  // tree it was taken from.
  if (&element == root_ || (virtual_root_ && &element == document_element_)) return nullptr;
  return element.NextSiblingActual();
}

HtmlElement* LogicalTreeAccessor::PreviousSibling(const HtmlElement& element) const {
  if (&element == root_ || (virtual_root_ && &element == document_element_)) return nullptr;
  return element.PrevSiblingActual();
}

// The next element in document order that is not a descendant: the nearest next sibling of the
// element or of an ancestor. With a holding b and c, and d after a, both a and c lead to d. Null
// means that the tree ends here or that the climb met filter_.stop.
HtmlElement* LogicalTreeAccessor::AfterSubtree(const HtmlElement& element) const {
  for (const HtmlElement* each = &element; each && each != root_; each = Parent(*each)) {
    if (each == filter_.stop) return nullptr;
    if (HtmlElement* next = NextSibling(*each)) return next;
  }
  return nullptr;
}

// Document order: the first child if there is one, else whatever follows the subtree.
HtmlElement* LogicalTreeAccessor::Successor(const HtmlElement& element) const {
  if (HtmlElement* child = FirstChild(element)) return child;
  return AfterSubtree(element);
}

// The reverse of Successor: the deepest last descendant of the previous sibling, or the parent
// when there is no such sibling. With a holding b and c, and d after a, d leads to c, c to b and b
// to a.
HtmlElement* LogicalTreeAccessor::Predecessor(const HtmlElement& element) const {
  HtmlElement* previous = PreviousSibling(element);
  if (!previous) return Parent(element);
  // The descent does not enter filter_.stop, so that the caller meets the stop element itself and
  // ends there.
  while (previous != filter_.stop) {
    HtmlElement* last = LastChild(*previous);
    if (!last) break;
    previous = last;
  }
  return previous;
}

template <class Step>
XmlTreeNode LogicalTreeAccessor::FirstPassing(HtmlElement* element, Step step) {
  // The element passed in is tested too, so callers hand over the first candidate and not the node
  // they start from. The stop element ends the search without being tested.
  for (; element && element != filter_.stop; element = step(*element))
    if (Passes(element)) return Node(element);
  return XmlTreeNode::None;
}

XmlTreeNode LogicalTreeAccessor::GetDocumentElement() {
  return document_element_ && Passes(document_element_) ? Node(document_element_) : XmlTreeNode::None;
}

// Looks at the direct parent only and gives None if the filter rejects it; GetNextAncestor goes on
// upwards instead.
XmlTreeNode LogicalTreeAccessor::GetParent(XmlTreeNode node) {
  HtmlElement* parent = Parent(*Element(node));
  return parent && Passes(parent) ? Node(parent) : XmlTreeNode::None;
}

XmlTreeNode LogicalTreeAccessor::GetNextAncestor(XmlTreeNode node) {
  return FirstPassing(Parent(*Element(node)), [this](const HtmlElement& each) { return Parent(each); });
}

XmlTreeNode LogicalTreeAccessor::GetFirstChild(XmlTreeNode node) {
  return FirstPassing(FirstChild(*Element(node)), [this](const HtmlElement& each) { return NextSibling(each); });
}

XmlTreeNode LogicalTreeAccessor::GetLastChild(XmlTreeNode node) {
  return FirstPassing(LastChild(*Element(node)), [this](const HtmlElement& each) { return PreviousSibling(each); });
}

XmlTreeNode LogicalTreeAccessor::GetNextSibling(XmlTreeNode node) {
  return FirstPassing(NextSibling(*Element(node)), [this](const HtmlElement& each) { return NextSibling(each); });
}

XmlTreeNode LogicalTreeAccessor::GetPreviousSibling(XmlTreeNode node) {
  return FirstPassing(PreviousSibling(*Element(node)),
                      [this](const HtmlElement& each) { return PreviousSibling(each); });
}

XmlTreeNode LogicalTreeAccessor::GetNextInDocument(XmlTreeNode node) {
  return FirstPassing(Successor(*Element(node)), [this](const HtmlElement& each) { return Successor(each); });
}

XmlTreeNode LogicalTreeAccessor::GetNextDescendant(XmlTreeNode node, XmlTreeNode subtree) {
  // The first element outside the subtree marks its end. It is null when the subtree reaches the
  // end of the tree, and then the walk simply runs out. The end is compared before the filter is
  // asked, since the filter may reject it.
  const HtmlElement* end = AfterSubtree(*Element(subtree));
  for (HtmlElement* each = Successor(*Element(node)); each && each != end && each != filter_.stop;
       each = Successor(*each))
    if (Passes(each)) return Node(each);
  return XmlTreeNode::None;
}

XmlTreeNode LogicalTreeAccessor::GetFirstFollowing(XmlTreeNode node) {
  // Starts behind the node's own descendants, while the steps after that do enter the subtrees
  // they meet.
  return FirstPassing(AfterSubtree(*Element(node)), [this](const HtmlElement& each) { return Successor(each); });
}

XmlTreeNode LogicalTreeAccessor::GetPreviousInDocument(XmlTreeNode node) {
  return FirstPassing(Predecessor(*Element(node)), [this](const HtmlElement& each) { return Predecessor(each); });
}

// Walks backwards from node but leaves out the ancestors of origin, which come earlier in document
// order without preceding it. The caller keeps origin fixed while node moves on: with a holding b
// and c, and c as origin, b is found and a is passed over.
XmlTreeNode LogicalTreeAccessor::GetPreviousPreceding(XmlTreeNode node, XmlTreeNode origin) {
  const HtmlElement* from = Element(origin);
  for (HtmlElement* each = Predecessor(*Element(node)); each && each != filter_.stop; each = Predecessor(*each)) {
    if (IsAncestorOrSelf(Node(each), Node(from))) continue;
    if (Passes(each)) return Node(each);
  }
  return XmlTreeNode::None;
}

// Compares elements by identity and climbs without asking the filter, so ancestors that the filter
// hides still count.
bool LogicalTreeAccessor::IsAncestorOrSelf(XmlTreeNode ancestor, XmlTreeNode node) {
  for (const HtmlElement* each = Element(node); each; each = Parent(*each))
    if (each == Element(ancestor)) return true;
  return false;
}

bool LogicalTreeAccessor::Precedes(XmlTreeNode a, XmlTreeNode b) {
  const HtmlElement* first = Element(a);
  const HtmlElement* second = Element(b);
  // The root is settled first, because a virtual root has no place in the tree that
  // HtmlElement::Precedes looks at.
  if (first == root_) return true;
  if (second == root_) return false;
  return first->Precedes(second);
}

bool LogicalTreeAccessor::IsEmptyText(XmlTreeNode node) const {
  const HtmlElement& element = *Element(node);
  if (element.type() == ElementType::Text) return element.GetText().empty();
  // Nodes that are not text are not empty text. A group is empty only if all its pieces are.
  if (element.type() != ElementType::TextGroup) return false;
  for (const HtmlElement* piece = element.first_child(); piece; piece = piece->next())
    if (!piece->GetText().empty()) return false;
  return true;
}

bool LogicalTreeAccessor::IsWhitespaceText(XmlTreeNode node) const {
  const HtmlElement& element = *Element(node);
  if (element.type() == ElementType::Text) return XmlIsAllSpace(element.GetText());
  if (element.type() != ElementType::TextGroup) return false;
  for (const HtmlElement* piece = element.first_child(); piece; piece = piece->next())
    if (!XmlIsAllSpace(piece->GetText())) return false;
  return true;
}

void LogicalTreeAccessor::SetFilterType(XmlTreeNodeType type, bool text_and_cdata) {
  switch (type) {
    case XmlTreeNodeType::Root: filter_.type_code = static_cast<int>(ElementType::Root); break;
    case XmlTreeNodeType::Element: filter_.type_code = kAnyElementCode; break;
    case XmlTreeNodeType::Text:
      filter_.type_code = kTextCode;
      // text_kind is 0 for plain text, 1 for CDATA and 2 for both. Passes reads it only when the
      // wanted type is text, so the other cases can leave an old value in place.
      filter_.text_kind = text_and_cdata ? 2 : 0;
      break;
    case XmlTreeNodeType::Cdata:
      filter_.type_code = kTextCode;
      filter_.text_kind = 1;
      break;
    case XmlTreeNodeType::Comment: filter_.type_code = static_cast<int>(ElementType::Comment); break;
    case XmlTreeNodeType::ProcessingInstruction:
      filter_.type_code = static_cast<int>(ElementType::ProcessingInstruction);
      break;
    case XmlTreeNodeType::Doctype: filter_.type_code = static_cast<int>(ElementType::Doctype); break;
  }
}

// Turns the name into two numbers, so that PassesName can mostly avoid comparing strings. A cache
// from the caller keeps them for the next call with the same name; -1 in it means not looked up
// yet.
Status LogicalTreeAccessor::SetFilterName(const XmlNameRef& name, XmlTreeNameCache* cache) {
  // The filter keeps its own strings, as PassesName still needs them when the numbers do not
  // decide.
  filter_.name = XmlExpandedName{WideString(name.uri), WideString(name.local_part)};
  XmlNamespaceTable& table = XmlNamespaceTable::Get();
  int namespace_index = cache ? cache->namespace_index : -1;
  if (namespace_index == -1) {
    if (name.uri.empty()) {
      namespace_index = 0;
    } else {
      const std::optional<NamespaceIndex> found = table.FindUri(name.uri);
      // Index 0 means that the name has no URI; -2 means a URI that the table does not hold, which
      // equals no element's index and leaves the decision to the URI text.
      namespace_index = found ? static_cast<int>(*found) : -2;
    }
  }
  int type_code = cache ? cache->type_code : -1;
  if (type_code == -1) {
    if (name.local_part.empty()) {
      // An empty local part accepts every name, marked as -2.
      type_code = -2;
    } else {
      // The same lookup that gave the elements their types when the document was parsed.
      const NamespaceType vocabulary =
          namespace_index >= 0 ? table.GetType(static_cast<NamespaceIndex>(namespace_index)) : NamespaceType::Other;
      type_code = static_cast<int>(ElementTypeFromName(name.local_part, vocabulary, NameCase::Exact));
    }
  }
  // Both numbers are written back, including those that came from the cache.
  if (cache) *cache = {type_code, namespace_index};
  filter_.name_type_code = type_code;
  filter_.name_namespace_index = namespace_index;
  return STATUS_OK;
}

Status LogicalTreeAccessor::SetFilterAttribute(const XmlNameRef& name) {
  filter_.attribute = XmlExpandedName{WideString(name.uri), WideString(name.local_part)};
  return STATUS_OK;
}

Status LogicalTreeAccessor::SetFilterAttributeValue(WideView value) {
  filter_.value = WideString(value);
  return STATUS_OK;
}

// Decides by type code and namespace index where it can and by text where it must. The order of
// the tests matters, as each relies on the cases that the ones before have settled.
bool LogicalTreeAccessor::PassesName(const HtmlElement& element) const {
  const int type = TypeCode(element);
  const int index = static_cast<int>(element.ns_index());
  const int wanted_index = filter_.name_namespace_index;
  const int wanted_type = filter_.name_type_code;
  const bool is_html = element.ns_index() == NamespaceIndex::Html;
  // A name without a namespace also finds HTML elements, in any case: "DIV" accepts an HTML div.
  if (is_html && wanted_index == 0) return EqualsIgnoringCase(element.GetName(), filter_.name->local_part);
  if (wanted_type != -2 && wanted_type != type) return false;
  // With a known type or any name allowed, an equal index settles it. For kAnyElementCode the type
  // says nothing about the name, so the text is compared below.
  if (wanted_type != kAnyElementCode && index == wanted_index) return true;
  // An element without a namespace cannot match a name that has one, nor the other way round.
  if (index != wanted_index && (index == 0 || wanted_index == 0)) return false;
  if (wanted_type == kAnyElementCode && element.GetName() != filter_.name->local_part) return false;
  // Different indices do not yet mean different namespaces; the URI decides.
  if (wanted_index != 0 && XmlNamespaceTable::Get().GetEntry(element.ns_index()).uri != filter_.name->uri) return false;
  return true;
}

// Name and value must both hold for the same slot. Passes tries the slots in turn, so an element
// with the right name on one attribute and the right value on another is not accepted.
bool LogicalTreeAccessor::AttributeQualifies(const HtmlElement& element, size_t slot) const {
  const HtmlAttrEntry& entry = element.attributes()[slot];
  // Internal entries hold the program's own records and are not attributes of the document.
  if (entry.key.IsInternal()) return false;
  const bool is_html = element.ns_index() == NamespaceIndex::Html;
  if (filter_.attribute) {
    XmlNamespaceTable& table = XmlNamespaceTable::Get();
    const NamespaceIndex wanted =
        filter_.attribute->uri.empty() ? NamespaceIndex::None : table.GetIndex(filter_.attribute->uri);
    if (entry.ns != wanted) {
      // An attribute stored under the HTML namespace on an HTML element answers to a name without
      // a namespace.
      const bool html_match = is_html && wanted == NamespaceIndex::None && entry.ns == NamespaceIndex::Html;
      const bool same_namespace =
          entry.ns != NamespaceIndex::None && wanted != NamespaceIndex::None && table.SameType(entry.ns, wanted) &&
          (table.GetType(wanted) != NamespaceType::Other || table.GetEntry(entry.ns).uri == table.GetEntry(wanted).uri);
      if (!html_match && !same_namespace) return false;
    }
    const WideView local = filter_.attribute->local_part;
    // An empty local part accepts any attribute of the namespace.
    if (!local.empty() && !(is_html ? EqualsIgnoringCase(entry.Name(), local) : entry.Name() == local)) return false;
  }
  if (filter_.value && element.AttrValueText(entry) != *filter_.value) return false;
  return true;
}

// Applies the parts of the filter that are set, beginning with the cheap comparison of types. A
// filter with nothing set accepts every element given; null is never accepted.
bool LogicalTreeAccessor::Passes(const HtmlElement* element) {
  if (!element) return false;
  const int type = TypeCode(*element);
  if (filter_.type_code) {
    const int wanted = *filter_.type_code;
    if (wanted == type && type == kTextCode) {
      if ((filter_.text_kind == 0 && element->IsCdata()) || (filter_.text_kind == 1 && !element->IsCdata()))
        return false;
    } else if (wanted != type) {
      // Relies on the order of ElementType: Unknown and all values above it must be elements, and
      // the other node types must lie below it.
      const bool any_element = wanted == kAnyElementCode && type >= kAnyElementCode;
      const bool text_group = wanted == kTextCode && type == kTextGroupCode;
      if (!any_element && !text_group) return false;
    }
  }
  if (!filter_.name && !filter_.attribute && !filter_.value) return true;
  // Names, attributes and values belong to elements, so a filter with one of them rejects text,
  // comments and the root.
  if (!element->IsElement()) return false;
  if (filter_.name && !PassesName(*element)) return false;
  if (!filter_.attribute && !filter_.value) return true;
  for (size_t slot = 0; slot < element->attributes().size(); ++slot)
    if (AttributeQualifies(*element, slot)) return true;
  return false;
}

XmlNameRef LogicalTreeAccessor::FillName(XmlTreeNode node) {
  const HtmlElement& element = *Element(node);
  if (element.IsElement()) return XmlNameOfElement(element);
  // A processing instruction has its target as local name and no namespace; the remaining node
  // types have an empty name.
  if (element.type() == ElementType::ProcessingInstruction) return {{}, element.GetPiTarget(), {}};
  return {};
}

WideView LogicalTreeAccessor::GetPITarget(XmlTreeNode node) { return Element(node)->GetPiTarget(); }

void LogicalTreeAccessor::Attributes::Open(const HtmlElement* element, AttributeSelection selection) {
  // A node that is not an element is kept as null, which Count and Get treat as having no
  // attributes. IsVisible does not test for it, so they must do so first.
  element_ = element && element->IsElement() ? element : nullptr;
  selection_ = selection;
}

bool LogicalTreeAccessor::Attributes::IsVisible(size_t slot) const {
  const HtmlAttrEntry& entry = element_->attributes()[slot];
  if (entry.key.IsInternal()) return false;
  if (selection_.specified_only && !entry.specified) return false;
  return !selection_.skip_namespace_declarations || !IsNamespaceDeclaration(entry);
}

int LogicalTreeAccessor::Attributes::Count() {
  if (!element_) return 0;
  int count = 0;
  for (size_t slot = 0; slot < element_->attributes().size(); ++slot) count += IsVisible(slot);
  return count;
}

// The index counts visible attributes, not slots. One that is out of range leaves `out` untouched
// and still returns STATUS_OK, so callers keep below Count.
Status LogicalTreeAccessor::Attributes::Get(int index, XmlTreeAttribute& out, WideString& buffer) {
  if (!element_ || index < 0) return STATUS_OK;
  for (size_t slot = 0; slot < element_->attributes().size(); ++slot) {
    // Only visible slots lower the index. For index 1 over an internal entry, a and b, the
    // internal one is skipped, a brings the index to 0 and b is taken.
    if (!IsVisible(slot) || index-- > 0) continue;
    const HtmlAttrEntry& entry = element_->attributes()[slot];
    // Numbers, flags and parsed values give their text back through the element.
    if (entry.value.HasText()) {
      out.value = entry.value.text();
    } else {
      buffer = element_->AttrValueText(entry);
      // The value is then a view of the buffer and lasts until the buffer is next changed.
      out.value = buffer;
    }
    out.name = AttributeName(entry);
    out.is_id = entry.is_id;
    out.specified = entry.specified;
    return STATUS_OK;
  }
  return STATUS_OK;
}

XmlTreeAttributeIterator& LogicalTreeAccessor::OpenAttributes(XmlTreeNode node, AttributeSelection selection) {
  // The same iterator is handed out each time, so a caller must finish with one node's attributes
  // before opening another's.
  attributes_.Open(Element(node), selection);
  return attributes_;
}

Status LogicalTreeAccessor::FindAttribute(XmlTreeAttributeIterator& attributes, const XmlNameRef& name,
                                          XmlTreeAttribute& out, WideString& buffer) {
  for (int index = 0, count = attributes.Count(); index < count; ++index) {
    XmlTreeAttribute attribute;
    RETURN_IF_ERROR(attributes.Get(index, attribute, buffer));
    if (attribute.name.SameExpandedName(name)) {
      // `out` is written only on a match, and its value may point into `buffer`. A name that is
      // not found gives STATUS_ERROR.
      out = attribute;
      return STATUS_OK;
    }
  }
  return STATUS_ERROR;
}

Status LogicalTreeAccessor::GetAttribute(XmlTreeNode node, const XmlNameRef& name, XmlTreeAttribute& out,
                                         WideString& buffer) {
  // Namespace declarations are left out, so asking for an xmlns attribute by name finds nothing
  // here.
  return FindAttribute(OpenAttributes(node, {.skip_namespace_declarations = true}), name, out, buffer);
}

int LogicalTreeAccessor::FindAttributeIndex(XmlTreeAttributeIterator& attributes, const XmlNameRef& name) {
  WideString buffer;
  for (int index = 0, count = attributes.Count(); index < count; ++index) {
    XmlTreeAttribute attribute;
    // An attribute that cannot be read is passed over, where FindAttribute would give up. The
    // index fits only an iterator opened with the same selection.
    if (IsOk(attributes.Get(index, attribute, buffer)) && attribute.name.SameExpandedName(name)) return index;
  }
  return -1;
}

int LogicalTreeAccessor::GetAttributeIndex(XmlTreeNode node, const XmlNameRef& name) {
  return FindAttributeIndex(OpenAttributes(node, {.skip_namespace_declarations = true}), name);
}

bool LogicalTreeAccessor::HasAttributeIn(XmlTreeAttributeIterator& attributes, const XmlNameRef& name,
                                         std::optional<WideView> value) {
  WideString buffer;
  XmlTreeAttribute attribute;
  // An attribute that is absent and one that cannot be read both count as not there.
  if (IsError(FindAttribute(attributes, name, attribute, buffer))) return false;
  return !value || attribute.value == *value;
}

bool LogicalTreeAccessor::HasAttribute(XmlTreeNode node, const XmlNameRef& name, std::optional<WideView> value) {
  return HasAttributeIn(OpenAttributes(node, {.skip_namespace_declarations = true}), name, value);
}

Status LogicalTreeAccessor::OpenNamespaces(XmlTreeNamespaceIterator*& out, XmlTreeNode node) {
  out = &namespaces_;
  if (namespaces_.IsOpenFor(node)) return STATUS_OK;
  // Closed before anything can fail or return early, so that a node without namespaces, or an
  // error, does not leave the previous node's entries open.
  namespaces_.Close();
  const HtmlElement& element = *Element(node);
  if (!element.IsElement()) return STATUS_OK;
  XmlNamespaceChain chain;
  // Pushed first and therefore outermost, which gives every element the xml prefix.
  chain.Push(kXmlNamespaceUri, u"xml", -1);
  RETURN_IF_ERROR(XmlNamespaceDeclarationsOfElement(chain, element));
  // The default namespace first when it has a URI, then one node a prefix, innermost first.
  std::vector<XmlTreeNamespaceIterator::Entry> entries;
  if (const XmlNamespaceDeclaration* default_declaration = chain.FindPrefix({});
      default_declaration && !default_declaration->uri.empty())
    entries.push_back({default_declaration->uri, {}});
  // FindPrefix gives the declaration in force, so a shadowed one is dropped: with p bound outside
  // and bound again inside, only the inner p gets an entry. The default namespace has an empty
  // prefix and was dealt with above.
  for (const XmlNamespaceDeclaration* each = chain.Innermost(); each; each = each->next.get())
    if (!each->prefix.empty() && chain.FindPrefix(each->prefix) == each) entries.push_back({each->uri, each->prefix});
  namespaces_.Open(node, std::move(entries));
  return STATUS_OK;
}

// The node's own value: elements and the root have none and give an empty view. Only a group uses
// the buffer, since its pieces must be joined.
Status LogicalTreeAccessor::GetNodeValue(WideView& out, XmlTreeNode node, WideString& buffer) {
  const HtmlElement& element = *Element(node);
  out = {};
  switch (element.type()) {
    case ElementType::Text: out = element.GetText(); break;
    case ElementType::TextGroup:
      buffer.clear();
      for (const HtmlElement* piece = element.first_child(); piece; piece = piece->next()) buffer += piece->GetText();
      out = buffer;
      break;
    case ElementType::Comment:
    case ElementType::ProcessingInstruction: out = element.GetTextAttr(HtmlAttr::Content); break;
    case ElementType::Doctype:
      // The internal subset comes from the document info given to the constructor; without it a
      // doctype has an empty value.
      if (document_info_ && document_info_->internal_subset) out = *document_info_->internal_subset;
      break;
    default: break;
  }
  return STATUS_OK;
}

// For an element or the root, all the text below it in document order: "x", a child holding "y",
// then "z" give "xyz". Comments and processing instructions add nothing, and asked for directly
// they give an empty string.
Status LogicalTreeAccessor::GetStringValue(WideView& out, XmlTreeNode node, WideString& buffer) {
  const HtmlElement& element = *Element(node);
  if (element.IsTextOrGroup()) return GetNodeValue(out, node, buffer);
  out = u"";
  if (!element.IsElement() && !element.IsRoot()) return STATUS_OK;
  buffer.clear();
  const HtmlElement* end = AfterSubtree(element);
  for (const HtmlElement* each = Successor(element); each && each != end; each = Successor(*each)) {
    if (each->type() == ElementType::Text) buffer += each->GetText();
    // Successor does not enter a group, so its pieces are added here, and only once.
    if (each->type() == ElementType::TextGroup)
      for (const HtmlElement* piece = each->first_child(); piece; piece = piece->next()) buffer += piece->GetText();
  }
  out = buffer;
  return STATUS_OK;
}

Status LogicalTreeAccessor::GetElementById(XmlTreeNode& out, WideView id) {
  out = XmlTreeNode::None;
  // The whole document has its own lookup. For any other root the tree is walked in document
  // order, and the first element with the id wins; Passes is not asked in either case.
  if (root_ == document_.root()) {
    out = Node(document_.GetElementById(id));
    return STATUS_OK;
  }
  for (const HtmlElement* each = root_; each; each = Successor(*each)) {
    if (each->IsElement() && each->GetId() == id) {
      out = Node(each);
      break;
    }
  }
  return STATUS_OK;
}

}  // namespace torvi
