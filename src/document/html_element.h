#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/attributes/attr_keywords.h"
#include "document/attributes/html_attr_entry.h"
#include "document/document_context.h"
#include "document/dom_event_type.h"
#include "document/names/color_names.h"
#include "document/names/markup_names.h"
#include "foundation/containers/compact_vector.h"
#include "foundation/containers/flags.h"
#include "foundation/containers/ref.h"
#include "foundation/status.h"
#include "platform/geometry.h"

namespace torvi {

class AttrIndex;
class ClassNameIndex;
class CascadedStyle;
class CssDeclarationList;
class DocumentRendering;
class DomNode;
class FormObject;
class FormValue;
class InlineImageRef;
class ElementBox;
class LayoutBox;
class MediaQueryList;
class StyleSheet;
class Url;
struct ElementEvent;
struct XmlDocumentInfo;

/// Who put a node into the tree. The first three kinds are *actual*: they are what scripts and searches see.
/// The first four are *styled*: selectors see them. Walks of either view look through the other kinds.
enum class InsertionKind : uint8_t {
  Markup,
  Implied,      ///< Implied by the parser, or a piece of a long text.
  Secondary,    ///< Made by a script, by fragment parsing or by copying.
  Provisional,  ///< Parsed ahead while a script was pending.
  Generated,    ///< Made by layout.
  StyleImport,  ///< A LINK that loads an imported style sheet.
  SvgInternal,
  TableCaption,  ///< A CAPTION implied to hold what was found directly inside a table.
};

/// A styled node that the parser made, which a script that moves it makes secondary.
constexpr bool IsParsedKind(InsertionKind kind) {
  return kind <= InsertionKind::Provisional && kind != InsertionKind::Secondary;
}

/// What a generated element stands for.
enum class GeneratedRole : uint8_t { None, Before, After, ChildrenWrapper, FirstLetter };

enum class ElementFlag : uint32_t {
  Closed = 1u << 0,              ///< Its end tag was seen, or it needs none.
  MisnestMark = 1u << 1,         ///< The aux link of an ancestor points here.
  InInteractionState = 1u << 2,  ///< Something in the document points to it and must be told when it leaves.
  HasClass = 1u << 3,
  Cdata = 1u << 4,
  NeedsLayout = 1u << 5,  ///< It or a descendant does.
  PropsDirty = 1u << 6,   ///< Its box must be made anew.
  BoxDirty = 1u << 7,
  ContentDirty = 1u << 8,
  StyleValid = 1u << 9,
  DescendantsNeedStyle = 1u << 10,
  GeneratedText = 1u << 11,  ///< A piece of generated content, shown although its parent has a content property.
  ImageDisplayed = 1u << 12,
  Hover = 1u << 13,
  Focus = 1u << 14,
  Active = 1u << 15,
  RecheckOnClose = 1u << 16,  ///< A structural selector could not be decided while the element was open.
  HasDynamicRules = 1u << 17,
  HasFirstLetterRules = 1u << 18,
  HasFirstLineRules = 1u << 19,
  HasAfterRules = 1u << 20,
  HasBeforeRules = 1u << 21,
  /// A rule matched against a child looked at the child's place among its siblings, or one matched against the
  /// element looked at whether it is empty: a child that comes or goes restyles the element and its children.
  ChildrenDecideStyle = 1u << 22,
  /// Everything below it is cascaded again at the next restyle, whatever its own marks say.
  SubtreeNeedsStyle = 1u << 23,
  /// It or a node below it has a MisnestMark. Set on every ancestor of such a node, so that a subtree without it holds
  /// no end of an aux link; it may stay set after that mark has gone.
  MisnestMarkBelow = 1u << 24,
  /// It or a node below it is of a kind, or has attributes, that the document registers when it enters the tree and
  /// forgets when it leaves. Set on every ancestor of such a node, so that the walks of an insertion or a removal pass
  /// over a subtree without it; it may stay set after that node has gone.
  NotableBelow = 1u << 25,
  /// It or a node below it holds what the document gives a node while it is in the tree: a box, a cascade, style and
  /// layout marks, or a place that the document points to. Set on every ancestor of such a node, and cleared on the
  /// subtree that the document forgets.
  DocumentStateBelow = 1u << 26,
  /// A short cut of a node below it leads past it towards the top. A subtree that leaves its tree without it holds no
  /// short cut that leads out, and one with it finds each such short cut through nodes that have it. It may stay set
  /// after that short cut has gone.
  ShortCutPast = 1u << 27,
  /// It or a node below it is of a kind that is not plain: NotableBelow without the nodes that are notable only for
  /// their attributes. Set on every ancestor of such a node; it may stay set after that node has gone.
  KindBelow = 1u << 28,
  /// It or a node below it is of a kind that the document reacts to as it enters or leaves the tree, beyond what it
  /// gave the node in its place: KindBelow without the pictures, links, image maps and foreign elements that hold
  /// nothing of the document but their boxes and loads. Set on every ancestor of such a node; it may stay set after
  /// that node has gone.
  ReactingBelow = 1u << 29,
  /// A SCRIPT that did not run as it entered the document, for its type, its lack of content or scripts being off,
  /// and that would not run if it entered again: a move within the document changes nothing for it until one of its
  /// attributes changes.
  ScriptDeclined = 1u << 30,
  /// It or a node below it keeps addresses resolved from its attributes. Set on every ancestor of such a node, so that
  /// clearing them passes over a subtree without it, and cleared on the nodes whose addresses are cleared; it may stay
  /// set after those addresses have gone.
  UrlCacheBelow = 1u << 31,
};
using ElementFlags = Flags<ElementFlag>;

inline constexpr ElementFlags kDirtyFlags{ElementFlag::NeedsLayout, ElementFlag::PropsDirty, ElementFlag::BoxDirty};
/// The flags that the document sets on a node in its tree and clears when the node leaves it.
inline constexpr ElementFlags kDocumentStateFlags{ElementFlag::InInteractionState,
                                                  ElementFlag::NeedsLayout,
                                                  ElementFlag::PropsDirty,
                                                  ElementFlag::BoxDirty,
                                                  ElementFlag::ContentDirty,
                                                  ElementFlag::StyleValid,
                                                  ElementFlag::DescendantsNeedStyle,
                                                  ElementFlag::Hover,
                                                  ElementFlag::Focus,
                                                  ElementFlag::Active,
                                                  ElementFlag::SubtreeNeedsStyle};
/// What a removal must visit a node for.
inline constexpr ElementFlags kForgottenMarks{ElementFlag::NotableBelow, ElementFlag::DocumentStateBelow};

/// How ConstructText treats its text.
enum class TextOption : uint8_t { DecodeReferences = 1, CollapseWhitespace = 2, MarkLineFeeds = 4 };
/// Whether Construct still has to decode the character references in attribute values.
enum class AttrDecoding : bool { Verbatim, DecodeReferences };
/// What MarkDirty marks beside the elements.
enum class DirtyOption : uint8_t { Boxes = 1, Content = 2 };

/// Which ancestor FindLayoutAncestor looks for.
enum class LayoutAncestor : uint8_t {
  Container,       ///< The nearest that lays the element out: a container, a table or replaced content.
  Positioned,      ///< The nearest whose box is a containing block for absolute positioning.
  PositionedRoot,  ///< As Container, but passing over every container up to the root.
  HtmlTable,       ///< As Container, with HTML TABLE elements in place of table boxes.
};

/// The base of what the SVG engine hangs on an element.
class ElementAttachment {
 public:
  virtual ~ElementAttachment() = default;
};

/// The base of what the cascade keeps for an element between restyles, shared by count among the elements with the
/// same outcome: style's CascadedStyle, which style reads through HtmlElement::cascade_cache.
class CascadeCache : public RefCounted<CascadeCache> {
 public:
  virtual ~CascadeCache() = default;
};

/// A node of the logical tree, in a document of any markup language. A parent owns its children.
class HtmlElement {
 public:
  static constexpr size_t kMaxTextLength = 32766;
  static constexpr int kAllSiblings = std::numeric_limits<int>::max();

