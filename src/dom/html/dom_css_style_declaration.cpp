/*
 * Lets scripts read and change one list of CSS declarations through a CssDomDeclaration, which
 * holds the values. Make and MakeForRule choose the kind of list, and type_ then decides what may
 * be written: computed and current styles are read-only, inline and rule styles are not. Property
 * reads and writes arrive as atoms at GetByAtom and PutByAtom, while the bound methods take
 * property names as text. Script edits by property name run through ChangeDeclarations, which
 * compares the style attribute before and after so that mutation listeners hear of real changes
 * only.
 */
#include "dom/html/dom_css_style_declaration.h"

#include <cmath>
#include <cstdint>

#include "document/tree/attribute_access.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/node_values.h"
#include "foundation/numbers/double_conversion.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

// None makes an origin check.
using Style = DomCSSStyleDeclaration;
constexpr DomMethod kStyleMethods[] = {
    DomBind<&Style::getPropertyValue, "s-", "s", DomOrigin::Unchecked>("getPropertyValue"),
    DomBind<&Style::getPropertyCSSValue, "s-", "", DomOrigin::Unchecked>("getPropertyCSSValue"),
    DomBind<&Style::getPropertyPriority, "s-", "s", DomOrigin::Unchecked>("getPropertyPriority"),
    DomBind<&Style::setProperty, "sss-", "sss", DomOrigin::Unchecked>("setProperty"),
    DomBind<&Style::removeProperty, "s-", "s", DomOrigin::Unchecked>("removeProperty"),
    DomBind<&Style::item, "n-", "n", DomOrigin::Unchecked>("item"),
};

/// The names that read a length of the declarations as a number: in whole pixels, or in the length's own unit.
enum class NumberForm { None, Pixels, Position };

// The pixel and pos names of a side or size stand for the same CSS property and part ways only
// here. None also covers atoms that are no style property, so callers look the property up first.
NumberForm NumberFormOf(DomAtom atom) {
  switch (atom) {
    case DomAtom::PixelTop:
    case DomAtom::PixelLeft:
    case DomAtom::PixelRight:
    case DomAtom::PixelBottom:
    case DomAtom::PixelWidth:
    case DomAtom::PixelHeight: return NumberForm::Pixels;
    case DomAtom::PosTop:
    case DomAtom::PosLeft:
    case DomAtom::PosRight:
    case DomAtom::PosBottom:
    case DomAtom::PosWidth:
    case DomAtom::PosHeight: return NumberForm::Position;
    default: return NumberForm::None;
  }
}

constexpr WideView kStyleAttribute = u"style";

}  // namespace

// Gives null before anything is made when the element object has no tree element or no runtime.
// The pseudo-element matters to a computed style only.
DomCSSStyleDeclaration* DomCSSStyleDeclaration::Make(DomElement& owner, Type type, WideView pseudo) {
  HtmlElement* element = owner.GetTreeElement();
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!element || !runtime) return nullptr;
  DomEnvironment* environment = owner.GetEnvironment();
  // The last branch takes every type other than Computed and Current, so a rule's style has to
  // come through MakeForRule instead.
  CssDomDeclaration declaration = type == Type::Computed
                                      ? CssDomDeclaration::MakeComputed(*element, environment, pseudo)
                                  : type == Type::Current ? CssDomDeclaration::MakeCurrent(*element, environment)
                                                          : CssDomDeclaration::MakeInline(*element, environment);
  // The element is passed both as owner and as keeper, for computed and current styles too. Code
  // that means an inline style must therefore test type_ as well as owner_.
  return Bind(
      std::unique_ptr<DomCSSStyleDeclaration>(new DomCSSStyleDeclaration(&owner, &owner, type, std::move(declaration))),
      *runtime, runtime->GetPrototype(DomPrototype::CssStyleDeclaration), "CSSStyleDeclaration");
}

