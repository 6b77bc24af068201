/*
 * Gives scripts their view of style sheets, rules, rule lists, media lists and the document's list
 * of sheets. Each wrapper is bound to the runtime on first use and found again later, through a
 * private slot of its owner or, for a rule, through the back pointer in its handle, so repeated
 * reads give the same object while it lives. Reads and writes arrive by atom or index and are
 * passed to the style object model, whose CssDomResult becomes a DOM exception or silence. Objects
 * refer to their owners without owning them, so each GCTrace marks what its object depends on.
 * Changing a sheet's or media rule's list of rules first asks the sheet whether the caller may
 * read its rules.
 */
#include "dom/css/dom_css_objects.h"

#include <cmath>

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_css_style_declaration.h"
#include "dom/nodes/collection_filters.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "style/object_model/css_dom_style_sheet.h"
#include "style/sheets/css_rule.h"
#include "style/style_sheet.h"

namespace torvi {
namespace {

// Private slots of these objects.
constexpr DomPrivateSlot kRulesSlot = DomPrivateSlot::CssRules;
constexpr DomPrivateSlot kMediaSlot = DomPrivateSlot::MediaList;
constexpr DomPrivateSlot kSheetSlot = DomPrivateSlot::StyleSheet;
constexpr DomPrivateSlot kStyleSlot = DomPrivateSlot::Style;
constexpr DomPrivateSlot kStyleSheetsSlot = DomPrivateSlot::StyleSheets;
constexpr DomPrivateSlot kStyleSheetOwnersSlot = DomPrivateSlot::StyleSheetOwners;

// A null object is passed on as a null engine object, so callers need no test of their own when
// there may be no sheet or owner rule.
EsGetResult FoundDomObject(EsExportedValue* value, DomObject* object) {
  return FoundObject(value, object ? object->GetEngineObject() : nullptr);
}

// Assigning to a read-only property throws NoModificationAllowed instead of being ignored.
EsPutResult ReadOnly(const DomObject& object, EsExportedValue& value) {
  return object.PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
}

/// The position that a script's index names; an index past any list stays past it.
size_t RulePosition(double index) {
  // Callers refuse negative indexes first. A fraction is cut off, so 1.7 names position 1, while
  // 2^53 or more becomes SIZE_MAX because converting a double too large for size_t is undefined.
  constexpr double kBeyond = 9007199254740992.0;  // 2^53, above any count of rules
  return index >= kBeyond ? SIZE_MAX : static_cast<size_t>(index);
}

/// The exception that a failed change of a sheet, a rule or a media list throws; nullopt for success.
std::optional<DomExceptionCode> ExceptionFor(CssDomResult outcome) {
  // The switch has no default, so a compiler can warn when a new outcome is left out. The return
  // after it covers a value outside the enumerators and counts as success.
  switch (outcome) {
    case CssDomResult::Ok:
    case CssDomResult::NotModifiable: return std::nullopt;  // Without a document the change is dropped silently.
    case CssDomResult::Misplaced: return DomExceptionCode::HierarchyRequest;
    case CssDomResult::SyntaxError: return DomExceptionCode::Syntax;
    case CssDomResult::IndexOutOfRange: return DomExceptionCode::IndexSize;
    case CssDomResult::InvalidMedium: return DomExceptionCode::InvalidCharacter;
    case CssDomResult::NotFound: return DomExceptionCode::NotFound;
    case CssDomResult::NoSuchProperty: return DomExceptionCode::Syntax;
  }
  return std::nullopt;
}

/// An index that a script gave: its whole part, when it is a whole number.
std::optional<size_t> WholeIndex(double number) {
  // A negative or fractional number gives nullopt, which the item methods answer with null: 2.0
  // gives 2, while 2.5 and -1 give nothing. NaN is refused too, since it never equals its own
  // truncation.
  if (number < 0 || std::trunc(number) != number) return std::nullopt;
  return static_cast<size_t>(number);
}

template <class Object>
Status KeepInSlot(DomObject& owner, DomPrivateSlot slot, Object* made) {
  // Callers pass the result of Bind straight in, so a failed allocation is reported here rather
  // than at each call.
  if (!made) return STATUS_NO_MEMORY;
  // Storing on a node can fail and its status is handed back; for other owners the slot is simply
  // put. If the store fails, the caller's out parameter still points to the new object, so the
  // status must be checked first.
  if (auto* node = dynamic_cast<DomNode*>(&owner)) return node->StorePrivate(slot, *made->GetEngineObject());
  owner.PutPrivate(slot, made->GetEngineObject());
  return STATUS_OK;
}

template <class Object>
Object* FromSlot(const DomObject& owner, DomPrivateSlot slot) {
  // The result is null when the slot is empty, when it holds something other than an object, and
  // when the object is of another class. The Get functions treat each of these as not made yet.
  const std::optional<EsExportedValue> held = owner.GetPrivate(slot);
  EsObject* object = held ? AsObject(*held) : nullptr;
  return object ? dynamic_cast<Object*>(DomObject::FromEngineObject(object)) : nullptr;
}

/// Where the sheet's rules were loaded from; empty for a STYLE, whose rules are the document's own.
Url SheetAddress(const HtmlElement& owner) {
  if (!owner.IsStyleLink()) return {};
  return owner.GetUrlAttr(HtmlAttr::Href);
}

}  // namespace

// The style sheet.

Status DomCSSStyleSheet::GetForNode(DomNode& node, DomObject* owner_rule, DomCSSStyleSheet*& sheet) {
  // The slot is asked first, so owner_rule counts only when the sheet object is made; a later call
  // with another owner rule gets the existing sheet unchanged.
  sheet = FromSlot<DomCSSStyleSheet>(node, kSheetSlot);
  if (sheet) return STATUS_OK;
  HtmlElement* element = node.GetTreeElement();
  DomRuntime* runtime = node.GetDomRuntime();
  // A node that owns no style sheet gives STATUS_OK with a null sheet, so callers must test the
  // pointer as well as the status.
  if (!element || !runtime || !IsStyleSheetOwner(*element)) return STATUS_OK;
  sheet = Bind(std::unique_ptr<DomCSSStyleSheet>(new DomCSSStyleSheet(node, owner_rule)), *runtime,
               runtime->GetPrototype(DomPrototype::CssStyleSheet), "CSSStyleSheet");
  return KeepInSlot(node, kSheetSlot, sheet);
}

bool DomCSSStyleSheet::IsA(DomKind kind) const {
  // A CSS sheet answers to both kinds, the specific one and the general StyleSheet.
  return kind == DomKind::CssStyleSheet || kind == DomKind::StyleSheet || DomObject::IsA(kind);
}

HtmlElement* DomCSSStyleSheet::GetOwnerElement() const { return owner_.GetTreeElement(); }

// Decides whether a caller may see or change the rules. A sheet without an owner element or
// without an address, such as that of a STYLE, is open; otherwise the sheet's own address is
// checked against the caller, not the address of the document that links to it.
bool DomCSSStyleSheet::MayReadRules(DomRuntime* caller) const {
  const HtmlElement* owner = GetOwnerElement();
  if (!owner) return true;
  const Url address = SheetAddress(*owner);
  return address.IsEmpty() || CheckRuntimeAndUrl(address, caller);
}

EsGetResult DomCSSStyleSheet::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  HtmlElement* owner = GetOwnerElement();
  // A sheet loaded by @import also has a LINK element as its owner. The import handle tells it
  // from a LINK in the document, and the ownerNode and parentStyleSheet cases below depend on that
  // difference.
  const bool imported = owner && owner->IsMatchingType(ElementType::Link) && CssRuleHandle::ForImportedSheet(*owner);
  switch (atom) {
    case DomAtom::Href:
      if (!owner || owner->IsMatchingType(ElementType::Style) || owner->IsMatchingType(SvgElementType::Style))
        return FoundNull(value);
      return FoundText(value, owner->GetTextAttr(HtmlAttr::Href));
    case DomAtom::Title:
    case DomAtom::Type: {
      if (!owner) return FoundNull(value);
      const WideView text = owner->GetTextAttr(atom == DomAtom::Title ? HtmlAttr::Title : HtmlAttr::Type);
      // An attribute that is present but empty reads as the empty string, and only a missing one
      // reads as null.
      if (text.empty() && !owner->HasAttr(atom == DomAtom::Title ? HtmlAttr::Title : HtmlAttr::Type))
        return FoundNull(value);
      return FoundText(value, text);
    }
    case DomAtom::Media: {
      if (!owner) return FoundNull(value);
      DomMediaList* media = nullptr;
      if (const Status status = DomMediaList::Get(*this, CssDomMediaList(*owner), media); !IsOk(status))
        return EsGetResult::NoMemory;
      return FoundDomObject(value, media);
    }
    // The LINK that stands for an @import is kept from scripts, which see null here and can use
    // ownerRule instead.
    case DomAtom::OwnerNode: return imported ? FoundNull(value) : FoundDomObject(value, &owner_);
    case DomAtom::ParentStyleSheet: {
      if (!imported) return FoundNull(value);
      DomNode* parent = nullptr;
      // The parent of an imported sheet is found through the tree: the parent node of its LINK is
      // taken as the owner of the importing sheet. Without a parent node, or when that node owns
      // no sheet, the answer is null.
      if (const Status status = owner_.GetParentNode(parent); !IsOk(status)) return EsGetResult::NoMemory;
      DomCSSStyleSheet* sheet = nullptr;
      if (parent && !IsOk(GetForNode(*parent, nullptr, sheet))) return EsGetResult::NoMemory;
      return FoundDomObject(value, sheet);
    }
    case DomAtom::OwnerRule: return FoundDomObject(value, owner_rule_);
    case DomAtom::CssRules: {
      // The origin check comes before the list is made or fetched, so a refused caller gets a
      // security error and no list object.
      if (!MayReadRules(DomCallerOf(access))) return EsGetResult::SecurityError;
      DomCSSRuleList* rules = nullptr;
      if (!IsOk(DomCSSRuleList::Get(*this, rules))) return EsGetResult::NoMemory;
      return FoundDomObject(value, rules);
    }
    case DomAtom::Disabled:
      // A sheet whose owner element is gone reads as disabled.
      return FoundBool(value, !owner || DomIsStyleSheetDisabled(*owner, owner_.GetDocumentContext()));
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomCSSStyleSheet::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Href:
    case DomAtom::Title:
    case DomAtom::Type:
    case DomAtom::Media:
    case DomAtom::OwnerNode:
    case DomAtom::ParentStyleSheet:
    case DomAtom::OwnerRule:
    case DomAtom::CssRules: return ReadOnly(*this, value);
    case DomAtom::Disabled: {
      // Only a real boolean is taken; for another type the caller is told that a boolean is
      // needed, and nothing has changed yet.
      const bool* on = std::get_if<bool>(&value);
      if (!on) return EsPutResult::NeedBoolean;
      HtmlElement* owner = GetOwnerElement();
      // Access is checked against the owner node, not the sheet's address, because disabling
      // changes the document and reveals no rules. The check also runs when there is no owner
      // element, in which case a permitted write does nothing.
      if (!CheckRuntimeAccess(owner_, DomCallerOf(access))) return EsPutResult::SecurityError;
      if (owner) SetStyleSheetsDisabled(*owner, owner_.GetDocumentContext(), *on);
      return EsPutResult::Done;
    }
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

// The node's slot holds the sheet and the sheet marks the node, so the two stay alive together,
// and a script that keeps only the sheet can still reach its owner.
void DomCSSStyleSheet::GCTrace(EsHeap& heap) {
  if (EsObject* owner = owner_.GetEngineObject()) heap.Mark(owner);
  if (owner_rule_)
    if (EsObject* rule = owner_rule_->GetEngineObject()) heap.Mark(rule);
}

// The sheet's own origin check stands in for the usual one: a sheet from elsewhere keeps its rules to itself.
DomResult<double> DomCSSStyleSheet::insertRule(const DomCall& call, WideView rule, double index) {
  if (!MayReadRules(call.Caller())) return DomFailure::Failed();
  if (index < 0) return DomExceptionCode::IndexSize;
  HtmlElement* owner = GetOwnerElement();
  // With no owner element the result is NotModifiable, which ExceptionFor drops, so the call
  // returns the index although nothing was inserted.
  const CssDomResult outcome =
      owner ? CssDomStyleSheet(*owner).InsertRule(rule, RulePosition(index)) : CssDomResult::NotModifiable;
  if (const auto code = ExceptionFor(outcome)) return *code;
  return index;
}

DomResult<void> DomCSSStyleSheet::deleteRule(const DomCall& call, double index) {
  if (!MayReadRules(call.Caller())) return DomFailure::Failed();
  if (index < 0) return DomExceptionCode::IndexSize;
  HtmlElement* owner = GetOwnerElement();
  // Unlike insertRule, a missing owner element counts as an index out of range here, so deleting
  // from such a sheet throws IndexSize.
  const CssDomResult outcome =
      owner ? CssDomStyleSheet(*owner).DeleteRule(RulePosition(index)) : CssDomResult::IndexOutOfRange;
  if (const auto code = ExceptionFor(outcome)) return *code;
  return {};
}

// Rules.

DomCSSRule::DomCSSRule(Ref<CssRuleHandle> handle, DomCSSStyleSheet& parent_sheet)
    : handle_(std::move(handle)), parent_sheet_(parent_sheet) {
  // The handle points back to its one script object without owning it. GetOrMake looks at this
  // pointer before making a rule, which keeps a second object from being bound to the same handle.
  handle_->dom_object = this;
}

// The handle may outlive this object, so the pointer is cleared; the next GetOrMake then makes a
// new object instead of returning a freed one.
DomCSSRule::~DomCSSRule() { handle_->dom_object = nullptr; }

std::string_view DomCSSRule::ClassName(CssRule::Type type) {
  switch (type) {
    case CssRule::Type::Unknown: return "CSSUnknownRule";
    case CssRule::Type::Style: return "CSSStyleRule";
    case CssRule::Type::Charset: return "CSSCharsetRule";
    case CssRule::Type::Import: return "CSSImportRule";
    case CssRule::Type::Media: return "CSSMediaRule";
    case CssRule::Type::FontFace: return "CSSFontFaceRule";
    case CssRule::Type::Page: return "CSSPageRule";
    case CssRule::Type::Namespace: return "CSSNamespaceRule";
  }
  return {};
}

void DomCSSRule::AddConstants(DomObject& object) {
  // The position in the array is the value of the constant, so MEDIA_RULE, the fifth name, becomes
  // 4. The type property returns the CssRule::Type number directly, so the order here must agree
  // with that enumeration.
  static constexpr std::string_view kNames[] = {"UNKNOWN_RULE", "STYLE_RULE",     "CHARSET_RULE", "IMPORT_RULE",
                                                "MEDIA_RULE",   "FONT_FACE_RULE", "PAGE_RULE",    "NAMESPACE_RULE"};
  for (int type = 0; type < static_cast<int>(std::size(kNames)); ++type)
    DomAddIntegerConstant(object, kNames[type], type);
}

Status DomCSSRule::GetOrMake(Ref<CssRuleHandle> handle, DomCSSStyleSheet& sheet, DomObject*& rule) {
  rule = handle->dom_object;
  if (rule) return STATUS_OK;
  DomRuntime* runtime = sheet.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  // The type is read before the handle is moved into the new object, because it is needed again
  // for the class name.
  const CssRule::Type type = handle->type();
  if (type == CssRule::Type::Media) {
    // Media rules get their own class and prototype, since they alone among the rules carry
    // insertRule and deleteRule.
    rule = Bind(std::make_unique<DomCSSMediaRule>(std::move(handle), sheet), *runtime,
                runtime->GetPrototype(DomPrototype::CssMediaRule), ClassName(type));
  } else {
    rule = Bind(std::unique_ptr<DomCSSRule>(new DomCSSRule(std::move(handle), sheet)), *runtime,
                runtime->GetPrototype(DomPrototype::CssRule), ClassName(type));
  }
  return rule ? STATUS_OK : STATUS_NO_MEMORY;
}

// Builds the chain of objects around a rule that is named without a sheet object: the import rule
// if there is one, the owner node, the sheet, then any enclosing media rule and its list. It
// recurses for the import rule and the parent rule, and a failure on the way ends it with that
// status.
Status DomCSSRule::GetOrMake(Ref<CssRuleHandle> handle, DomEnvironment& environment, DomObject*& rule) {
  rule = handle->dom_object;
  if (rule) return STATUS_OK;
  HtmlElement* owner = handle->sheet().owner();
  if (!owner) return STATUS_ERROR;
  // A sheet that an @import loaded belongs to the import rule, whose object comes first.
  DomObject* owner_rule = nullptr;
  if (const Ref<CssRuleHandle> import = CssRuleHandle::ForImportedSheet(*owner))
    RETURN_IF_ERROR(GetOrMake(import, environment, owner_rule));
  DomNode* node = nullptr;
  RETURN_IF_ERROR(environment.GetNodeObject(*owner, node));
  DomCSSStyleSheet* sheet = nullptr;
  // The import rule must exist by now, because the sheet takes its owner rule only when it is
  // first made.
  RETURN_IF_ERROR(DomCSSStyleSheet::GetForNode(*node, owner_rule, sheet));
  if (!sheet) return STATUS_ERROR;
  // Reached through the lists, so that the lists keep it.
  DomObject* list_owner = sheet;
  if (const Ref<CssRuleHandle> parent = handle->GetParentRule())
    RETURN_IF_ERROR(GetOrMake(parent, environment, list_owner));
  DomCSSRuleList* list = nullptr;
  RETURN_IF_ERROR(DomCSSRuleList::Get(*list_owner, list));
  // Asking for each position makes the objects of the rules before the wanted one too: for a rule
  // at position 2, the objects for 0 and 1 are made and held by the list as well.
  for (size_t index = 0, count = list->Length(); index < count; ++index) {
    DomObject* candidate = nullptr;
    RETURN_IF_ERROR(list->GetRuleObject(index, candidate));
    if (candidate && static_cast<DomCSSRule*>(candidate)->handle().get() == handle.get()) {
      rule = candidate;
      return STATUS_OK;
    }
  }
  // A rule that its list does not name still gets an object, but no list then holds it.
  return GetOrMake(std::move(handle), *sheet, rule);
}

bool DomCSSRule::IsA(DomKind kind) const { return kind == DomKind::CssRule || DomObject::IsA(kind); }

EsGetResult DomCSSRule::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  using Type = CssRule::Type;
  const Type type = handle_->type();
  // The handle can be left without its rule, so this pointer may be null and each use below tests
  // it.
  CssRule* rule = handle_->rule();
  // Properties common to all rules are answered first, then those of the rule's own type; whatever
  // remains goes to DomObject.
  switch (atom) {
    case DomAtom::CssText: return FoundText(value, handle_->GetText());
    case DomAtom::Type: return FoundNumber(value, static_cast<int>(type));
    case DomAtom::ParentStyleSheet: return FoundDomObject(value, &parent_sheet_);
    case DomAtom::ParentRule: {
      const Ref<CssRuleHandle> parent = handle_->GetParentRule();
      if (!parent) return FoundNull(value);
      DomObject* object = nullptr;
      if (!IsOk(GetOrMake(parent, parent_sheet_, object))) return EsGetResult::NoMemory;
      return FoundDomObject(value, object);
    }
    default: break;
  }
  switch (type) {
    case Type::Style:
    case Type::Page:
      // Style and page rules share selectorText and then fall through to the style property, which
      // is all that a font-face rule has in common with them.
      if (atom == DomAtom::SelectorText) return FoundText(value, handle_->GetSelectorText());
      [[fallthrough]];
    case Type::FontFace:
      if (atom == DomAtom::Style) {
        // Without a place for the value only the existence of the property is asked, so no
        // declaration object is made.
        if (!value) return EsGetResult::Found;
        // The declaration is kept in the rule's slot, so a property that a script sets on
        // rule.style is still there at the next read.
        if (auto* style = FromSlot<DomCSSStyleDeclaration>(*this, kStyleSlot)) return FoundDomObject(value, style);
        DomCSSStyleDeclaration* style = DomCSSStyleDeclaration::MakeForRule(*this, handle_);
        if (!IsOk(KeepInSlot(*this, kStyleSlot, style))) return EsGetResult::NoMemory;
        return FoundDomObject(value, style);
      }
      break;
    case Type::Charset:
      if (atom == DomAtom::Encoding)
        if (const auto* charset = rule ? rule->As<CssCharsetRule>() : nullptr)
          return FoundText(value, charset->encoding);
      break;
    case Type::Import: {
      const auto* import = rule ? rule->As<CssImportRule>() : nullptr;
      // An import rule that is gone still has an href, the empty string; charset and namespace
      // properties fall back to the ordinary lookup in that case.
      if (atom == DomAtom::Href) return FoundText(value, import ? WideView(import->href) : WideView());
      if (atom == DomAtom::Media) {
        DomMediaList* media = nullptr;
        if (!IsOk(DomMediaList::Get(*this, CssDomMediaList(handle_), media))) return EsGetResult::NoMemory;
        return FoundDomObject(value, media);
      }
      if (atom == DomAtom::StyleSheet) {
        HtmlElement* link = handle_->GetImportedSheetOwner();
        DomEnvironment* environment = GetEnvironment();
        DomNode* node = nullptr;
        // The sheet reads as null while the import has no LINK element or that element has no
        // style sheet yet.
        if (!link || !environment || !link->GetStyleSheet()) return FoundNull(value);
        if (!IsOk(environment->GetNodeObject(*link, node))) return EsGetResult::NoMemory;
        DomCSSStyleSheet* sheet = nullptr;
        // This rule is passed as the owner rule, so the imported sheet's ownerRule leads back here
        // if the sheet object is made now.
        if (!IsOk(DomCSSStyleSheet::GetForNode(*node, this, sheet))) return EsGetResult::NoMemory;
        return FoundDomObject(value, sheet);
      }
      break;
    }
    case Type::Namespace:
      if (const auto* name_space = rule ? rule->As<CssNamespaceRule>() : nullptr) {
        if (atom == DomAtom::NamespaceURI) return FoundText(value, name_space->name_space.uri);
        if (atom == DomAtom::Prefix) return FoundText(value, name_space->name_space.prefix);
      }
      break;
    default: break;
  }
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomCSSRule::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  using Type = CssRule::Type;
  const Type type = handle_->type();
  const bool styled = type == Type::Style || type == Type::Page;
  if (atom == DomAtom::CssText || (atom == DomAtom::SelectorText && styled)) {
    const WideString* text = AsString(value);
    if (!text) return EsPutResult::NeedString;
    // Once the rule is gone, a write is accepted and dropped without an exception.
    if (!handle_->rule()) return EsPutResult::Done;
    const CssDomResult outcome = atom == DomAtom::CssText ? handle_->SetText(*text) : handle_->SetSelectorText(*text);
    if (const auto code = ExceptionFor(outcome)) return PutThrowDomException(*code, value);
    return EsPutResult::Done;
  }
  // This mirrors the types tested in GetByAtom, and a property added there as read-only belongs
  // here too. A name that belongs to another type is not refused: href is read-only on an import
  // rule, but on a style rule the write goes to DomObject.
  const bool read_only =
      atom == DomAtom::Type || atom == DomAtom::ParentRule || atom == DomAtom::ParentStyleSheet ||
      (atom == DomAtom::Style && (styled || type == Type::FontFace)) ||
      (atom == DomAtom::Encoding && type == Type::Charset) ||
      ((atom == DomAtom::Href || atom == DomAtom::Media || atom == DomAtom::StyleSheet) && type == Type::Import) ||
      ((atom == DomAtom::NamespaceURI || atom == DomAtom::Prefix) && type == Type::Namespace);
  if (read_only) return ReadOnly(*this, value);
  return DomObject::PutByAtom(atom, value, access);
}

void DomCSSRule::GCTrace(EsHeap& heap) {
  // A rule uses its sheet for parentStyleSheet and for access checks, so the sheet must live as
  // long as the rule object is reachable.
  if (EsObject* sheet = parent_sheet_.GetEngineObject()) heap.Mark(sheet);
}

bool DomCSSMediaRule::IsA(DomKind kind) const { return kind == DomKind::CssMediaRule || DomCSSRule::IsA(kind); }

EsGetResult DomCSSMediaRule::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // Media and cssRules are handled before the base class, which knows neither for a media rule;
  // both objects are kept in this rule's own slots.
  if (atom == DomAtom::Media) {
    DomMediaList* media = nullptr;
    if (!IsOk(DomMediaList::Get(*this, CssDomMediaList(handle()), media))) return EsGetResult::NoMemory;
    return FoundDomObject(value, media);
  }
  if (atom == DomAtom::CssRules) {
    DomCSSRuleList* rules = nullptr;
    if (!IsOk(DomCSSRuleList::Get(*this, rules))) return EsGetResult::NoMemory;
    return FoundDomObject(value, rules);
  }
  return DomCSSRule::GetByAtom(atom, value, access);
}