  // Making and ending. The profile may be null for an element of no document.

  static std::unique_ptr<HtmlElement> Construct(DocumentProfile* profile, NamespaceIndex ns, ElementType type,
                                                std::span<const HtmlTokenAttr> attributes = {},
                                                InsertionKind kind = InsertionKind::Markup,
                                                AttrDecoding decoding = AttrDecoding::Verbatim);
  /// A text node, or a text group when the text is longer than kMaxTextLength.
  static std::unique_ptr<HtmlElement> ConstructText(WideView text, Flags<TextOption> options = {},
                                                    InsertionKind kind = InsertionKind::Markup);
  /// The element and its attributes, without its children.
  static std::unique_ptr<HtmlElement> ConstructCopy(DocumentProfile* profile, const HtmlElement& source);
  /// Appends copies of the actual descendants of `source`.
  void CopyChildren(DocumentProfile* profile, const HtmlElement& source);

  HtmlElement(const HtmlElement&) = delete;
  HtmlElement& operator=(const HtmlElement&) = delete;
  /// Frees the subtree. One that was in a document must have gone through ForgetSubtree.
  ~HtmlElement();
  /// A text node's block is longer than the record.
  static void operator delete(void* node) { ::operator delete(node); }
  /// Makes the document forget the subtree, visiting only the nodes that it registered or gave something.
  void ForgetSubtree(const DocumentContext& context, bool keep_resources = false);
  /// The same for a subtree that leaves a place outside the document, where nothing of it was registered: only the
  /// nodes that hold what the document gave them are visited.
  void ForgetDocumentState(const DocumentContext& context);
  /// Whether a script object refers to a node of the subtree, which then may not be freed.
  bool IsHeldByScript() const;
  /// Unlinks and deletes the subtree.
  void Free();
  /// Unlinks the subtree with UnlinkAndNotify, has the document forget it and, unless a script object holds it, frees
  /// it.
  void RemoveAndFree(const DocumentContext& context);

