/*
 * Parses whole RSS and Atom documents of several versions and checks the feeds that come out, then
 * tests the text helpers for authors, markup and Base64. The fixture is itself the parser's
 * listener: Parse starts the parser, runs the message loop until the final callback has stored
 * feed and status, and returns that feed. Tests then read entries in list order or by id. The
 * helper tests call plain functions and need neither fixture nor loop.
 */
#include "browsing/feeds/feed_parser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "browsing/feeds/feed_manager.h"
#include "browsing/feeds/feed_text.h"
#include "foundation/core/message_loop.h"
#include "support/engine/engine_test.h"
#include "url/url_api.h"

namespace torvi {
namespace {

class FeedParserTest : public EngineTest, private FeedParserListener {
 protected:
  /// Parses a document as if it came from "http://feeds.test/dir/feed.xml".
  Feed* Parse(std::string_view document) {
    // The listener is a private base, so the conversion has to happen here, inside the class;
    // make_unique could not do it from a bare *this.
    parser_ = std::make_unique<FeedParser>(static_cast<FeedParserListener&>(*this));
    // Cleared so that a second Parse in the same test waits for its own callback, not the earlier
    // one.
    done_ = false;
    EXPECT_EQ(parser_->ParseText(UrlApi::GetUrl(u"http://feeds.test/dir/feed.xml"), nullptr, FromUtf8(document)),
              STATUS_OK);
    EXPECT_TRUE(RunMessagesUntil([&] { return done_; }));
    // The fixture's reference owns the feed. The next Parse replaces it, so a pointer from an
    // earlier call must not be used after that.
    return feed_.get();
  }

  std::vector<WideString> EntryTitles() const {
    std::vector<WideString> titles;
    for (const FeedEntry* entry = feed_->GetFirstEntry(); entry; entry = entry->GetNext(false))
      titles.push_back(entry->GetTitle().GetText());
    return titles;
  }

  // Counts from 0 in list order, newest first, whereas GetEntryById counts from 1 in order of
  // arrival. Throws when the list is shorter than that.
  const FeedEntry& Entry(size_t index) const {
    const FeedEntry* entry = feed_->GetFirstEntry();
    for (size_t i = 0; i < index && entry; ++i) entry = entry->GetNext(false);
    if (!entry) throw std::runtime_error("no such entry");
    return *entry;
  }

  FeedStatus status_ = FeedStatus::Ok;
  // Adds up over all Parse calls of a test, since Parse resets only done_.
  int entries_done_ = 0;
  int new_entries_ = 0;

 private:
  void OnFirstElement() override {}
  void OnEntryDone(FeedEntry&, bool is_new) override {
    ++entries_done_;
    new_entries_ += is_new;
  }
  void OnFeedDone(Feed* feed, FeedStatus status) override {
    // Null when the document held no feed, which is what Parse then returns.
    feed_ = feed;
    status_ = status;
    done_ = true;
  }

