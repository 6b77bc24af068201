// The HTTP client against scripted servers, well-behaved and hostile.
#include <gmock/gmock.h>
#include <zlib.h>

#include <map>

#include "foundation/files/folder_manager.h"
#include "foundation/memory/allocator.h"
#include "network/auth/auth_credentials.h"
#include "network/http/http_request.h"
#include "network/http/http_server_record.h"
#include "network/network_manager.h"
#include "network/upload/upload_element.h"
#include "prefs/collections/network_prefs.h"
#include "stop_once_listener.h"
#include "support/allocation_failure.h"
#include "support/engine/load_test.h"
#include "support/fake_clock.h"
#include "url/transfers/transfer_manager.h"
#include "url/upload_file.h"
#include "url/url_hand_off_list.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

/// `block`, `repeats` times over, as one deflate stream.
std::string Deflate(const std::string& block, int window_bits, int repeats = 1) {
  z_stream stream = {};
  // The window size also picks the wrapper: `MAX_WBITS` gives a zlib stream, the negative value
  // raw deflate, and 16 more gzip. `Z_RLE` looks only for runs of one byte, which is quick and
  // suits the huge blocks of zeros.
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, window_bits, 8, Z_RLE);
  // This is all the room there is, as the loop never drains it, so the whole compressed result
  // must fit in 1 MiB. A hundred blocks of 1 MiB of zeros shrink about a thousandfold, to some 100
  // KB.
  std::string output(1 << 20, '\0');
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  for (int i = 1; i <= repeats; ++i) {
    // The input is wound back to the start of the block for each round. zlib declares the pointer
    // without const but does not write through it, hence the cast.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream.avail_in = static_cast<uInt>(block.size());
    // Only the last round finishes the stream. Finishing earlier would end it after one block, and
    // the repeats would not form a single stream.
    deflate(&stream, i == repeats ? Z_FINISH : Z_NO_FLUSH);
  }
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return output;
}
constexpr int kGzip = MAX_WBITS + 16;

/// Answers with the given passwords in turn, and then cancels.
struct User : UrlHandOffListener {
  explicit User(std::deque<WideString> answers) : passwords(std::move(answers)) {
    // The object is the listener for just as long as it lives, so it has to be in scope during
    // each load that may ask. The destructor sets no listener at all instead of restoring an
    // earlier one, so two users should not overlap.
    UrlHandOffList::Get().SetListener(this);
  }
  ~User() override { UrlHandOffList::Get().SetListener(nullptr); }
  bool OnAuthenticationRequired(const DialogRequest& request) override {
    // Noted before the check for remaining passwords, so `asked` also counts the prompts that end
    // in a cancel.
    asked.push_back(request.kind);
    if (passwords.empty()) return false;
    UrlHandOffList::Get().Activate(u"me", passwords.front(), request.url.Id());
    // Popped only after `Activate` has returned, since `front()` hands out a reference into the
    // deque.
    passwords.pop_front();
    return true;
  }
  void OnHandOffChanged(UrlId, HandOffState) override {}

  std::deque<WideString> passwords;
  std::vector<DialogRequest::Kind> asked;
};

// Adds a way to load with POST to what `LoadTest` offers. The default body is short but not empty,
// so a server can tell such a request from a GET by its body.
class HttpTest : public LoadTest {
 protected:
  static Url Post(const std::string& address,
                  std::unique_ptr<UploadElement> body = std::make_unique<UploadBinaryBuffer>("a=1")) {
    const Url url = UrlApi::GetUrlNarrow(address, true);
    // Method and body belong to the URL itself and must be in place before `Load` starts the
    // request.
    url.SetHttpMethod(HttpMethod::Post);
    url.SetHttpUploadData(std::move(body));
    return Load(url);
  }
};

// Two loads from one server: the first looks at how address and referrer are written, the second
// at what is withheld or sent back because of the first.
TEST_F(HttpTest, ComposesTheRequestHead) {
  LoopbackServer server([](const Exchange& e) {
    // The suggested name holds a parent folder, a leading dot and a colon, none of which may reach
    // the file system as they are. The last check expects a name that starts with `x_y`.
    e.Respond("", "Set-Cookie: a=1\r\nContent-Disposition: attachment; filename=\"../.x:y\"\r\n");
  });
  // The address has a space to escape and a fragment to drop, and the referrer carries a login and
  // a fragment that must not be sent on.
  const Url first =
      Load(UrlApi::GetUrlNarrow(server.Address("/a b.JAD#c")), {}, UrlApi::GetUrl(u"http://me:pw@from/#x"));
  // The referrer is an https page while the request goes over plain http, so no Referer may be
  // sent at all.
  Load(UrlApi::GetUrlNarrow(server.Address()), {}, UrlApi::GetUrl(u"https://secret/"));
  const auto requests = server.Requests();
  EXPECT_THAT(requests[0].head, StartsWith("GET /a%20b.JAD HTTP/1.1\r\nUser-Agent: "));
  EXPECT_THAT(requests[0].head, EndsWith("\r\nReferer: http://from/\r\nConnection: Keep-Alive\r\n\r\n"));
  // The extra type is offered because of the address's `.JAD` ending, which is recognised in
  // capitals too.
  EXPECT_THAT(requests[0].Header("Accept"), EndsWith(";q=0.1, text/vnd.sun.j2me.app-descriptor"));
  // Joining the two headers checks both at once: the result is `a=1` only if Referer is empty and
  // the cookie of the first answer has come back.
  EXPECT_EQ(requests[1].Header("Referer") + requests[1].Header("Cookie"), "a=1");
  // The cookie was stored, as the second request shows, yet the header is not handed out with the
  // others.
  EXPECT_EQ(first.GetResponseHeader("Set-Cookie"), std::nullopt);
  EXPECT_THAT(ToUtf8(first.SuggestedFileName()), StartsWith("x_y"));
}

