/*
 * Decides whether one address may read, load or redirect to another. SameUrlOrigin compares two
 * UrlOrigin values made by Of, and the charset and transformation checks build on it.
 * EndWithinOrigin follows redirects only while they keep the origin, whereas MayServe tests every
 * address of the chain.
 */
#include "url/url_origin.h"

#include "text/encodings/charset_names.h"

namespace torvi {

UrlOrigin UrlOrigin::Of(const Url& url, WideView host) {
  UrlOrigin origin{.scheme = url.GetScheme(), .port = url.ExplicitPort()};
  // An early return leaves the origin opaque, and operator== refuses opaque origins, so
  // about:blank does not match even itself.
  if (url.IsEmpty() || IsAboutBlank(url)) return origin;
  if (origin.scheme == SchemeType::Internal) {
    origin.page = url.Name();
  } else if (url.UniHostName().empty() && origin.scheme != SchemeType::File) {
    return origin;
  } else {
    // Folding localhost into the empty host lets both ways of writing a local file address compare
    // equal.
    origin.host = host == u"localhost" ? WideView() : host;
  }
  origin.opaque = false;
  return origin;
}

bool IsAboutBlank(const Url& url) { return url.Name() == "about:blank"; }

bool SameUrlOrigin(const Url& a, const Url& b) {
  return !a.IsEmpty() && !b.IsEmpty() && UrlOrigin::Of(a) == UrlOrigin::Of(b);
}

bool AgreeOnFolderListing(const Url& a, const Url& b) {
  const auto is_listing = [](const Url& url) { return url.Final().HasMark(UrlMark::DirectoryListing); };
  return a.GetScheme() != SchemeType::File || b.GetScheme() != SchemeType::File || is_listing(a) == is_listing(b);
}

bool MayNameCharset(const Url& source, std::string_view source_charset, const Url& target, std::string_view label) {
  if (source_charset.empty()) return false;
  // The label is compared in canonical form, so any other spelling that maps to UTF-7 is refused
  // too.
  const std::string_view charset = CanonicalCharsetName(label);
  return !charset.empty() && charset != "utf-7" && SameUrlOrigin(source, target) &&
         AgreeOnFolderListing(source, target);
}

bool MayLoadForTransformation(const Url& source, const Url& target) {
  return (!source.IsEmpty() && target.GetScheme() == SchemeType::Data) || SameUrlOrigin(source, target);
}

bool StaysWithinOrigin(const Url& from, const Url& to) { return to.IsSameOrigin(from); }

Url EndWithinOrigin(const Url& url) {
  Url end = url;
  for (Url next; !(next = end.GetRedirectTarget()).IsEmpty() && StaysWithinOrigin(end, next);) end = next;
  return end;
}

bool MayServe(const LoadRequester& requester, const Url& url) {
  if (url.IsEmpty()) return false;
  for (Url hop = url; !hop.IsEmpty(); hop = hop.GetRedirectTarget()) {
    // A new kind of load needs its own case here, since a kind without one would pass every hop.
    switch (requester.kind) {
      case OriginBoundLoad::Transformation:
        if (!MayLoadForTransformation(requester.origin, hop)) return false;
        break;
    }
  }
  return true;
}

}  // namespace torvi