  // What it is.

  /// The code within the element's namespace. To compare it with an HTML name use html_type() or IsMatchingType.
  ElementType type() const { return type_; }
  /// For a switch: like type(), but every element of another vocabulary is Unknown.
  ElementType html_type() const { return IsHtml() || !IsElement() ? type_ : ElementType::Unknown; }
  NamespaceIndex ns_index() const { return ns_index_; }
  NamespaceType ns_type() const { return ns_type_; }
  /// How attribute names are compared.
  NameCase name_case() const { return ns_index_ == NamespaceIndex::Html ? NameCase::Ignore : NameCase::Exact; }
  bool IsHtml() const { return ns_type_ == NamespaceType::Html; }
  bool IsWml() const { return ns_type_ == NamespaceType::Wml; }
  bool IsSvg() const { return ns_type_ == NamespaceType::Svg; }
  bool IsElement() const { return type_ >= ElementType::Unknown; }
  bool IsRoot() const { return type_ == ElementType::Root; }
  bool IsText() const { return type_ == ElementType::Text; }
  bool IsTextOrGroup() const { return IsText() || type_ == ElementType::TextGroup; }
  bool IsMatchingType(ElementType type) const { return html_type() == type; }
  bool IsMatchingType(WmlElementType type) const { return IsWml() && type_ == static_cast<ElementType>(type); }
  bool IsMatchingType(SvgElementType type) const { return IsSvg() && type_ == static_cast<ElementType>(type); }
  bool IsAnyOf(auto... types) const { return (IsMatchingType(types) || ...); }
  /// The local name; empty for a node that is no element.
  WideView GetName() const;

  InsertionKind insertion_kind() const { return insertion_kind_; }
  void set_insertion_kind(InsertionKind kind);
  /// Makes every styled node of the subtree count as made by a script, visiting only the parts that still hold nodes
  /// from the parser.
  void MakeSubtreeSecondary();
  bool IsActual() const { return insertion_kind_ <= InsertionKind::Secondary; }
  bool IsStyled() const { return insertion_kind_ <= InsertionKind::Provisional; }
  bool IsGenerated() const { return insertion_kind_ == InsertionKind::Generated; }
  GeneratedRole generated_role() const { return generated_role_; }
  void set_generated_role(GeneratedRole role) { generated_role_ = role; }

  /// Whether any of the flags is set.
  bool HasFlag(ElementFlags flags) const { return flags_.Has(flags); }
  void SetFlag(ElementFlags flags, bool on = true) {
    flags_.Set(flags, on);
    if (on && flags.Has(kDocumentStateFlags)) NoteDocumentState();
  }
  void ClearFlag(ElementFlags flags) { flags_.Clear(flags); }
  bool IsClosed() const { return HasFlag(ElementFlag::Closed); }
  bool IsDirty() const { return HasFlag(ElementFlag::NeedsLayout); }
  bool IsPropsDirty() const { return HasFlag(ElementFlag::PropsDirty); }