// RFC 2965: the Cookie header names the newest version among the cookies it carries, and a server that set only
// cookies of the original kind is told that newer ones are understood.
TEST_F(HttpTest, TellsTheServerWhichVersionOfCookiesItSpeaks) {
  LoopbackServer server([](const Exchange& e) {
    const std::string path = e.Path();
    std::string set;
    if (path.starts_with("/old/") || path.starts_with("/mixed/")) set += "Set-Cookie: a=1\r\n";
    if (path.starts_with("/new/") || path.starts_with("/mixed/")) set += "Set-Cookie2: b=2; Version=1\r\n";
    // Only paths that end in `/set` hand out cookies, so the `/see` request shows purely what the
    // client kept.
    e.Respond("", path.ends_with("/set") ? set : "");
  });
  // Expected headers of the `/see` request. With old cookies alone, Cookie is plain and Cookie2
  // announces version 1. As soon as one newer cookie is present, `$Version=1` leads the Cookie
  // header and Cookie2 falls away.
  const struct {
    std::string folder;
    std::string cookie;
    std::string cookie2;
  } kCases[] = {{"old", "a=1", "$Version=1"}, {"new", "$Version=1; b=2", ""}, {"mixed", "$Version=1; a=1; b=2", ""}};
  // A cookie without a path applies to the folder that set it, so the three folders keep the cases
  // apart although they share one server.
  for (const auto& [folder, cookie, cookie2] : kCases) {
    Load(server.Address("/" + folder + "/set"));
    Load(server.Address("/" + folder + "/see"));
    const Exchange seen = server.Requests().back();
    EXPECT_EQ(seen.Header("Cookie"), cookie) << folder;
    EXPECT_EQ(seen.Header("Cookie2"), cookie2) << folder;
  }
}

// The first request to a server is sent without TE, as the server may not know it; one that a proxy tunnels has a
// proxy of HTTP/1.1 in the way, and offers its transfer codings at once.
TEST_F(HttpTest, ATunnelledRequestOffersItsTransferCodingsAtOnce) {
  // In place of the secure link, one that passes everything through.
  struct PlainLink : ProtocolComm {};
  // With no encryption in the tunnel, the loopback proxy can read the request inside it and answer
  // in place of the origin.
  NetworkManager::Get().SetSecureLinkFactory([](ServerName&, uint16_t) { return MakeComm<PlainLink>(); });
  const auto offers = [](const Exchange& e) {
    // The comma with `void()` gives this return the type void, as the lambda's other way out has.
    // Once the tunnel is confirmed, the next request on the connection is the tunnelled one and
    // takes the line below.
    if (e.head.starts_with("CONNECT ")) return e.Write("HTTP/1.1 200 Connection established\r\n\r\n"), void();
    e.Respond(e.Header("Connection") + "|" + e.Header("TE"));
  };
  LoopbackServer direct(offers);
  LoopbackServer proxy(offers);
  // Nothing stands after the bar because TE is absent from the first request to this server.
  EXPECT_EQ(Fetch(direct.Address()), "Keep-Alive|");
  NetworkPrefs& prefs = NetworkPrefs::Get();
  // Set only after the direct fetch. The preference covers https alone, so it is the https address
  // below that goes through the proxy.
  ASSERT_EQ(prefs.Write(NetworkStringPref::HttpsProxyServer, u"127.0.0.1:" + ToWideString(proxy.Port())), STATUS_OK);
  ASSERT_EQ(prefs.Write(NetworkPref::UseHttpsProxy, 1), STATUS_OK);
  // The host need not exist, as the proxy here confirms a CONNECT whatever name it asks for. TE is
  // also named in Connection because it concerns a single hop and must not be passed on.
  EXPECT_EQ(Fetch("https://origin.test/"), "Keep-Alive, TE|deflate, gzip, chunked, identity, trailers");
}