EsPutResult DomCSSMediaRule::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Media || atom == DomAtom::CssRules) return ReadOnly(*this, value);
  return DomCSSRule::PutByAtom(atom, value, access);
}

DomResult<double> DomCSSMediaRule::insertRule(const DomCall& call, WideView rule, double index) {
  // A media rule has no address of its own, so the sheet that holds it decides, exactly as for the
  // sheet's own insertRule.
  if (!parent_sheet().MayReadRules(call.Caller())) return DomFailure::Failed();
  if (index < 0) return DomExceptionCode::IndexSize;
  if (const auto code = ExceptionFor(CssDomMediaRule(handle()).InsertRule(rule, RulePosition(index)))) return *code;
  return index;
}

DomResult<void> DomCSSMediaRule::deleteRule(const DomCall& call, double index) {
  if (!parent_sheet().MayReadRules(call.Caller())) return DomFailure::Failed();
  if (index < 0) return DomExceptionCode::IndexSize;
  if (const auto code = ExceptionFor(CssDomMediaRule(handle()).DeleteRule(RulePosition(index)))) return *code;
  return {};
}

// Rule lists.

Status DomCSSRuleList::Get(DomObject& owner, DomCSSRuleList*& list) {
  // The owner must be a style sheet or a media rule, because Length and GetRuleObject treat
  // whatever is not a media rule as a sheet.
  list = FromSlot<DomCSSRuleList>(owner, kRulesSlot);
  if (list) return STATUS_OK;
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  list = Bind(std::unique_ptr<DomCSSRuleList>(new DomCSSRuleList(owner)), *runtime,
              runtime->GetPrototype(DomPrototype::CssRuleList), "CSSRuleList");
  return KeepInSlot(owner, kRulesSlot, list);
}

