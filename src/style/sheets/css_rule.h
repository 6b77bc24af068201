#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/containers/weak.h"
#include "style/css_declaration.h"
#include "style/media_query_list.h"
#include "style/selectors/selector.h"

namespace torvi {

class CssMediaRule;
class CssRuleHandle;

/// A rule of a style sheet.
class CssRule : public WeakTarget {
 public:
  /// Scripts see these numbers.
  enum class Type : uint8_t { Unknown, Style, Charset, Import, Media, FontFace, Page, Namespace };

  virtual ~CssRule() = default;

  virtual Type type() const = 0;
  virtual WideString ToText() const = 0;
  /// Null for the kinds of rule that have none.
  virtual CssDeclarationList* GetDeclarations() { return nullptr; }

  template <class Rule>
  const Rule* As() const {
    return type() == Rule::kType ? static_cast<const Rule*>(this) : nullptr;
  }
  template <class Rule>
  Rule* As() {
    return type() == Rule::kType ? static_cast<Rule*>(this) : nullptr;
  }

  CssMediaRule* parent = nullptr;
  /// Set while a script holds the rule.
  CssRuleHandle* handle = nullptr;
};

using CssRuleList = std::vector<std::unique_ptr<CssRule>>;

/// Gives a class of rule its type.
template <CssRule::Type kRuleType>
class TypedCssRule : public CssRule {
 public:
  static constexpr Type kType = kRuleType;
  Type type() const final { return kType; }
};

/// Selectors with their declarations.
class CssStyleRule : public TypedCssRule<CssRule::Type::Style> {
 public:
  WideString ToText() const override;
  CssDeclarationList* GetDeclarations() override { return &declarations; }
  WideString GetSelectorText() const;

  std::vector<Selector> selectors;
  CssDeclarationList declarations;
};

/// @charset. The text was decoded before it was parsed, so the rule only remembers the name.
class CssCharsetRule : public TypedCssRule<CssRule::Type::Charset> {
 public:
  WideString ToText() const override;

  WideString encoding;
};

/// @import.
class CssImportRule : public TypedCssRule<CssRule::Type::Import> {
 public:
  WideString ToText() const override;

  /// As written.
  WideString href;
  MediaQueryList media;
  /// The child of the sheet's owner that loads it, for comparing only: it may have been removed.
  const HtmlElement* link = nullptr;
};

/// @media.
class CssMediaRule : public TypedCssRule<CssRule::Type::Media> {
 public:
  WideString ToText() const override;

  MediaQueryList media;
  CssRuleList rules;
};

/// @font-face.
class CssFontFaceRule : public TypedCssRule<CssRule::Type::FontFace> {
 public:
  WideString ToText() const override;
  CssDeclarationList* GetDeclarations() override { return &declarations; }

  CssDeclarationList declarations;
};

/// @page.
class CssPageRule : public TypedCssRule<CssRule::Type::Page> {
 public:
  WideString ToText() const override;
  CssDeclarationList* GetDeclarations() override { return &declarations; }

  /// Such as "cover:first"; may be empty.
  WideString selector;
  CssDeclarationList declarations;
};

/// @namespace.
class CssNamespaceRule : public TypedCssRule<CssRule::Type::Namespace> {
 public:
  WideString ToText() const override;

  CssNamespace name_space;
};

}  // namespace torvi