TEST_F(HttpTest, UploadsAMultipartBodyWithAFile) {
  LoopbackServer server([](const Exchange& e) { e.Respond(""); });
  const std::string content(100'000, 'f');
  device_.WriteFile(u"\\Temp\\a.txt", content);
  auto form = std::make_unique<UploadMultipart>("multipart/form-data");
  form->AddPart(std::make_unique<UploadBinaryBuffer>("v")).Headers()["Content-Disposition"].AddValue("form-data");
  form->AddPart(std::make_unique<UploadFile>(u"file:///Temp/a.txt"));
  ASSERT_TRUE(Post(server.Address(), std::move(form)).IsLoaded());
  const Exchange request = server.Requests().at(0);
  // The client picks the boundary, so it is read back from the request. Each part begins with two
  // dashes and the boundary, and the closing line has two more dashes at its end.
  const std::string line = "--" + request.Header("Content-Type").substr(std::strlen("multipart/form-data; boundary="));
  // The body's headers come where the head first named them, before the connection's.
  EXPECT_THAT(request.head, EndsWith("\r\nContent-Length: " + std::to_string(request.body.size()) +
                                     "\r\nExpect: 100-continue\r\nConnection: Keep-Alive\r\n\r\n"));
  // Compared inside `EXPECT_TRUE` so that a mismatch does not print two bodies of 100,000 bytes.
  // The file part's Content-Type was not set by the test; the upload supplies it.
  EXPECT_TRUE(request.body == line + "\r\nContent-Disposition: form-data\r\n\r\nv\r\n" + line +
                                  "\r\nContent-Type: text/plain\r\n\r\n" + content + "\r\n" + line + "--\r\n");
}

TEST_F(HttpTest, FollowsRedirectsWithTheRightMethod) {
  // The path tells the server what to do: characters 1 to 3 are the status and everything from the
  // fifth on is the target. `/303?end` thus answers `303 Moved` with `Location: end`, which
  // resolves to `/end`.
  LoopbackServer server([](const Exchange& e) {
    const std::string path = e.Path();
    if (path == "/end" || (path == "/self" && !e.Header("Cookie").empty()))
      return e.Respond(e.head.substr(0, 4) + e.body);
    // An address that redirects to itself is no loop if the answer sets a cookie, as the repeated
    // request then differs. The check above lets it through once the cookie is there.
    if (path == "/self") return e.Respond("", "Location: /self\r\nSet-Cookie: a=1\r\n", "302 Found");
    e.Respond("moved", "Location: " + path.substr(5) + "\r\n", path.substr(1, 3) + " Moved");
  });
  // The final page echoes the first four characters of the head and then the body, so this shows
  // that a 303 turns the POST into a GET and drops its body.
  EXPECT_EQ(ReadUrlBytes(Post(server.Address("/303?end"))), "GET ");
  // A 307 keeps both the method and the body.
  EXPECT_EQ(ReadUrlBytes(Post(server.Address("/307?end"))), "POSTa=1");
  // A POST is not repeated to another server by itself. The load ends on a page that links to the
  // target; the server's own body was just `moved`.
  EXPECT_THAT(ToUtf8(ReadUrlText(Post(server.Address("/307?//other.test/")))),
              HasSubstr("<a href=\"http://other.test/\">"));
  // Two redirects in a row, the first to `/302?end` and the second to `end`. The fragment of the
  // address first asked for survives both.
  EXPECT_EQ(Load(server.Address("/301?/302?end#top")).Final().NameWithRelative(), server.Address("/end#top"));
  EXPECT_EQ(Fetch(server.Address("/self")), "GET ");
  // A page from the network may not redirect to a local file.
  EXPECT_EQ(Fetch(server.Address("/302?file:///etc/passwd")), Failure(UrlError::RedirectRefused));
}

TEST_F(HttpTest, UndoesEveryFormOfCompression) {
  // The header says `deflate` each time, while the data is a gzip, a zlib or a raw stream in turn,
  // so the decoder has to find out the form from the data.
  for (int window_bits : {kGzip, MAX_WBITS, -MAX_WBITS}) {
    LoopbackServer server([&](const Exchange& e) {
      const std::string response =
          "HTTP/1.0 200 OK\r\nContent-Encoding: deflate\r\n\r\n" + Deflate("slow", window_bits);
      // One byte per write lets the stream reach the decoder in tiny pieces, also in the middle of
      // its header. With no length given, it is the close that ends the body.
      for (char byte : response) e.Write({&byte, 1});
      e.Close();
    });
    EXPECT_EQ(Fetch(server.Address()), "slow") << window_bits;
  }
}

TEST_F(HttpTest, HostileServersGetAClearErrorInBoundedMemoryAndLeaveNothingCached) {
  const std::string ok = "HTTP/1.1 200 OK\r\nCache-Control: max-age=1000\r\n";
  const std::string gzip = ok + "Content-Encoding: gzip\r\n\r\n";
  const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
  // `start` is sent once and `endless`, if there is any, over and over until the client gives up.
  // Most answers carry a max-age, so that a response wrongly kept would be found after the
  // restart. In the gzip case cut at 14 bytes, the ten of the header arrive whole and the data
  // stops after four.
  const struct {
    std::string start;
    std::string endless;
    UrlError error;
    /// What arrived is still there to be shown, though it is not kept.
    std::string shown = "";
  } cases[] = {{"", "", UrlError::RepeatedFailure},
               {ok + "Content-Length: 10\r\n\r\nshort", "", UrlError::IncompleteBody, "short"},
               {chunked + "5\r\nshort\r\n", "", UrlError::IncompleteBody, "short"},
               {chunked + "1\r\na\r\nnonsense\r\n", "", UrlError::BadResponse},
               {ok + "Transfer-Encoding: chunked\r\n\r\n", "0000", UrlError::BadResponse},
               {ok, "X-Header: value\r\n", UrlError::BadResponse},
               {"", "HTTP/1.1 100 Continue\r\n\r\n", UrlError::BadResponse},
               {"HTTP/1.1 206 Part\r\nContent-Range: bytes 5-5/9\r\n\r\nx", "", UrlError::BadResponse},
               {"HTTP/1.1 302 Found\r\nLocation: a/\r\n\r\n", "", UrlError::RedirectLoop},
               {"HTTP/1.1 301 Moved\r\nCache-Control: max-age=1000\r\nLocation: /\r\n\r\n", "", UrlError::RedirectLoop},
               {gzip + "\x1F\x8Bnonsense", "", UrlError::ContentDecoding},
               {gzip + Deflate("cut off", kGzip).substr(0, 14), "", UrlError::IncompleteBody},
               {gzip + Deflate(std::string(1 << 20, '\0'), kGzip, 100), "", UrlError::ContentDecoding}};
  for (const auto& test : cases) {
    LoopbackServer server([&](const Exchange& e) {
      e.Write(test.start);
      while (!test.endless.empty() && e.Write(test.endless)) continue;
      e.Close();
    });
    // Taken before the load so that the bound below covers just what this case adds. The last case
    // would unpack to 100 MiB, while 2 MiB are allowed.
    const size_t before = AllocatorGetLiveBytes();
    // The message is cut to 120 characters, as some cases hold long binary data.
    EXPECT_EQ(Fetch(server.Address()), Failure(test.error)) << (test.start + test.endless).substr(0, 120);
    if (!test.shown.empty()) {
      // Read from the URL without a new load: a body that broke off stays available after the
      // error.
      EXPECT_EQ(ReadUrlBytes(UrlApi::GetUrlNarrow(server.Address())), test.shown);
    }
    EXPECT_LT(AllocatorGetLiveBytes(), before + (2 << 20));
    EXPECT_FALSE(ErrorText(test.error).empty());
    // After a restart nothing is left in memory, so a URL that counts as loaded could only have
    // come from the cache on disk.
    RestartEngine();
    EXPECT_FALSE(UrlApi::GetUrlNarrow(server.Address()).IsLoaded());
  }
}

TEST_F(HttpTest, AResponseWithoutStatusLineIsShownOnlyFromAnUnknownServerAndNeverKept) {
  LoopbackServer server([](const Exchange& e) {
    // `/proper` gets a real status line, from which the client learns that this server speaks
    // HTTP. Other paths get bare bytes.
    e.Path() == "/proper" ? e.Respond("") : void(e.Write("GIF89a"));
    e.Close();
  });
  EXPECT_EQ(Fetch(server.Address()), "GIF89a");
  Fetch(server.Address("/proper"));
  // The same address as the first fetch. It fails now that the server is known, and this also
  // shows that the earlier answer was not served again from the cache.
  EXPECT_EQ(Fetch(server.Address()), Failure(UrlError::BadResponse));
}

TEST_F(HttpTest, AnEmptyBodyBeforeTheConnectionsEndWaitsAMomentForABodyAfterAll) {
  FakeClock clock;
  LoopbackServer server([](const Exchange& e) {
    const std::string empty = "Content-Length: 0\r\n";
    if (e.Path() == "/late") {
      e.Write("HTTP/1.1 200 OK\r\n" + empty + "Connection: close\r\n\r\n");
      // Sent although the head announced a length of 0. As the connection is about to close, the
      // client can still take these bytes as the body.
      e.Write("a body after all");
      e.Close();
    }
    if (e.Path() == "/kept-open") e.Write("HTTP/1.0 200 OK\r\n" + empty + "\r\n");
    // In HTTP/1.1 the connection stays open unless told otherwise, so the length of 0 is believed
    // at once and the load ends with no move of the clock.
    if (e.Path() == "/kept-alive") e.Write("HTTP/1.1 200 OK\r\n" + empty + "\r\n");
  });
  EXPECT_EQ(Fetch(server.Address("/late")), "a body after all");
  EXPECT_EQ(Fetch(server.Address("/kept-alive")), "");

  MessageHandler handler;
  const Url url = UrlApi::GetUrlNarrow(server.Address("/kept-open"));
  url.Load(&handler, {});
  // HTTP/1.0 without keep-alive means the connection is to end after the answer, but this server
  // leaves it open. The load is therefore still waiting for a late body.
  EXPECT_FALSE(RunMessagesUntil([&] { return !url.IsLoading(); }, 300));
  // A second of the engine's time is enough to end the wait, and the empty body is then accepted
  // as a success.
  clock.Advance(1000);
  ASSERT_TRUE(RunMessagesUntil([&] { return !url.IsLoading(); }));
  EXPECT_TRUE(url.IsLoaded());
  EXPECT_EQ(ReadUrlBytes(url), "");
}

TEST_F(HttpTest, RepeatsAGetThatWasCutOffButNeverAPost) {
  std::atomic<int> attempts = 0;
  LoopbackServer server([&](const Exchange& e) {
    // The GET gets two more bytes with each attempt, `ab`, `abcd` and then `abcdef`, against a
    // stated length of 6, so the third is the first complete one. A POST has a body and is met
    // with a bare close.
    if (e.body.empty())
      e.Write("HTTP/1.1 200 OK\r\nETag: \"1\"\r\nContent-Length: 6\r\n\r\n" + std::string("abcdef", 2 * ++attempts));
    e.Close();
  });
  EXPECT_EQ(Fetch(server.Address()), "abcdef");
  EXPECT_EQ(Post(server.Address()).GetLoadError(), UrlError::ConnectionLost);
  // Three attempts at the GET and a single one at the POST.
  EXPECT_EQ(server.Requests().size(), 4u);
}

// A load that is stopped while its body arrives takes its connection with it, however little of the body is left, so
// that the rest of that body holds up no later request.
TEST_F(HttpTest, AStoppedLoadEndsTheConnectionThatCarriesIt) {
  std::atomic<bool> left = false;
  LoopbackServer server([&](const Exchange& e) {
    if (e.Path() != "/slow") return e.Respond("ok", "Server: test\r\n");
    e.Write("HTTP/1.1 200 OK\r\nServer: test\r\nContent-Length: 1000\r\n\r\n" + std::string(10, 'x'));
    left = e.WaitUntilClientLeaves(std::chrono::seconds(3));
  });
  // With one connection allowed, `/next` can be served only if the stopped load gives up its own.
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::MaxConnectionsServer, 1), STATUS_OK);
  ASSERT_EQ(Fetch(server.Address("/first")), "ok");
  MessageHandler handler;
  const Url slow = UrlApi::GetUrlNarrow(server.Address("/slow"));
  slow.Load(&handler, {});
  // Stopping must happen in the middle of the body, so the test waits for the first bytes; 990 of
  // the 1000 are never sent.
  ASSERT_TRUE(RunMessagesUntil([&] { return slow.GetContentSize() > 0; }));
  slow.StopLoading(&handler);
  EXPECT_EQ(Fetch(server.Address("/next")), "ok");
  // The server's thread notes the client's leaving in its own time, which may come after the next load has ended.
  EXPECT_TRUE(RunMessagesUntil([&] { return left.load(); }));
  // `/first` and `/slow` shared one connection, and `/next` needed a second.
  EXPECT_EQ(server.ConnectionCount(), 2);
}