// There is no owner element here, so edits reach the rule's declarations directly and no attribute
// listeners are told. The rule's object is the keeper, and the handle is moved into the
// declarations.
DomCSSStyleDeclaration* DomCSSStyleDeclaration::MakeForRule(DomObject& rule, Ref<CssRuleHandle> handle) {
  DomRuntime* runtime = rule.GetDomRuntime();
  if (!runtime) return nullptr;
  return Bind(std::unique_ptr<DomCSSStyleDeclaration>(
                  new DomCSSStyleDeclaration(rule, CssDomDeclaration::MakeForRule(std::move(handle)))),
              *runtime, runtime->GetPrototype(DomPrototype::CssStyleDeclaration), "CSSStyleDeclaration");
}

// A null value asks only whether the name exists, so the costlier branches answer Found before
// they work out any text. cssText and length are matched ahead of the CSS properties, and what is
// neither goes to the base class.
EsGetResult DomCSSStyleDeclaration::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::CssText: {
      if (!value) return EsGetResult::Found;
      // Computed and current styles do not list their declarations: cssText is empty, length is 0
      // and item gives empty text, though each property can still be read by name.
      if (IsReadOnly()) return FoundText(value, {});
      // An element's own style reads back as its attribute stands, as the author wrote it.
      if (HtmlElement* element = type_ == Type::Inline && owner_ ? owner_->GetTreeElement() : nullptr)
        return FoundText(value, DomGetAttribute(*element, kStyleAttribute, std::nullopt).value_or(WideString()));
      return FoundText(value, declaration_.GetCssText());
    }
    case DomAtom::Length: return FoundNumber(value, IsReadOnly() ? 0 : static_cast<double>(declaration_.Length()));
    default: break;
  }
  if (const std::optional<CssProperty> property = DomAtomGetCssProperty(atom)) {
    if (!value) return EsGetResult::Found;
    switch (NumberFormOf(atom)) {
      case NumberForm::Pixels: return FoundNumber(value, declaration_.GetPixelValue(*property));
      case NumberForm::Position: return FoundNumber(value, declaration_.GetPosValue(*property));
      case NumberForm::None: return FoundText(value, declaration_.GetPropertyValue(*property));
    }
  }
  return DomObject::GetByAtom(atom, value, access);
}

// The type is checked before the read-only test, so a string given to a computed style is first
// sent back for conversion to a number and raises only after that.
EsPutResult DomCSSStyleDeclaration::PutPixelOrPos(DomAtom atom, CssProperty property, EsExportedValue& value) {
  const double* number = std::get_if<double>(&value);
  if (!number) return EsPutResult::NeedNumber;
  if (IsReadOnly()) return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  // Pixel names round down to whole pixels, pos names keep the fraction: 10.7 is stored as 10
  // through pixelLeft and as 10.7 through posLeft, and -0.5 becomes -1 through pixelLeft.
  const bool pixels = NumberFormOf(atom) == NumberForm::Pixels;
  const WideString text = FromLatin1(DoubleToExponentText(pixels ? std::floor(*number) : *number));
  (void)(pixels ? declaration_.SetPixelValue(property, text) : declaration_.SetPosValue(property, text));
  return EsPutResult::Done;
}

// Without an inline style whose element has listeners, only the edit runs and the answer is
// STATUS_OK. The edit's own status is dropped, so a failure returned from here comes from firing
// the event.
template <typename Edit>
Status DomCSSStyleDeclaration::ChangeDeclarations(DomRuntime* caller, Edit edit) {
  HtmlElement* element = type_ == Type::Inline && owner_ ? owner_->GetTreeElement() : nullptr;
  const bool listeners = element && owner_->HasAttrModifiedListeners();
  std::optional<WideString> previous;
  // Has to be read before the edit, since the attribute afterwards shows the new declarations.
  if (listeners) previous = DomGetAttribute(*element, kStyleAttribute, std::nullopt);
  (void)edit();
  if (!listeners) return STATUS_OK;
  const std::optional<WideString> next = DomGetAttribute(*element, kStyleAttribute, std::nullopt);
  // An edit that left the attribute's text alone fires nothing. A missing attribute and an empty
  // one compare as different, so the first appearance of the attribute counts as a change.
  if (previous == next) return STATUS_OK;
  EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  return owner_->FireAttrModifiedByName(thread, kStyleAttribute, std::nullopt, previous, next);
}

