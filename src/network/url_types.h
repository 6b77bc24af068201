#pragma once

#include <cstdint>

namespace torvi {

/// Identifies one shared URL representation; the first parameter of every loading message. Never reused; 0 is none.
using UrlId = intptr_t;

/// The scheme of a URL. Schemes that the embedder registers get numbers from FirstDynamic on.
enum class SchemeType : uint16_t {
  Http = 0,
  Ftp = 1,
  Gopher = 2,
  Wais = 3,
  File = 4,
  News = 5,
  Telnet = 6,
  Mailto = 7,
  Https = 9,
  Internal = 10,  // "torvi:" and "about:"
  Javascript = 11,
  SecureNews = 12,
  NewsAttachment = 13,
  SecureNewsAttachment = 14,
  Attachment = 15,
  Email = 16,
  ContentId = 17,
  Tn3270 = 18,
  Widget = 19,
  Mms = 22,
  Rtsp = 23,
  Tv = 26,
  Data = 32,
  Tel = 34,
  Unknown = 41,
  None = 42,  // the empty URL
  FirstDynamic = 43,
};

enum class LoadStatus : uint8_t { NotLoaded, Unloaded, Loaded, Loading, Aborted, Failed };

enum class ReloadPolicy : uint8_t {
  UseStored,    // stored data serve as they are
  Load,         // like CheckExpiry, whatever the "Check Expiry" preferences say
  CheckExpiry,  // the expiry preferences decide
  Conditional,  // ask the server whether the stored data are still good
  LoadAnew,
};

struct LoadOptions {
  bool from_history = false;
  ReloadPolicy policy = ReloadPolicy::CheckExpiry;
  bool report_errors = false;
  bool is_inline = false;  // an image, style sheet or script of a document
  /// A redirect to another scheme, host or port is not followed: the load ends with the redirect's own response.
  bool same_origin_redirects_only = false;
};

enum class HttpMethod : uint8_t { Get, Post, Head, Connect, Put, Options, Delete, Trace, Search };

/// How much of a URL's name is spelled out, and for whom.
enum class NameForm : uint8_t {
  WithoutPassword,  // escaped as on the wire; what pages, history and messages get
  WithPassword,     // the whole name
  WithoutUserInfo,  // neither user name nor password
  Display,          // no password; UTF-8 escapes and trusted international host names decoded
};

/// Strength of the connection that delivered a URL's data.
enum class SecurityLevel : uint8_t { None = 0, Low = 1, Medium = 2, High = 3, Unknown = 10 };

/// Marks that users of a URL set on it and read back.
enum class UrlMark : uint8_t {
  SentCredentials,   // server credentials went with the request
  HasPassword,       // the request holds a password: never cached, kept out of history
  FormSubmission,    // gets a connection of its own and is never repeated
  Generated,         // the data are a page written by the browser; no forced encoding applies
  DirectoryListing,  // a generated listing of a folder
  PageIcon,
  Unique,           // not in the lookup table: the same name gives another URL
  NoStore,          // the data must not reach the disk cache
  NoScripts,        // the document must not run scripts
  ThirdParty,       // loaded for a document of another site
  PluginData,       // goes to a plug-in: multipart content is not split
  Urgent,           // other connections wait for it (OCSP), so the connection limits do not apply
  NoAuthentication  // a challenge is delivered as the response instead of asking the user
};

/// How text is written into a generated document.
enum class WriteMode : uint8_t { Raw, Escaped, EscapedWithLinks, EscapedKeepLines, EscapedWithLinksKeepLines };

}  // namespace torvi
