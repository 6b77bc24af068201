#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

/// What two sides of an origin check must share. A page of the browser's own is an origin by itself, named by its
/// address; an address with no host of its own (blank, data:, a bare script address) shares an origin with nothing,
/// and is reached only through the document it inherits from. Local files are one origin.
struct UrlOrigin {
  /// The origin of `url` with `host` in place of its host name, as document.domain may have left it.
  static UrlOrigin Of(const Url& url, WideView host);
  static UrlOrigin Of(const Url& url) { return Of(url, url.UniHostName()); }

  SchemeType scheme = SchemeType::Unknown;
  uint16_t port = 0;
  WideString host;
  NarrowString page;
  bool opaque = true;

  friend bool operator==(const UrlOrigin& a, const UrlOrigin& b) {
    return !a.opaque && !b.opaque && a.scheme == b.scheme && a.port == b.port && a.host == b.host && a.page == b.page;
  }
};

bool IsAboutBlank(const Url& url);
/// Whether two addresses, as they stand, have one origin.
bool SameUrlOrigin(const Url& a, const Url& b);
/// A local page must not read the listing of a folder, nor a listing a page.
bool AgreeOnFolderListing(const Url& a, const Url& b);
/// Whether a document at `source`, read in `source_charset`, may name the charset `label` for the resource at
/// `target`: only within its origin, and never UTF-7, which can turn harmless text into markup.
bool MayNameCharset(const Url& source, std::string_view source_charset, const Url& target, std::string_view label);
/// Whether a document at `source` may load `target` as the stylesheet or a source document of an XSLT
/// transformation: only within its origin, or from a data: address.
bool MayLoadForTransformation(const Url& source, const Url& target);

/// Whether a load that keeps to the origin of the address that it asked for may follow a redirect from `from` to
/// `to`: only to the same scheme, server and port.
bool StaysWithinOrigin(const Url& from, const Url& to);
/// Where such a load ends along the redirects of `url`: at the first address whose redirect leaves the origin, else
/// at the last. A load that joined one that follows every redirect ends there too, though the load went on.
Url EndWithinOrigin(const Url& url);

/// A load whose data go to a page only from places that the page may read, wherever redirects lead it.
enum class OriginBoundLoad : uint8_t {
  Transformation,  ///< an XSLT stylesheet, what it imports or includes, and the documents that a transformation reads
};

/// The page that asks for a load that keeps to its origin, and what the load is for.
struct LoadRequester {
  Url origin;  ///< the address that gives the page its origin
  OriginBoundLoad kind = OriginBoundLoad::Transformation;
};

/// Whether `url` may serve `requester`: the address itself and each one that its redirects have led to so far, up to
/// the last, must be one that the page may load for that kind of load. A load that was allowed to start asks again
/// whenever it is redirected, for the check of the address as written says nothing of where the load ends.
bool MayServe(const LoadRequester& requester, const Url& url);

}  // namespace torvi