  bool IsStyleElement() const { return IsAnyOf(ElementType::Style, SvgElementType::Style); }
  bool IsScriptElement() const { return IsAnyOf(ElementType::Script, SvgElementType::Script); }
  /// A LINK or an xml-stylesheet instruction.
  bool IsStyleLink() const;
  /// A LINK made for an @import.
  bool IsStyleContent() const;
  /// INPUT, SELECT, KEYGEN, BUTTON, OUTPUT or TEXTAREA.
  bool IsFormControl() const;
  /// A node that is no element, or an HTML element without an end tag.
  bool HasNoContent() const;
  /// A text, a comment or an HTML element of a kind that entering or leaving a document tells nobody of: it is
  /// notable only for its attributes.
  bool IsPlainKind() const { return IsPlainType(type_) && (IsHtml() || !IsElement()); }
  /// Whether nodes of the type, as IsMatchingType matches it, are of a plain kind.
  static bool IsPlainType(ElementType type);
  /// Whether the node is of a kind that is not plain, but that the document keeps nothing of beyond its names, access
  /// keys, boxes and loads: moving it within the document has no other effect.
  bool IsQuietKind() const;
  /// Whether the document reacts to the node itself as it enters or leaves the tree, beyond what it gave the node in
  /// its place: a node of a kind that is neither plain nor quiet.
  bool IsReactingKind() const { return !IsPlainKind() && !IsQuietKind(); }
  /// A declined SCRIPT whose attributes change may run when it enters the document again, so that a move must look at
  /// it.
  void ReconsiderDeclinedScript() {
    if (!HasFlag(ElementFlag::ScriptDeclined)) return;
    ClearFlag(ElementFlag::ScriptDeclined);
    NoteDocumentState();
  }
  /// Something that the document keeps while the node is in its tree refers to it now, so that a removal must visit
  /// it.
  void NoteDocumentState() {
    if (!HasFlag(ElementFlag::DocumentStateBelow)) NoteMarkBelow(ElementFlag::DocumentStateBelow);
  }

  // Links. These tell nobody.

  HtmlElement* parent() const { return parent_; }
  HtmlElement* next() const { return next_; }
  HtmlElement* previous() const { return parent_ && parent_->first_child_ != this ? previous_ : nullptr; }
  HtmlElement* first_child() const { return first_child_; }
  HtmlElement* last_child() const { return first_child_ ? first_child_->previous_ : nullptr; }

  /// Links the element as the last child of `parent`, or before or after `sibling`. The parent then owns it.
  void AppendTo(HtmlElement& parent);
  void InsertBefore(HtmlElement& sibling);
  void InsertAfter(HtmlElement& sibling);
  HtmlElement& AppendChild(std::unique_ptr<HtmlElement> child);
  /// Unlinks the element, which then has no owner until it is linked again or freed.
  void Unlink();
  /// Makes this top the root of a document's tree.
  void MarkAsDocumentRoot() { is_document_root_ = true; }
  /// The root so marked whose tree holds this node, or null outside every document's tree.
  HtmlElement* document_root() const {
    HtmlElement* top = GetTop();
    return top->is_document_root_ ? top : nullptr;
  }

  /// Where misnested markup ends the element: what follows that descendant is inside it in the tree only.
  HtmlElement* aux_link() const { return rare_ ? rare_->aux_link : nullptr; }
  /// As aux_link(), but null for an element whose box keeps all its descendants, as a table does.
  HtmlElement* GetAuxLink() const;
  void SetAuxLink(HtmlElement* link);
  /// Makes this node the end of an ancestor's aux link.
  void SetMisnestMark();

  // Walks over every node.

  HtmlElement* Next() const { return first_child_ ? first_child_ : NextSibling(); }
  HtmlElement* Prev() const;
  /// The first node after the subtree, which may be the sibling of an ancestor.
  HtmlElement* NextSibling() const;
  HtmlElement* PrevSiblingOrParentSibling() const;
  /// These two give the node itself when it has no children.
  HtmlElement* FirstLeaf() const;
  HtmlElement* LastDescendant() const;
  HtmlElement* NextLeaf() const;
  HtmlElement* PreviousLeaf() const;
  HtmlElement* GetTop() const;
  bool Precedes(const HtmlElement* other) const;
  /// True also for the node itself.
  bool IsAncestorOf(const HtmlElement* other) const;

  // Walks over the actual and the styled view. tree/element_range.h has them as ranges.

  HtmlElement* ParentActual() const;
  /// As ParentActual, passing over ancestors that misnested markup has already ended.
  HtmlElement* ParentActualFollowingAux() const;
  HtmlElement* FirstChildActual() const;
  HtmlElement* LastChildActual() const;
  HtmlElement* NextActual() const;
  HtmlElement* PrevActual() const;
  HtmlElement* NextSiblingActual() const;
  HtmlElement* PrevSiblingActual() const;
  HtmlElement* NextSiblingOrAncestorActual() const;
  HtmlElement* ParentStyled() const;
  HtmlElement* FirstChildStyled() const;
  HtmlElement* LastChildStyled() const;
  /// The next and previous sibling in the styled view.
  HtmlElement* NextStyled() const;
  HtmlElement* PrevStyled() const;
  HtmlElement* NextStyledInTree() const;
  HtmlElement* NextStyledSiblingOrAncestor() const;