// A form is not sent on a kept connection, and the idle one that it would have joined is closed, not left open.
TEST_F(HttpTest, AFormClosesTheKeptConnectionThatItPassesOver) {
  LoopbackServer server([](const Exchange& e) { e.Respond("ok"); });
  ASSERT_EQ(Fetch(server.Address("/page")), "ok");
  ASSERT_EQ(NetworkManager::Get().CountOpenSockets(), 1);
  ASSERT_TRUE(Post(server.Address("/form")).IsLoaded());
  EXPECT_EQ(server.ConnectionCount(), 2);
  // Two connections were made in all but one socket is open, so the connection kept from the page
  // is gone.
  EXPECT_EQ(NetworkManager::Get().CountOpenSockets(), 1);
}

TEST_F(HttpTest, ManyLoadsShareTheFewConnectionsAndSurviveTheirNeighboursBeingStopped) {
  const auto echo = [](const Exchange& e) { e.Respond(e.Path(), "Server: test\r\n"); };
  // A list builds each server in place and never moves it, which a growing vector would do.
  std::list<LoopbackServer> servers;
  for (int i = 0; i < 6; ++i) servers.emplace_back(echo);
  MessageHandler handler;
  std::vector<Url> urls;
  // The servers are the inner loop, so neighbours in `urls` belong to different servers:
  // `urls[12]` is path `/2` on the first of the six.
  for (int i = 0; i < 20; ++i)
    for (const LoopbackServer& server : servers)
      urls.push_back(UrlApi::GetUrlNarrow(server.Address("/" + std::to_string(i))));
  for (const Url& url : urls) url.Load(&handler, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return urls[12].IsLoaded(); }));
  // Every fifth of the 120 loads is stopped while others are under way. Five and six share no
  // factor, so the stops fall on all six servers in turn.
  for (size_t i = 0; i < urls.size(); i += 5) urls[i].StopLoading(&handler);
  ASSERT_TRUE(RunMessagesUntil([&] { return std::ranges::none_of(urls, &Url::IsLoading); }));
  // A stopped load may or may not have finished, so its body is not looked at. Each of the others
  // must hold its own path, which shows that no answers were swapped.
  for (size_t i = 0; i < urls.size(); ++i) EXPECT_TRUE(i % 5 == 0 || ReadUrlBytes(urls[i]) == urls[i].Path()) << i;
}