bool DomCSSRuleList::IsA(DomKind kind) const { return kind == DomKind::CssRuleList || DomObject::IsA(kind); }

// The count is taken from the style object model at each call, so the list follows insertions and
// deletions. A sheet without an owner element has length 0.
size_t DomCSSRuleList::Length() const {
  if (auto* media = dynamic_cast<DomCSSMediaRule*>(&owner_)) return CssDomMediaRule(media->handle()).RuleCount();
  HtmlElement* element = static_cast<DomCSSStyleSheet&>(owner_).GetOwnerElement();
  return element ? CssDomStyleSheet(*element).RuleCount() : 0;
}

Status DomCSSRuleList::GetRuleObject(size_t index, DomObject*& rule) {
  rule = nullptr;
  Ref<CssRuleHandle> handle;
  DomCSSStyleSheet* sheet = nullptr;
  if (auto* media = dynamic_cast<DomCSSMediaRule*>(&owner_)) {
    handle = CssDomMediaRule(media->handle()).RuleAt(index);
    sheet = &media->parent_sheet();
  } else {
    sheet = &static_cast<DomCSSStyleSheet&>(owner_);
    if (HtmlElement* element = sheet->GetOwnerElement()) handle = CssDomStyleSheet(*element).RuleAt(index);
  }
  // No handle means no rule at that position; this is success with a null rule, which GetIndex and
  // item pass on as null.
  if (!handle) return STATUS_OK;
  // This must be read before the call below, which moves the handle away and sets its dom_object.
  const bool is_new = handle->dom_object == nullptr;
  RETURN_IF_ERROR(DomCSSRule::GetOrMake(std::move(handle), *sheet, rule));
  // Only an object made by this call is added, so reading the same position again does not
  // lengthen the vector. The entry keeps the rule object alive, with whatever a script has stored
  // on it, for as long as the list is.
  if (is_new) handed_out_.push_back(rule->GetEngineObject());
  return STATUS_OK;
}