  // Searches.

  /// In the actual subtree, the element itself included.
  HtmlElement* FindFirst(ElementType type) const;
  HtmlElement* FindById(WideView id) const;
  /// The last A or MAP with that name, or element with that id.
  HtmlElement* FindByName(WideView name) const;
  HtmlElement* FindMapByName(WideView name) const;
  HtmlElement* FindTitleElement() const;
  HtmlElement* FirstFormControl() const;
  /// The element itself or its nearest styled ancestor of an HTML type in [low, high].
  HtmlElement* FindAncestorInRange(ElementType low, ElementType high) const;
  HtmlElement* FindAncestor(ElementType type) const { return FindAncestorInRange(type, type); }
  HtmlElement* EnclosingAnchor() const { return FindAncestor(ElementType::A); }
  /// The nearest SELECT or DATALIST above, else the nearest at or above `fallback`.
  HtmlElement* EnclosingSelect(HtmlElement* fallback = nullptr) const;
  HtmlElement* FindLinkAncestor(DocumentParts* document) const;
  HtmlElement* FindFocusable(DocumentParts* document) const;
  /// The next or previous A or AREA inside `scope`; asked of `scope` itself, the first or last.
  HtmlElement* NextLinkElement(bool forward, const HtmlElement& scope) const;
  /// The position of `target` in the actual subtree, where the element itself is 1, and the inverse.
  std::optional<int> IndexInSubtree(const HtmlElement& target) const;
  HtmlElement* NthInSubtree(int position) const;
  bool HasActualAncestorOfType(ElementType type) const;
  bool IsFirstChildElement() const;
  /// The document whose root the node hangs from.
  LogicalDocument* GetRootDocument() const;

  // Text.

  /// The terminated text of a text node; empty for any other.
  WideView GetText() const {
    if (text_length_ > text_room_) return rare_->text.view();
    return text_length_ ? WideView(InlineText(), text_length_) : WideView(u"");
  }
  WideView GetTextOrNewline() const { return IsMatchingType(ElementType::Br) ? u"\n" : GetText(); }
  /// Cuts the text at kMaxTextLength and tells nobody.
  void ReplaceText(WideView text);
  void SetTextAndNotify(const DocumentContext& context, WideView text);
  bool IsCdata() const { return HasFlag(ElementFlag::Cdata); }
  void SetCdata() { SetFlag(ElementFlag::Cdata); }
  size_t CountTextLength() const;
  /// The texts of the subtree, without those of scripts.
  WideString GetTextContent() const;
  WideString GetNormalizedText() const;
  bool IsWhitespaceOnly() const;
  bool HasVisibleContent() const;

  // Attributes. Views and pointers are good until the attribute changes. Setting one tells nobody:
  // tree/attribute_access.h has the operations that do.

  /// Internal ones included.
  std::span<const HtmlAttrEntry> attributes() const { return attributes_; }
  const HtmlAttrEntry* FindAttr(AttrKey key) const {
    if (HasAttrIndex()) return FindIndexedAttr(key);
    for (const HtmlAttrEntry& entry : attributes_)
      if (entry.key == key) return &entry;
    return nullptr;
  }
  /// By local name. NamespaceIndex::None asks for the element's own namespace, nullopt for any.
  const HtmlAttrEntry* FindAttr(WideView name, std::optional<NamespaceIndex> ns, NameCase name_case) const;
  /// The same as FindAttr by the key's name in any namespace. An attribute stored under that key has that name, so
  /// it is taken without comparing texts; only the ones before it are compared.
  const HtmlAttrEntry* FindAttrNamedAs(AttrKey key, NameCase name_case) const;
  bool HasAttr(AttrKey key) const { return FindAttr(key) != nullptr; }
  /// How many attributes are not internal, and the `n`th of those in order, null past the last. An element with many
  /// attributes answers either without walking them.
  size_t CountNonInternalAttrs() const;
  const HtmlAttrEntry* NonInternalAttrAt(size_t n) const;

