// What an element's attributes say about it, with the defaults that hold without them.

#include <algorithm>
#include <memory>

#include "document/attributes/attr_conversion.h"
#include "document/attributes/attr_objects.h"
#include "document/attributes/class_name_index.h"
#include "document/attributes/css_keyword.h"
#include "document/author_style_sheets.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/element_script_environment.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/status.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

using enum ElementType;

// Reads one entry of a frameset list: "30%" gives 30 Percent, "2*" gives 2 Relative, and "100" or
// "100px" gives 100 Pixels. An entry that begins with a star is one relative share, whatever
// follows the star. One that begins with anything else but a digit, such as "-5" or an empty
// entry, is no length, and the caller decides what stands in its place.
std::optional<MultiLength> ParseMultiLength(WideView item) {
  item = TrimAsciiSpace(item);
  if (item.starts_with(u'*')) return MultiLength{1, MultiLength::Unit::Relative};
  if (item.empty() || !IsAsciiDigit(item.front())) return std::nullopt;
  // For a bare number like "100" the search finds nothing and returns npos, at which substr would
  // throw. Clamping to the size gives an empty unit, which falls through to Pixels.
  const WideView unit = TrimAsciiSpace(item.substr(std::min(item.find_first_not_of(u"0123456789."), item.size())));
  return MultiLength{UniAtoi(item), unit.starts_with(u'*')   ? MultiLength::Unit::Relative
                                    : unit.starts_with(u'%') ? MultiLength::Unit::Percent
                                                             : MultiLength::Unit::Pixels};
}

}  // namespace

WideView HtmlElement::GetId() const {
  WideView id;
  // Outside SVG the first entry flagged as an id ends the search. In SVG the walk goes on past a
  // plain id to look for xml:id, so without one the last flagged entry is the result.
  for (const HtmlAttrEntry& entry : attributes_) {
    if (!entry.is_id) continue;
    id = entry.value.text();
    // In SVG, xml:id wins over id.
    if (!IsSvg() || entry.key == XmlAttr::Id) break;
  }
  return id;
}

WideView HtmlElement::GetClassAttr() const {
  if (IsSvg()) return SvgSupport::TryGet() ? SvgSupport::Get().GetClassName(*this) : WideView();
  return GetWmlOrHtmlAttr(HtmlAttr::Class, WmlAttr::Class).value_or(u"");
}

// Long lists are searched through an index that is built on the first question and kept in the
// rare parts; other lists are scanned in place. An existing index is used without a check that it
// still fits the present text, so ForgetClassNames has to run whenever the class attribute
// changes.
bool HtmlElement::HasClassName(WideView name, bool ignore_case) {
  const WideView names = GetClassAttr();
  // An SVG element's class may be animated, and is not the text of its attribute.
  ClassNameIndex* index = rare_ ? rare_->class_index.get() : nullptr;
  if (!index && !IsSvg() && HasClassNames(names, ClassNameIndex::kMinNames)) index = IndexClassNames(names);
  if (index) return index->Has(names, name, ignore_case);
  bool found = false;
  ForEachClassName(
      names, [&](WideView each) { found = found || (ignore_case ? EqualsIgnoreCase(each, name) : each == name); });
  return found;
}

/// Null when memory ran out: the names are then read one by one.
ClassNameIndex* HtmlElement::IndexClassNames(WideView names) {
  ClassNameIndex* made = nullptr;
  // Both the index and the rare parts may need memory. `made` is set by the last step, so a trap
  // before that leaves it null. The rare parts own the index, and the caller only borrows it until
  // ForgetClassNames drops it.
  IgnoreStatus(TrapFrame::Run([&] {
    auto index = std::make_unique<ClassNameIndex>(names);
    made = (EnsureRareParts().class_index = std::move(index)).get();
  }));
  return made;
}

// The three class keys are those that GetClassAttr may read from. A key left out here would let
// HasClassName go on answering from the old names.
void HtmlElement::ForgetClassNames(AttrKey key) {
  if (rare_ && (key == HtmlAttr::Class || key == WmlAttr::Class || key == SvgAttr::Class)) rare_->class_index.reset();
}

