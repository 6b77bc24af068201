// Making, copying and freeing elements.

#include "document/html_element.h"

#include <cstring>

#include "document/attributes/attr_conversion.h"
#include "document/attributes/attr_index.h"
#include "document/attributes/attr_objects.h"
#include "document/attributes/class_name_index.h"
#include "document/document_context.h"
#include "document/document_memory_account.h"
#include "document/document_parts.h"
#include "document/element_box.h"
#include "document/element_script_environment.h"
#include "document/form_support.h"
#include "document/logical_document.h"
#include "document/parser/character_references.h"
#include "document/svg_support.h"
#include "document/tree/canvas_backend.h"
#include "document/tree/element_range.h"
#include "document/tree/element_type_set.h"
#include "document/tree/embedded_objects.h"
#include "document/tree/form_value.h"
#include "document/tree/markup_text.h"
#include "url/url_origin.h"

namespace torvi {
namespace {

using enum ElementType;

/// What the account of cached documents charges.
constexpr size_t kElementCharge = 48;
constexpr size_t kAttributeCharge = 8;
size_t TextCharge(WideView text) { return text.empty() ? 0 : (text.size() + 1) * sizeof(char16_t) + 8; }

constexpr char16_t kMarkedLineFeed = 11;
constexpr size_t kMaxCharsetNameLength = 63;

constexpr ElementTypeSet kEmbeddedObjects{Embed, Object, Applet};
constexpr ElementTypeSet kEmptyElements{Hr,    Br,    Img,    Wbr,     Area,    Meta,     Base, Link,  Input,
                                        Embed, Param, Keygen, Isindex, Bgsound, Basefont, Col,  Frame, EventSource};
/// Nodes that neither the document, the forms nor the loaders register when they enter a tree.
constexpr ElementTypeSet kPlainElements{
    Text,   TextGroup, Comment, P,       I,       B,        U,         S,     Q,     Li,    Ul,     Ol,
    Dl,     Dt,        Dd,      H1,      H2,      H3,       H4,        H5,    H6,    Hr,    Br,     Em,
    Tt,     Th,        Tr,      Td,      Bq,      Pre,      Dir,       Div,   Kbd,   Var,   Xmp,    Wbr,
    Big,    Dfn,       Sub,     Sup,     Bdo,     Col,      Del,       Ins,   Menu,  Font,  Nobr,   Cite,
    Code,   Samp,      Span,    Abbr,    Table,   Small,    Tbody,     Tfoot, Thead, Blink, Strike, Strong,
    Center, Caption,   Address, Listing, Acronym, Colgroup, Blockquote};

/// Elements of a kind that is not plain that the document registers by their names and access keys alone, and that
/// hold nothing else of it but boxes, loads and what their state in the document points to.
/// A FORM is one of them until it has an id or a data address, and a SCRIPT once it is settled; until then it holds
/// document state.
constexpr ElementTypeSet kQuietElements{A, Img, Map, Area, Form, Script, Unknown};

/// Of an attribute that a tag repeats, the first value counts.
bool IsRepeated(const HtmlElement& element, const HtmlTokenAttr& attribute) {
  return !attribute.key.IsNamed() && element.HasAttr(attribute.key);
}

void KeepPluginAttributes(HtmlElement& element, std::span<const HtmlTokenAttr> attributes, AttrDecoding decoding) {
  auto record = std::make_unique<PluginAttributes>();
  for (const HtmlTokenAttr& attribute : attributes) {
    if (attribute.name.empty()) continue;
    record->arguments.push_back(
        {WideString(attribute.name), decoding == AttrDecoding::Verbatim
                                         ? WideString(attribute.value)
                                         : DecodeCharacterReferences(attribute.value, ReferenceContext::Attribute)});
  }
  element.SetAttr(InternalAttr::PluginAttributes, AttrValue::Object(std::move(record)));
}

bool IsContent(const HtmlElement& element) {
  if (element.IsAnyOf(Img, Body)) return element.insertion_kind() == InsertionKind::Markup;
  if (element.IsMatchingType(Input)) return element.GetInputType() != InputType::Hidden;
  return ElementTypeSet{Select, Button, Keygen, Textarea, Embed, Applet, Table, Hr}.Has(element.html_type());
}

/// Passes the charset attribute of a link or script on to the resource, if the document may speak for that.
void SuggestCharset(const HtmlElement& element, DocumentProfile& profile) {
  const NarrowString charset = ToLatin1(element.GetTextAttr(HtmlAttr::Charset).substr(0, kMaxCharsetNameLength));
  if (charset.empty()) return;
  const Url url =
      element.GetUrlAttr(element.IsMatchingType(Script) ? HtmlAttr::Src : HtmlAttr::Href, &profile.logical_document());
  if (!url.IsEmpty() && MayNameCharset(profile.GetUrl(), profile.charset(), url, charset)) url.SetCharsetHint(charset);
}

/// What a new element means for the document that it is made for.
void AttachToDocument(HtmlElement& element, DocumentProfile& profile) {
  if (!profile.content_seen() && element.IsActual() && IsContent(element)) profile.set_content_seen(true);
  if (kEmbeddedObjects.Has(element.html_type()))
    element.SetAttr(InternalAttr::SerialNumber, AttrValue::Number(profile.NextEmbedNumber()));
  switch (element.html_type()) {
    case Root: return element.SetAttr(InternalAttr::LogicalDocument, AttrValue::Pointer(&profile.logical_document()));
    case A:
    case Link:
    case Script:
    case ProcessingInstruction: return SuggestCharset(element, profile);
    case Canvas:
      if (!profile.IsEnabled(DocumentFeature::Canvas) || !profile.document_parts()) return;
      if (auto backend = profile.document_parts()->CreateCanvasBackend(element))
        element.SetAttr(InternalAttr::CanvasBackend, AttrValue::Object(std::move(backend)));
      return;
    case Object:
      if (DocumentParts* document = profile.document_parts(); document && IsJsPluginObject(element, *document))
        DocumentContext(profile.document_parts())
            .environment->CreatePluginObject(element, element.GetTextAttr(HtmlAttr::Type));
      return;
    default:
      if (SvgSupport* svg = SvgSupport::TryGet(); svg && element.IsMatchingType(SvgElementType::Svg))
        svg->CreateDocumentContext(element, &profile.logical_document());
  }
}

/// What ties an element to its place, its loads or its widget is not copied.
bool IsCopied(AttrKey key) {
  return key != InternalAttr::FrameId && key != InternalAttr::SerialNumber && key != InternalAttr::FormValue;
}

}  // namespace

HtmlElement::HtmlElement(NamespaceIndex ns, ElementType type, InsertionKind kind, uint16_t text_room)
    : type_(type),
      ns_index_(ns),
      ns_type_(XmlNamespaceTable::Get().GetType(ns)),
      insertion_kind_(kind),
      holds_parsed_(IsParsedKind(kind)),
      text_room_(text_room) {
  if (!IsPlainKind()) flags_.Set({ElementFlag::NotableBelow, ElementFlag::KindBelow});
  if (IsReactingKind()) flags_.Set(ElementFlag::ReactingBelow);
  // A script is looked at as it leaves the document until it has been found settled.
  if (IsScriptElement()) flags_.Set(ElementFlag::DocumentStateBelow);
  DocumentMemoryAccount::AddSize(kElementCharge);
}

void* HtmlElement::operator new(size_t size, TextRoom room) {
  return ::operator new(size + (room.length + 1) * sizeof(char16_t));
}

std::unique_ptr<HtmlElement> HtmlElement::MakeTextHolder(NamespaceIndex ns, ElementType type, InsertionKind kind,
                                                         WideView text) {
  text = text.substr(0, kMaxTextLength);
  std::unique_ptr<HtmlElement> node;
  if (text.empty())
    node.reset(new HtmlElement(ns, type, kind));
  else
    node.reset(new (TextRoom{text.size()}) HtmlElement(ns, type, kind, static_cast<uint16_t>(text.size())));
  node->ReplaceText(text);
  return node;
}

HtmlElement::~HtmlElement() {
  // Leaves first and without recursion: scripts can build trees of any depth.
  for (HtmlElement* node = first_child_; node && node != this;) {
    node = node->FirstLeaf();
    HtmlElement* const parent = node->parent_;
    node->Free();
    node = parent->first_child_ ? parent->first_child_ : parent;
  }
  box_.reset();
  if (rare_) rare_->svg_context.reset();
  DocumentMemoryAccount::SubtractSize(kElementCharge + attributes_.size() * kAttributeCharge + TextCharge(GetText()));
}

void HtmlElement::Free() {
  Unlink();
  delete this;
}

std::unique_ptr<HtmlElement> HtmlElement::Construct(DocumentProfile* profile, NamespaceIndex ns, ElementType type,
                                                    std::span<const HtmlTokenAttr> attributes, InsertionKind kind,
                                                    AttrDecoding decoding) {
  std::unique_ptr<HtmlElement> element(new HtmlElement(ns, type, kind));
  element->attributes_.reserve(attributes.size());
  const bool from_html_text = decoding == AttrDecoding::DecodeReferences && element->IsElement();
  for (HtmlTokenAttr attribute : attributes) {
    if (from_html_text && IsRepeated(*element, attribute)) continue;
    WideString decoded;
    if (from_html_text && attribute.value.find(u'&') != WideView::npos)
      attribute.value = decoded = DecodeCharacterReferences(attribute.value, ReferenceContext::Attribute);
    HtmlAttrEntry entry = ParseAttributeValue(*element, profile, attribute);
    if (entry.value.kind() != AttrValueKind::None) element->AppendAttr(std::move(entry));
  }
  if (element->HasAttr(HtmlAttr::Face)) UpdateFontNumber(*element);
  if (kEmbeddedObjects.Has(element->html_type())) KeepPluginAttributes(*element, attributes, decoding);
  if (element->IsFormControl())
    element->SetFormValue(FormSupport::Get().CreateValue(*element, profile ? profile->document_parts() : nullptr));
  if (profile) AttachToDocument(*element, *profile);
  return element;
}

std::unique_ptr<HtmlElement> HtmlElement::ConstructText(WideView text, Flags<TextOption> options, InsertionKind kind) {
  WideString edited;
  if (options.Has(TextOption::DecodeReferences) && text.find(u'&') != text.npos)
    text = edited = DecodeCharacterReferences(text, ReferenceContext::Text);
  if (options.Has(TextOption::CollapseWhitespace)) text = edited = CollapseWhitespace(text);
  if (options.Has(TextOption::MarkLineFeeds)) {
    text = edited = WideString(text);
    std::ranges::replace(edited, u'\n', kMarkedLineFeed);
  }

  const bool fits = text.size() <= kMaxTextLength;
  if (fits) return MakeTextHolder(NamespaceIndex::None, Text, kind, text);
  std::unique_ptr<HtmlElement> node(new HtmlElement(NamespaceIndex::None, TextGroup, kind));
  node->AppendTextPieces(text);
  return node;
}

void HtmlElement::AppendTextPieces(WideView text) {
  while (!text.empty()) {
    const size_t length = text.size() > kMaxTextLength ? FindTextCut(text) : text.size();
    AppendChild(ConstructText(text.substr(0, length), {}, IsActual() ? InsertionKind::Implied : insertion_kind_));
    text.remove_prefix(length);
  }
}

void HtmlElement::ReplaceText(WideView text) {
  text = text.substr(0, kMaxTextLength);
  if (!GetText().empty()) DocumentMemoryAccount::SubtractSize(TextCharge(GetText()));
  if (text.empty() || text.size() <= text_room_) {
    if (!text.empty()) {
      // The text may be a piece of the one it replaces.
      std::memmove(InlineText(), text.data(), text.size() * sizeof(char16_t));
      InlineText()[text.size()] = 0;
    }
    if (rare_) rare_->text = {};
  } else {
    EnsureRareParts().text = PackedText(text);
  }
  text_length_ = static_cast<uint16_t>(text.size());
  DocumentMemoryAccount::AddSize(TextCharge(GetText()));
}

void HtmlElement::AppendAttr(HtmlAttrEntry entry) {
  ReconsiderDeclinedScript();
  ForgetClassNames(entry.key);
  if (entry.key == HtmlAttr::Class || entry.key == SvgAttr::Class) SetFlag(ElementFlag::HasClass);
  if (!HasFlag(ElementFlag::NotableBelow)) NoteMarkBelow(ElementFlag::NotableBelow);
  // The radio buttons that name a form by its id, and the values that a form's data address seeds, are looked for
  // again whenever the form enters the document.
  if ((entry.key == HtmlAttr::Id || entry.key == HtmlAttr::Data) && IsMatchingType(Form) &&
      !HasFlag(ElementFlag::ReactingBelow))
    NoteMarkBelow(ElementFlag::ReactingBelow);
  AttrIndex* index = GetAttrIndex();
  if (index) index->Reserve(attributes_.size() + 1);
  attributes_.push_back(std::move(entry));
  if (index)
    index->Add(attributes_[attributes_.size() - 1], static_cast<uint32_t>(attributes_.size() - 1));
  else if (attributes_.size() >= AttrIndex::kMinAttributes)
    TryIndexAttrs();
  DocumentMemoryAccount::AddSize(kAttributeCharge);
}

void HtmlElement::RemoveAttr(const HtmlAttrEntry& entry) {
  ReconsiderDeclinedScript();
  ForgetClassNames(entry.key);
  ForgetResolvedUrl(entry.key);
  // The last attribute takes the place of the removed one, so the others keep their places. The value's destructor
  // may look at the element, so it runs when the attributes are in order again.
  const auto slot = attributes_.begin() + (&entry - attributes_.data());
  HtmlAttrEntry* const last = attributes_.end() - 1;
  if (AttrIndex* index = GetAttrIndex()) {
    const auto position = static_cast<uint32_t>(slot - attributes_.begin());
    index->Remove(*slot, position);
    if (slot != last) index->Move(*last, static_cast<uint32_t>(attributes_.size() - 1), position);
  }
  const AttrValue removed = std::move(slot->value);
  if (slot != last) *slot = std::move(*last);
  attributes_.erase(last);
  DocumentMemoryAccount::SubtractSize(kAttributeCharge);
}

std::unique_ptr<HtmlElement> HtmlElement::ConstructCopy(DocumentProfile* profile, const HtmlElement& source) {
  std::unique_ptr<HtmlElement> copy =
      MakeTextHolder(source.ns_index_, source.type_, source.insertion_kind_, source.GetText());
  copy->SetFlag(source.flags_ & ElementFlags{ElementFlag::Cdata, ElementFlag::Closed});
  for (const HtmlAttrEntry& entry : source.attributes_) {
    AttrValue value = IsCopied(entry.key) ? entry.value.Clone() : AttrValue();
    if (value.kind() != AttrValueKind::None)
      copy->AppendAttr({entry.key, entry.ns, entry.specified, entry.is_id, entry.is_event_handler, std::move(value)});
  }
  if (const FormValue* value = source.GetFormValue()) copy->SetFormValue(value->CloneValue());
  // A canvas store copied with its element reads the copy's attributes from now on.
  if (auto* canvas = copy->GetObjectAttr<CanvasBackend>(InternalAttr::CanvasBackend)) canvas->BindTo(*copy);
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && copy->IsMatchingType(SvgElementType::Svg))
    svg->CreateDocumentContext(*copy, profile ? &profile->logical_document() : nullptr);
  return copy;
}