// The order of the tests matters: length raises for every kind of style, unknown names go to the
// base class, and pixel and pos names leave before the string check because they take numbers.
EsPutResult DomCSSStyleDeclaration::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  const std::optional<CssProperty> property = DomAtomGetCssProperty(atom);
  if (atom != DomAtom::CssText && !property) return DomObject::PutByAtom(atom, value, access);
  if (property && NumberFormOf(atom) != NumberForm::None) return PutPixelOrPos(atom, *property, value);
  const WideString* text = AsString(value);
  if (!text) return EsPutResult::NeedString;
  if (atom == DomAtom::CssText) {
    // Setting cssText on a read-only style is ignored without an error, while setting a single
    // property on it raises.
    if (IsReadOnly()) return EsPutResult::Done;
    if (!owner_) {
      // A rule's text that does not parse leaves the rule as it was.
      (void)declaration_.SetCssText(*text);
      return EsPutResult::Done;
    }
    // An element that has left its document changes nothing.
    const Status status = owner_->SetOrRemoveAttribute(u"style", std::nullopt, WideView(*text), DomCallerOf(access));
    return DomOnlyMemory(status, DomPassOver::NothingToDo).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
  }
  if (IsReadOnly()) return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  // A value that does not parse changes nothing, and is no error to the script.
  const Status status =
      ChangeDeclarations(DomCallerOf(access), [&] { return declaration_.SetPropertyValue(*property, *text); });
  return DomOnlyMemory(status, DomPassOver::Notification).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
}

// The index is not checked against the length here; ItemText passes it on to the declarations, or
// gives empty text for a read-only style.
EsGetResult DomCSSStyleDeclaration::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  return FoundText(value, ItemText(index));
}

// owner_ and keeper_ are plain pointers. Marking the keeper's engine object keeps the element or
// rule alive while a script holds nothing but the style.
void DomCSSStyleDeclaration::GCTrace(EsHeap& heap) {
  if (keeper_)
    if (EsObject* keeper = keeper_->GetEngineObject()) heap.Mark(keeper);
}

DomResult<WideString> DomCSSStyleDeclaration::getPropertyValue(WideView name) {
  return declaration_.GetPropertyValue(name);
}

DomResult<WideString> DomCSSStyleDeclaration::getPropertyPriority(WideView name) {
  return declaration_.GetPropertyPriority(name);
}

// ChangeDeclarations fails only as the listeners of the change are told.
DomResult<void> DomCSSStyleDeclaration::setProperty(const DomCall& call, WideView name, WideView value,
                                                    WideView priority) {
  if (IsReadOnly()) return DomExceptionCode::NoModificationAllowed;
  // An unknown name or a value that does not parse changes nothing, and is no error to the script.
  const Status status =
      ChangeDeclarations(call.Caller(), [&] { return declaration_.SetProperty(name, value, priority); });
  return DomOnlyMemory(status, DomPassOver::Notification);
}

// The edit fills the removed text through a reference, and it is handed back once the listeners
// have been told. If telling them runs out of memory the script gets the failure, though the
// declaration has already been edited.
DomResult<WideString> DomCSSStyleDeclaration::removeProperty(const DomCall& call, WideView name) {
  if (IsReadOnly()) return DomExceptionCode::NoModificationAllowed;
  WideString removed;
  const Status status = ChangeDeclarations(call.Caller(), [&] { return declaration_.RemoveProperty(name, removed); });
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::Notification));
  return removed;
}

DomResult<void> DomCSSStyleDeclaration::getPropertyCSSValue() {
  return DomFailure::CallerException(DomExceptionCode::NotSupported);
}

// The range is tested before the cast, because converting a double outside uint32_t is undefined.
// So -1, 1.5, 4294967296 and NaN all give empty text, while 2 reads the third declaration.
DomResult<WideString> DomCSSStyleDeclaration::item(double index) {
  const bool whole = index >= 0 && index <= UINT32_MAX && std::floor(index) == index;
  return whole ? ItemText(static_cast<uint32_t>(index)) : WideString();
}

DomPrototypeMethods DomStylePrototypeMethods(DomPrototype prototype) {
  if (prototype == DomPrototype::CssStyleDeclaration) return {.methods = kStyleMethods};
  return {};
}

}  // namespace torvi