  std::unique_ptr<FeedParser> parser_;
  Ref<Feed> feed_;
  bool done_ = false;
};

TEST_F(FeedParserTest, Rss091) {
  Feed* feed = Parse(R"(<?xml version="1.0"?>
    <rss version="0.91"><channel>
      <title>Old news</title><link>http://old.test/</link>
      <description>A &amp;lt;b&amp;gt; tag &amp;amp; more</description>
      <managingEditor>ed@old.test (Ed)</managingEditor>
      <image><title>Logo</title><url>http://old.test/logo.png</url><link>http://old.test/image</link></image>
      <item><title>First</title><link>/first</link><description>Plain words</description></item>
    </channel></rss>)");
  ASSERT_TRUE(feed);
  EXPECT_EQ(status_, FeedStatus::Ok);
  // The channel's elements count wherever they stand: the image's title and link, which come later, replace its own.
  EXPECT_EQ(feed->GetTitle(), u"Logo");
  EXPECT_EQ(feed->GetTitleContent().GetType(), u"text/plain");
  EXPECT_EQ(feed->GetLink().address.UniName(), u"http://old.test/image");
  // The description is escaped twice: XML decoding leaves "&lt;b&gt;", and these references are
  // enough for it to count as HTML.
  EXPECT_EQ(feed->GetSubtitle().GetType(), u"text/html");
  // The text is cut just before the bracket and nothing is trimmed, so the space stays with the
  // address.
  EXPECT_EQ(feed->GetAuthor().email, u"ed@old.test ");
  EXPECT_EQ(feed->GetAuthor().name, u"(Ed)");
  EXPECT_EQ(Entry(0).GetContent().GetType(), u"text/plain");
  // "/first" is resolved against the address given to Parse, not against the channel's link.
  EXPECT_EQ(Entry(0).GetUri().UniName(), u"http://feeds.test/first");
  EXPECT_EQ(feed->GetRecord().address.UniName(), u"http://feeds.test/dir/feed.xml");
}

TEST_F(FeedParserTest, Rss10) {
  // In this format the items stand beside the channel, not inside it, and the date, author and
  // update period come from elements of other namespaces.
  Feed* feed = Parse(R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
        xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/"
        xmlns:sy="http://purl.org/rss/1.0/modules/syndication/">
      <channel rdf:about="http://one.test/"><title>One</title><link>http://one.test/</link>
        <sy:updatePeriod>daily</sy:updatePeriod><sy:updateFrequency>4</sy:updateFrequency></channel>
      <item rdf:about="http://one.test/a"><title>A</title><link>http://one.test/a</link>
        <dc:date>2009-02-13T23:31:30Z</dc:date><dc:creator>Ann &lt;ann@one.test&gt;</dc:creator>
        <description>With &lt;b&gt;bold&lt;/b&gt;</description></item>
      <item rdf:about="http://one.test/b"><title>B</title><dc:date>2009-02-14T10:00:00Z</dc:date></item>
    </rdf:RDF>)");
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->GetTitle(), u"One");
  // Daily is 1440 minutes, and four updates a day make 1440 / 4 = 360.
  EXPECT_EQ(feed->GetMinUpdateInterval(), 360);
  EXPECT_EQ(feed->GetUpdateInterval(), 360);
  // B is dated about ten hours after A, so it comes first though it was read second.
  EXPECT_EQ(EntryTitles(), (std::vector<WideString>{u"B", u"A"}));
  const FeedEntry& a = Entry(1);
  // Neither item has a guid element; the rdf:about attribute serves as one.
  EXPECT_EQ(a.GetGuid(), u"http://one.test/a");
  // 23:31:30 UTC on 13 February 2009 is 1,234,567,890 seconds after the start of 1970, here in
  // milliseconds.
  EXPECT_EQ(a.GetDate(), 1'234'567'890'000.0);
  EXPECT_EQ(a.GetAuthor().name, u"Ann ");
  EXPECT_EQ(a.GetAuthor().email, u"<ann@one.test>");
  EXPECT_EQ(a.GetContent().GetType(), u"text/html");
  EXPECT_EQ(a.GetContent().GetText(), u"With <b>bold</b>");
}

TEST_F(FeedParserTest, Rss20) {
  // The odd version number and the capitals in "CHANNEL" and "Title" must not keep the feed from
  // being read.
  Feed* feed = Parse(R"(<rss version="2.01" xmlns:content="http://purl.org/rss/1.0/modules/content/"
        xmlns:x="http://www.w3.org/1999/xhtml"><CHANNEL><Title>Two</Title><ttl>30</ttl>
      <item><title>Both</title><content:encoded>&lt;p&gt;Encoded&lt;/p&gt;</content:encoded>
        <description>Short</description><guid isPermaLink="false">tag:1</guid>
        <pubDate>Fri, 13 Feb 2009 23:31:30 GMT</pubDate>
        <enclosure url="song.mp3" type="audio/mpeg"/><link>http://two.test/both</link></item>
      <item><title>Rich</title><description>Short</description>
        <x:body><x:p class='a&amp;b' title='x "q" &lt;'>1 &lt; 2</x:p><x:br/></x:body>
        <guid>http://two.test/rich</guid></item>
    </CHANNEL></rss>)");
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->GetTitle(), u"Two");
  EXPECT_EQ(feed->GetMinUpdateInterval(), 30);
  // Fetched by id because list order would not match the document: "Rich" has no date and so takes
  // the current time.
  const FeedEntry& both = *feed->GetEntryById(1);
  EXPECT_EQ(both.GetTitle().GetText(), u"Both");
  // The encoded content wins although the short description comes after it.
  EXPECT_EQ(both.GetContent().GetText(), u"<p>Encoded</p>");
  EXPECT_EQ(both.GetGuid(), u"tag:1");
  // Not a permalink: the enclosure is the first link.
  ASSERT_EQ(both.GetLinks().size(), 2u);
  // Relative addresses start from the document's directory, so "song.mp3" becomes "/dir/song.mp3".
  EXPECT_EQ(both.GetUri().UniName(), u"http://feeds.test/dir/song.mp3");
  EXPECT_EQ(both.GetLinks()[0].kind, FeedLinkKind::Enclosure);
  EXPECT_EQ(both.GetLinks()[0].type, u"audio/mpeg");
  const FeedEntry& rich = *feed->GetEntryById(2);
  // The XHTML body replaces the description read before it and brings its own type.
  EXPECT_EQ(rich.GetContent().GetType(), u"application/xhtml+xml");
  // Captured attribute values keep their quotes and brackets as references.
  EXPECT_EQ(rich.GetContent().GetText(), u"<p class=\"a&amp;b\" title=\"x &quot;q&quot; &lt;\">1 &lt; 2</p><br/>");
  // A guid without isPermaLink counts as a permalink and so gives the entry its address.
  EXPECT_EQ(rich.GetUri().UniName(), u"http://two.test/rich");
  EXPECT_EQ(entries_done_, 2);
}