void HtmlElement::CopyChildren(DocumentProfile* profile, const HtmlElement& source) {
  const HtmlElement* original = &source;
  HtmlElement* copy = this;
  for (const HtmlElement& node : ActualSubtree(source)) {
    if (&node == &source) continue;
    for (; original != &source && original != node.ParentActual(); original = original->ParentActual())
      copy = copy->parent_;
    original = &node;
    std::unique_ptr<HtmlElement> child = ConstructCopy(profile, node);
    child->insertion_kind_ = InsertionKind::Secondary;
    child->holds_parsed_ = false;
    copy = &copy->AppendChild(std::move(child));
  }
}

WideView HtmlElement::GetName() const {
  if (type_ != Unknown) return IsElement() ? ElementNameFromType(type_, ns_type_) : WideView();
  // The name's key holds nothing but a QNameAttrValue, and a tree walk asks for it at every node: no dynamic_cast.
  const HtmlAttrEntry* entry = FindAttr(InternalAttr::UnknownName);
  const auto* name = entry ? static_cast<const QNameAttrValue*>(entry->value.object()) : nullptr;
  return name ? name->local_part : WideView();
}

bool HtmlElement::IsStyleLink() const { return IsMatchingType(Link) || GetPiTarget() == u"xml-stylesheet"; }

