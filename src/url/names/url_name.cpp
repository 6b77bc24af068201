#include "url/names/url_name.h"

#include <algorithm>
#include <charconv>

#include "foundation/strings/ascii.h"
#include "network/names/idna.h"
#include "network/names/scheme_table.h"
#include "network/names/url_escape.h"

namespace torvi {

/// What follows the scheme.
struct UrlName::Reference {
  static Reference Parse(std::string_view text, bool needs_authority) {
    Reference reference;
    if (const size_t mark = text.find('?'); mark != text.npos) {
      reference.query = text.substr(mark + 1);
      text = text.substr(0, mark);
    }
    if (needs_authority || text.starts_with("//")) {
      text.remove_prefix(needs_authority ? std::min(text.find_first_not_of('/'), text.size()) : 2);
      reference.authority = text.substr(0, text.find('/'));
      text.remove_prefix(reference.authority->size());
    }
    reference.path = text;
    return reference;
  }

  std::optional<std::string_view> authority;
  NarrowString path;
  std::optional<std::string_view> query;
};

namespace {

SchemeType TypeOf(std::string_view scheme) {
  const SchemeInfo* info = FindBuiltInScheme(scheme);
  return info ? info->type : SchemeType::Unknown;
}

bool NeedsServer(SchemeType type) { return IsHttpScheme(type) || type == SchemeType::Ftp; }

/// These are never without an authority, and take a backslash for a slash.
bool IsHierarchical(SchemeType type) { return NeedsServer(type) || type == SchemeType::File; }

/// 1 for ".", 2 for "..", in any spelling; else 0.
int DotCount(std::string_view segment) {
  int dots = 0;
  for (; !segment.empty() && dots < 3; ++dots) {
    if (segment[0] != '.' && !StartsWithIgnoreCase(segment, "%2e")) return 0;
    segment.remove_prefix(segment[0] == '.' ? 1 : 3);
  }
  return dots < 3 ? dots : 0;
}

/// RFC 3986 §5.2.4, for a path that begins with a slash.
NarrowString RemoveDotSegments(std::string_view path) {
  NarrowString result;
  while (!path.empty()) {
    const std::string_view piece = path.substr(0, path.find('/', 1));
    path.remove_prefix(piece.size());
    const int dots = DotCount(piece.substr(1));
    if (dots == 2 && !result.empty()) result.resize(result.rfind('/'));
    if (dots == 0)
      result += piece;
    else if (path.empty())
      result += '/';
  }
  return result;
}

}  // namespace

std::string_view UrlName::SchemeOf(std::string_view reference) {
  const auto end = std::ranges::find_if_not(
      reference, [](char c) { return IsAsciiAlphanumeric(CodeUnit(c)) || c == '+' || c == '-' || c == '.'; });
  if (end == reference.end() || *end != ':' || !IsAsciiAlpha(CodeUnit(reference[0]))) return {};
  return {reference.begin(), end};
}

std::optional<UrlName> UrlName::Resolve(std::string_view written, const UrlName* base) {
  NarrowString scheme = ToLowerAscii(SchemeOf(written));
  NarrowString text(written.substr(scheme.empty() ? 0 : scheme.size() + 1));
  // "http:page.html" in an http document is relative (RFC 3986 §5.2.2, the non-strict parser).
  const bool relative = base && (scheme.empty() || (scheme == base->Scheme() && IsHierarchical(base->type_)));
  if (relative) scheme = base->Scheme();
  if (scheme.empty()) return {};
  const SchemeType type = TypeOf(scheme);
  if (type == SchemeType::Javascript) return relative ? std::nullopt : Build(scheme, {.path = std::move(text)});
  if (IsHierarchical(type)) std::replace(text.begin(), std::ranges::find(text, '?'), '\\', '/');

  Reference reference = Reference::Parse(text, NeedsServer(type) && (!relative || text.starts_with("//")));
  if (!relative || reference.authority) return Build(scheme, reference);
  if (text.empty()) return *base;
  reference.authority = base->Authority();
  const std::string_view base_path = base->Path();
  if (!reference.authority && !base_path.starts_with('/')) return {};
  if (reference.path.empty())
    reference.path = base_path;
  else if (!reference.path.starts_with('/'))
    reference.path.insert(0, base_path.empty() ? "/" : base_path.substr(0, base_path.rfind('/') + 1));
  return Build(scheme, reference);
}

std::optional<UrlName> UrlName::Build(std::string_view scheme, const Reference& reference) {
  UrlName name;
  name.type_ = TypeOf(scheme);
  name.scheme_ = name.Append(scheme);
  name.text_ += ':';
  if (name.type_ == SchemeType::Javascript) {
    name.path_ = name.Append(reference.path);
    return name;
  }
  const bool hierarchical = IsHierarchical(name.type_);
  const bool has_authority = reference.authority || hierarchical;
  if (has_authority) {
    std::string_view authority = reference.authority.value_or("");
    if (authority.empty() && name.type_ == SchemeType::File) authority = "localhost";
    if (!name.AppendAuthority(authority)) return {};
  }
  NarrowString path = PercentEncode(reference.path, hierarchical ? "\"<>`" : "");
  if (hierarchical && !path.starts_with('/')) path.insert(0, "/");
  if (path.starts_with('/')) path = RemoveDotSegments(path);
  // Without an authority, a path that begins with "//" would read back as one.
  if (!has_authority && path.starts_with("//")) path.insert(0, "/.");
  name.path_ = name.Append(path);
  if (reference.query) name.text_ += '?' + PercentEncode(*reference.query, hierarchical ? "\"<>" : "");
  return name;
}

UrlName::Span UrlName::Append(std::string_view part) {
  const Span span{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(part.size())};
  text_ += part;
  return span;
}

bool UrlName::AppendAuthority(std::string_view authority) {
  text_ += "//";
  if (const size_t at = authority.rfind('@'); at != authority.npos) {
    constexpr std::string_view kReserved = "\"<>`@:[]\\";
    const std::string_view user = authority.substr(0, std::min(authority.find(':'), at));
    user_ = Append(PercentEncode(user, kReserved));
    // An empty password after a user name is kept: it is still one to send, unlike none at all.
    if (user.size() + 1 < at || (user.size() < at && !user.empty())) {
      text_ += ':';
      password_ = Append(PercentEncode(authority.substr(user.size() + 1, at - user.size() - 1), kReserved));
    }
    if (user_.length || password_.length) text_ += '@';
    authority.remove_prefix(at + 1);
  }
  if (const size_t colon = authority.rfind(':'); colon != authority.npos && !authority.ends_with(']')) {
    const char* end = authority.data() + authority.size();
    const auto parsed = std::from_chars(authority.data() + colon + 1, end, port_);
    if (parsed.ptr != end || parsed.ec == std::errc::result_out_of_range) return false;
    if (port_ == DefaultPort(type_)) port_ = 0;
    authority = authority.substr(0, colon);
  }
  std::optional<NarrowString> host = CanonicalHostName(PercentDecode(authority));
  if (!host && IsHierarchical(type_)) return false;
  // Other schemes put all sorts of things here, such as "wtai://wp/" or "sms://+123". A colon left in would read
  // back as the start of a port.
  host_ = Append(host ? *host : PercentEncode(authority, "\"<>`:"));
  if (port_) text_ += ':' + std::to_string(port_);
  return true;
}

std::optional<std::string_view> UrlName::Authority() const {
  if (host_.start == 0) return {};
  const size_t start = scheme_.End() + std::string_view("://").size();
  return std::string_view(text_).substr(start, path_.start - start);
}

NarrowString UrlName::Compose(NameForm form) const {
  if (form == NameForm::WithPassword || (user_.length == 0 && password_.length == 0)) return text_;
  NarrowString text = text_.substr(0, user_.start);
  if (form != NameForm::WithoutUserInfo && user_.length) text.append(UserName()) += '@';
  return text.append(text_, host_.start);
}

}  // namespace torvi
