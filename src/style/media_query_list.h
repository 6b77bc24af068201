#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/media_type.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class CssTokenRange;
class DocumentProfile;

/// What media queries are asked about. Sizes are in CSS pixels.
struct MediaEnvironment {
  MediaType type = MediaType::Screen;
  int width = 0;
  int height = 0;
  int device_width = 0;
  int device_height = 0;

  /// The medium and the view in which a document is shown now.
  static MediaEnvironment Of(const DocumentProfile& profile);

  friend bool operator==(const MediaEnvironment&, const MediaEnvironment&) = default;
};

/// One query of a list, such as `screen and (max-width: 480px)`.
class MediaQuery {
 public:
  /// Nothing when the query is malformed or names an unknown feature.
  static std::optional<MediaQuery> Parse(WideView text);
  static std::optional<MediaQuery> Parse(CssTokenRange tokens);
  /// `not all`, which stands for a malformed query.
  static MediaQuery Never();

  bool Matches(const MediaEnvironment& environment) const;
  MediaType type() const { return type_; }
  bool IsNegated() const { return negated_; }
  /// The query in its normal form.
  const WideString& text() const { return text_; }

 private:
  struct Condition {
    enum class Test : uint8_t { NonZero, Equal, AtLeast, AtMost };
    double (*measure)(const MediaEnvironment&);
    Test test;
    double value;

    bool Holds(const MediaEnvironment& environment) const;
  };

  bool ParseCondition(CssTokenRange tokens);

  MediaType type_ = MediaType::All;
  bool negated_ = false;
  std::vector<Condition> conditions_;
  WideString text_;
};

/// The media of a media attribute, an @media rule or an @import rule. An empty list matches everything.
class MediaQueryList {
 public:
  static MediaQueryList Parse(WideView text);
  static MediaQueryList Parse(CssTokenRange tokens);

  bool Matches(const MediaEnvironment& environment) const;
  /// The media that the queries name, whatever their conditions; none for an empty list.
  MediaTypeBits GetMediaTypes() const;
  WideString ToText() const;

  bool IsEmpty() const { return queries_.empty(); }
  std::vector<MediaQuery>& queries() { return queries_; }
  const std::vector<MediaQuery>& queries() const { return queries_; }

 private:
  std::vector<MediaQuery> queries_;
};

/// The media named by those queries of the list that hold for the document's view.
MediaTypeBits MediaListMatches(const MediaQueryList& list, const DocumentProfile& profile);

}  // namespace torvi
