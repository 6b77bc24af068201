#pragma once

#include "network/url_errors.h"
#include "url/pages/internal_page_writer.h"

namespace torvi {

/// The page shown in place of an address that could not be loaded.
class ErrorPageGenerator : public InternalPageGenerator {
 public:
  ErrorPageGenerator(const Url& target, UrlError error, const Url& failed_url, WideView details);
  Status Generate() override;

 private:
  UrlError error_;
  Url failed_url_;
  WideString details_;
};

/// A short page that stands in for another URL and links to it.
class NoticePageGenerator : public InternalPageGenerator {
 public:
  enum class Mode {
    BlockedContent,  // external content that was not loaded
    CannotShow,      // content that a frame cannot show
  };
  NoticePageGenerator(const Url& target, const Url& subject, Mode mode);
  Status Generate() override;

 private:
  Url subject_;
  Mode mode_;
};

/// Offers a link to where a document has moved, when the redirect is not followed.
class MovedDocumentPage : public InternalPageGenerator {
 public:
  MovedDocumentPage(const Url& target, const Url& new_address);
  Status Generate() override;

 private:
  Url new_address_;
};

}  // namespace torvi
