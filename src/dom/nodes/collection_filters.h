// What decides membership in a live collection. A collection stores no members: it walks its root's subtree and
// asks its filter about each element.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;
class LogicalDocument;

/// The verdict on one element: whether it is a member, and whether the walk goes on into its children.
struct FilterVerdict {
  bool include = false;
  bool descend = true;
};

enum class FilterClass : uint8_t { Type = 0, Name = 1, RepetitionBlock = 2, Label = 3, TagName = 4, ClassName = 5 };

class DomCollectionFilter {
 public:
  virtual ~DomCollectionFilter() = default;
  /// `document` is the logical document of the collection's document when that is the one shown, else null.
  virtual FilterVerdict Visit(const HtmlElement& element, LogicalDocument* document) const = 0;
  virtual std::unique_ptr<DomCollectionFilter> Clone() const = 0;
  virtual FilterClass GetClass() const = 0;
  /// True when no element can match. Only name filters chained under other name filters can know that.
  virtual bool Contradicts(const DomCollectionFilter* /*other*/) const { return false; }
  /// The text that a name filter looks for.
  virtual std::optional<WideView> GetName() const { return std::nullopt; }
  /// Whether Visit may answer descend = false, which backward walks and named lookups must correct for.
  virtual bool MayStopDescent() const { return false; }
};

/// The fixed membership rules of the collections that documents, elements, forms and tables offer. The numbers are
/// those the owners pass.
enum class CollectionKind : uint8_t {
  All = 0,
  AllElements = 1,
  Children = 2,
  ChildNodes = 3,
  Options = 4,
  SelectedOptions = 5,
  Images = 6,
  FormElements = 7,
  Applets = 8,
  Links = 9,
  Forms = 10,
  Anchors = 11,
  DocumentNamed = 12,
  Embeds = 13,
  Plugins = 14,
  Areas = 15,
  Rows = 16,
  Cells = 17,
  TBodies = 18,
  WindowNamed = 19,
  Scripts = 20,
  FormAllControls = 21,
  StyleSheetOwners = 22,
};

class DomTypeFilter final : public DomCollectionFilter {
 public:
  explicit DomTypeFilter(CollectionKind kind) : kind_(kind) {}
  FilterVerdict Visit(const HtmlElement& element, LogicalDocument* document) const override;
  std::unique_ptr<DomCollectionFilter> Clone() const override { return std::make_unique<DomTypeFilter>(kind_); }
  FilterClass GetClass() const override { return FilterClass::Type; }
  bool MayStopDescent() const override;
  CollectionKind kind() const { return kind_; }

 private:
  CollectionKind kind_;
};

/// Which attributes of an element a name is compared with.
struct NameMatch {
  bool name = false;
  bool id = false;
};

/// Members of the base whose name attribute or id equals a text exactly.
class DomNameFilter final : public DomCollectionFilter {
 public:
  DomNameFilter(const DomCollectionFilter* base, WideView name, NameMatch match);
  FilterVerdict Visit(const HtmlElement& element, LogicalDocument* document) const override;
  std::unique_ptr<DomCollectionFilter> Clone() const override;
  FilterClass GetClass() const override { return FilterClass::Name; }
  bool Contradicts(const DomCollectionFilter* other) const override;
  std::optional<WideView> GetName() const override { return name_; }
  bool MayStopDescent() const override { return base_ && base_->MayStopDescent(); }

 private:
  std::unique_ptr<DomCollectionFilter> base_;
  WideString name_;
  NameMatch match_;
};

/// What a tag name is held against: the name with its prefix (getElementsByTagName) or without (the NS form).
enum class TagNameForm : bool { Local, Qualified };

/// Elements of a tag name, and of a namespace unless any is asked for.
class DomTagNameFilter final : public DomCollectionFilter {
 public:
  /// "*" for either means any. A null or empty namespace matches elements without one.
  DomTagNameFilter(const DomCollectionFilter* base, std::optional<WideView> ns, std::optional<WideView> local_name,
                   bool exact_case, TagNameForm form = TagNameForm::Local);
  FilterVerdict Visit(const HtmlElement& element, LogicalDocument* document) const override;
  std::unique_ptr<DomCollectionFilter> Clone() const override;
  FilterClass GetClass() const override { return FilterClass::TagName; }
  bool MayStopDescent() const override { return base_ && base_->MayStopDescent(); }

 private:
  DomTagNameFilter(const DomTagNameFilter& other);

  std::unique_ptr<DomCollectionFilter> base_;
  std::optional<WideString> ns_;
  std::optional<WideString> local_name_;
  bool any_namespace_;
  bool any_name_;
  bool exact_case_;
  TagNameForm form_;
};

/// Elements whose class attribute holds every one of a list of names.
class DomClassNameFilter final : public DomCollectionFilter {
 public:
  explicit DomClassNameFilter(std::vector<WideString> names) : names_(std::move(names)) {}
  FilterVerdict Visit(const HtmlElement& element, LogicalDocument* document) const override;
  std::unique_ptr<DomCollectionFilter> Clone() const override { return std::make_unique<DomClassNameFilter>(names_); }
  FilterClass GetClass() const override { return FilterClass::ClassName; }

 private:
  std::vector<WideString> names_;
};

/// LINK elements for style sheets, STYLE, the SVG style element and xml-stylesheet instructions.
bool IsStyleSheetOwner(const HtmlElement& element);
/// What separates the names of a class attribute for the class-name collections: ASCII white space and the Unicode
/// space, line and paragraph separators, so that class="a&nbsp;b" names a and b to getElementsByClassName.
bool IsClassNameSeparator(char16_t c);
/// Whether `name` occurs in `text` as a whole token.
bool ClassTextHasName(WideView text, WideView name);
/// The names of a getElementsByClassName argument, split at ASCII white space.
std::vector<WideString> SplitClassNames(WideView text);

}  // namespace torvi