TEST_F(FeedParserTest, Atom03) {
  Feed* feed = Parse(R"(<feed version="0.3" xmlns="http://purl.org/atom/ns#">
      <title mode="escaped" type="text/html">Three &amp;lt;3</title><tagline>Under</tagline>
      <link rel="alternate" href="http://three.test/"/>
      <author><name><b>Cat</b></name><email>cat@three.test</email></author>
      <entry><title>X</title><id>tag:x</id><modified>2009-02-13T23:31:30Z</modified>
        <issued>2000-01-01T00:00:00Z</issued>
        <content type="text/xml"><div xmlns="http://www.w3.org/1999/xhtml"><p>Body</p></div></content></entry>
      <entry><title>Y</title><content type="text/plain" mode="base64">SGk=</content></entry>
    </feed>)");
  ASSERT_TRUE(feed);
  // XML decoding turns "&amp;lt;" into "&lt;", and the title keeps that reference as HTML text.
  EXPECT_EQ(feed->GetTitle(), u"Three &lt;3");
  EXPECT_EQ(feed->GetSubtitle().GetText(), u"Under");
  EXPECT_EQ(feed->GetLink().address.UniName(), u"http://three.test/");
  // Only the text inside the nested element is taken, not its tags.
  EXPECT_EQ(feed->GetAuthor().name, u"Cat");
  EXPECT_EQ(feed->GetAuthor().email, u"cat@three.test");
  const FeedEntry& x = *feed->GetEntryById(1);
  EXPECT_EQ(x.GetGuid(), u"tag:x");
  // "issued" comes after "modified" in the document but is years older, so it does not replace the
  // date.
  EXPECT_EQ(x.GetDate(), 1'234'567'890'000.0);
  // Without a mode, Atom 0.3 content is markup, and its wrapping element is not part of it.
  EXPECT_EQ(x.GetContent().GetText(), u"<p>Body</p>");
  const FeedEntry& y = *feed->GetEntryById(2);
  // "SGk=" is Base64 for the two bytes of "Hi".
  EXPECT_EQ(y.GetContent().GetBytes(), (std::vector<uint8_t>{'H', 'i'}));
}

TEST_F(FeedParserTest, Atom10) {
  // The feed is found although it is wrapped in an HTML page. Its xml:base, not the document's
  // address, is where relative links start.
  Feed* feed = Parse(R"(<html><body><feed xmlns="http://www.w3.org/2005/Atom" xml:base="http://four.test/base/">
      <title type="html">Four</title><icon>/i.png</icon>
      <link rel="self" href="feed"/><link rel="hub" href="http://hub.test/"/>
      <entry><title type="text">  Spaced  </title><id>tag:a</id>
        <link rel="self" href="http://self.test/"/><link href="a.html"/><link rel="related" href="r"/>
        <published>2009-02-13T23:31:30Z</published><updated>2009-02-14T00:00:00Z</updated>
        <summary>Sum</summary>
        <content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><p>One</p><img src="a" alt="b"/></div></content>
      </entry>
      <entry><title>Undated</title><id>tag:b</id><content src="http://elsewhere.test/"/></entry>
    </feed></body></html>)");
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->GetTitle(), u"Four");
  // The icon stays as written; it is not resolved against the base.
  EXPECT_EQ(feed->GetIcon(), u"/i.png");
  // "feed" is resolved against the base, and the hub link that follows does not take its place.
  EXPECT_EQ(feed->GetLink().address.UniName(), u"http://four.test/base/feed");
  const FeedEntry& a = *feed->GetEntryById(1);
  EXPECT_EQ(a.GetTitle().GetText(), u"Spaced");
  // Three link elements leave two links: the entry's "self" link is not kept, and the one without
  // a rel comes first.
  ASSERT_EQ(a.GetLinks().size(), 2u);
  EXPECT_EQ(a.GetUri().UniName(), u"http://four.test/base/a.html");
  EXPECT_EQ(a.GetLinks()[1].kind, FeedLinkKind::Related);
  // The later "updated" wins over "published".
  EXPECT_EQ(a.GetDate(), 1'234'569'600'000.0);
  // The wrapping div is dropped, and alt comes out before src although the document has them the
  // other way round.
  EXPECT_EQ(a.GetContent().GetText(), u"<p>One</p><img alt=\"b\" src=\"a\"/>");
  EXPECT_EQ(a.GetContent().GetBaseUri(), u"http://four.test/base/");
  const FeedEntry& b = *feed->GetEntryById(2);
  // Content that only points elsewhere leaves the entry without data.
  EXPECT_FALSE(b.GetContent().HasData());
  EXPECT_EQ(feed->GetTotal(), 2);
  EXPECT_EQ(feed->GetUnread(), 2);
}