EsGetResult DomCSSRuleList::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return FoundNumber(value, static_cast<double>(Length()));
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomCSSRuleList::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return ReadOnly(*this, value);
  return DomObject::PutByAtom(atom, value, access);
}

EsGetResult DomCSSRuleList::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  DomObject* rule = nullptr;
  if (!IsOk(GetRuleObject(index, rule))) return EsGetResult::NoMemory;
  return rule ? FoundDomObject(value, rule) : FoundNull(value);
}

void DomCSSRuleList::GCTrace(EsHeap& heap) {
  if (EsObject* owner = owner_.GetEngineObject()) heap.Mark(owner);
  // The handles' back pointers do not keep rule objects alive; these marks do.
  for (EsObject* rule : handed_out_) heap.Mark(rule);
}

DomResult<DomObject*> DomCSSRuleList::item(double index) {
  DomObject* rule = nullptr;
  if (const std::optional<size_t> position = WholeIndex(index))
    DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(GetRuleObject(*position, rule)));
  return rule;
}

// Media lists.

Status DomMediaList::Get(DomObject& owner, CssDomMediaList media, DomMediaList*& list) {
  // The media argument is used only when the list is made; an existing list keeps the one it was
  // given first.
  list = FromSlot<DomMediaList>(owner, kMediaSlot);
  if (list) return STATUS_OK;
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  list = Bind(std::unique_ptr<DomMediaList>(new DomMediaList(owner, std::move(media))), *runtime,
              runtime->GetPrototype(DomPrototype::MediaList), "MediaList");
  return KeepInSlot(owner, kMediaSlot, list);
}

