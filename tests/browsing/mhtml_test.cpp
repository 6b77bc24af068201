/*
 * Saves pages as MHTML archives and reads archives and mail messages back, from the device and
 * from a local server whose answers each test sets. The outcome is judged by what a user would
 * see, such as red pixels, elements and the title, and by the bytes of the written archive or the
 * generated page. Messages are turned into a page that holds their parts, so several tests wait
 * for a part to appear after the message itself has loaded.
 */
#include <gmock/gmock.h>

#include <map>

#include "browsing/saving/mhtml_writer.h"
#include "browsing/tabs/window_commander.h"
#include "foundation/files/folder_manager.h"
#include "network/url_errors.h"
#include "prefs/collections/network_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "url/names/typed_address.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using Exchange = LoopbackServer::Exchange;

// The length is given because the bytes contain zeros, and a view made from the literal alone
// would end at the first of them.
constexpr std::string_view kRedGif("GIF89a\1\0\1\0\x80\0\0\xFF\0\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35);

class MhtmlTest : public PageTest {
 protected:
  // The body and headers are copied into the stored answer, so it can be given any number of times
  // after the caller's strings are gone.
  void Serve(const std::string& path, std::string body, std::string headers) {
    answers_[path] = [=](const Exchange& exchange) { exchange.Respond(body, headers); };
  }

  // Declared before the server, and so destroyed after it, because the server's handler looks up
  // its answers here.
  std::map<std::string, std::function<void(const Exchange&)>> answers_;
  LoopbackServer server_{[this](const Exchange& exchange) {
    const auto found = answers_.find(exchange.Path());
    found != answers_.end() ? found->second(exchange) : exchange.Respond("", "", "404 Not Found");
  }};
};

TEST_F(MhtmlTest, ASavedPageOpensAgainOfflineWithItsPictures) {
  Serve("/",
        "<title>Caf\xC3\xA9</title><link rel=stylesheet href=s.css><p>Hello archive</p>"
        "<img src=i.gif width=4 height=4><div id=a></div>",
        "Content-Type: text/html; charset=utf-8\r\n");
  Serve("/s.css", "#a { width: 3px; height: 3px; background: url(bg.gif) }", "Content-Type: text/css\r\n");
  Serve("/bg.gif", std::string(kRedGif), "Content-Type: image/gif\r\n");
  Serve("/i.gif", std::string(kRedGif), "Content-Type: image/gif\r\n");
  LoadUrl(server_.Address("/"));
  const int red = CountPixels({0, 0, 800, 600}, 0xFF0000);
  // The picture covers 4 by 4 pixels and the background 3 by 3, which makes 25. The background is
  // named in the style sheet alone, so the archive is complete only if saving follows the sheet as
  // well.
  ASSERT_EQ(red, 16 + 9);

  ASSERT_TRUE(IsOk(SaveAsMhtml(Doc().GetUrl(), u"\\Temp\\page.mht", GetTab())));
  const std::string archive = device_.ReadFile(u"\\Temp\\page.mht");
  EXPECT_THAT(archive, HasSubstr("Subject: =?utf-8?B?Q2Fmw6k=?=\r\n"));
  // Each part carries the full address it came from, by which the saved page finds it again.
  EXPECT_THAT(archive, HasSubstr("Content-Location: " + server_.Address("/bg.gif") + "\r\n"));
  EXPECT_TRUE(archive.ends_with("--\r\n"));

  // Without the network, and with nothing of the server's left in the cache.
  const size_t requests = server_.Requests().size();
  // With both pictures unloaded and the network off, red pixels can come only from the archive.
  // The request count is taken before this, so any later fetch would show.
  UrlApi::GetUrlNarrow(server_.Address("/i.gif")).Unload();
  UrlApi::GetUrlNarrow(server_.Address("/bg.gif")).Unload();
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::OfflineMode, 1), STATUS_OK);
  LoadUrl(UrlApi::GetFileUrl(u"\\Temp\\page.mht").Name());
  // The page comes in a frame of the message's own page.
  EXPECT_TRUE(RunMessagesUntil([&] { return CountPixels({0, 0, 800, 600}, 0xFF0000) == red; }, 5'000));
  EXPECT_EQ(server_.Requests().size(), requests);
  EXPECT_THAT(Title(), "Café");
}

// Encyclopédie has 13 bytes in UTF-8: base64 needs 20 characters, while quoting needs 17, 11 plain
// letters and 6 for the accented one. For été, with 5 bytes, base64 needs 8 and quoting 13. Plain
// ASCII is written as it is. The literal is split because the d after the accent would be read as
// a further hex digit.
TEST_F(MhtmlTest, ASavedPagesTitleIsTheShorterEncodedWord) {
  // A title with one accent among many letters is shorter quoted than in base64.
  for (const auto& [title, subject] : {std::pair{"Encyclop\xC3\xA9"
                                                 "die",
                                                 "=?utf-8?Q?Encyclop=C3=A9die?="},
                                       {"\xC3\xA9t\xC3\xA9", "=?utf-8?B?w6l0w6k=?="},
                                       {"Plain title", "Plain title"}}) {
    // The byte lengths 13, 5 and 11 differ, so each title gets an address of its own.
    const std::string path = "/" + std::to_string(std::strlen(title));
    Serve(path, "<title>" + std::string(title) + "</title><p>text</p>", "Content-Type: text/html; charset=utf-8\r\n");
    LoadUrl(server_.Address(path));
    ASSERT_TRUE(IsOk(SaveAsMhtml(Doc().GetUrl(), u"\\Temp\\page.mht", GetTab())));
    EXPECT_THAT(device_.ReadFile(u"\\Temp\\page.mht"), StartsWith("Subject: " + std::string(subject) + "\r\n"));
  }
}

TEST_F(MhtmlTest, MessagesAndArchivesFromAServerAreShown) {
  // The page names its picture r.gif, and the second part bears that same name, so the picture
  // must be found among the parts.
  const std::string parts =
      "--b\r\nContent-Type: text/html\r\nContent-Location: page.html\r\n\r\n<p id=inner>in</p><img src=r.gif>\r\n"
      "--b\r\nContent-Type: image/gif\r\nContent-Location: r.gif\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "R0lGODlhAQABAIAAAP8AAAAAACwAAAAAAQABAAACAkQBADs=\r\n--b--\r\n";
  // An archive's own header block comes as the response's headers.
  Serve("/archive", parts, "Content-Type: multipart/related; boundary=b\r\n");
  // Here the header block with the boundary is part of the body, and the response's type says only
  // that a message follows.
  Serve("/mail", "Subject: hello\r\nContent-Type: multipart/related; boundary=b\r\n\r\n" + parts,
        "Content-Type: message/rfc822\r\n");
  for (const std::string path : {"/archive", "/mail"}) {
    SCOPED_TRACE(path);
    LoadUrl(server_.Address(path));
    EXPECT_TRUE(RunMessagesUntil(
        [&] {
          // The picture has no size in the page and is one pixel large, hence exactly one red
          // pixel.
          return HasElement("inner") && CountPixels({0, 0, 800, 600}, 0xFF0000) == 1;
        },
        5'000));
  }
  // The mail is loaded last, and its subject becomes the title.
  EXPECT_EQ(Title(), "hello");
  // The parts' names are the message's own.
  EXPECT_FALSE(UrlApi::GetUrlNarrow(server_.Address("/r.gif")).IsLoaded());
}

// A long message is shown part by part as it arrives: the first part is there before the server sends the last.
TEST_F(MhtmlTest, AMessageIsShownPartByPartAsItArrives) {
  // Holds the server between the two writes, so the checks below see the message while it is
  // certain to be incomplete.
  Gate rest;
  // The text that has come is enough to tell its charset.
  std::string text_lines = "second line\r\n";
  for (int line = 0; line < 40; ++line) text_lines += "a line of the text that goes on and on\r\n";
  const std::string first =
      "Subject: slow\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n"
      "<p id=first>first part</p>\r\n--b\r\nContent-Type: text/plain\r\n\r\n" +
      text_lines;
  const std::string last = "--b\r\nContent-Type: text/html\r\n\r\n<p id=last>last part</p>\r\n--b--\r\n";
  // The announced length covers both pieces, so the load stays open after the first. The answer
  // refers to local variables of this test and must be through with them before the test ends.
  answers_["/mail"] = [&](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: message/rfc822\r\nContent-Length: " +
                   std::to_string(first.size() + last.size()) + "\r\n\r\n" + first);
    rest.Pass();
    exchange.Write(last);
  };
  EXPECT_TRUE(Commander().OpenURL(FromUtf8(server_.Address("/mail"))));
  // The result is kept and asserted after the gate is opened. An ASSERT that failed here would
  // leave the test with the server still waiting.
  const bool shown = RunMessagesUntil([&] { return HasElement("first"); }, 5'000);
  const Url message = UrlApi::GetUrlNarrow(server_.Address("/mail"));
  // A snapshot of the generated page, compared with the finished one later.
  const std::string page = ReadUrlBytes(message);
  // A plain text is shown as far as its lines have come.
  const size_t data = page.find("data=\"", page.find("plainpart")) + 6;
  // The part's address in the page is relative, so it is resolved against the message.
  const Url text = UrlApi::GetRelativeUrlNarrow(message, page.substr(data, page.find('"', data) - data));
  const std::string lines = ReadUrlBytes(text);
  rest.Open();
  ASSERT_TRUE(shown);
  EXPECT_EQ(Title(), "slow");
  EXPECT_THAT(page, Not(HasSubstr("</body>")));
  EXPECT_THAT(page, HasSubstr("tmf_body_part_2"));
  EXPECT_THAT(lines, HasSubstr("<tmf:l>second line</tmf:l>"));
  // The closing tag is missing because more lines of this part could still come.
  EXPECT_THAT(lines, Not(HasSubstr("</tmf:mime>")));
  WaitUntilLoaded();
  EXPECT_TRUE(RunMessagesUntil([&] { return HasElement("last"); }, 5'000));
  const std::string whole = ReadUrlBytes(UrlApi::GetUrlNarrow(server_.Address("/mail")));
  // What was shown early is still the beginning of the finished page: the rest is appended and
  // nothing already given out is rewritten. The next check finds the first and the last mention of
  // part 1 in the same place, so the part was not written twice.
  EXPECT_THAT(whole, StartsWith(page));
  EXPECT_EQ(whole.find("tmf_body_part_1"), whole.rfind("tmf_body_part_1"));
  EXPECT_THAT(whole, HasSubstr("tmf_body_part_3"));
  EXPECT_TRUE(whole.ends_with("</body></html>\r\n"));
  EXPECT_THAT(ReadUrlBytes(text), StartsWith(lines));
  EXPECT_TRUE(ReadUrlBytes(text).ends_with("</tmf:mime>")) << ReadUrlBytes(text);
}

TEST_F(MhtmlTest, AMessageFromAServerMayNotShowTheDevicesFiles) {
  device_.WriteFile(u"\\Temp\\local.gif", kRedGif);
  const Url file = UrlApi::GetFileUrl(u"\\Temp\\local.gif");
  const std::string mail =
      "Subject: s\r\nContent-Type: text/html\r\n\r\n<p>in</p><img src=\"" + file.Name() + "\">\r\n";
  Serve("/mail", mail, "Content-Type: message/rfc822\r\n");
  LoadUrl(server_.Address("/mail"));
  // Waits for either outcome, so a picture that wrongly loads ends the wait at once and is caught
  // by the check of the error.
  ASSERT_TRUE(RunMessagesUntil([&] { return file.GetLoadStatus() == LoadStatus::Failed || file.IsLoaded(); }, 5'000));
  EXPECT_EQ(file.GetLoadError(), UrlError::AccessDenied);
  // The same message kept on the device may.
  device_.WriteFile(u"\\Temp\\mail.eml", mail);
  // The picture's address and the message text are unchanged; what differs is where the message
  // comes from.
  LoadUrl(UrlApi::GetFileUrl(u"\\Temp\\mail.eml").Name());
  EXPECT_TRUE(RunMessagesUntil([&] { return file.IsLoaded(); }, 5'000));
}

TEST_F(MhtmlTest, AttachmentsAreListedWithTheirIcon) {
  const std::string mail =
      "Subject: files\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
      "<p id=shown>see the file</p>\r\n--b\r\nContent-Type: application/zip\r\n"
      "Content-Disposition: attachment; filename=a.zip\r\n\r\nPK\r\n--b--\r\n";
  Serve("/mail", mail, "Content-Type: message/rfc822\r\n");
  // The icon lies in the browser's own image folder and is named by a file address, the kind that
  // a server's message is otherwise refused.
  const std::string icon = ToUtf8(FileUrlText(FolderManager::Get().GetFolder(Folder::Images) + u"file.gif"));
  LoadUrl(server_.Address("/mail"));
  const std::string page = ReadUrlBytes(UrlApi::GetUrlNarrow(server_.Address("/mail")));
  EXPECT_THAT(page, HasSubstr("\"><img src=\"" + icon + "\" alt=\"attachment\"/>a.zip</a>"));
  // The message's page may show the browser's own picture, though it came from a server.
  EXPECT_TRUE(RunMessagesUntil([&] { return UrlApi::GetUrlNarrow(icon).IsLoaded(); }, 5'000));
}

}  // namespace
}  // namespace torvi
