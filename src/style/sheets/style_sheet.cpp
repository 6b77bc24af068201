/*
 * Parses text into a StyleSheet, ties it to its owner element and loads what it imports. Each
 * import becomes a link element placed under the importing sheet's owner, so walking up through
 * GetImporter gives the import chain; depth, media and the initial enabled state all depend on
 * that chain. Changes to any sheet raise one shared revision number.
 */
#include "style/style_sheet.h"

#include <algorithm>

#include "document/document_profile.h"
#include "document/html_element.h"
#include "style/css_parser.h"
#include "style/document_style_sheets.h"
#include "style/parser/rule_parser.h"
#include "style/selectors/selector_matcher.h"
#include "style/style_attributes.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// With the check for cycles, these bound what a chain of imports can ask for.
constexpr int kMaxImportDepth = 16;
constexpr size_t kMaxSheetsPerDocument = 512;

// Shared by all sheets, so a change of this number does not tell which sheet or document changed.
uint64_t latest_revision = 0;

// The title decides first: without one, even rel="alternate stylesheet" gives a Persistent sheet,
// which starts enabled unless its importer is disabled.
StyleSheet::Kind GetKind(const HtmlElement& owner) {
  if (owner.GetTitle().empty()) return StyleSheet::Kind::Persistent;
  const bool alternate = owner.GetBoolAttr(InternalAttr::AlternateStyleSheet) ||
                         LinkRelationKind(owner.GetTextAttr(HtmlAttr::Rel)) == LinkKind::AlternateStyleSheet;
  return alternate ? StyleSheet::Kind::Alternate : StyleSheet::Kind::Preferred;
}

/// The owner of the sheet that imports the one which `owner` holds.
const HtmlElement* GetImporter(const HtmlElement& owner) { return owner.IsStyleContent() ? owner.parent() : nullptr; }

// Goes into media rules without testing their queries, so a match inside a print-only block counts
// on screen too. Rules of other types never match.
bool AnyRuleMatches(const CssRuleList& rules, SelectorMatcher& matcher) {
  return std::ranges::any_of(rules, [&](const std::unique_ptr<CssRule>& rule) {
    if (const auto* media = rule->As<CssMediaRule>()) return AnyRuleMatches(media->rules, matcher);
    const auto* style = rule->As<CssStyleRule>();
    return style && std::ranges::any_of(style->selectors, [&](const Selector& one) { return matcher.Matches(one); });
  });
}

}  // namespace

CssParseOptions GetParseOptions(const DocumentProfile& profile) {
  return {.base_url = profile.base_url(), .quirks = profile.IsQuirksMode() && !profile.IsXml()};
}

Ref<StyleSheet> StyleSheet::ParseForElement(HtmlElement& owner, WideView text, const Url& base_url,
                                            const DocumentProfile* profile) {
  CssParseOptions options = profile ? GetParseOptions(*profile) : CssParseOptions();
  options.base_url = base_url;
  Ref<StyleSheet> sheet = Parse(text, StyleOrigin::Author, std::move(options));
  sheet->owner_ = &owner;
  sheet->kind_ = GetKind(owner);
  const StyleSheet* importer = GetImporter(owner) ? GetImporter(owner)->GetStyleSheet() : nullptr;
  // An imported sheet takes its importer's state at this moment instead of following its own kind,
  // so what a disabled alternate sheet imports starts disabled as well.
  sheet->enabled_ = importer ? importer->enabled_ : sheet->kind_ != Kind::Alternate;
  return sheet;
}

Ref<StyleSheet> StyleSheet::Parse(WideView text, StyleOrigin origin, CssParseOptions options) {
  auto sheet = MakeRef<StyleSheet>(nullptr, origin, std::move(options));
  // The argument has been moved into the sheet by now, so the parser must be given options_.
  sheet->rules_ = ParseStyleSheetRules(text, sheet->options_);
  return sheet;
}

StyleSheet::StyleSheet(HtmlElement* owner, StyleOrigin origin, CssParseOptions options)
    : owner_(owner), origin_(origin), options_(std::move(options)) {}

StyleSheet::~StyleSheet() = default;

bool StyleSheet::LoadImports(DocumentProfile& profile) {
  int depth = 0;
  // The sheet counts itself: one linked directly has depth 1, its import 2. At depth 16 imports
  // still load, but the resulting sheets at depth 17 can load none.
  for (const HtmlElement* owner = owner_; owner; owner = GetImporter(*owner)) ++depth;
  if (!owner_ || depth > kMaxImportDepth || DocumentStyleSheets::Of(profile).sheets().size() > kMaxSheetsPerDocument)
    return false;

  bool any = false;
  for (const auto& rule : rules_) {
    auto* import = rule->As<CssImportRule>();
    // A rule that already has its link is skipped, so a repeated call does not append a second
    // one.
    if (!import || import->link || import->href.empty()) continue;
    const WideString address = UrlApi::GetRelativeUrl(options_.base_url, import->href).UniName();
    const HtmlTokenAttr attributes[] = {{HtmlAttr::Rel, u"stylesheet"}, {HtmlAttr::Href, address}};
    HtmlElement& link = owner_->AppendChild(HtmlElement::Construct(&profile, NamespaceIndex::Html, ElementType::Link,
                                                                   attributes, InsertionKind::StyleImport));
    // MatchesMedia reads the media from owner elements, so the rule's list is copied to the link,
    // before the profile handles it.
    if (!import->media.IsEmpty()) SetMediaQueryList(link, import->media);
    import->link = &link;
    profile.HandleStyleLink(link);
    any = true;
  }
  return any;
}

// Changes nothing on the element; it only reports whether some selector in the sheet matches it.
bool StyleSheet::ApplyToElement(HtmlElement& element, DocumentProfile& profile) const {
  if (!element.IsElement()) return false;
  SelectorMatcher matcher(element, profile);
  return AnyRuleMatches(rules_, matcher);
}

// A sheet without an owner matches every environment.
bool StyleSheet::MatchesMedia(const MediaEnvironment& environment) const {
  for (const HtmlElement* owner = owner_; owner; owner = GetImporter(*owner))
    if (const MediaQueryList* media = GetMediaQueryList(*owner); media && !media->Matches(environment)) return false;
  return true;
}

// The union over top-level media and import rules; the owner's media attribute is not included.
MediaTypeBits StyleSheet::GetMediaTypes() const {
  MediaTypeBits types;
  for (const auto& rule : rules_) {
    if (const auto* media = rule->As<CssMediaRule>()) types |= media->media.GetMediaTypes();
    if (const auto* import = rule->As<CssImportRule>()) types |= import->media.GetMediaTypes();
  }
  return types;
}

void StyleSheet::SetEnabled(bool enabled) {
  // The exchange returns the old state, so setting the same state again does not raise the
  // revision.
  if (std::exchange(enabled_, enabled) != enabled) MarkChanged();
}

void StyleSheet::MarkChanged() { ++latest_revision; }

uint64_t StyleSheet::LatestRevision() { return latest_revision; }

}  // namespace torvi
