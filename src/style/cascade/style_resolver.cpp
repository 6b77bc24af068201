#include "style/cascade/style_resolver.h"

#include <algorithm>

#include "document/document_profile.h"
#include "document/html_element.h"
#include "style/cascade/narrow_screen.h"
#include "style/cascade/presentational_hints.h"
#include "style/document_style_sheets.h"
#include "style/selectors/selector_matcher.h"
#include "style/style_attributes.h"
#include "style/style_manager.h"

namespace torvi {
namespace {

bool IsFontOrColor(CssProperty property) {
  using enum CssProperty;
  return property == FontFamily || property == FontSize || property == LineHeight || property == Color ||
         property == BackgroundColor || property == BackgroundImage;
}

/// Whether ::first-line and ::first-letter take the property (CSS 2.1 §5.12).
bool AppliesTo(PseudoElement pseudo, CssProperty property) {
  using enum CssProperty;
  if (pseudo != PseudoElement::FirstLine && pseudo != PseudoElement::FirstLetter) return true;
  const auto is_part_of = [&](CssProperty shorthand) { return std::ranges::count(GetLonghands(shorthand), property); };
  constexpr CssProperty kTextProperties[] = {Color,         WordSpacing, LetterSpacing, TextDecoration,
                                             TextTransform, TextShadow,  VerticalAlign};
  if (is_part_of(Font) || is_part_of(Background) || std::ranges::count(kTextProperties, property)) return true;
  return pseudo == PseudoElement::FirstLetter &&
         (property == Float || is_part_of(Margin) || is_part_of(Padding) || is_part_of(Border));
}

/// The display of a table part, or of anything else, that stands in the tree without being the page's.
CssKeyword GetImpliedDisplay(const HtmlElement& element) {
  if (element.generated_role() != GeneratedRole::None) return CssKeyword::Inline;
  switch (element.html_type()) {
    case ElementType::Table: return CssKeyword::Table;
    case ElementType::Caption: return CssKeyword::TableCaption;
    case ElementType::Tbody: return CssKeyword::TableRowGroup;
    case ElementType::Tr: return CssKeyword::TableRow;
    case ElementType::Td: return CssKeyword::TableCell;
    case ElementType::Link: return CssKeyword::None;
    default: return CssKeyword::Inline;
  }
}

bool IsImage(const CssValue& value) {
  return value.type() == CssValue::Type::Url || value.type() == CssValue::Type::SkinImage;
}

/// Whether generated content is nothing but pictures.
bool IsImagesOnly(const CssValue& content) {
  if (content.type() != CssValue::Type::List) return IsImage(content);
  return !content.items().empty() && std::ranges::all_of(content.items(), IsImage);
}

}  // namespace

StyleResolver& StyleResolver::Of(DocumentProfile& profile) {
  StyleResolver& resolver = DocumentStyleSheets::Of(profile).resolver();
  if (!resolver.is_current_ || resolver.sheet_revision_ != StyleSheet::LatestRevision()) resolver.Refresh(profile);
  return resolver;
}

bool StyleResolver::Refresh(DocumentProfile& profile) {
  StyleSettings previous = std::exchange(settings_, StyleSettings::Of(profile));
  UpdateIndex(profile, previous.media != settings_.media);
  fonts_.Clear();
  previous.media = settings_.media;
  return previous != settings_;
}

void StyleResolver::UseMediaType(MediaType type, DocumentProfile& profile) {
  if (std::exchange(settings_.media.type, type) != type) UpdateIndex(profile, true);
}

void StyleResolver::UpdateIndex(DocumentProfile& profile, bool media_changed) {
  const bool was_current = std::exchange(is_current_, false) && sheet_revision_ == StyleSheet::LatestRevision();
  std::vector<Ref<StyleSheet>> sheets = StyleManager::Get().GetSheets(settings_);
  for (const Ref<StyleSheet>& sheet : DocumentStyleSheets::Of(profile).sheets())
    if (settings_.author_sheets && sheet->IsEnabled() && sheet->MatchesMedia(settings_.media)) sheets.push_back(sheet);
  if (!was_current || media_changed || sheets != sheets_) {
    index_ = {};
    sheets_ = std::move(sheets);
    for (const Ref<StyleSheet>& sheet : sheets_) index_.AddSheet(*sheet, settings_.media);
  }
  sheet_revision_ = StyleSheet::LatestRevision();
  is_current_ = true;
}

Ref<CascadedStyle> StyleResolver::Resolve(HtmlElement& element, DocumentProfile& profile) {
  const bool is_map_link = element.IsMatchingType(ElementType::A) && element.generated_role() == GeneratedRole::None;
  if (element.IsStyled() || element.IsSvg() || is_map_link) return ResolveFromRules(element, profile);
  return ResolveDisplayOnly(GetImpliedDisplay(element));
}

Ref<CascadedStyle> StyleResolver::ResolveDisplayOnly(CssKeyword display) {
  const CssDeclaration declarations[] = {
      {CssProperty::Display, CssValue::FromKeyword(display), false, StyleOrigin::Browser}};
  return pool_.Get(declarations);
}

Ref<CascadedStyle> StyleResolver::ResolveFromRules(HtmlElement& element, DocumentProfile& profile) {
  SelectorMatcher matcher(element, profile);
  ancestors_.Enter(element);
  index_.CollectMatches(ancestors_, matcher, matches_);

  CascadedStyle::PseudoStyles pseudo_styles;
  for (size_t index = 0; index < pseudo_styles.size(); ++index)
    pseudo_styles[index] = ResolvePseudoElement(element, CascadedStyle::kPseudoElements[index]);

  contest_.Start();
  placement_.Start();
  hints_.clear();
  CollectPresentationalHints(element, profile, matcher, hints_);
  Enter(hints_, StyleOrigin::Author, element);
  EnterMatches(element, PseudoElement::None);
  if (const CssDeclarationList* own = GetStyleDeclarations(element); own && settings_.style_attributes)
    Enter(own->declarations(), StyleOrigin::Author, element);
  HideIfPlacedOffPage();
  return pool_.Get(contest_.Finish(), pseudo_styles);
}

Ref<CascadedStyle> StyleResolver::ResolvePseudoElement(const HtmlElement& element, PseudoElement pseudo) {
  if (std::ranges::none_of(matches_,
                           [&](const IndexedRule* rule) { return rule->selector->pseudo_element() == pseudo; }))
    return nullptr;
  contest_.Start();
  placement_.Start();
  EnterMatches(element, pseudo);
  if (settings_.narrow.single_column) KeepTheSizeOfAnImage();
  const auto winners = contest_.Finish();
  const auto is_foreign = [&](const CssDeclaration& winner) { return !AppliesTo(pseudo, winner.property); };
  if (std::ranges::none_of(winners, is_foreign)) return pool_.Get(winners);
  std::vector<CssDeclaration> kept(winners.begin(), winners.end());
  std::erase_if(kept, is_foreign);
  return pool_.Get(kept);
}

void StyleResolver::EnterMatches(const HtmlElement& element, PseudoElement pseudo) {
  for (const IndexedRule* rule : matches_)
    if (rule->selector->pseudo_element() == pseudo) Enter(rule->declarations->declarations(), rule->origin, element);
}

void StyleResolver::Enter(std::span<const CssDeclaration> declarations, StyleOrigin origin,
                          const HtmlElement& element) {
  const bool is_author = origin == StyleOrigin::Author;
  for (const CssDeclaration& declaration : declarations) {
    if (is_author && !settings_.author_fonts_and_colors && IsFontOrColor(declaration.property)) continue;
    if (settings_.layout_mode == LayoutMode::Normal)
      contest_.Enter(declaration, origin);
    else if (const auto adapted = AdaptToNarrowScreen(declaration, origin, element, settings_.narrow))
      contest_.Enter(*adapted, origin);
    if (settings_.narrow.single_column && IsPlacement(declaration.property)) placement_.Enter(declaration, origin);
  }
}

/// A single column drops the sizes of boxes, but a pseudo-element that shows only a picture, such as an icon or the
/// arrow of a menu, is that picture's box: the page sizes the picture through it, and a picture without a size of its
/// own would otherwise fill the column. It keeps the page's size, no wider than the column, and takes it as an inline
/// block, as the placement that made it a block is gone.
void StyleResolver::KeepTheSizeOfAnImage() {
  const CssDeclaration* content = contest_.Find(CssProperty::Content);
  if (!content || !IsImagesOnly(content->value)) return;
  for (const CssProperty size : {CssProperty::Width, CssProperty::Height})
    if (const CssDeclaration* own = placement_.Find(size)) contest_.Enter(*own, own->origin);
  contest_.Enter({CssProperty::MaxWidth, CssValue::FromNumber(100, CssUnit::Percent), false, StyleOrigin::Author},
                 StyleOrigin::Author);
  const CssDeclaration* display = contest_.Find(CssProperty::Display);
  if (display && !display->value.Is(CssKeyword::Inline)) return;
  contest_.Enter({CssProperty::Display, CssValue::FromKeyword(CssKeyword::InlineBlock), false, StyleOrigin::Author},
                 StyleOrigin::Author);
}

/// A single column puts every box in the flow, so one that the page keeps out of sight, such as a menu that slides
/// in from the side, would stand in the way of the text. It stays hidden until the page moves it into view.
void StyleResolver::HideIfPlacedOffPage() {
  if (!settings_.narrow.single_column || !IsPlacedOffPage(placement_.Finish())) return;
  contest_.Enter({CssProperty::Display, CssValue::FromKeyword(CssKeyword::None), true, StyleOrigin::Author},
                 StyleOrigin::Author);
}

}  // namespace torvi