// Once no further connection may be opened, a request joins the connection that has the most requests queued.
TEST_F(HttpTest, OnlyANamedServerTakesTheHundredContinuePreferenceOfItsHost) {
  // The first key is what an empty host name and port 80 would spell. It is set to show that a
  // record without a name does not pick it up.
  for (const WideString key : {u":80", u"a.example:80"})
    ASSERT_EQ(NetworkPrefs::Get().WriteIntegerOverride(key, NetworkPref::NonCompliantServer100Continue, 1,
                                                       OverrideSource::User),
              STATUS_OK);
  const HttpServerRecord unnamed(HttpTargetRecord{.origin = {MakeRef<ServerName>(""), 80}});
  EXPECT_FALSE(unnamed.Knowledge().needs_expect);
  const HttpServerRecord named(HttpTargetRecord{.origin = {MakeRef<ServerName>("a.example"), 80}});
  EXPECT_TRUE(named.Knowledge().needs_expect);
}

// Once the server has said "100 Continue" to an upload, its final answer must come within forty seconds.
TEST_F(HttpTest, AGoAheadWithoutAFinalAnswerFailsTheUploadAfterFortySeconds) {
  FakeClock clock;
  Gate answer;
  LoopbackServer server([&](const Exchange& e) {
    if (e.Path() == "/page") return e.Respond("ok", "Server: test\r\n");
    // The handler stays here until the gate opens, so no final answer goes out while the clock is
    // moved on.
    answer.Pass();
  });
  ASSERT_EQ(Fetch(server.Address("/page")), "ok");
  const Url upload = UrlApi::GetUrlNarrow(server.Address("/upload"), true);
  upload.SetHttpMethod(HttpMethod::Post);
  upload.SetHttpUploadData(std::make_unique<UploadBinaryBuffer>(std::string(100'000, 'a')));
  MessageHandler handler;
  upload.Load(&handler, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return server.WasAskedFor("/upload"); }));
  EXPECT_EQ(server.Requests().back().Header("Expect"), "100-continue");
  // Moves the clock in steps of one second, up to 39. The load must still be running then, and the
  // two seconds added below bring the total to 41, past the limit of forty.
  for (int second = 0; second < 39 && upload.IsLoading(); ++second) clock.Advance(1000);
  EXPECT_TRUE(upload.IsLoading());
  clock.Advance(2000);
  EXPECT_TRUE(RunMessagesUntil([&] { return !upload.IsLoading(); }, 2000));
  EXPECT_EQ(upload.GetLoadError(), UrlError::NoFinalResponse);
  // Lets the server's thread out of its handler before the server is destroyed. The gate is
  // declared ahead of the server and so outlives it.
  answer.Open();
}

// A response that falls silent is reported late after "HTTP Loading Delayed Timeout" seconds, also once its head has
// come, so that a page need not wait for ever for a script whose server stopped halfway; one that keeps arriving
// is not.
TEST_F(HttpTest, AResponseThatFallsSilentIsReportedLateEvenAfterItsHead) {
  struct Listener : MessageObject {
    void HandleCallback(MessageId, MessageParam, MessageParam) override { ++delayed; }
    int delayed = 0;
  };
  FakeClock clock;
  Gate go_on;
  LoopbackServer server([&](const Exchange& e) {
    // The head promises 100 bytes and ten come with it. The trickle below adds at most 89, so the
    // body stays a byte short and neither load can end by itself.
    static_cast<void>(e.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nvar a = 1;"));
    if (e.Path() == "/trickle") {
      for (int byte = 0; byte < 89 && e.Write(" "); ++byte) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    go_on.Pass();
  });
  for (const std::string path : {"/silent", "/trickle"}) {
    MessageHandler handler;
    Listener listener;
    handler.SetCallBackList(&listener, 0, {MSG_URL_LOADING_DELAYED});
    const Url url = UrlApi::GetUrlNarrow(server.Address(path));
    url.Load(&handler, {});
    // Waits for the whole first piece, so that the head has surely been taken in before the clock
    // moves.
    ASSERT_TRUE(RunMessagesUntil([&] { return url.GetContentSize() >= 10; })) << path;
    // A second of the engine's time for each piece that arrives.
    for (int step = 0; step < (path == "/silent" ? 40 : 35) && listener.delayed == 0; ++step) {
      const uint64_t size = url.GetContentSize();
      // The clock moves on only after something new has come, or after a bounded wait. Without
      // this it would run ahead of the trickle, and a steady response would look silent.
      if (path == "/trickle") RunMessagesUntil([&] { return url.GetContentSize() > size; }, 1000);
      clock.Advance(1000);
    }
    EXPECT_EQ(listener.delayed, path == "/silent" ? 1 : 0) << path;
    url.StopLoading(&handler);
  }
  go_on.Open();
}

TEST_F(HttpTest, AtTheConnectionLimitARequestJoinsTheLongestQueue) {
  LoopbackServer server([](const Exchange& e) { e.Respond(e.Path(), "Server: test\r\n"); });
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::MaxConnectionsServer, 3), STATUS_OK);
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::ReduceMaxPersistentHttpConnections, 0), STATUS_OK);
  // The total of two is the limit that counts, as the server alone would be allowed three.
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::MaxConnectionsTotal, 2), STATUS_OK);
  ASSERT_EQ(Fetch(server.Address("/known")), "/known");
  MessageHandler handler;
  std::vector<Url> urls;
  for (int i = 1; i <= 4; ++i) urls.push_back(UrlApi::GetUrlNarrow(server.Address("/" + std::to_string(i))));
  // All four are started before any message is run, so the choice of queue depends on the order of
  // starting and not on how fast the server answers.
  for (const Url& url : urls) url.Load(&handler, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return std::ranges::none_of(urls, &Url::IsLoading); }));
  // Which socket brought each path, as the server saw it. Equal numbers mean that the requests
  // shared a connection.
  std::map<std::string, int> socket_of;
  for (const Exchange& exchange : server.Requests()) socket_of[exchange.Path()] = exchange.socket;
  // The first two requests open the two connections; the third joins the first of two equal queues, and the fourth
  // the one that is now the longer.
  EXPECT_NE(socket_of["/1"], socket_of["/2"]);
  EXPECT_EQ(socket_of["/3"], socket_of["/1"]);
  EXPECT_EQ(socket_of["/4"], socket_of["/1"]);
}