// A WML element's own attribute wins by being present, not by having text: one with an empty value
// still hides the HTML attribute.
std::optional<WideView> HtmlElement::GetWmlOrHtmlAttr(HtmlAttr html, WmlAttr wml) const {
  const std::optional<WideView> own = IsWml() ? FindTextAttr(wml) : std::nullopt;
  return own ? own : FindTextAttr(html);
}

WideView HtmlElement::GetTitle() const {
  if (IsSvg()) return GetTextAttr(XLinkAttr::Title);
  return IsMatchingType(WmlElementType::Card) ? u"" : GetWmlOrHtmlAttr(HtmlAttr::Title, WmlAttr::Title).value_or(u"");
}

// The nearest element that names a language decides, and xml:lang goes before lang only on the
// same element. A lang on the parent therefore beats an xml:lang on the grandparent.
WideView HtmlElement::GetLanguage() const {
  for (const HtmlElement& element : SelfAndAncestors(*this)) {
    if (const auto language = element.FindTextAttr(XmlAttr::Lang)) return *language;
    if (const auto language = element.FindTextAttr(HtmlAttr::Lang)) return *language;
  }
  return {};
}

// The target is stored under the key that links use for their target frame. The type check keeps a
// link's frame name from being taken for it.
WideView HtmlElement::GetPiTarget() const {
  return type_ == ProcessingInstruction ? GetTextAttr(HtmlAttr::Target) : WideView();
}

const XmlDocumentInfo* HtmlElement::GetDoctypeInfo() const {
  const auto* doctype = GetObjectAttr<DoctypeInfoAttr>(InternalAttr::DoctypeInfo);
  return doctype ? &doctype->info() : nullptr;
}

// An item without a type takes the style of the first node above it that is not such an item. An
// li without a type gives Decimal in a plain ol and Disc in a plain ul, while an li with a type
// answers for itself. If the climb ends at something other than a list, and it has no type, the
// result is None.
int32_t HtmlElement::GetListStyle() const {
  const HtmlElement* element = this;
  const auto style_of = [](const HtmlElement& node) { return node.GetEnumAttr(HtmlAttr::Type, CssKeyword::None); };
  while (element->IsMatchingType(Li) && style_of(*element) == CssKeyword::None && element->parent_)
    element = element->parent_;
  CssKeyword style = style_of(*element);
  if (style == CssKeyword::None && element->IsAnyOf(Ul, Menu)) style = CssKeyword::Disc;
  if (style == CssKeyword::None && element->IsMatchingType(Ol)) style = CssKeyword::Decimal;
  return static_cast<int32_t>(style);
}

// A cell without a colour takes that of its row, but only when the row is its direct parent. A
// table answers with its own colour alone, and neither a row group nor the table is consulted for
// a cell.
ColorValue HtmlElement::GetCellBackground() const {
  if (!IsAnyOf(Th, Td, Table)) return kNoColor;
  const ColorValue own = GetColorAttr(HtmlAttr::Bgcolor);
  const bool in_row = !IsMatchingType(Table) && parent_ && parent_->IsMatchingType(Tr);
  return own == kNoColor && in_row ? parent_->GetColorAttr(HtmlAttr::Bgcolor) : own;
}

// For "100,,*" the result is 100 Pixels, 0 Pixels and 1 Relative. For "50%," it is the single item
// 50 Percent, since the empty last place is dropped. An empty attribute gives no items.
std::vector<MultiLength> HtmlElement::GetFramesetItems(HtmlAttr rows_or_cols) const {
  if (!IsMatchingType(Frameset)) return {};
  std::vector<MultiLength> items;
  const std::vector<WideView> texts = Split(GetTextAttr(rows_or_cols), u',');
  for (const WideView& text : texts) {
    // What is no length counts as zero pixels, except in the last place.
    const std::optional<MultiLength> item = ParseMultiLength(text);
    // The last place is recognised by address, not by content, so the loop has to bind the texts
    // by reference. In "x,x" the first entry counts as zero and the second is dropped, though
    // their texts are equal.
    if (item || &text != &texts.back()) items.push_back(item.value_or(MultiLength()));
  }
  return items;
}

bool HtmlElement::IsUnselectable() const { return EqualsIgnoreCase(GetTextAttr(HtmlAttr::Unselectable), "on"); }