bool DomMediaList::IsA(DomKind kind) const { return kind == DomKind::MediaList || DomObject::IsA(kind); }

EsGetResult DomMediaList::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return FoundNumber(value, static_cast<double>(media_.Length()));
  if (atom == DomAtom::MediaText) return FoundText(value, media_.GetText());
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomMediaList::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return ReadOnly(*this, value);
  if (atom != DomAtom::MediaText) return DomObject::PutByAtom(atom, value, access);
  const WideString* text = AsString(value);
  if (!text) return EsPutResult::NeedString;
  // Only a syntax error throws; other outcomes, such as a list that cannot be modified, pass as
  // done.
  if (media_.SetText(*text) == CssDomResult::SyntaxError) return PutThrowDomException(DomExceptionCode::Syntax, value);
  return EsPutResult::Done;
}

EsGetResult DomMediaList::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  // A position without a medium reads as null.
  const std::optional<WideString> medium = media_.Item(index);
  return medium ? FoundText(value, *medium) : FoundNull(value);
}

void DomMediaList::GCTrace(EsHeap& heap) {
  // The owner's slot holds this list and the list marks the owner, so neither is collected while
  // the other is reachable.
  if (EsObject* owner = owner_.GetEngineObject()) heap.Mark(owner);
}

DomResult<void> DomMediaList::appendMedium(WideView medium) {
  // As with mediaText, a list that cannot be modified is left alone without an exception.
  if (media_.Append(medium) == CssDomResult::InvalidMedium) return DomExceptionCode::InvalidCharacter;
  return {};
}