TEST_F(HttpTest, RecoversFromAServerThatDropsPipelinedRequests) {
  FakeClock clock;
  LoopbackServer server([](const Exchange& e) {
    // Counted separately for each of the server's threads. In the first round `/0` is number one
    // and `/1` number two, and both are answered; `/2` is the third and gets neither an answer nor
    // a close.
    thread_local int served = 0;
    if (++served <= 2) e.Respond("x", "Server: test\r\n");
    if (served > 2 && e.Path() == "/0") e.Close();
  });
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::MaxConnectionsServer, 1), STATUS_OK);
  Fetch(server.Address("/0"));
  MessageHandler handler;
  const Url answered = UrlApi::GetUrlNarrow(server.Address("/1"));
  const Url dropped = UrlApi::GetUrlNarrow(server.Address("/2"));
  answered.Load(&handler, {});
  dropped.Load(&handler, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return answered.IsLoaded(); }));
  // The silent connection gives no sign of failure, so it takes ten seconds of the engine's time
  // before the dropped request is sent again.
  clock.Advance(10'000);
  EXPECT_TRUE(RunMessagesUntil([&] { return dropped.IsLoaded(); }));
}

TEST_F(HttpTest, AnswersDigestChallengesAndChecksTheServersProof) {
  std::atomic<bool> honest = true;
  LoopbackServer server([&](const Exchange& e) {
    const auto md5 = [](const std::string& text) {
      Md5Hash hash;
      hash.Add(AsBytes(text));
      return hash.HashToHex();
    };
    const ParameterList answer = ParameterList::Parse(e.Header("Authorization"), kCommaParameters);
    // The digest of RFC 2617 for `qop=auth`, with the user, realm and password the server accepts.
    // The client's proof is made with the method, the server's with an empty one, so a single
    // function serves both.
    const auto digest = [&](const std::string& method) {
      return md5(md5("me:r:right") + ":n:" + std::string(answer.GetValue("nc")) + ":" +
                 std::string(answer.GetValue("cnonce")) + ":auth:" + md5(method + ":" + e.Path()));
    };
    if (answer.GetValue("response") != digest("GET"))
      return e.Respond("no", "WWW-Authenticate: Digest realm=r, nonce=n, qop=auth\r\n", "401 Who");
    // The body is the client's request counter, which the test reads back. An honest server signs
    // with the empty method; `x` in its place yields a proof that cannot match.
    e.Respond(answer.GetValue("nc"), "Authentication-Info: qop=auth, rspauth=" + digest(honest ? "" : "x") + "\r\n");
  });
  User user({u"wrong", u"right"});
  // The counter stands at one for the accepted password, although the wrong one was tried just
  // before it.
  EXPECT_EQ(Fetch(server.Address("/a/1")), "00000001");
  EXPECT_THAT(user.asked, testing::ElementsAre(DialogRequest::Kind::Server, DialogRequest::Kind::ServerRetry));
  // The credentials are sent unasked and the counter goes up, with no further prompt.
  EXPECT_EQ(Fetch(server.Address("/a/2")), "00000002");
  // One request without credentials, one with the wrong password, one with the right password and
  // one for `/a/2`.
  EXPECT_EQ(server.Requests().size(), 4u);
  honest = false;
  // The server let the request in, but the load still fails because its proof does not match.
  EXPECT_EQ(Fetch(server.Address("/a/3")), Failure(UrlError::AuthorizationFailed));
  // Forgotten credentials are not sent, and with nobody to ask the server's refusal is what shows.
  UrlApi::ClearPrivateData({.sessions = true});
  // Both passwords are used up, so the listener cancels and the body of the 401 is shown.
  EXPECT_EQ(Fetch(server.Address("/a/4")), "no");
  EXPECT_EQ(server.Requests().back().Header("Authorization"), "");
}

