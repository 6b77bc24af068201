// The feeds page: one feed with its entries, or the list of subscribed feeds. Its script, which lets the user manage
// the feeds, finds the previewed feed's id in the page; the markup shows the feed by itself.
#include <cmath>

#include "browsing/feeds/feed_manager.h"
#include "browsing/feeds/feed_text.h"
#include "browsing/feeds/feeds_string_ids.h"
#include "document/parser/character_references.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/time/calendar.h"
#include "foundation/time/date_text.h"
#include "prefs/language/language_manager.h"
#include "url/pages/internal_page_dispatcher.h"
#include "url/pages/internal_page_writer.h"
#include "url/url_api.h"
#include "url/url_string_ids.h"

namespace torvi {
namespace {

/// The page is the browser's own, so it links only to what a web page could link to.
bool IsSafeLink(const Url& url) {
  const SchemeType scheme = url.GetScheme();
  return scheme == SchemeType::Http || scheme == SchemeType::Https || scheme == SchemeType::Ftp;
}

/// The elements of a feed's markup that the page keeps, without their attributes: those that shape text.
constexpr std::u16string_view kKeptElements[] = {
    u"b",  u"big", u"blockquote", u"br", u"code", u"dd",  u"dl",    u"dt",     u"em",  u"h3",  u"h4", u"h5", u"h6",
    u"hr", u"i",   u"li",         u"ol", u"p",    u"pre", u"small", u"strong", u"sub", u"sup", u"u",  u"ul"};
/// Elements whose content is no text to show.
constexpr std::u16string_view kDroppedElements[] = {u"script", u"style", u"title", u"head"};

/// A feed's markup as the page shows it: only the tags that shape text, bare, and text that holds no "<".
WideString SafeMarkup(WideView markup) {
  WideString safe;
  int dropping = 0;
  for (size_t index = 0; index < markup.size();) {
    const size_t open = markup.find(u'<', index);
    if (!dropping)
      safe += EscapeFeedText(DecodeCharacterReferences(markup.substr(index, open - index), ReferenceContext::Text));
    if (open == WideView::npos) break;
    const size_t close = markup.find(u'>', open);
    if (close == WideView::npos) {
      if (!dropping) safe += EscapeFeedText(DecodeCharacterReferences(markup.substr(open), ReferenceContext::Text));
      break;
    }
    WideView tag = markup.substr(open + 1, close - open - 1);
    const bool end = tag.starts_with(u'/');
    if (end) tag.remove_prefix(1);
    const WideString name = ToLowerAscii(tag.substr(0, tag.find_first_of(u" \t\r\n/")));
    if (std::ranges::count(kDroppedElements, name)) dropping = std::max(dropping + (end ? -1 : 1), 0);
    if (!dropping && std::ranges::count(kKeptElements, name)) safe += Concat(end ? u"</" : u"<", name, u">");
    index = close + 1;
  }
  return safe;
}

/// The content as the page shows it; what is neither text nor markup is left out.
WideString ContentMarkup(const FeedContent& content) {
  if (content.IsBinary()) return {};
  if (content.IsMarkup()) return SafeMarkup(content.GetText());
  return TextToMarkup(content.GetText(), WriteMode::EscapedKeepLines);
}

WideString DateText(double ms) {
  if (ms == 0 || std::isnan(ms)) return {};
  return FormatDateTime(LocalTimeFromSeconds(static_cast<int64_t>(ms / 1000)), u"§Y-§M-§D §h:§m");
}

void WriteLinkedHeading(InternalPageWriter& page, WideView tag, const Url& link, WideView title) {
  if (IsSafeLink(link)) {
    page.WriteFormat(Concat(u"<", tag, u"><a href=\"%s\">%s</a></", tag, u">\n"), {link.UniName(), title});
  } else {
    page.WriteFormat(Concat(u"<", tag, u">%s</", tag, u">\n"), {title});
  }
}

void WriteEntry(InternalPageWriter& page, const FeedEntry& entry) {
  const WideString title = StripMarkupTags(entry.GetTitle().GetText());
  page.WriteFormat(u"<div class=\"entry\" id=\"entry-%s\">\n", {FromLatin1(Format("%x", entry.GetId()))});
  WriteLinkedHeading(page, u"h2", entry.GetUri(), title);
  const WideString date = DateText(entry.GetDate());
  const WideString& author = entry.GetAuthor().name;
  if (!date.empty() || !author.empty()) page.WriteFormat(u"<p><small>%s %s</small></p>\n", {date, author});
  const WideString content = ContentMarkup(entry.GetContent());
  if (!content.empty()) {
    page.Write(u"<blockquote>");
    page.Write(content);
    page.Write(u"</blockquote>\n");
  }
  page.Write(u"</div>\n");
}

void WriteHead(InternalPageWriter& page, WideView title, const Feed* previewed) {
  page.WriteHeadWithTitle(title, PageStyle::Feeds);
  const WideString id = previewed ? ToWideString(previewed->GetId()) : WideString(u"Infinity");
  page.WriteFormat(u"<script type=\"text/javascript\">var previewedFeed = %s;</script>\n", {id});
  page.OpenBody();
}

}  // namespace

/// Writes the feeds page into a target address, showing one feed or, without one, the subscribed feeds.
class FeedsPageGenerator final : public InternalPageGenerator {
 public:
  FeedsPageGenerator(const Url& target, Feed* feed) : InternalPageGenerator(target), feed_(feed) {}

