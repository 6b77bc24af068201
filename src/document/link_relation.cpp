#include "document/link_relation.h"

#include <algorithm>

#include "document/style_engine.h"
#include "document/tree/element_range.h"
#include "foundation/strings/ascii.h"
#include "url/url.h"

namespace torvi {
namespace {

constexpr size_t kMaxRelLength = 4095;

struct Relation {
  std::string_view keyword;
  LinkKind kind;
};

constexpr Relation kRelations[] = {{"stylesheet", LinkKind::StyleSheet},
                                   {"next", LinkKind::Next},
                                   {"prev", LinkKind::Previous},
                                   {"previous", LinkKind::Previous},
                                   {"icon", LinkKind::Icon},
                                   {"alternate", LinkKind::Alternate},
                                   {"start", LinkKind::Start},
                                   {"home", LinkKind::Start},
                                   {"top", LinkKind::Start},
                                   {"contents", LinkKind::Contents},
                                   {"toc", LinkKind::Contents},
                                   {"begin", LinkKind::First},
                                   {"first", LinkKind::First},
                                   {"end", LinkKind::End},
                                   {"last", LinkKind::Last},
                                   {"up", LinkKind::Up},
                                   {"index", LinkKind::Index},
                                   {"find", LinkKind::Search},
                                   {"search", LinkKind::Search},
                                   {"glossary", LinkKind::Glossary},
                                   {"copyright", LinkKind::Copyright},
                                   {"chapter", LinkKind::Chapter},
                                   {"section", LinkKind::Section},
                                   {"subsection", LinkKind::Subsection},
                                   {"appendix", LinkKind::Appendix},
                                   {"help", LinkKind::Help},
                                   {"author", LinkKind::Author},
                                   {"made", LinkKind::Made},
                                   {"bookmark", LinkKind::Bookmark}};

/// A text or an image's alt text, such as "Next", says what a link without rel around it is.
std::optional<LinkRelation> FromLinkText(HtmlElement& node, WideView text) {
  std::optional<LinkRelation> outermost;
  for (HtmlElement& element : SelfAndAncestors(node)) {
    if (element.IsMatchingType(ElementType::A)) break;
    if (!element.HasAttr(HtmlAttr::Href)) continue;
    if (element.HasAttr(HtmlAttr::Rel)) return std::nullopt;
    outermost.emplace(element, text);
  }
  return outermost;
}

}  // namespace

LinkKind LinkRelationKind(WideView rel) {
  LinkKind kind = LinkKind::None;
  bool alternate = false;
  for (WideView word : Split(rel.substr(0, kMaxRelLength), u' ')) {
    const Relation* found = std::ranges::find_if(
        kRelations, [word](const Relation& relation) { return EqualsIgnoreCase(word, relation.keyword); });
    if (found == std::end(kRelations)) continue;
    if (kind == LinkKind::None || found->kind == LinkKind::StyleSheet) kind = found->kind;
    alternate = alternate || found->kind == LinkKind::Alternate;
  }
  return kind == LinkKind::StyleSheet && alternate ? LinkKind::AlternateStyleSheet : kind;
}

std::optional<LinkRelation> LinkRelation::MakeForElement(HtmlElement& element) {
  if (element.IsStyleContent()) return LinkRelation(element, u"stylesheet");
  if (element.IsAnyOf(ElementType::A, ElementType::Link)) {
    if (!element.HasAttr(HtmlAttr::Rel) || !element.HasAttr(HtmlAttr::Href)) return std::nullopt;
    return LinkRelation(element, element.GetTextAttr(HtmlAttr::Rel));
  }
  if (element.IsStyleLink())
    return LinkRelation(element,
                        element.HasAttr(InternalAttr::AlternateStyleSheet) ? u"alternate stylesheet" : u"stylesheet");
  const WideView text =
      element.IsMatchingType(ElementType::Img) ? element.GetTextAttr(HtmlAttr::Alt) : element.GetText();
  return text.empty() ? std::nullopt : FromLinkText(element, text);
}

bool LinkRelation::IsStyleSheet() const {
  return kind_ == LinkKind::StyleSheet || (kind_ == LinkKind::AlternateStyleSheet && !GetTitle().empty());
}

Url LinkRelation::GetHrefUrl() const { return element_->GetUrlAttr(HtmlAttr::Href); }
WideView LinkRelation::GetRel() const { return element_->GetTextAttr(HtmlAttr::Rel); }
WideView LinkRelation::GetCharset() const { return element_->GetTextAttr(HtmlAttr::Charset); }
WideView LinkRelation::GetLang() const { return element_->GetTextAttr(HtmlAttr::Lang); }
WideView LinkRelation::GetType() const { return element_->GetTextAttr(HtmlAttr::Type); }
WideView LinkRelation::GetTitle() const { return element_->GetTextAttr(HtmlAttr::Title); }
WideView LinkRelation::GetTarget() const { return element_->GetTextAttr(HtmlAttr::Target); }

MediaTypeBits LinkRelation::GetMediaTypes() const { return StyleEngine::Get().GetMediaAttrTypes(*element_); }

}  // namespace torvi
