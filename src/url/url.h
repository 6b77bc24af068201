#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "network/url_types.h"
#include "url/content_type.h"

namespace torvi {

class MessageHandler;
class ServerName;
class UploadElement;
class UrlDataDescriptor;
class UrlDataStorage;
class UrlRep;
struct DescriptorOptions;
enum class UrlError : uint32_t;

/// Value handle of a URL: a shared, counted representation plus this handle's own fragment ("relative part").
/// UrlApi (url/url_api.h) makes them. Const members change the shared representation, as through a pointer, and all
/// are safe on the empty URL. Load status, response and data are those of Final(); name, marks and request are
/// this URL's own.
class Url {
 public:
  Url() = default;
  explicit Url(UrlRep* rep);
  Url(const Url& other);
  Url(Url&& other) noexcept;
  Url& operator=(Url other) noexcept;
  ~Url();

  /// The same resource with another fragment, or none.
  Url WithRelative(std::optional<WideView> fragment) const;

  bool IsEmpty() const { return rep_ == nullptr; }
  UrlRep* GetRep() const { return rep_; }
  UrlId Id() const;
  /// True when both name the same resource; fragments are not compared.
  friend bool operator==(const Url& a, const Url& b) { return a.rep_ == b.rep_; }

  // The name.

  NarrowString Name(NameForm form = NameForm::WithoutPassword) const;
  WideString UniName(NameForm form = NameForm::WithoutPassword) const;
  NarrowString NameWithRelative(NameForm form = NameForm::WithoutPassword) const;
  WideString UniNameWithRelative(NameForm form = NameForm::WithoutPassword) const;
  /// True also for a bare "#".
  bool HasRelativeName() const { return fragment_ != nullptr; }
  /// The fragment as it was written, without "#".
  WideView RelativeName() const { return fragment_ ? WideView(*fragment_) : WideView(); }

  SchemeType GetScheme() const;
  std::string_view SchemeName() const;
  std::string_view UserName() const;
  std::string_view Password() const;
  /// Also when it is empty, as in "ftp://me:@host/".
  bool HasPassword() const;
  /// Null without a host. One object per host, so pointers can be compared.
  ServerName* GetServerName() const;
  /// Lower-case ASCII.
  std::string_view HostName() const;
  /// The same text in UTF-16: the key of per-host preferences.
  WideView UniHostName() const;
  /// 0 when the name has no port, or the scheme's default.
  uint16_t ExplicitPort() const;
  uint16_t Port() const;
  /// Still escaped. For "about:blank", "mailto:a@b" and the like, what follows the colon.
  std::string_view Path() const;
  /// Without "?".
  std::string_view Query() const;
  std::string_view PathAndQuery() const;
  /// Same scheme, host and port.
  bool IsSameOrigin(const Url& other) const;
  /// True for "torvi:<page>" and "about:<page>".
  bool IsInternalPage(std::string_view page) const;
  /// From Content-Disposition or the path; safe as a file name and never empty.
  WideString SuggestedFileName() const;
  /// Of the path's last segment, in lower case and without the dot.
  NarrowString FileNameExtension() const;

  // Redirects.

  /// Where this URL moved to; empty when it did not.
  Url GetRedirectTarget() const;
  /// Whether a redirection moved the address, without copying where to.
  bool IsRedirected() const;
  /// The end of the chain of redirects (this URL when there is none), keeping the fragment unless the target has one.
  Url Final() const;
  UrlId FinalId() const;

  // Marks.

  bool HasMark(UrlMark mark) const;
  void SetMark(UrlMark mark, bool on = true) const;
  /// 0 for ordinary URLs; the parts of one MIME archive share another number.
  uint32_t ContextId() const;
  /// The context of the MIME parts that a document of this URL shows: its own, or that of the message it decodes.
  uint32_t ContentContextId() const;
  /// The page that the browser wrote to show a decoded message, whose parts live in a context of their own.
  bool IsMessagePage() const;
  /// Records a visit, with `stamp_fragment` also to this handle's fragment.
  void MarkAccessed(bool stamp_fragment) const;
  /// For :visited; respects the fragment and the link expiry preference.
  bool IsVisited() const;

  // The request; set before loading.

  HttpMethod GetHttpMethod() const;
  void SetHttpMethod(HttpMethod method) const;
  void SetHttpData(NarrowString body) const;
  /// The element's headers go out with the request's.
  void SetHttpUploadData(std::unique_ptr<UploadElement> body) const;
  void SetRequestContentType(std::string_view content_type) const;
  void AddRequestHeader(std::string_view name, std::string_view value) const;
  /// What a form sends to a "mailto:" address.
  void SetMailData(WideView subject, WideView body) const;
  void SetMailUploadData(std::unique_ptr<UploadElement> body) const;
  WideView MailSubject() const;
  WideView MailBody() const;

  // Loading. The messages are in url/url_messages.h; they are always posted, never sent during a call.

