// The script view of a document's style sheets: the list of them, each sheet with its rules, the rules themselves
// and the media lists of sheets and @media rules. The rules live in the style sheets; these objects only look.
#pragma once

#include <vector>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "style/object_model/css_dom_media_list.h"
#include "style/object_model/css_dom_style_sheet.h"
#include "style/object_model/css_rule_handle.h"

namespace torvi {

class DomDocument;
class DomHTMLCollection;
class DomNode;

/// The sheet of one owner: a LINK, a STYLE, an SVG style element or an xml-stylesheet instruction, or the hidden
/// LINK through which an @import rule loaded its sheet.
class DomCSSStyleSheet final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::CssStyleSheet;

  /// The node's sheet, kept in its private slot and made on first use; null when the node owns no sheet.
  static Status GetForNode(DomNode& node, DomObject* owner_rule, DomCSSStyleSheet*& sheet);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  HtmlElement* GetOwnerElement() const;
  /// Whether the caller may see the rules: a sheet that was loaded from elsewhere keeps them to its own origin.
  bool MayReadRules(DomRuntime* caller) const;

  /// The index at which the rule went in.
  DomResult<double> insertRule(const DomCall& call, WideView rule, double index);
  DomResult<void> deleteRule(const DomCall& call, double index);

 private:
  DomCSSStyleSheet(DomNode& owner, DomObject* owner_rule) : owner_(owner), owner_rule_(owner_rule) {}

  DomNode& owner_;
  DomObject* owner_rule_;
};

/// A rule of any type but @media.
class DomCSSRule : public DomObject {
 public:
  /// The rule's object, made with `sheet` as its parent when it has none yet.
  static Status GetOrMake(Ref<CssRuleHandle> handle, DomCSSStyleSheet& sheet, DomObject*& rule);
  /// The object of a rule that is reached without its sheet, through the sheet's owner element.
  static Status GetOrMake(Ref<CssRuleHandle> handle, DomEnvironment& environment, DomObject*& rule);
  /// "CSSStyleRule" and so on; empty for an unknown type.
  static std::string_view ClassName(CssRule::Type type);
  /// UNKNOWN_RULE to NAMESPACE_RULE, on the prototype and its constructor. Raises its failure.
  static void AddConstants(DomObject& object);

  ~DomCSSRule() override;
  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  const Ref<CssRuleHandle>& handle() const { return handle_; }
  DomCSSStyleSheet& parent_sheet() const { return parent_sheet_; }

 protected:
  DomCSSRule(Ref<CssRuleHandle> handle, DomCSSStyleSheet& parent_sheet);

 private:
  Ref<CssRuleHandle> handle_;
  DomCSSStyleSheet& parent_sheet_;
};

class DomCSSMediaRule final : public DomCSSRule {
 public:
  static constexpr DomKind kKind = DomKind::CssMediaRule;

  DomCSSMediaRule(Ref<CssRuleHandle> handle, DomCSSStyleSheet& parent_sheet)
      : DomCSSRule(std::move(handle), parent_sheet) {}

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  DomResult<double> insertRule(const DomCall& call, WideView rule, double index);
  DomResult<void> deleteRule(const DomCall& call, double index);
};

/// The rules of a sheet or of an @media rule. The rule objects that it has handed out live as long as it does.
class DomCSSRuleList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::CssRuleList;

  /// The list that `owner`, a sheet or a media rule, keeps in its private slot.
  static Status Get(DomObject& owner, DomCSSRuleList*& list);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  size_t Length() const;
  /// Null out of range.
  Status GetRuleObject(size_t index, DomObject*& rule);

  DomResult<DomObject*> item(double index);

 private:
  explicit DomCSSRuleList(DomObject& owner) : owner_(owner) {}

  DomObject& owner_;
  std::vector<EsObject*> handed_out_;
};

/// The media of a sheet's owner or of an @media rule.
class DomMediaList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::MediaList;

  /// The list that `owner` keeps in its private slot.
  static Status Get(DomObject& owner, CssDomMediaList media, DomMediaList*& list);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  DomResult<void> appendMedium(WideView medium);
  DomResult<void> deleteMedium(WideView medium);
  DomResult<std::optional<WideString>> item(double index);

 private:
  DomMediaList(DomObject& owner, CssDomMediaList media) : owner_(owner), media_(std::move(media)) {}

  DomObject& owner_;
  CssDomMediaList media_;
};

/// document.styleSheets: the sheets of the owners in the document, in document order.
class DomStyleSheetList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::StyleSheetList;

  /// The list that the document keeps in its private slot.
  static Status Get(DomDocument& document, DomStyleSheetList*& list);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  DomResult<DomObject*> item(double index);

 private:
  /// Null out of range.
  Status SheetAt(size_t index, DomCSSStyleSheet*& sheet);

  DomStyleSheetList(DomDocument& document, DomHTMLCollection& owners) : document_(document), owners_(owners) {}

  DomDocument& document_;
  DomHTMLCollection& owners_;
};

/// The methods of the prototypes of these classes.
DomPrototypeMethods DomCssPrototypeMethods(DomPrototype prototype);

}  // namespace torvi
