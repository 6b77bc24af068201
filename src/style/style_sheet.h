#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/author_style_sheets.h"
#include "foundation/containers/ref.h"
#include "style/css_declaration.h"
#include "style/media_query_list.h"
#include "url/url.h"

namespace torvi {

class CssRule;
class DocumentProfile;
class HtmlElement;

/// An @namespace rule in force; the default namespace has an empty prefix.
struct CssNamespace {
  WideString prefix;
  WideString uri;
};

/// How the text of a sheet is read.
struct CssParseOptions {
  /// What relative addresses are resolved against.
  Url base_url;
  /// Accepts lengths without a unit and colours without "#".
  bool quirks = false;
  std::vector<CssNamespace> namespaces;
};

/// One parsed style sheet. Its owner element and the document's collection both refer to it.
class StyleSheet final : public AuthorStyleSheet {
 public:
  enum class Kind : uint8_t { Persistent, Preferred, Alternate };

  /// The sheet of a STYLE, a LINK or an xml-stylesheet instruction. Its kind follows from the owner's title and rel,
  /// and an alternate one starts disabled. `base_url` is the sheet's own address, or the document's base for a STYLE.
  static Ref<StyleSheet> ParseForElement(HtmlElement& owner, WideView text, const Url& base_url,
                                         const DocumentProfile* profile);
  /// A sheet that no element owns: the browser's or the user's.
  static Ref<StyleSheet> Parse(WideView text, StyleOrigin origin, CssParseOptions options);

  StyleSheet(HtmlElement* owner, StyleOrigin origin, CssParseOptions options);
  ~StyleSheet();

  bool LoadImports(DocumentProfile& profile) override;
  bool ApplyToElement(HtmlElement& element, DocumentProfile& profile) const override;

  /// Whether the media of the owner, and of the sheets that import this one, all match.
  bool MatchesMedia(const MediaEnvironment& environment) const;
  MediaTypeBits GetMediaTypes() const override;

  HtmlElement* owner() const override { return owner_; }
  /// The sheet has left its document, and may outlive its owner.
  void ForgetOwner() { owner_ = nullptr; }
  StyleOrigin origin() const { return origin_; }
  Kind kind() const { return kind_; }
  bool IsPreferred() const override { return kind_ == Kind::Preferred; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) override;

  const std::vector<std::unique_ptr<CssRule>>& rules() const { return rules_; }
  /// Call MarkChanged after changing the rules or anything in them.
  std::vector<std::unique_ptr<CssRule>>& rules() { return rules_; }
  CssParseOptions& options() { return options_; }
  void MarkChanged();

  /// Goes up whenever any sheet changes, which tells the documents to check theirs.
  static uint64_t LatestRevision();

 private:
  HtmlElement* owner_;
  StyleOrigin origin_;
  Kind kind_ = Kind::Persistent;
  bool enabled_ = true;
  CssParseOptions options_;
  std::vector<std::unique_ptr<CssRule>> rules_;
};

}  // namespace torvi