  Status Generate() override {
    return TrapFrame::Run([&] { feed_ ? WriteFeed(*feed_) : WriteSubscribed(); });
  }

 private:
  void WriteFeed(const Feed& feed) {
    const WideString title = StripMarkupTags(feed.GetUserDefinedTitle());
    WriteHead(page_, title, &feed);
    WriteLinkedHeading(page_, u"h1", feed.GetLink().address, title);
    const WideString subtitle = ContentMarkup(feed.GetSubtitle());
    if (!subtitle.empty()) {
      page_.Write(u"<p>");
      page_.Write(subtitle);
      page_.Write(u"</p>\n");
    }
    if (!feed.GetFirstEntry()) page_.WriteFormat(u"<p>%s</p>\n", {GetLanguageString(kStringPageHasNoEntries)});
    for (const FeedEntry* entry = feed.GetFirstEntry(); entry; entry = entry->GetNext(false)) WriteEntry(page_, *entry);
    page_.EndDocument();
  }

  void WriteSubscribed() {
    FeedManager& feeds = FeedManager::Get();
    WriteHead(page_, GetLanguageString(kStringFeedsPageTitle), nullptr);
    page_.WriteFormat(u"<h1>%s</h1>\n", {GetLanguageString(kStringFeedsPageTitle)});
    const std::vector<uint32_t> ids = feeds.GetFeedIdList(true);
    if (ids.empty()) page_.WriteFormat(u"<p>%s</p>\n", {GetLanguageString(kStringNoSubscribedFeeds)});
    if (!ids.empty()) page_.Write(u"<ul>\n");
    for (const uint32_t id : ids) {
      const Feed& feed = *feeds.GetFeedById(id);
      const WideString unread = Format(GetLanguageString(kStringFeedUnreadCount), ToWideString(feed.GetUnread()));
      page_.WriteFormat(u"<li><a href=\"%s\">%s</a><small>%s</small></li>\n",
                        {feed.GetRecord().GetFeedIdUrl(), StripMarkupTags(feed.GetUserDefinedTitle()), unread});
    }
    if (!ids.empty()) page_.Write(u"</ul>\n");
    page_.EndDocument();
  }

  Ref<Feed> feed_;
};

Status Feed::WritePage(const Url& target) {
  if (target.IsEmpty()) return STATUS_ERROR;
  return FeedsPageGenerator(target, this).Generate();
}

Status FeedManager::WriteSubscribedFeedsPage(const Url& target) {
  return FeedsPageGenerator(target, nullptr).Generate();
}

// The module.

FeedsModule::FeedsModule() {
  InternalPageDispatcher& pages = InternalPageDispatcher::Get();
  pages.Register("feeds",
                 [](const Url& target, std::string_view) { return FeedsPageGenerator(target, nullptr).Generate(); });
  pages.Register("feed-id",
                 [this](const Url& target, std::string_view rest) { return feeds_.WriteFeedIdPage(rest, target); });
}

FeedsModule::~FeedsModule() {
  if (InternalPageDispatcher* pages = InternalPageDispatcher::TryGet()) {
    pages->Unregister("feeds");
    pages->Unregister("feed-id");
  }
}

}  // namespace torvi