  /// Starts a load for `handler`, joins the running one, or reports stored data as loaded. False when the load
  /// was refused at once; MSG_URL_LOADING_FAILED then says why. A URL whose redirect is still stored is followed.
  bool Load(MessageHandler* handler, const Url& referrer, const LoadOptions& options = {}) const;
  /// Loads a file, data or internal URL before returning.
  Status LoadLocalNow() const;
  /// `handler` (null: everybody) hears no more; the load is aborted when no handler is left. Follows redirects.
  void StopLoading(MessageHandler* handler) const;
  MessageHandler* FirstLoadingHandler() const;
  LoadStatus GetLoadStatus() const;
  bool IsLoading() const { return GetLoadStatus() == LoadStatus::Loading; }
  bool IsLoaded() const { return GetLoadStatus() == LoadStatus::Loaded; }
  /// Why the last load failed.
  UrlError GetLoadError() const;
  /// Details of that failure for the user; often empty.
  WideView ErrorMessage() const;
  void SetErrorMessage(WideView text) const;

  // The response.

  /// The forced type when one is set, else the one that the headers or the data gave.
  ContentType GetContentType() const;
  /// Undetermined lifts the forced type.
  void ForceContentType(ContentType type) const;
  bool IsImage() const { return IsImageContentType(GetContentType()); }
  /// Lower case, without parameters.
  std::string_view MimeType() const;
  /// Sets the MIME type, the content type, and the charset when the text has that parameter.
  void SetMimeType(std::string_view content_type) const;
  /// The charset that the headers, the document or an earlier reader named.
  std::string_view Charset() const;
  void SetCharset(std::string_view charset) const;
  /// The charset that the referring page suggests; used when the resource names none.
  std::string_view CharsetHint() const;
  void SetCharsetHint(std::string_view charset) const;
  /// 0 unless the URL was answered over HTTP. This URL's own code: 301 or 302 when it was redirected.
  int HttpResponseCode() const;
  std::string_view HttpResponseText() const;
  /// All values of one header, joined by ", ".
  std::optional<NarrowString> GetResponseHeader(std::string_view name) const;
  /// The header lines as "Name: value\r\n".
  NarrowString AllResponseHeaders() const;
  /// The header lines as the server wrote them, white space and line ends included, without those that set
  /// cookies; those of AllResponseHeaders when the response was not read from the network.
  NarrowString RawResponseHeaders() const;
  /// Takes Cache-Control, Expires or Pragma from a META element.
  void ApplyCacheHeader(std::string_view name, std::string_view value) const;
  /// Content-Location resolved against this URL; empty without the header.
  Url GetContentLocation() const;
  /// 0 when unknown.
  time_t LastModified() const;
  /// The announced size of the data, or their real size once loaded.
  std::optional<uint64_t> ContentLength() const;
  /// The bytes stored so far.
  uint64_t GetContentSize() const;
  /// True when the stored data have expired or may not be shown again unchecked.
  bool MustRevalidate() const;
  SecurityLevel GetSecurityLevel() const;
  WideView SecurityText() const;
  /// The security-information document of the connection that delivered the data.
  Url SecurityInformation() const;

  // The stored data.

  /// A reader of the data (url/url_data_descriptor.h); null while the URL has none. By default it delivers the
  /// decoded text of Final() and has no handler.
  std::unique_ptr<UrlDataDescriptor> GetDescriptor(const DescriptorOptions& options) const;
  /// Whether the stored data can be shown again; those that cannot (their file is gone) are dropped.
  bool PrepareForViewing() const;
  /// Makes the data available as the file that LocalFilePath() names.
  Status EnsureCacheLoaded() const;
  /// The device path of the file that holds the data; empty while they are in memory.
  WideString LocalFilePath() const;
  /// Writes a copy of what is stored now.
  UrlError SaveCachedDataAs(WideView path) const;
  /// Moves the data into a file of the user's, where the rest of a running load goes too.
  UrlError CopyDataToFile(WideView path) const;
  /// Stops loading and drops this URL's own data or redirect.
  void Unload() const;
  /// Drops data that could not serve another load, when nothing uses them.
  void ReleaseUnusedStorage() const;

  // Generated data. The first write drops earlier data and makes the status Loading.

  /// Appends UTF-16 text; the data are then read back as "utf-16", and as HTML unless a type is set.
  void WriteDocumentData(WideView text, WriteMode mode = WriteMode::Raw) const;
  void WriteDocumentDataNarrow(std::string_view bytes) const;
  /// The status becomes Loaded and the handlers get MSG_URL_DATA_LOADED.
  void WriteDocumentDataFinished() const;

 private:
  /// Null while Final() has none.
  UrlDataStorage* FindStorage() const;
  /// Of Final(), which must not be empty.
  UrlDataStorage& Storage() const;

  UrlRep* rep_ = nullptr;
  std::shared_ptr<const WideString> fragment_;
};

/// A Url whose data are not dropped from the cache while it is held.
class UrlInUse {
 public:
  UrlInUse() = default;
  explicit UrlInUse(const Url& url) { Set(url); }
  UrlInUse(const UrlInUse& other) { Set(other.url_); }
  UrlInUse& operator=(const UrlInUse& other) {
    Set(other.url_);
    return *this;
  }
  ~UrlInUse() { Unset(); }

  void Set(const Url& url);
  void Unset();

  const Url& Get() const { return url_; }
  const Url* operator->() const { return &url_; }

 private:
  Url url_;
};

}  // namespace torvi

template <>
struct std::hash<torvi::Url> {
  size_t operator()(const torvi::Url& url) const noexcept { return std::hash<const void*>()(url.GetRep()); }
};