  /// Empty when the attribute is absent or is not stored as text; FindTextAttr tells that from an empty text.
  WideView GetTextAttr(AttrKey key) const { return FindTextAttr(key).value_or(u""); }
  std::optional<WideView> FindTextAttr(AttrKey key) const;
  std::optional<int32_t> FindNumberAttr(AttrKey key) const;
  int32_t GetNumberAttr(AttrKey key, int32_t fallback = 0) const { return FindNumberAttr(key).value_or(fallback); }
  bool GetBoolAttr(AttrKey key) const { return GetNumberAttr(key) != 0; }
  ColorValue GetColorAttr(AttrKey key) const { return static_cast<ColorValue>(GetNumberAttr(key, -1)); }
  template <class Enum>
  Enum GetEnumAttr(AttrKey key, Enum fallback = {}) const {
    return static_cast<Enum>(GetNumberAttr(key, static_cast<int32_t>(fallback)));
  }
  /// The style attribute is a StyleAttrValue, media a MediaAttrValue, coords an AttrNumberList.
  template <class T>
  T* GetObjectAttr(AttrKey key) const {
    const HtmlAttrEntry* entry = FindAttr(key);
    return entry ? dynamic_cast<T*>(entry->value.object()) : nullptr;
  }
  template <class T>
  T* GetPointerAttr(InternalAttr key) const {
    const HtmlAttrEntry* entry = FindAttr(key);
    return entry ? static_cast<T*>(entry->value.pointer()) : nullptr;
  }
  /// The value as markup would write it, whatever form it is stored in.
  WideString AttrValueText(const HtmlAttrEntry& entry) const;
  std::optional<WideString> GetAttrAsText(AttrKey key) const;
  /// By name, in any case.
  std::optional<WideString> GetAttrByName(WideView name) const;
  /// Resolved against the element's base and remembered; empty when absent. `document` defaults to the root's.
  Url GetUrlAttr(AttrKey key, LogicalDocument* document = nullptr) const;

  void SetAttr(AttrKey key, AttrValue value);
  void SetAttr(HtmlAttrEntry entry);
  void RemoveAttr(AttrKey key);
  void RemoveAttr(const HtmlAttrEntry& entry);

  // What the attributes mean.

  WideView GetId() const;
  WideView GetClassAttr() const;
  /// Whether the class attribute holds `name`; `ignore_case` ignores the case of ASCII letters. A long class list is
  /// indexed on first use, so that the test does not grow with it.
  bool HasClassName(WideView name, bool ignore_case);
  WideView GetNameAttr() const { return GetWmlOrHtmlAttr(HtmlAttr::Name, WmlAttr::Name).value_or(u""); }
  std::optional<WideView> GetValueAttr() const { return GetWmlOrHtmlAttr(HtmlAttr::Value, WmlAttr::Value); }
  std::optional<WideView> GetWmlOrHtmlAttr(HtmlAttr html, WmlAttr wml) const;
  WideView GetTitle() const;
  /// Inherited from the ancestors.
  WideView GetLanguage() const;
  WideView GetPiTarget() const;
  const XmlDocumentInfo* GetDoctypeInfo() const;
  /// The number of a CSS list-style keyword; LI inherits its list's.
  int32_t GetListStyle() const;
  ColorValue GetCellBackground() const;
  FrameScrolling GetScrolling() const { return GetEnumAttr(HtmlAttr::Scrolling, FrameScrolling::Auto); }
  /// The items of a FRAMESET's rows or cols.
  std::vector<MultiLength> GetFramesetItems(HtmlAttr rows_or_cols) const;
  bool IsUnselectable() const;
  /// -1 for an element outside the tab order.
  int GetTabIndex() const;
  bool IsFocusable(DocumentParts* document) const;

  // Addresses.

  Url GetBaseUrl(LogicalDocument* document = nullptr) const;
  /// Resolves `text` as the value of the element's attribute `key`.
  Url ResolveUrlAttr(WideView text, AttrKey key = HtmlAttr::Src, LogicalDocument* document = nullptr) const;
  Url GetLinkUrl(DocumentParts* document) const;
  /// Where the element links to, as text; nullopt when it is no link.
  std::optional<WideString> GetLinkHref(DocumentParts* document) const;
  /// The href of an A, with WML variables substituted.
  std::optional<WideString> GetAnchorHref(DocumentParts* document) const;
  /// The target attribute, else that of the nearest BASE before the element.
  WideView GetLinkTarget() const;
  WideView GetBaseTarget() const;
  Url GetImageUrl(bool follow_redirect = false, LogicalDocument* document = nullptr) const;
  Url GetEmbedUrl(LogicalDocument* document = nullptr) const;
  InlineImageRef* GetLoadRecord(InternalAttr which = InternalAttr::ImageLoad) const {
    return GetPointerAttr<InlineImageRef>(which);
  }