DomResult<void> DomMediaList::deleteMedium(WideView medium) {
  const CssDomResult outcome = media_.Delete(medium);
  // Here NotModifiable does throw, as NotFound, unlike in ExceptionFor, which drops it.
  if (outcome == CssDomResult::NotFound || outcome == CssDomResult::NotModifiable) return DomExceptionCode::NotFound;
  return {};
}

DomResult<std::optional<WideString>> DomMediaList::item(double index) {
  const std::optional<size_t> position = WholeIndex(index);
  return position ? media_.Item(*position) : std::nullopt;
}

// The document's list of sheets.

Status DomStyleSheetList::Get(DomDocument& document, DomStyleSheetList*& list) {
  list = FromSlot<DomStyleSheetList>(document, kStyleSheetsSlot);
  if (list) return STATUS_OK;
  DomRuntime* runtime = document.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  // The list stores no sheets itself. It reads a collection of the elements that own sheets, which
  // has a document slot of its own and is made first because the list's constructor needs it.
  DomHTMLCollection* owners = nullptr;
  RETURN_IF_ERROR(
      DomHTMLCollection::Make(document, kStyleSheetOwnersSlot, &document, CollectionKind::StyleSheetOwners, owners));
  list = Bind(std::unique_ptr<DomStyleSheetList>(new DomStyleSheetList(document, *owners)), *runtime,
              runtime->GetPrototype(DomPrototype::StyleSheetList), "StyleSheetList");
  return KeepInSlot(document, kStyleSheetsSlot, list);
}

