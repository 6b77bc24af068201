#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "prefs/language/string_id.h"
#include "url/url.h"

namespace torvi {

/// The style sheet of a generated page; each is named by a file preference.
enum class PageStyle {
  None,
  About,
  Cache,
  CertificateInfo,
  Config,
  Directory,
  Error,
  History,
  Image,
  Info,
  Message,
  Mime,
  Plugins,
  Warning,
  Feeds
};

/// The markup of a generated page. An XHTML page for small screens is read as XML, so that elements of the page's
/// own may be empty; it must then be well-formed.
enum class PageKind { Html, Xhtml };

/// Writes a generated HTML page into a URL's data.
class InternalPageWriter {
 public:
  explicit InternalPageWriter(const Url& target) : url_(target) {}

  /// Drops the URL's old data and writes the head, leaving it open for more.
  void WriteHeadWithTitle(WideView title, PageStyle style, PageKind kind = PageKind::Html);
  void WriteHeadWithTitle(StringId title, PageStyle style, PageKind kind = PageKind::Html);
  /// Closes the head and opens the body, with a level-1 heading and an id attribute when they are not empty.
  void OpenBody(WideView heading = {}, WideView id = {});
  void OpenBody(StringId heading, WideView id = {});

  /// Markup, as it is.
  void Write(WideView markup) { url_.WriteDocumentData(markup); }
  /// Text or an attribute value, escaped.
  void WriteText(WideView text) { url_.WriteDocumentData(text, WriteMode::Escaped); }
  void WriteText(StringId text);
  /// Markup in which each "%s" stands for the next of `texts`, escaped.
  void WriteFormat(WideView markup, std::initializer_list<WideView> texts);

  /// Closes the page and marks the URL loaded.
  void EndDocument();

  const Url& GetUrl() const { return url_; }

 private:
  Url url_;
};

/// Base of the generators of internal pages.
class InternalPageGenerator {
 public:
  explicit InternalPageGenerator(const Url& target) : page_(target) {}
  virtual ~InternalPageGenerator() = default;

  /// Writes the whole page into the target URL.
  virtual Status Generate() = 0;

 protected:
  InternalPageWriter page_;
};

/// How far the characters of a web address run at the start of `text`: up to a blank, quotation mark or angle
/// bracket, without the punctuation that would end a sentence.
size_t WebAddressRunLength(WideView text);
/// The length of the web address that `text` begins with, or 0.
size_t WebAddressLength(WideView text);
/// `text` with &, <, > and " as character references.
WideString EscapeMarkup(WideView text);
/// `text` escaped, with links and line breaks as `mode` says. `link_element` names the links' element; in an XML
/// document, with the prefix of the XHTML namespace.
WideString TextToMarkup(WideView text, WriteMode mode, WideView link_element = u"a");

}  // namespace torvi