  // Form controls.

  InputType GetInputType() const;
  FormMethod GetFormMethod() const;
  int GetInputSize() const;
  int GetRows() const;
  int GetCols() const;
  bool IsMultipleSelect() const;
  bool IsAutocompleteOff() const;
  bool IsDisabled(DocumentParts* document) const;
  bool IsDefaultButton(DocumentParts* document) const;
  bool GetControlDefault() const;
  /// The number of the FORM that the control belongs to, or of a FORM itself; -1 for none.
  int GetFormOwnerNumber(DocumentParts* document) const;
  FormValue* GetFormValue() const;
  /// The flags of the form pseudo-classes (:default, :checked and the others) that the form value keeps; 0 without
  /// one.
  uint32_t GetFormPseudoClassFlags() const;
  void SetFormValue(std::unique_ptr<FormValue> value);
  /// The form object of the element's box, which owns it; null while the element has no box.
  FormObject* GetFormObject() const;

  // Changes that keep the document in step.

  void AppendToAndNotify(const DocumentContext& context, HtmlElement& parent, bool mark_dirty = true);
  void InsertBeforeAndNotify(const DocumentContext& context, HtmlElement& sibling, bool mark_dirty = true);
  void InsertAfterAndNotify(const DocumentContext& context, HtmlElement& sibling, bool mark_dirty = true);
  /// Unlink, after handing on the aux links that point into the subtree and telling the document.
  void UnlinkAndNotify(const DocumentContext& context);
  /// UnlinkAndNotify, after marking what the removal changes and telling the SELECT that an OPTION leaves.
  void OptionRemoved(const DocumentContext& context);
  /// Makes the document's interaction state forget the element.
  void ElementRemoved(DocumentParts* document);
  /// Frees the generated children; the content that they wrapped stays.
  void RemoveGeneratedChildren(DocumentParts* document);

  // Style and layout. Marking does nothing without a document.

  /// Defined with CascadedStyle (style/cascaded_style.h).
  inline CascadedStyle* cascade_cache() const;
  void SetCascadeCache(CascadeCache* cache);
  /// The sheet that a STYLE, LINK or xml-stylesheet instruction owns.
  StyleSheet* GetStyleSheet() const;
  /// These ask `document` for a reflow; they do nothing more than mark the tree while it is null.
  void MarkDirty(DocumentRendering* document, Flags<DirtyOption> options = DirtyOption::Boxes);
  void MarkPropsDirty(DocumentRendering* document, int following_siblings = 0);
  /// The document's style has changed as a whole: the subtree is styled and laid out anew. On a small screen or in
  /// print the file inputs of the subtree lose the files that were chosen.
  void DocumentStyleChanged(DocumentRendering* document);
  /// Asks for a new cascade of the element and of some following siblings, with their subtrees.
  void MarkSiblingsForRestyle(DocumentRendering* document, int following_siblings = 0, bool include_self = true);
  /// Restyles the links of the subtree that lead to `url`, which has just been visited.
  void MarkLinksToUrl(DocumentParts* document, const Url& url);

  /// The element's box, which layout makes; null while it has none.
  ElementBox* element_box() const { return box_.get(); }
  /// The same box as layout reads it, defined with LayoutBox (layout/boxes/layout_box.h).
  inline LayoutBox* layout_box() const;
  /// Gives back the box that the element had.
  std::unique_ptr<ElementBox> SetElementBox(std::unique_ptr<ElementBox> box);
  /// Deletes the boxes of the subtree.
  void DetachLayoutBox(DocumentParts* document, bool leaves_document = false);
  HtmlElement* FindLayoutAncestor(LayoutAncestor wanted = LayoutAncestor::Container) const;
  void SaveScrollPositions(Point position);
  Point GetSavedScrollPositions() const;

  ElementAttachment* GetSvgContext() const { return rare_ ? rare_->svg_context.get() : nullptr; }
  void SetSvgContext(std::unique_ptr<ElementAttachment> context);

  // Events and scripts.

  DomNode* dom_node() const { return dom_node_; }
  void set_dom_node(DomNode* node) { dom_node_ = node; }
  /// Whether the element has a handler attribute for the event.
  bool HasEventHandler(DomEventType type) const;
  /// Whether the element, or unless `self_only` an ancestor, has a handler of any kind for the event.
  bool HasEventHandlerOnPath(DocumentParts* document, DomEventType type, bool self_only = false) const;
  HtmlElement* FindEventHandler(DocumentParts* document, DomEventType type) const;
  /// Sends Load or Error now, or when the element stops being provisional.
  void FireLoadOrError(DomEventType type, DocumentParts& document);
  /// The default action of an event, from this element upwards.
  void HandleEvent(DocumentParts& document, const ElementEvent& event);