bool DomStyleSheetList::IsA(DomKind kind) const { return kind == DomKind::StyleSheetList || DomObject::IsA(kind); }

EsGetResult DomStyleSheetList::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return FoundNumber(value, static_cast<double>(owners_.Length()));
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomStyleSheetList::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return ReadOnly(*this, value);
  return DomObject::PutByAtom(atom, value, access);
}

// Goes from position to owner element, to its node, to the sheet in that node's slot. A position
// past the end leaves the sheet null with STATUS_OK, and the owner rule is null because these
// sheets are reached through the document, not through an @import.
Status DomStyleSheetList::SheetAt(size_t index, DomCSSStyleSheet*& sheet) {
  sheet = nullptr;
  HtmlElement* owner = owners_.Item(index);
  if (!owner) return STATUS_OK;
  DomNode* node = nullptr;
  RETURN_IF_ERROR(document_.NodeForElement(*owner, node));
  return DomCSSStyleSheet::GetForNode(*node, nullptr, sheet);
}

EsGetResult DomStyleSheetList::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  DomCSSStyleSheet* sheet = nullptr;
  if (!IsOk(SheetAt(index, sheet))) return EsGetResult::NoMemory;
  return sheet ? FoundDomObject(value, sheet) : FoundNull(value);
}

void DomStyleSheetList::GCTrace(EsHeap& heap) {
  if (EsObject* document = document_.GetEngineObject()) heap.Mark(document);
  // The collection is used through a reference at each read, so it is marked along with the
  // document.
  if (EsObject* owners = owners_.GetEngineObject()) heap.Mark(owners);
}