// An address that names a login the server refuses gives way, once the user has logged in as someone else, to the
// same address without a login, which those credentials then serve.
TEST_F(HttpTest, AnAddressNamingAnotherLoginGivesWayToOneWithout) {
  LoopbackServer server([](const Exchange& e) {
    // Just one exact value is let in, so the login written into an address is refused in both
    // loads.
    if (e.Header("Authorization") == "Basic bWU6cmlnaHQ=") return e.Respond("in");
    e.Respond("no", "WWW-Authenticate: Basic realm=r\r\n", "401 Who");
  });
  // One password for each of the two loads.
  User user({u"right", u"right"});
  const std::string plain = server.Address("/a/1?q#f");
  const std::string named = "http://bob:pw@" + plain.substr(std::strlen("http://"));
  const Url loaded = Load(UrlApi::GetUrlNarrow(named));
  EXPECT_EQ(ReadUrlBytes(loaded), "in");
  // Compared with the password form of the name, so a login left in the final address would show
  // up here. The fragment is kept.
  EXPECT_EQ(loaded.Final().NameWithRelative(NameForm::WithPassword), plain);
  EXPECT_EQ(server.Requests().back().Path(), "/a/1?q");
  // Logging in as the user that the address names keeps the address.
  const Url same = Load(UrlApi::GetUrlNarrow("http://me:wrong@" + plain.substr(std::strlen("http://"))));
  EXPECT_EQ(ReadUrlBytes(same), "in");
  EXPECT_EQ(same.Final(), same);
}

TEST_F(HttpTest, ReportsWhyItCouldNotConnect) {
  // The port is one on which nothing listens, so the attempt is turned down at once.
  EXPECT_EQ(Fetch("http://localhost:" + std::to_string(FreePort())), Failure(UrlError::ConnectionRefused));
}

TEST_F(HttpTest, EveryLoadEndsWhicheverAllocationFails) {
  LoopbackServer server([](const Exchange& e) {
    e.Path().ends_with("/end") ? e.Respond("body")
                               : e.Respond("", "Location: " + e.Path() + "/end\r\nSet-Cookie: a=1\r\n", "302 Found");
  });
  // Each round lets a later allocation fail, until a round runs to its end without reaching its
  // number. The path differs from round to round, so no earlier result can answer for it.
  for (size_t nth = 1;; ++nth) {
    MessageHandler handler;
    const Url url = UrlApi::GetUrlNarrow(server.Address("/" + std::to_string(nth)));
    const std::function<bool()> has_ended = [&] { return !url.IsLoading(); };
    bool ended = false;
    bool failed = false;
    {
      // The failure is in force only inside this block, which keeps it away from the checks that
      // follow.
      AllocationFailure failure(nth);
      IgnoreStatus(TrapFrame::Run([&] { url.Load(&handler, {}); }));
      // Trapped apart from the start of the load, so that messages are still run if starting it
      // was broken off.
      IgnoreStatus(TrapFrame::Run([&] { ended = RunMessagesUntil(has_ended, 4000); }));
      failed = failure.HasFailed();
    }
    // A load that did not end under the failure gets a further chance now that memory is back. It
    // may end in an error, but it must end.
    ASSERT_TRUE(ended || RunMessagesUntil(has_ended, 1000)) << nth;
    // Failing is allowed; claiming success with a damaged body is not.
    ASSERT_TRUE(!url.IsLoaded() || ReadUrlBytes(url) == "body") << nth;
    if (!failed) break;
  }
}