bool HtmlElement::IsStyleContent() const {
  return insertion_kind_ == InsertionKind::StyleImport && parent_ &&
         (parent_->IsStyleElement() || parent_->IsStyleLink());
}

bool HtmlElement::IsFormControl() const { return IsAnyOf(Input, Select, Keygen, Button, Output, Textarea); }

bool HtmlElement::HasNoContent() const { return IsElement() ? kEmptyElements.Has(html_type()) : !IsRoot(); }

bool HtmlElement::IsPlainType(ElementType type) { return kPlainElements.Has(type); }

bool HtmlElement::IsQuietKind() const {
  if (IsHtml()) return kQuietElements.Has(type_);
  // Elements of other namespaces, but for the style sheets of SVG and all that WML keeps.
  return IsElement() && !IsWml() && !IsStyleElement();
}

HtmlElement::RareParts& HtmlElement::EnsureRareParts() {
  if (!rare_) rare_ = std::make_unique<RareParts>();
  return *rare_;
}

void HtmlElement::SetCascadeCache(CascadeCache* cache) {
  if (cache) NoteDocumentState();
  cascade_cache_ = cache;
}

void HtmlElement::SetAuxLink(HtmlElement* link) {
  if (link || rare_) EnsureRareParts().aux_link = link;
}

void HtmlElement::SetSvgContext(std::unique_ptr<ElementAttachment> context) {
  if (context || rare_) EnsureRareParts().svg_context = std::move(context);
}

std::unique_ptr<ElementBox> HtmlElement::SetElementBox(std::unique_ptr<ElementBox> box) {
  if (box) NoteDocumentState();
  return std::exchange(box_, std::move(box));
}

}  // namespace torvi
