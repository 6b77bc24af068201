#pragma once

#include <cstdint>
#include <optional>

#include "document/media_type.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;
class Url;

enum class LinkKind : uint8_t {
  Alternate,
  StyleSheet,
  Start,
  Next,
  Previous,
  Contents,
  Index,
  Glossary,
  Copyright,
  Chapter,
  Section,
  Subsection,
  Appendix,
  Help,
  Bookmark,
  Icon,
  End,
  First,
  Last,
  Up,
  Search,
  Author,
  Made,
  AlternateStyleSheet,
  None,
};

/// What the words of a rel attribute or Link header say.
LinkKind LinkRelationKind(WideView rel);

/// A document's link to a related resource: a style sheet, its icon, the next page.
class LinkRelation {
 public:
  LinkRelation(HtmlElement& element, WideView rel) : element_(&element), kind_(LinkRelationKind(rel)) {}
  static std::optional<LinkRelation> MakeForElement(HtmlElement& element);

  HtmlElement& element() const { return *element_; }
  LinkKind kind() const { return kind_; }
  /// An alternate style sheet counts only when it has a title.
  bool IsStyleSheet() const;

  Url GetHrefUrl() const;
  WideView GetRel() const;
  WideView GetCharset() const;
  WideView GetLang() const;
  WideView GetType() const;
  WideView GetTitle() const;
  WideView GetTarget() const;
  /// The media types that the element names; none without a media attribute.
  MediaTypeBits GetMediaTypes() const;

 private:
  HtmlElement* element_;
  LinkKind kind_;
};

}  // namespace torvi