// An answer that arrives while the engine has no memory left still wakes the engine, once it can take it in: the
// load ends, and so do those that come after it.
TEST_F(HttpTest, AnAnswerThatArrivesWhileMemoryIsOutStillEndsTheLoad) {
  // Made in advance: the server's thread may not allocate while the limit stands.
  static constexpr std::string_view kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  Gate answer;
  Gate go_on;
  LoopbackServer server([&](const Exchange& e) {
    if (e.Path() != "/late") return e.Respond("next");
    answer.Pass();
    static_cast<void>(e.Write(kAnswer));
    go_on.Pass();
  });
  MessageHandler handler;
  const Url url = UrlApi::GetUrlNarrow(server.Address("/late"));
  url.Load(&handler, {});
  // The request must have reached the server before memory is taken away, since the test is about
  // the answer and not about sending.
  ASSERT_TRUE(RunMessagesUntil([&] { return server.WasAskedFor("/late"); }, 10'000));
  const size_t limit = AllocatorGetLimit();
  // From here until the limit is restored, this thread does no more than open the gate and sleep.
  AllocatorSetLimit(0);
  answer.Open();
  // Long enough for the network's thread to have tried to tell the engine.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  AllocatorSetLimit(limit);
  go_on.Open();
  ASSERT_TRUE(RunMessagesUntil([&] { return !url.IsLoading(); }, 10'000));
  EXPECT_EQ(ReadUrlBytes(url), "ok");
  // A fresh load shows that the engine still takes in answers after the shortage.
  EXPECT_EQ(Fetch(server.Address("/after")), "next");
}

// A resume asks first for the bytes kept, under the file's validator, and then for the rest; a server that ignores
// ranges sends the whole file instead. Either way the file ends up whole.
TEST_F(HttpTest, AResumeAsksForTheKeptBytesAndThenForTheRest) {
  std::string content(4 << 20, '\0');
  // The pattern repeats every 251 bytes, a prime that does not divide the 64 KiB pieces, so a
  // piece put in the wrong place does not match by chance.
  for (size_t at = 0; at < content.size(); ++at) content[at] = static_cast<char>(at * 7 % 251);
  const std::string validator = "ETag: \"v1\"\r\n";
  for (const bool honours_ranges : {true, false}) {
    SCOPED_TRACE(honours_ranges ? "ranges" : "no ranges");
    LoopbackServer server([&](const Exchange& e) {
      const std::string range = e.Header("Range");
      if (range.empty()) {
        e.Write("HTTP/1.1 200 OK\r\n" + validator + "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n");
        // Sent in 64 KiB pieces until a write fails, which is how the server notices that the
        // download was stopped.
        for (size_t at = 0; at < content.size() && e.Write(std::string_view(content).substr(at, 1 << 16));)
          at += 1 << 16;
        return e.Close();
      }
      if (!honours_ranges) return e.Respond(content, validator);
      const size_t dash = range.find('-');
      const size_t first = std::stoul(range.substr(6, dash - 6));
      const size_t last = dash + 1 < range.size() ? std::stoul(range.substr(dash + 1)) : content.size() - 1;
      e.Respond(content.substr(first, last - first + 1),
                validator + "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                    std::to_string(content.size()) + "\r\n",
                "206 Partial Content");
    });
    StopOnceListener listener;
    TransferManager::Get().AddListener(listener);
    FolderManager::Get().SetFolder(Folder::Download, u"\\My Documents\\");
    TransferItem& item = TransferManager::Get().GetTransferItem(UrlApi::GetUrlNarrow(server.Address("/file.bin")));
    ASSERT_EQ(item.Start(u"file.bin"), STATUS_OK);
    ASSERT_TRUE(RunMessagesUntil([&] { return !item.IsTransferring(); }));
    // The stop must have come in the middle: with nothing kept or everything kept there would be
    // nothing to resume.
    const uint64_t kept = item.BytesLoaded();
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, content.size());
    item.Resume();
    ASSERT_TRUE(RunMessagesUntil([&] { return !item.IsTransferring(); }));
    TransferManager::Get().RemoveListener(listener);

    EXPECT_EQ(listener.last, TransferEvent::Finished);
    EXPECT_TRUE(device_.ReadFile(u"file.bin", Folder::Download) == content);
    const auto requests = server.Requests();
    // With ranges there are three requests: the one stopped, the one for the kept bytes and the
    // one for the rest. Without them, the answer to the second is already the whole file.
    ASSERT_EQ(requests.size(), honours_ranges ? 3u : 2u);
    // Ranges include their last byte, so 65,536 bytes kept are asked for as `bytes=0-65535`, and
    // the rest then starts at 65536.
    EXPECT_EQ(requests[1].Header("Range"), "bytes=0-" + std::to_string(kept - 1));
    EXPECT_EQ(requests[1].Header("If-Range"), "\"v1\"");
    if (honours_ranges) {
      EXPECT_EQ(requests[2].Header("Range"),
                "bytes=" + std::to_string(kept) + "-" + std::to_string(content.size() - 1));
      EXPECT_EQ(requests[2].Header("If-Range"), "\"v1\"");
    }
    TransferManager::Get().ReleaseTransferItem(item);
  }
}

TEST_F(HttpTest, AResumeAnsweredWithAnotherRangeFetchesTheFileInWhole) {
  const std::string content(4 << 20, 'r');
  const std::string validator = "ETag: \"v1\"\r\n";
  LoopbackServer server([&](const Exchange& e) {
    if (e.Header("Range").empty()) {
      // Slowly, so that the download is stopped before its end.
      e.Write("HTTP/1.1 200 OK\r\n" + validator + "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n");
      for (size_t at = 0; at < content.size() && e.Write(std::string_view(content).substr(at, 1 << 16));) at += 1 << 16;
      return e.Close();
    }
    // A range from one byte in, neither the bytes kept nor the rest.
    const std::string last = std::to_string(content.size() - 1);
    // The answer is well formed and carries the right validator, so only its Content-Range shows
    // that it is not the range asked for.
    e.Respond(content.substr(1),
              validator + "Content-Range: bytes 1-" + last + "/" + std::to_string(content.size()) + "\r\n",
              "206 Partial Content");
  });
  StopOnceListener listener;
  TransferManager::Get().AddListener(listener);
  FolderManager::Get().SetFolder(Folder::Download, u"\\My Documents\\");
  TransferItem& item = TransferManager::Get().GetTransferItem(UrlApi::GetUrlNarrow(server.Address("/file.bin")));
  ASSERT_EQ(item.Start(u"file.bin"), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return !item.IsTransferring(); }));
  ASSERT_LT(item.BytesLoaded(), content.size());
  item.Resume();
  ASSERT_TRUE(RunMessagesUntil([&] { return !item.IsTransferring(); }));
  TransferManager::Get().RemoveListener(listener);

  EXPECT_EQ(listener.last, TransferEvent::Finished);
  EXPECT_TRUE(device_.ReadFile(u"file.bin", Folder::Download) == content);
  const auto requests = server.Requests();
  // At least the stopped download, one request with a range and one for the whole file. The checks
  // below pin the second and the last, not how many lie between.
  ASSERT_GE(requests.size(), 3u);
  EXPECT_THAT(requests[1].Header("Range"), StartsWith("bytes="));
  // The fallback asks without a range, and this server answers that with the file from its first
  // byte.
  EXPECT_EQ(requests.back().Header("Range"), "");
}

}  // namespace
}  // namespace torvi