TEST_F(FeedParserTest, WhatHoldsNoFeedGivesNone) {
  EXPECT_FALSE(Parse("<html><body><p>No feed</p></body></html>"));
  // A readable document without a feed is no error to the parser. The loader is stricter: the
  // store tests expect ParsingError for such a page.
  EXPECT_EQ(status_, FeedStatus::Ok);
  EXPECT_TRUE(Parse("<rss><channel><title>Cut</title><item><title>A</title></item>"));
  // A document that breaks off still yields the feed read so far, so callers must look at the
  // status as well as the pointer.
  EXPECT_EQ(status_, FeedStatus::ParsingError);
}

TEST(FeedTextTest, AuthorTexts) {
  // Each row holds the text, its address and the rest. Brackets stay with their part. No address
  // is nullopt, while an address that takes up the whole text leaves an empty rest; empty text
  // gives neither.
  const std::tuple<WideView, std::optional<WideString>, std::optional<WideString>> cases[] = {
      {u"Ann <ann@x.test>", u"<ann@x.test>", u"Ann "},
      {u"ann@x.test (Ann)", u"ann@x.test ", u"(Ann)"},
      {u"mailto:ann@x.test", u"mailto:ann@x.test", u""},
      {u"Just a name", std::nullopt, u"Just a name"},
      {u"", std::nullopt, std::nullopt},
  };
  for (const auto& [text, email, rest] : cases) {
    const AuthorParts parts = SplitAuthorText(text);
    EXPECT_EQ(parts.email, email) << ToUtf8(text);
    EXPECT_EQ(parts.rest, rest) << ToUtf8(text);
  }
}

TEST(FeedTextTest, MarkupTests) {
  // The ">" inside the quoted attribute does not end the tag.
  EXPECT_EQ(StripMarkupTags(u"one <b class='x>y'>two</b>"), u"one two");
  // A "<" that never closes is escaped rather than dropped, so no text is lost.
  EXPECT_EQ(StripMarkupTags(u"a <unfinished <b"), u"a &lt;unfinished &lt;b");
  // A known named reference, a decimal one or a known opening tag is enough. A hexadecimal
  // reference, a closing tag alone, an unknown tag or a space after "<" is not. In the last row
  // the failed "&a" does not stop the search before "<b>".
  const std::pair<WideView, bool> cases[] = {
      {u"&amp;", true},    {u"<a href=x>", true}, {u"x &#x26; y", false}, {u"&#26;", true},
      {u"& more;", false}, {u"< b>", false},      {u"</b>", false},       {u"<nosuchtag>", false},
      {u"<br/>", true},    {u"", false},          {u"&a<b>", true},
  };
  for (const auto& [text, markup] : cases) EXPECT_EQ(LooksLikeMarkup(text), markup) << ToUtf8(text);
  EXPECT_EQ(DecodeBase64Content(u"SGk="), (std::vector<uint8_t>{'H', 'i'}));
  // A character outside the Base64 alphabet makes the whole decoding fail.
  EXPECT_FALSE(DecodeBase64Content(u"SG\u00e9k="));
  WideString text = u"aXbXc";
  // The replacement contains the text searched for. Each X is doubled once, so inserted text must
  // not be searched again.
  WideStringReplaceAll(text, u"X", u"XX");
  EXPECT_EQ(text, u"aXXbXXc");
}

}  // namespace
}  // namespace torvi