int HtmlElement::GetTabIndex() const {
  // Here -1 means that the attribute is missing, so a WML tabindex written as -1 is treated the
  // same way and the HTML attribute or the default decides.
  if (const int own = GetNumberAttr(WmlAttr::Tabindex, -1); own != -1) return own;
  const bool by_default = IsFormControl() || (IsAnyOf(A, Area) && HasAttr(HtmlAttr::Href)) ||
                          IsAnyOf(WmlElementType::Do, WmlElementType::Anchor);
  return GetNumberAttr(HtmlAttr::Tabindex, by_default ? 0 : -1);
}

bool HtmlElement::IsFocusable(DocumentParts* document) const {
  // An element that is not focusable by itself has a tab index only from its attribute, which makes it so.
  if (IsSvg()) return SvgSupport::TryGet() && SvgSupport::Get().IsFocusable(document, *this);
  // A button without the attribute has index 0 and passes. With tabindex="-1" it fails, since the
  // attribute overrides the default.
  return GetTabIndex() >= 0;
}

StyleSheet* HtmlElement::GetStyleSheet() const {
  LogicalDocument* document = GetRootDocument();
  return document ? document->profile().style_sheets().FindForElement(this) : nullptr;
}

// The position is kept as two number attributes, x in the first and y in the second.
// GetSavedScrollPositions reads them back in that order, so the two methods must change together.
void HtmlElement::SaveScrollPositions(Point position) {
  SetAttr(InternalAttr::SavedScrollFirst, AttrValue::Number(position.x));
  SetAttr(InternalAttr::SavedScrollSecond, AttrValue::Number(position.y));
}

Point HtmlElement::GetSavedScrollPositions() const {
  return {GetNumberAttr(InternalAttr::SavedScrollFirst), GetNumberAttr(InternalAttr::SavedScrollSecond)};
}

bool HtmlElement::HasEventHandler(DomEventType type) const {
  // An element of an SVG use's instance has the handlers of the element it copies.
  if (const auto* source = GetPointerAttr<HtmlElement>(InternalAttr::SvgUseSource))
    return source->HasEventHandler(type);
  return std::ranges::any_of(attributes_, [type](const HtmlAttrEntry& entry) {
    return entry.is_event_handler && EventTypeFromAttrCode(entry.key) == type;
  });
}

// With a script environment, its answer is final and the attributes are not read. Without one, a
// document that counts no handlers of this type settles the question before the tree is climbed.
// If there is no logical document to ask for a count, the climb is made anyway.
bool HtmlElement::HasEventHandlerOnPath(DocumentParts* document, DomEventType type, bool self_only) const {
  const DocumentContext context(document);
  if (context.environment) return context.environment->HasEventHandler(*this, type, !self_only);
  if (context.logical_document && context.logical_document->GetHandlerCount(type) == 0) return false;
  return self_only ? HasEventHandler(type) : FindEventHandler(document, type) != nullptr;
}

HtmlElement* HtmlElement::FindEventHandler(DocumentParts* document, DomEventType type) const {
  const ElementScriptEnvironment* environment = DocumentContext(document).environment;
  // The environment is asked about one element at a time, with false for its path argument,
  // because this walk does the climbing and has to return the element that holds the handler. An
  // element without a DOM node is judged by its attributes even when there is an environment.
  return FindElement(SelfAndAncestors(*this), [&](const HtmlElement& element) {
    return environment && element.dom_node() ? environment->HasEventHandler(element, type, false)
                                             : element.HasEventHandler(type);
  });
}

void HtmlElement::FireLoadOrError(DomEventType type, DocumentParts& document) {
  // The mark is set before the event is handled, so a handler already finds it, and it is set for
  // a deferred event too. A provisional element records the event as an attribute and nothing is
  // dispatched here. A type other than Load is recorded as DeferredError.
  SetAttr(InternalAttr::LoadEventFired, AttrValue::Bool(true));
  if (insertion_kind_ == InsertionKind::Provisional)
    SetAttr(type == DomEventType::Load ? InternalAttr::DeferredLoad : InternalAttr::DeferredError,
            AttrValue::Bool(true));
  else
    DocumentContext(&document).rendering->GetEvents().HandleEvent(type, *this);
}

}  // namespace torvi
