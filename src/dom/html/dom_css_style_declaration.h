// The script view of one list of CSS declarations: an element's own style, or its computed or current style.
#pragma once

#include <memory>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "style/object_model/css_dom_declaration.h"

namespace torvi {

class DomElement;

class DomCSSStyleDeclaration final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::CssStyleDeclaration;
  enum class Type { Inline = 0, Rule = 1, Computed = 2, Current = 3 };

  /// Null when memory runs out or the element object has no tree element.
  static DomCSSStyleDeclaration* Make(DomElement& owner, Type type, WideView pseudo = {});
  /// Over the declarations of a style, page or font-face rule, whose object `rule` is.
  static DomCSSStyleDeclaration* MakeForRule(DomObject& rule, Ref<CssRuleHandle> handle);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  DomResult<WideString> getPropertyValue(WideView name);
  /// Values as objects are not offered; the refusal comes before any look at the call.
  static DomResult<void> getPropertyCSSValue();
  DomResult<WideString> getPropertyPriority(WideView name);
  DomResult<void> setProperty(const DomCall& call, WideView name, WideView value, WideView priority);
  DomResult<WideString> removeProperty(const DomCall& call, WideView name);
  DomResult<WideString> item(double index);

 private:
  DomCSSStyleDeclaration(DomElement* owner, DomObject* keeper, Type type, CssDomDeclaration declaration)
      : owner_(owner), keeper_(keeper), type_(type), declaration_(std::move(declaration)) {}
  DomCSSStyleDeclaration(DomObject& rule, CssDomDeclaration declaration)
      : owner_(nullptr), keeper_(&rule), type_(Type::Rule), declaration_(std::move(declaration)) {}

  bool IsReadOnly() const { return type_ == Type::Computed || type_ == Type::Current; }
  WideString ItemText(uint32_t index) const { return IsReadOnly() ? WideString() : declaration_.Item(index); }
  EsPutResult PutPixelOrPos(DomAtom atom, CssProperty property, EsExportedValue& value);
  /// Runs `edit` on the declarations. An inline style whose element has DOMAttrModified listeners then tells them
  /// how its style attribute changed.
  [[nodiscard]] Status ChangeDeclarations(DomRuntime* caller, auto edit);

  /// The element of an inline style; null for the others.
  DomElement* owner_;
  /// What the declarations belong to, which lives as long as they are used.
  DomObject* keeper_;
  Type type_;
  CssDomDeclaration declaration_;
};

/// The methods of the style object's prototype.
DomPrototypeMethods DomStylePrototypeMethods(DomPrototype prototype);

}  // namespace torvi
