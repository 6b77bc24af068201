/*
 * Builds three kinds of short HTML page straight into the target URL's data. Each Generate runs
 * the same sequence: Begin writes the head and opens the body, the paragraphs follow, and
 * EndDocument closes the page, so nothing may be written after it. Text from outside is escaped
 * exactly once, either by the helpers here or by WriteFormat; a new paragraph must keep to one of
 * the two.
 */
#include "url/pages/notice_pages.h"

#include "foundation/strings/format.h"
#include "prefs/language/language_manager.h"
#include "url/url_api.h"
#include "url/url_string_ids.h"

namespace torvi {
namespace {

/// Data addresses can be as long as a whole document.
WideString ShortName(const Url& url) {
  // A name of 300 units is shown whole; one of 1000 becomes its first 300 and an ellipsis, 301 in
  // all.
  constexpr size_t kLongestShown = 300;
  const WideString name = url.UniName(NameForm::Display);
  return name.size() <= kLongestShown ? name : Concat(WideView(name).substr(0, kLongestShown), u'\u2026');
}

/// A script address is only cited: following it here would run it with this page's rights.
WideString LinkTo(const Url& url) {
  // Shortening comes before escaping, since a cut through the escaped text could split a character
  // reference such as "&amp;".
  const WideString text = EscapeMarkup(ShortName(url));
  if (url.GetScheme() == SchemeType::Javascript) return text;
  // Only the visible text is shortened; the link needs the complete address to work.
  return Format(u"<a href=\"%s\">%s</a>", EscapeMarkup(url.UniNameWithRelative()), text);
}

/// `markup` takes the place of the "%s" in the text.
void WriteParagraph(InternalPageWriter& page, StringId text, WideView markup = {}) {
  // The language string is escaped before `markup` is put in, so `markup` goes out as it is and
  // the caller must have escaped it.
  page.Write(Concat(u"<p>", Format(EscapeMarkup(GetLanguageString(text)), markup), u"</p>\n"));
}

void Begin(InternalPageWriter& page, StringId title, PageStyle style) {
  page.WriteHeadWithTitle(title, style);
  page.OpenBody(title);
}

}  // namespace

ErrorPageGenerator::ErrorPageGenerator(const Url& target, UrlError error, const Url& failed_url, WideView details)
    : InternalPageGenerator(target), error_(error), failed_url_(failed_url), details_(details) {}

Status ErrorPageGenerator::Generate() {
  Begin(page_, kStringLoadErrorTitle, PageStyle::Error);
  page_.WriteFormat(u"<h2>%s</h2>\n", {ErrorText(error_)});
  if (!details_.empty()) page_.WriteFormat(u"<pre>%s</pre>\n", {details_});
  if (!failed_url_.IsEmpty()) {
    WriteParagraph(page_, kStringLoadErrorAddress, Concat(u"<cite>", EscapeMarkup(ShortName(failed_url_)), u"</cite>"));
    // Following a link sends a GET, so a failed request of another method could not be repeated by
    // it and gets no retry link.
    if (!UrlApi::IsLocalSchemeType(failed_url_.GetScheme()) && failed_url_.GetHttpMethod() == HttpMethod::Get)
      page_.WriteFormat(u"<p><a href=\"%s\">%s</a></p>\n",
                        {failed_url_.UniName(), GetLanguageString(kStringLoadErrorRetry)});
  }
  page_.EndDocument();
  return STATUS_OK;
}

NoticePageGenerator::NoticePageGenerator(const Url& target, const Url& subject, Mode mode)
    : InternalPageGenerator(target), subject_(subject), mode_(mode) {}

Status NoticePageGenerator::Generate() {
  const bool blocked = mode_ == Mode::BlockedContent;
  Begin(page_, blocked ? kStringBlockedContentTitle : kStringCannotShowTitle, PageStyle::Message);
  WriteParagraph(page_, blocked ? kStringBlockedContent : kStringCannotShow, LinkTo(subject_));
  page_.EndDocument();
  return STATUS_OK;
}

MovedDocumentPage::MovedDocumentPage(const Url& target, const Url& new_address)
    : InternalPageGenerator(target), new_address_(new_address) {}

Status MovedDocumentPage::Generate() {
  Begin(page_, kStringDocumentMoved, PageStyle::Message);
  // Without a new address the page is just its title and heading.
  if (!new_address_.IsEmpty()) {
    WriteParagraph(page_, kStringDocumentMovedTo, LinkTo(new_address_));
    WriteParagraph(page_, kStringDocumentMovedAdvice);
  }
  page_.EndDocument();
  return STATUS_OK;
}

}  // namespace torvi
