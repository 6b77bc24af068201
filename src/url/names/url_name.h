#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"
#include "network/url_types.h"

namespace torvi {

/// The canonical text of an absolute URL without its fragment, and where its parts lie. Equal texts name the same
/// resource. The text is ASCII, except that a "javascript:" name is kept whole in UTF-8.
class UrlName {
 public:
  UrlName() = default;

  /// Resolves a UTF-8 reference without fragment against `base`, which may be null (RFC 3986 §5.2).
  static std::optional<UrlName> Resolve(std::string_view reference, const UrlName* base);
  /// The scheme that `reference` begins with, as written; empty for a relative reference.
  static std::string_view SchemeOf(std::string_view reference);

  const NarrowString& Text() const { return text_; }
  /// Unknown for a scheme that is not built in.
  SchemeType Type() const { return type_; }
  std::string_view Scheme() const { return Part(scheme_); }
  std::string_view UserName() const { return Part(user_); }
  std::string_view Password() const { return Part(password_); }
  /// Also when it is empty, as in "ftp://me:@host/".
  bool HasPassword() const { return password_.start != 0; }
  std::string_view Host() const { return Part(host_); }
  uint16_t ExplicitPort() const { return port_; }
  std::string_view Path() const { return Part(path_); }
  std::string_view PathAndQuery() const { return std::string_view(text_).substr(path_.start); }
  std::string_view Query() const { return std::string_view(text_).substr(std::min(path_.End() + 1, text_.size())); }

  NarrowString Compose(NameForm form) const;

 private:
  struct Span {
    size_t End() const { return size_t{start} + length; }
    uint32_t start = 0;
    uint32_t length = 0;
  };
  struct Reference;

  static std::optional<UrlName> Build(std::string_view scheme, const Reference& reference);

  std::string_view Part(Span span) const { return std::string_view(text_).substr(span.start, span.length); }
  std::optional<std::string_view> Authority() const;
  Span Append(std::string_view part);
  bool AppendAuthority(std::string_view authority);

  NarrowString text_;
  Span scheme_, user_, password_, host_, path_;
  SchemeType type_ = SchemeType::None;
  uint16_t port_ = 0;
};

}  // namespace torvi