 private:
  /// What few nodes have, kept aside so that the many others are smaller.
  struct RareParts {
    std::unique_ptr<ElementAttachment> svg_context;
    HtmlElement* aux_link = nullptr;
    /// A text that was replaced by one longer than the room its node was made with.
    PackedText text;
    /// Only on an element with many attributes.
    std::unique_ptr<AttrIndex> attr_index;
    /// Only on an element with a long class list that a selector has asked about.
    std::unique_ptr<ClassNameIndex> class_index;
  };
  /// The characters that a text node keeps right behind its record, the terminator not included.
  struct TextRoom {
    size_t length;
  };

  static void* operator new(size_t size) { return ::operator new(size); }
  static void* operator new(size_t size, TextRoom room);
  /// For a constructor that raised.
  static void operator delete(void* node, TextRoom) { ::operator delete(node); }

  HtmlElement(NamespaceIndex ns, ElementType type, InsertionKind kind, uint16_t text_room = 0);
  /// A node with room for `text`, which it then holds.
  static std::unique_ptr<HtmlElement> MakeTextHolder(NamespaceIndex ns, ElementType type, InsertionKind kind,
                                                     WideView text);
  char16_t* InlineText() { return reinterpret_cast<char16_t*>(this + 1); }
  const char16_t* InlineText() const { return reinterpret_cast<const char16_t*>(this + 1); }
  RareParts& EnsureRareParts();
  ClassNameIndex* IndexClassNames(WideView names);
  /// The class list's index, made from the attribute's text, goes with it.
  void ForgetClassNames(AttrKey key);
  void LinkBetween(HtmlElement& parent, HtmlElement* previous, HtmlElement* next);
  HtmlElement* StepTowardsTop() const;
  void ForgetWaysOutOfSubtree();
  void NoteParsedNodeBelow();
  /// Sets `mark` here and on every ancestor up to the first that has it.
  void NoteMarkBelow(ElementFlag mark);
  void AppendAttr(HtmlAttrEntry entry);
  bool HasAttrIndex() const { return rare_ && rare_->attr_index; }
  AttrIndex* GetAttrIndex() const { return rare_ ? rare_->attr_index.get() : nullptr; }
  /// An element that cannot have the index for want of memory walks its attributes.
  void TryIndexAttrs();
  const HtmlAttrEntry* FindIndexedAttr(AttrKey key) const;
  void AppendTextPieces(WideView text);
  void ForgetResolvedUrl(AttrKey key);
  HtmlElement* MutableSelf() const { return const_cast<HtmlElement*>(this); }

  HtmlElement* parent_ = nullptr;
  HtmlElement* next_ = nullptr;
  /// The previous sibling; of the first child, the last one, so that a parent needs no link to its last child.
  HtmlElement* previous_ = nullptr;
  HtmlElement* first_child_ = nullptr;
  /// A short cut to an ancestor, as far as the top when it was set, so that finding the top of a tree takes few steps
  /// however deep the tree is. Trusted only while `top_hint_epoch_` is the current epoch (element_links.cpp), and
  /// never when it names the node itself.
  mutable HtmlElement* top_hint_ = this;
  mutable uint64_t top_hint_epoch_ = 0;
  /// Beside the links, as the script engine's collector reads it for every element of a tree it walks.
  DomNode* dom_node_ = nullptr;
  ElementType type_;
  NamespaceIndex ns_index_;
  NamespaceType ns_type_;
  InsertionKind insertion_kind_;
  GeneratedRole generated_role_ = GeneratedRole::None;
  bool is_document_root_ = false;
  /// This node or one below it is styled and came from the parser, not from a script. Set on every ancestor of such a
  /// node, so that a subtree without it holds none; it may stay set after that node has gone.
  bool holds_parsed_ = false;
  /// A text node's text lies behind the record while it fits the room that the node was made with, and in the rare
  /// parts once a longer one replaced it.
  uint16_t text_length_ = 0;
  uint16_t text_room_ = 0;
  ElementFlags flags_;
  CompactVector<HtmlAttrEntry> attributes_;
  Ref<CascadeCache> cascade_cache_;
  std::unique_ptr<ElementBox> box_;
  std::unique_ptr<RareParts> rare_;
};

}  // namespace torvi