DomResult<DomObject*> DomStyleSheetList::item(double index) {
  DomCSSStyleSheet* sheet = nullptr;
  if (const std::optional<size_t> position = WholeIndex(index))
    DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(SheetAt(*position, sheet)));
  // The cast gives the result the DomObject pointer type that the binding returns; a null sheet
  // stays null.
  return static_cast<DomObject*>(sheet);
}

// Supplies the script methods of the prototypes in this group, and an empty set for the others.
// The insertRule and deleteRule entries are bound as Unchecked because those methods call
// MayReadRules themselves, so another method bound this way needs its own check.
DomPrototypeMethods DomCssPrototypeMethods(DomPrototype prototype) {
  static constexpr DomMethod kStyleSheetMethods[] = {
      DomBind<&DomCSSStyleSheet::deleteRule, "n-", "n", DomOrigin::Unchecked>("deleteRule"),
      DomBind<&DomCSSStyleSheet::insertRule, "sn-", "sn", DomOrigin::Unchecked>("insertRule")};
  static constexpr DomMethod kRuleListMethods[] = {DomBind<&DomCSSRuleList::item, "n", "n">("item")};
  static constexpr DomMethod kMediaRuleMethods[] = {
      DomBind<&DomCSSMediaRule::insertRule, "sn", "sn", DomOrigin::Unchecked>("insertRule"),
      DomBind<&DomCSSMediaRule::deleteRule, "n", "n", DomOrigin::Unchecked>("deleteRule")};
  static constexpr DomMethod kSheetListMethods[] = {DomBind<&DomStyleSheetList::item, "n-", "n">("item")};
  static constexpr DomMethod kMediaListMethods[] = {DomBind<&DomMediaList::appendMedium, "s-", "s">("appendMedium"),
                                                    DomBind<&DomMediaList::deleteMedium, "s-", "s">("deleteMedium"),
                                                    DomBind<&DomMediaList::item, "n-", "n">("item")};
  switch (prototype) {
    case DomPrototype::CssStyleSheet: return {kStyleSheetMethods, {}};
    case DomPrototype::CssRuleList: return {kRuleListMethods, {}};
    case DomPrototype::CssMediaRule: return {kMediaRuleMethods, {}};
    case DomPrototype::StyleSheetList: return {kSheetListMethods, {}};
    case DomPrototype::MediaList: return {kMediaListMethods, {}};
    default: return {};
  }
}

}  // namespace torvi
