/*
 * Loads files, data addresses, generated pages and answers of a loopback server, and checks the
 * messages, types, errors and decoded text that come out. LoadFile writes into the Temp folder and
 * loads the result by its file address, while Consumer takes a URL's data message by message as
 * they arrive. Messages are delivered only when a test runs them, so a Consumer stays empty until
 * RunDueMessages or RunMessagesUntil is called. Other tests read a finished URL at once through
 * ReadUrlText, ReadUrlBytes or a descriptor.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/engine/load_test.h"
#include "support/real_time_wait.h"
#include "url/url_data_stream.h"
#include "url/url_messages.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class LocalLoadingTest : public LoadTest {
 protected:
  Url LoadFile(WideView name, std::string_view content) {
    device_.WriteFile(name, content, Folder::Temp);
    return Load(UrlApi::GetFileUrl(ResolvePath(name, Folder::Temp)));
  }
};

/// Reads text as the documents do: one retrieval for each message.
struct Consumer : MessageObject {
  explicit Consumer(const Url& wanted) : url(wanted) {
    handler.SetCallBackList(this, 0, {MSG_HEADER_LOADED, MSG_URL_DATA_LOADED, MSG_URL_LOADING_FAILED});
    url.Load(&handler, {});
  }
  void HandleCallback(MessageId message, MessageParam, MessageParam) override {
    // Repeats in a row are stored once, so a test can state the order of messages without knowing
    // in how many pieces the data came.
    if (messages.empty() || messages.back() != message) messages.push_back(message);
    if (message != MSG_URL_DATA_LOADED) return;
    // Opened with the first data and then kept, so that reading goes on where the last piece
    // ended.
    if (!reader) reader = url.GetDescriptor({.handler = &handler});
    reader->RetrieveData(more);
    text += reader->Text();
    // What was copied is consumed; otherwise the next message would find it again and append it
    // twice.
    reader->ConsumeText(reader->Text().size());
  }

  Url url;
  MessageHandler handler;
  std::unique_ptr<UrlDataDescriptor> reader;
  std::vector<MessageId> messages;
  WideString text;
  // Starts as true, so that false can only come from a retrieval that reached the end.
  bool more = true;
};

TEST_F(LocalLoadingTest, DeliversALargeTextInPiecesWithoutSplittingCharacters) {
  WideString text;
  // Each round is 8 bytes of UTF-8 (1, 3 and 4) and 4 UTF-16 units, so the file has 800,003 bytes
  // with its mark, and a cut between pieces can easily fall inside a character.
  for (int i = 0; i < 100'000; ++i) text += u"a€\U0001F600";
  Consumer consumer(LoadFile(u"large.txt", "\xEF\xBB\xBF" + ToUtf8(text)));
  // The constructor has started the load, but nothing may be called back before the messages are
  // run.
  EXPECT_TRUE(consumer.messages.empty());
  RunDueMessages();
  EXPECT_THAT(consumer.messages, ElementsAre(MSG_HEADER_LOADED, MSG_URL_DATA_LOADED));
  EXPECT_FALSE(consumer.more);
  // Compared inside EXPECT_TRUE, so that a failure does not print 400,000 units.
  EXPECT_TRUE(consumer.text == text);
}

TEST_F(LocalLoadingTest, ChoosesTheCharsetByRank) {
  // The byte C1 is а in KOI8-R and Б in windows-1251, so the last character shows which charset
  // won: the declared one first, then the forced one over it.
  const Url declared = LoadFile(u"a.html", "<meta http-equiv=content-type content='text/html; charset=koi8-r'>\xC1");
  EXPECT_EQ(ReadUrlText(declared, ContentType::Html).back(), u'а');
  const auto forced = declared.GetDescriptor({.forced_encoding = "windows-1251"});
  forced->RetrieveAll();
  EXPECT_EQ(forced->Text().back(), u'Б');

  const Url hinted = LoadFile(u"b.css", "\xC1");
  // A single byte cannot be UTF-16 text, and this hint is passed over: C1 is read as Latin-1 Á.
  // The Greek hint that follows is taken and gives a capital alpha.
  hinted.SetCharsetHint("utf-16");
  EXPECT_EQ(ReadUrlText(hinted, ContentType::Css), u"Á");
  hinted.SetCharsetHint("iso-8859-7");
  EXPECT_EQ(ReadUrlText(hinted, ContentType::Css), u"Α");
  EXPECT_EQ(ReadUrlText(Load("data:text/plain;charset=koi8-r,%C1")), u"а");
}

// Without a declaration, a byte-order mark or a stored charset, XML and SVG are read as UTF-8, the encoding that
// XML assumes (XML 1.0 §4.3.3), and WML as Latin-1.
TEST_F(LocalLoadingTest, UndeclaredMarkupFallsBackByItsKind) {
  // The bytes C3 A9 are one é in UTF-8 but the two characters Ã and © in Latin-1, so the text
  // tells the two fallbacks apart.
  const struct {
    const char16_t* name;
    ContentType type;
    std::u16string text;
  } kCases[] = {{u"a.xml", ContentType::Xml, u"<a>\u00E9</a>"},
                {u"a.svg", ContentType::Svg, u"<a>\u00E9</a>"},
                {u"a.wml", ContentType::Wml, u"<a>\u00C3\u00A9</a>"}};
  for (const auto& [name, type, text] : kCases)
    EXPECT_TRUE(ReadUrlText(LoadFile(name, "<a>\xC3\xA9</a>"), type) == text) << ToUtf8(name);
}

TEST_F(LocalLoadingTest, UndeclaredTextIsReadInTheCharsetOfItsLanguageWhenNothingIsForced) {
  // "日本語のテキストです" in Shift_JIS.
  constexpr std::string_view kJapanese =
      "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7";
  LoopbackServer server([&](const Exchange& exchange) {
    exchange.Respond(kJapanese, "Content-Type: text/plain\r\nContent-Language: ja\r\n");
  });
  const Url url = Load(server.Address("/ja.txt"));
  EXPECT_TRUE(ReadUrlText(url) == u"日本語のテキストです");
  const auto forced = url.GetDescriptor({.forced_encoding = "AUTODETECT"});
  forced->RetrieveAll();
  EXPECT_FALSE(forced->Text() == u"日本語のテキストです") << "a setting without a language leaves the language unused";
}

TEST_F(LocalLoadingTest, ACharacterCutShortAtTheEndBecomesAReplacement) {
  // E2 82 are the first two bytes of the three of €, and 82 below is a lead byte of Shift_JIS.
  // Either way one replacement stands for the whole remainder, not one for each byte.
  EXPECT_EQ(ReadUrlText(Load("data:text/plain;charset=utf-8,a%E2%82")), u"a\uFFFD");
  EXPECT_EQ(ReadUrlText(Load("data:text/plain;charset=shift_jis,a%82")), u"a\uFFFD");
  Consumer consumer(LoadFile(u"cut.txt", "\xEF\xBB\xBF" + std::string(100'000, 'a') + "\xF0\x9F\x98"));
  RunDueMessages();
  EXPECT_FALSE(consumer.more);
  EXPECT_TRUE(consumer.text == WideString(100'000, u'a') + u"\uFFFD");
}

TEST_F(LocalLoadingTest, TellsTheTypeByExtensionThenByContent) {
  // The content "x" says nothing about the type, so the extension decides, whatever its case. The
  // next two names have no extension and are judged by how the content begins, past a leading line
  // break.
  EXPECT_EQ(LoadFile(u"a.SVG", "x").GetContentType(), ContentType::Svg);
  EXPECT_EQ(LoadFile(u"image", "GIF89a").GetContentType(), ContentType::Gif);
  EXPECT_EQ(LoadFile(u"page", "\n<!DOCTYPE html>").GetContentType(), ContentType::Html);
  EXPECT_EQ(ViewerManager::Get().GetActionForUrl(LoadFile(u"blob", "\1\2")).action, ViewerAction::Ask);
  EXPECT_EQ(ViewerManager::Get().JudgeMimeType(UrlApi::GetUrl(u"http://a/b.png"), "text/plain"), "image/png");
  // A picture's extension corrects a server's text/plain, as above, but the one for HTML does not:
  // the page stays plain text.
  EXPECT_EQ(ViewerManager::Get().JudgeMimeType(UrlApi::GetUrl(u"http://a/b.html"), "text/plain"), "text/plain");
}

TEST_F(LocalLoadingTest, LoadsDataAddressesAndRefusesWhatIsNotThere) {
  // A question mark belongs to the data, while the fragment from "#" on is left out.
  EXPECT_EQ(Fetch("data:,a%20b?c#d"), "a b?c");
  // The escaped space inside the base64 is skipped and the missing padding is accepted.
  EXPECT_EQ(Fetch("data:image/gif;base64,aGVs%20bG8"), "hello");
  // Without a comma there is no place where the data begin, so the address itself is refused.
  EXPECT_EQ(Fetch("data:text/plain"), Failure(UrlError::IllegalAddress));
  EXPECT_EQ(Fetch("file:///Temp/missing"), Failure(UrlError::FileNotFound));
  EXPECT_EQ(Fetch("torvi:nothing"), Failure(UrlError::IllegalAddress));
  EXPECT_EQ(Fetch("gopher://a/"), Failure(UrlError::UnknownScheme));
  const Url file = LoadFile(u"private.js", "secret");
  // The file has just been loaded on its own; the same address is refused as an inline of a page
  // that came by http.
  EXPECT_EQ(Load(file, {.is_inline = true}, UrlApi::GetUrl(u"http://a/")).GetLoadError(), UrlError::AccessDenied);
}

TEST_F(LocalLoadingTest, GeneratesPagesWithTheirTextsEscaped) {
  const Url file = LoadFile(u"a&b #1.txt", "12345");
  const Url folder = Load(UrlApi::GetRelativeUrl(file, u"."));
  EXPECT_TRUE(folder.HasMark(UrlMark::DirectoryListing));
  // The link is escaped twice over: space and "#" as percent codes for the address, "&" for HTML.
  // The visible name needs only the latter. The content of 12345 gives the 5 B.
  EXPECT_THAT(ToUtf8(ReadUrlText(folder)), HasSubstr("/a&amp;b%20%231.txt\">a&amp;b #1.txt</a></td><td>5 B<"));

  for (const char* page :
       {"about:blank", "torvi:about", "torvi:cache", "torvi:config", "torvi:download", "torvi:drives", "torvi:plugins"})
    EXPECT_TRUE(ReadUrlText(Load(page)).ends_with(u"</html>")) << page;

  // The address carries markup and fails for its unknown scheme. The error page is then written
  // into the failed URL itself, whose type becomes HTML, and must show the address only in escaped
  // form.
  const Url failed = Load("foo:<script>");
  UrlApi::WriteErrorPage(failed, failed.GetLoadError(), failed);
  EXPECT_EQ(failed.GetContentType(), ContentType::Html);
  EXPECT_THAT(ToUtf8(ReadUrlText(failed)), AllOf(HasSubstr("not supported"), Not(HasSubstr("<script>"))));
}

TEST_F(LocalLoadingTest, AHandlerJoinsDataThatAreStillBeingWritten) {
  const Url url = UrlApi::GetNewUniqueUrl();
  url.WriteDocumentData(u"<p>");
  Consumer consumer(url);
  RunDueMessages();
  // All that was written has been read, but more stays true until the writer declares the data
  // finished.
  EXPECT_TRUE(consumer.more);
  // Unlike the first piece, which goes in as markup, this one is escaped: "&" becomes "&amp;" in
  // both link and text, and the final full stop stays outside the link.
  url.WriteDocumentData(u"see http://a/?b&c.", WriteMode::EscapedWithLinks);
  url.WriteDocumentDataFinished();
  RunDueMessages();
  EXPECT_FALSE(consumer.more);
  EXPECT_EQ(consumer.text, u"<p>see <a href=\"http://a/?b&amp;c\">http://a/?b&amp;c</a>.");
}

TEST_F(LocalLoadingTest, ShowsAShortFirstPieceWhenTheServerPausesBeforeTheCharsetIsKnown) {
  // Read on the server's side while the test sets it, hence atomic; declared before the server, so
  // that it outlives it.
  std::atomic<bool> done = false;
  LoopbackServer server([&](const Exchange& exchange) {
    // Announces 5000 bytes but sends only the first eight, which leaves the load open with no
    // charset declared.
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n<p>first");
    WaitInRealTime([&] { return done.load(); }, std::chrono::minutes(1));
  });
  Consumer consumer(UrlApi::GetUrlNarrow(server.Address("/slow")));
  EXPECT_TRUE(RunMessagesUntil([&] { return consumer.text == u"<p>first"; }, 5'000)) << ToUtf8(consumer.text);
  EXPECT_TRUE(consumer.more);
  // Lets the server's handler return instead of waiting out its minute. The checks above are
  // EXPECTs, so this is reached even when they fail.
  done = true;
}

TEST_F(LocalLoadingTest, StreamsPeekAndConsume) {
  UrlDataStream stream(Load("data:,12345"));
  std::array<uint8_t, 8> buffer;
  EXPECT_EQ(stream.ReadData(buffer, ReadMode::Peek), 5u);
  // The 5 bytes do not fill the buffer of 8. They are returned but not consumed, for the plain
  // read that follows gets the same 5 again, and only then is nothing more to come.
  EXPECT_EQ(stream.ReadData(buffer, ReadMode::ConsumeIfWhole), 5u);
  EXPECT_EQ(stream.ReadData(buffer), 5u);
  EXPECT_FALSE(stream.MoreComing());
}

}  // namespace
}  // namespace torvi
