#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/containers/ref.h"
#include "style/css_property.h"
#include "style/css_value.h"

namespace torvi {

class DocumentProfile;

/// Whose style a declaration is (CSS 2.1 §6.4).
enum class StyleOrigin : uint8_t { Browser, User, Author };

/// One property with its value. Shorthands are expanded when they are parsed.
struct CssDeclaration {
  CssProperty property;
  CssValue value;
  bool important = false;
  /// Set by the cascade.
  StyleOrigin origin = StyleOrigin::Author;

  friend bool operator==(const CssDeclaration&, const CssDeclaration&) = default;
};

/// The declarations of a rule or a style attribute, at most one for each property.
class CssDeclarationList : public RefCounted<CssDeclarationList> {
 public:
  /// Parses a style attribute, in the document's mode and against its base address. Null when nothing in it is valid.
  static Ref<CssDeclarationList> Parse(WideView text, DocumentProfile& profile);

  CssDeclarationList() = default;
  /// Of the declarations of one property the last is kept, an important one before any other.
  explicit CssDeclarationList(std::span<const CssDeclaration> declarations);

  Ref<CssDeclarationList> Clone() const;

  std::span<const CssDeclaration> declarations() const { return declarations_; }
  const CssDeclaration* Find(CssProperty property) const;
  /// Replaces the property's declaration, important or not.
  void Set(CssDeclaration declaration);
  bool Remove(CssProperty property);
  void Clear() { declarations_.clear(); }

  /// The text of a property's value, a shorthand's being composed from its longhands; empty when it is not declared.
  WideString GetValueText(CssProperty property) const;
  /// "name: value; name: value".
  WideString ToText() const;

 private:
  std::vector<CssDeclaration> declarations_;
};

}  // namespace torvi
