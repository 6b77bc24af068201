/*
 * Checks how URL loads treat multipart HTTP responses, from pushed parts that replace one another
 * to mixed responses whose parts fill other addresses or "cid:" names. Loopback servers write
 * hand-made responses, and the tests load them through Url objects, run the message loop and
 * compare the bytes, types, errors and requests that result. Where timing matters, a server
 * callback blocks on an atomic flag or counter that the test sets from its message loop, so a part
 * is sent only after the client has reached a known state. The last tests open such responses in a
 * tab and check its elements, title or red pixels.
 */
#include <gmock/gmock.h>
#include <zlib.h>

#include <atomic>
#include <chrono>

#include "support/allocation_failure.h"
#include "support/engine/load_test.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "support/real_time_wait.h"
#include "url/storage/url_data_storage.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

using testing::ElementsAre;
using Exchange = LoopbackServer::Exchange;

/// Reads each part as a document would: a new reader after every MSG_URL_NEXT_PART.
struct PartReader : MessageObject {
  // The callbacks are set before the load starts, so that no message of the load can come before
  // this object listens.
  explicit PartReader(const Url& wanted) : url(wanted) {
    handler.SetCallBackList(this, 0, {MSG_HEADER_LOADED, MSG_URL_DATA_LOADED, MSG_URL_NEXT_PART});
    url.Load(&handler, {});
  }
  void HandleCallback(MessageId message, MessageParam, MessageParam) override {
    // The order matters: Read() first takes what is left of the current part, then the reader is
    // dropped so that the next Read() asks for a new one, and only then does an empty string
    // become the target for later bytes.
    if (message == MSG_URL_NEXT_PART) {
      Read();
      reader.reset();
      parts.emplace_back();
      return;
    }
    if (message == MSG_URL_DATA_LOADED) Read();
  }
  void Read() {
    // While the URL still reports the multipart type, no part has given it a type of its own, so a
    // reader made now would record the wrong one.
    if (url.GetContentType() == ContentType::Multipart) return;
    if (!reader) {
      // As a document does, the type is read before the data.
      const std::string type(url.MimeType());
      reader = url.GetDescriptor({.read_as = ReadAs::Bytes});
      // A type is noted once for each reader that was obtained, not for each message. A part for
      // which no reader could be had leaves "types" shorter than "parts".
      if (reader) types.push_back(type);
    }
    if (!reader) return;
    bool more = true;
    // One call is made per message and "more" is not looked at; data that is left over is picked
    // up by the Read() of a later message.
    reader->RetrieveData(more);
    parts.back() += reader->NarrowText();
    // Everything just copied is consumed, so the next Read() appends new bytes alone. Without this
    // the same text would be added again.
    reader->ConsumeData(reader->Bytes().size());
  }

  Url url;
  MessageHandler handler;
  std::unique_ptr<UrlDataDescriptor> reader;
  // Starts with one empty string, so that parts.back() exists before any message.
  // MSG_URL_NEXT_PART stands between parts: three parts bring two messages and leave three
  // entries.
  std::vector<std::string> parts{1};
  std::vector<std::string> types;
};

// Compresses the text in a single deflate() call and returns it with a gzip header and trailer, as
// a "Content-Encoding: gzip" body needs.
std::string Gzip(const std::string& text) {
  z_stream stream = {};
  // Adding 16 to the window bits makes zlib write the gzip format instead of its own.
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
  // Z_FINISH completes in one call only if the whole output fits, so the buffer takes the upper
  // bound and some room. It is cut to the bytes really written afterwards.
  std::string output(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return output;
}

class MultipartResponseTest : public LoadTest {};

TEST_F(MultipartResponseTest, EachPartReplacesTheOneBefore) {
  // Shared between the server callback, which waits on it, and the message loop below, which sets
  // it. The callback blocks until the loop makes progress, so the two run on different threads.
  std::atomic<int> parts_read = 0;
  // The line break just before a boundary belongs to the boundary. The first part ends in two of
  // them, so one stays in its content and "one\r\n" is expected; the second is base64 for "two".
  const std::vector<std::string> parts = {
      "--frame\r\nContent-Type: text/plain\r\n\r\none\r\n\r\n",
      "--frame\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\ndHdv\r\n",
      "--frame\r\nContent-Type: text/html\r\n\r\n<p>three</p>\r\n--frame--\r\n"};
  LoopbackServer server([&](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=frame\r\n\r\n");
    for (size_t index = 0; index < parts.size(); ++index) {
      exchange.Write(parts[index]);
      // The next part comes once the client has read this one, as a camera that pushes pictures would pace them.
      WaitInRealTime([&] { return parts_read > static_cast<int>(index); });
    }
    exchange.Close();
  });
  PartReader reader(UrlApi::GetUrlNarrow(server.Address("/push")));
  ASSERT_TRUE(RunMessagesUntil(
      [&] {
        // Empty entries are left out, because PartReader adds one as soon as the next part is
        // announced, before any of its bytes are read.
        parts_read = static_cast<int>(std::ranges::count_if(reader.parts, [](auto& part) { return !part.empty(); }));
        return !reader.url.IsLoading();
      },
      10'000));
  // The loop above stops as soon as loading ends; messages that are due by then still have to
  // reach the reader before its parts are compared.
  RunDueMessages();
  EXPECT_THAT(reader.parts, ElementsAre("one\r\n", "two", "<p>three</p>"));
  // After the response has ended, the URL keeps the type and content of its last part.
  EXPECT_EQ(reader.url.MimeType(), "text/html");
  EXPECT_EQ(ReadUrlBytes(reader.url), "<p>three</p>");
}

// Parts that come in one piece are read in turn, each with its own type, rather than only the last of them.
TEST_F(MultipartResponseTest, PartsThatArriveTogetherAreReadInTurn) {
  // One write carries the headers and all three parts, so nothing paces the client here. Each part
  // has a different type, which shows whether a type was paired with the wrong data.
  LoopbackServer server([&](const Exchange& exchange) {
    exchange.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=frame\r\n\r\n"
        "--frame\r\nContent-Type: text/plain\r\n\r\none\r\n--frame\r\nContent-Type: text/html\r\n\r\ntwo\r\n"
        "--frame\r\nContent-Type: text/css\r\n\r\nthree\r\n--frame--\r\n");
    exchange.Close();
  });
  PartReader reader(UrlApi::GetUrlNarrow(server.Address("/push")));
  ASSERT_TRUE(RunMessagesUntil([&] { return !reader.url.IsLoading(); }, 10'000));
  RunDueMessages();
  EXPECT_THAT(reader.parts, ElementsAre("one", "two", "three"));
  EXPECT_THAT(reader.types, ElementsAre("text/plain", "text/html", "text/css"));
  // Once every part has been taken, a reader gets the last.
  EXPECT_EQ(ReadUrlBytes(reader.url), "three");

  // Readers that start before any part is taken get one part each.
  const Url again = UrlApi::GetUrlNarrow(server.Address("/again"));
  MessageHandler handler;
  again.Load(&handler, {}, {.policy = ReloadPolicy::LoadAnew});
  ASSERT_TRUE(RunMessagesUntil([&] { return !again.IsLoading(); }, 10'000));
  std::vector<std::string> read;
  // Three parts and four reads: the fourth finds no untaken part and gets "three" again.
  for (int i = 0; i < 4; ++i) read.push_back(ReadUrlBytes(again));
  EXPECT_THAT(read, ElementsAre("one", "two", "three", "three"));
}

TEST_F(MultipartResponseTest, FindsTheBoundaryHoweverItIsNamed) {
  // The first row has a quoted boundary, so "----=_Part" gives the line "------=_Part". In the
  // second the parameter already holds the dashes of the line and "--frame" still matches. The
  // third has no parameter, and the boundary comes from the body's own "--named" line after the
  // preamble.
  const struct {
    std::string parameter;
    std::string body;
    // In the last row "--b" followed by two spaces is no boundary, so that line stays in the
    // content between "x" and "y".
    std::string last_part;
  } cases[] = {
      {"; boundary=\"----=_Part\"", "------=_Part\r\n\r\nx\r\n------=_Part--\r\n", "x"},
      {"; boundary=--frame", "preamble\r\n--frame\r\n\r\nx\r\n--frame--\r\n", "x"},
      {"", "preamble\r\n--named\r\n\r\nx\r\n--named--\r\n", "x"},
      // Nothing may follow the boundary on its line.
      {"; boundary=b", "--b\r\n\r\nx\r\n--b  \r\ny\r\n--b--\r\n", "x\r\n--b  \r\ny"},
  };
  for (const auto& test : cases) {
    LoopbackServer server([&](const Exchange& exchange) {
      exchange.Respond(test.body, "Content-Type: multipart/x-mixed-replace" + test.parameter + "\r\n");
    });
    // The parameter and body are printed on failure, since the rows share this one expectation.
    EXPECT_EQ(Fetch(server.Address()), test.last_part) << test.parameter << " " << test.body;
  }
}

// A part is decoded for quoted-printable and base64 alone: any other transfer encoding leaves its bytes as they came.
TEST_F(MultipartResponseTest, OnlyQuotedPrintableAndBase64PartsAreDecoded) {
  // In the first row "=41" becomes "A", the "=" at the line end joins "B" and "C", "=G1" stays
  // because G is no hex digit, and "=3D" becomes "=". The last row holds "=41" as well, but under
  // 8bit it must come through unchanged.
  const struct {
    std::string_view encoding, body, delivered;
  } cases[] = {
      {"quoted-printable", "=41B=\r\nC =G1 x=3D", "ABC =G1 x="},
      {"base64", "QUJD", "ABC"},
      {"x-uuencode", "begin 644 a\r\n#86)C\r\n`\r\nend", "begin 644 a\r\n#86)C\r\n`\r\nend"},
      {"8bit", "=41", "=41"},
  };
  for (const auto& test : cases) {
    LoopbackServer server([&](const Exchange& exchange) {
      exchange.Respond("--b\r\nContent-Transfer-Encoding: " + std::string(test.encoding) + "\r\n\r\n" +
                           std::string(test.body) + "\r\n--b--\r\n",
                       "Content-Type: multipart/x-mixed-replace; boundary=b\r\n");
    });
    EXPECT_EQ(Fetch(server.Address()), test.delivered) << test.encoding;
  }
}

TEST_F(MultipartResponseTest, PartsOfMixedContentFillTheAddressesOfTheirOwnOrigin) {
  LoopbackServer server([](const Exchange& exchange) {
    const std::string path = exchange.Path();
    // Ordinary addresses answer with their own path, so a body tells whether it came from the
    // server or from a part.
    if (path != "/bundle" && path != "/cut")
      return exchange.Respond("from the server " + path, "Cache-Control: max-age=100\r\n");
    const std::string other = "Content-Location: http://other.test/evil.js\r\n";
    // "style.css#x" is resolved against the response's address and fills /style.css, without the
    // fragment. Its quoted-printable text decodes to "p { color: red; }". The parts for another
    // origin, for /seen and for /bundle itself are those that must not fill an address.
    std::string body =
        "preamble\r\n--b\r\nContent-Type: text/html\r\n\r\n<p>main</p>\r\n"
        "--b\r\nContent-Location: style.css#x\r\nContent-Type: text/css\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\np { color: red=3B =\r\n}\r\n"
        "--b\r\nContent-Type: text/javascript\r\n" +
        other +
        "\r\nalert(1)\r\n"
        "--b\r\nContent-Location: /seen\r\n\r\nreplaced\r\n"
        "--b\r\nContent-Location: /bundle\r\n\r\nitself\r\n--b--\r\n";
    if (path == "/cut") body = "--b\r\nContent-Location: /half\r\n\r\nhalf of it";
    // For /cut the announced length is one byte more than the body, so closing the connection
    // leaves the response incomplete. For /bundle the length is exact and ends the load without a
    // close.
    exchange.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\nCache-Control: max-age=100\r\n"
        "Content-Length: " +
        std::to_string(body.size() + (path == "/cut")) + "\r\n\r\n" + body);
    if (path == "/cut") exchange.Close();
  });
  // Loaded before the bundle, so that a fresh copy of /seen already exists when the part with that
  // address arrives. That copy must survive.
  const std::string seen = Fetch(server.Address("/seen"));
  const Url bundle = Load(server.Address("/bundle"));
  ASSERT_TRUE(bundle.IsLoaded());
  // The parts that fill no address are the response's own, and its readers take them in turn; one under the
  // response's own name is none of them.
  EXPECT_EQ(ReadUrlBytes(bundle), "<p>main</p>");
  // The script named an address of another origin, so it fills none and is read as the bundle's
  // second own part. The next read finds nothing newer and repeats it.
  EXPECT_EQ(ReadUrlBytes(bundle), "alert(1)");
  EXPECT_EQ(ReadUrlBytes(bundle), "alert(1)");

  EXPECT_EQ(Fetch(server.Address("/style.css")), "p { color: red; }");
  EXPECT_EQ(UrlApi::GetUrlNarrow(server.Address("/style.css")).MimeType(), "text/css");
  EXPECT_EQ(Fetch(server.Address("/seen")), seen);
  EXPECT_FALSE(UrlApi::GetUrlNarrow("http://other.test/evil.js").IsLoaded());

  // A part that was cut off is no complete copy of its address.
  EXPECT_EQ(Load(server.Address("/cut")).GetLoadError(), UrlError::IncompleteBody);
  EXPECT_EQ(Fetch(server.Address("/half")), "from the server /half");
  // The list of requests proves where content came from: /style.css is missing because its part
  // supplied it, /seen appears once, and /half had to be fetched because its part was cut off.
  std::vector<std::string> asked;
  for (const Exchange& request : server.Requests()) asked.push_back(request.Path());
  EXPECT_THAT(asked, ElementsAre("/seen", "/bundle", "/cut", "/half"));
}

TEST_F(MultipartResponseTest, APartsOwnContentEncodingIsUndone) {
  const std::string content(300, 'p');
  const std::string gzip = "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n\r\n";
  LoopbackServer server([&](const Exchange& exchange) {
    const std::string path = exchange.Path();
    const std::string mixed = "Content-Type: multipart/mixed; boundary=b\r\nCache-Control: max-age=100\r\n";
    // The same compressed content comes twice: once under an address of its own, and once without
    // one, which makes it the bundle's own part. Both ways of delivery must decompress it.
    if (path == "/bundle")
      return exchange.Respond("--b\r\nContent-Location: named.txt\r\n" + gzip + Gzip(content) + "\r\n--b\r\n" + gzip +
                                  Gzip(content) + "\r\n--b--\r\n",
                              mixed);
    // This part claims gzip but holds plain text. It must not fill its address, so the later fetch
    // of /damaged.txt reaches the server.
    if (path == "/broken")
      return exchange.Respond("--b\r\nContent-Location: damaged.txt\r\n" + gzip + "not compressed\r\n--b--\r\n", mixed);
    exchange.Respond("from the server");
  });
  EXPECT_EQ(Fetch(server.Address("/bundle")), content);
  const Url named = UrlApi::GetUrlNarrow(server.Address("/named.txt"));
  ASSERT_TRUE(named.IsLoaded());
  EXPECT_EQ(ReadUrlBytes(named), content);
  // The stored copy is already decompressed, so a header that still said gzip would describe it
  // wrongly.
  EXPECT_EQ(named.GetResponseHeader("Content-Encoding"), std::nullopt);

  Load(server.Address("/broken"));
  EXPECT_EQ(Fetch(server.Address("/damaged.txt")), "from the server");
}

TEST_F(MultipartResponseTest, LoadsFromTheServerWaitForTheMixedResponseThatMayBringThem) {
  std::atomic<bool> loads_waiting = false;
  std::atomic<bool> bundle_ended = false;
  std::atomic<bool> other_before_end = false;
  LoopbackServer server([&](const Exchange& exchange) {
    if (exchange.Path() != "/bundle") {
      // Notes whether the request for /other came while the bundle was still being sent. Waiting
      // loads should be let go only once no further part can bring them.
      other_before_end = !bundle_ended;
      return exchange.Respond("from the server " + exchange.Path());
    }
    exchange.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<link rel=stylesheet href=style.css>\r\n");
    // The time limit keeps the server callback from blocking for good if the loads never come to
    // wait.
    WaitInRealTime([&] { return loads_waiting.load(); }, std::chrono::seconds(30));
    exchange.Write("--b\r\nContent-Location: style.css\r\nContent-Type: text/css\r\n\r\np {}\r\n--b--\r\n");
    // Set before the close, so that a request let go by the end of the connection finds the flag
    // true.
    bundle_ended = true;
    exchange.Close();
  });
  MessageHandler handler;
  const Url bundle = UrlApi::GetUrlNarrow(server.Address("/bundle"));
  bundle.Load(&handler, {});
  // The page's part must have arrived before loads are started in its name, as they would be by a
  // real page.
  ASSERT_TRUE(RunMessagesUntil([&] { return bundle.GetContentSize() > 0; }));
  const Url style = UrlApi::GetUrlNarrow(server.Address("/style.css"));
  const Url other = UrlApi::GetUrlNarrow(server.Address("/other"));
  // Passing the bundle as the referring URL, together with is_inline, ties these loads to the
  // response that is still arriving.
  style.Load(&handler, bundle, {.is_inline = true});
  other.Load(&handler, bundle, {.is_inline = true});
  const auto waits = [](const Url& url) {
    const UrlDataStorage* storage = url.GetRep()->Storage();
    return storage && storage->IsWaitingForParts();
  };
  // Both wait for the rest of the response, which the server sends only then.
  EXPECT_TRUE(RunMessagesUntil([&] { return waits(style) && waits(other); }));
  loads_waiting = true;
  ASSERT_TRUE(RunMessagesUntil([&] { return !style.IsLoading() && !other.IsLoading(); }));
  EXPECT_EQ(ReadUrlBytes(style), "p {}");
  EXPECT_EQ(ReadUrlBytes(other), "from the server /other");
  EXPECT_FALSE(other_before_end);
  // The two requests are /bundle and /other; the style sheet came from its part and was not asked
  // for.
  EXPECT_EQ(server.Requests().size(), 2u);
}

// A part that names itself by Content-Id is found under that "cid:" name by what came in the same response, also
// when asked for before it has come; no page of another response, of this server or another, finds it.
TEST_F(MultipartResponseTest, PartsNamedByContentIdAreFoundOnlyByTheirOwnResponse) {
  std::atomic<bool> loads_waiting = false;
  LoopbackServer server([&](const Exchange& exchange) {
    if (exchange.Path() != "/bundle") return exchange.Respond("from the server " + exchange.Path());
    exchange.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\nCache-Control: max-age=100\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<img src=cid:pic>\r\n");
    WaitInRealTime([&] { return loads_waiting.load(); }, std::chrono::seconds(30));
    // The names come in angle brackets, bare, and with spaces around the brackets; each is looked
    // up below as the plain text inside. The base64 body decodes to "picture".
    exchange.Write(
        "--b\r\nContent-Type: image/gif\r\nContent-Id: <pic>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "cGljdHVyZQ==\r\n"
        "--b\r\nContent-Id: pen@x\r\nContent-Location: /located.txt\r\n\r\nlocated\r\n"
        "--b\r\nContent-Id:  <late@x> \r\n\r\nlate\r\n--b--\r\n");
    exchange.Close();
  });
  LoopbackServer elsewhere([](const Exchange& exchange) { exchange.Respond("<img src=cid:pic>"); });
  MessageHandler handler;
  const Url bundle = UrlApi::GetUrlNarrow(server.Address("/bundle"));
  bundle.Load(&handler, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return bundle.GetContentSize() > 0; }));
  // The "cid:" names are resolved against the bundle, which ties them to that response. The same
  // text resolved against another page gives a different URL, as the end of this test checks.
  const Url picture = UrlApi::GetRelativeUrlNarrow(bundle, "cid:pic");
  const Url missing = UrlApi::GetRelativeUrlNarrow(bundle, "cid:missing");
  const Url pen = UrlApi::GetRelativeUrlNarrow(bundle, "cid:pen@x");
  for (const Url& url : {picture, missing, pen}) url.Load(&handler, bundle, {.is_inline = true});
  const auto waits = [](const Url& url) {
    const UrlDataStorage* storage = url.GetRep()->Storage();
    return storage && storage->IsWaitingForParts();
  };
  EXPECT_TRUE(RunMessagesUntil([&] { return waits(picture) && waits(missing) && waits(pen); }));
  loads_waiting = true;
  // The load of "missing" can end only when the response does, since until then a part with that
  // name might still come.
  ASSERT_TRUE(RunMessagesUntil([&] { return !bundle.IsLoading() && !picture.IsLoading() && !missing.IsLoading(); }));
  RunDueMessages();
  EXPECT_EQ(ReadUrlBytes(picture), "picture");
  EXPECT_EQ(picture.MimeType(), "image/gif");
  // With a Content-Location too, the name leads to that address.
  EXPECT_EQ(Fetch(server.Address("/located.txt")), "located");
  EXPECT_EQ(ReadUrlBytes(pen), "located");
  EXPECT_EQ(ReadUrlBytes(Load(pen, {}, bundle)), "located");
  // This name is first asked for after the response has ended, so its part must have been kept
  // without any load waiting for it.
  EXPECT_EQ(ReadUrlBytes(Load(UrlApi::GetRelativeUrlNarrow(bundle, "cid:late@x"), {}, bundle)), "late");
  // The response ended without it.
  EXPECT_EQ(missing.GetLoadError(), UrlError::FileNotFound);
  // None of them is the response's own part.
  EXPECT_EQ(ReadUrlBytes(bundle), "<img src=cid:pic>");

  const Url page = Load(elsewhere.Address("/page"));
  const Url other_server = Load(server.Address("/page"));
  // Three places that must not find the picture: a page of another server, another page of the
  // same server, and no page at all, for which the empty Url stands.
  for (const Url& from : {page, other_server, Url()}) {
    const Url name = from.IsEmpty() ? UrlApi::GetUrlNarrow("cid:pic") : UrlApi::GetRelativeUrlNarrow(from, "cid:pic");
    EXPECT_NE(name, picture);
    EXPECT_EQ(Load(name, {.is_inline = true}, from).GetLoadError(), UrlError::FileNotFound) << from.Name();
  }
}

TEST_F(MultipartResponseTest, AMixedResponseThatGoesOnHoldsOnlyWhatItsPageUsesAndOnlyForAWhile) {
  FakeClock clock;
  std::atomic<bool> stopped = false;
  LoopbackServer server([&](const Exchange& exchange) {
    if (exchange.Path() != "/stream") return exchange.Respond("x");
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\npart\r\n");
    // The response stays open after its first part and sends no closing boundary, so only the
    // clock can end the wait of a load that depends on it.
    WaitInRealTime([&] { return stopped.load(); }, std::chrono::seconds(10));
  });
  MessageHandler handler;
  const Url stream = UrlApi::GetUrlNarrow(server.Address("/stream"));
  stream.Load(&handler, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return stream.GetContentSize() > 0; }));
  // Neither load names the stream as its referrer, so both must finish while it is still open, the
  // inline one included.
  EXPECT_EQ(Fetch(server.Address("/page")), "x");
  EXPECT_EQ(Fetch(server.Address("/inline"), {.is_inline = true}), "x");

  const Url picture = UrlApi::GetUrlNarrow(server.Address("/picture"));
  picture.Load(&handler, stream, {.is_inline = true});
  RunDueMessages();
  // The picture is referred to by the stream, so it is still held after all due messages have run.
  // Moving the fake clock on lets it go to the server without any real delay.
  EXPECT_TRUE(picture.IsLoading());
  clock.Advance(10'000);
  EXPECT_TRUE(RunMessagesUntil([&] { return picture.IsLoaded(); }));
  EXPECT_EQ(server.Requests().back().Path(), "/picture");
  // The stream would not end by itself. It is stopped first, and then the flag lets the server
  // callback return without waiting out its ten seconds.
  stream.StopLoading(&handler);
  stopped = true;
}

// Round n makes the nth allocation fail while the bundle loads. Whatever was hit, both loads must
// end, and the style sheet must be either absent or whole.
TEST_F(MultipartResponseTest, EveryLoadOfTheResponseAndItsPartsEndsWhicheverAllocationFails) {
  LoopbackServer server([](const Exchange& exchange) {
    exchange.Respond(
        "--b\r\n\r\nmain\r\n--b\r\nContent-Location: style.css\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\ncCB7fQ==\r\n--b--\r\n",
        "Content-Type: multipart/mixed; boundary=b\r\n");
  });
  for (size_t nth = 1;; ++nth) {
    MessageHandler handler;
    // Each round has its own folder, so nothing stored by an earlier round can answer for it.
    const std::string folder = "/" + std::to_string(nth) + "/";
    const Url bundle = UrlApi::GetUrlNarrow(server.Address(folder));
    const Url style = UrlApi::GetUrlNarrow(server.Address(folder + "style.css"));
    // Built outside the block below, so that creating it is not among the allocations that may
    // fail.
    const std::function<bool()> have_ended = [&] { return !bundle.IsLoading() && !style.IsLoading(); };
    bool ended = false;
    bool failed = false;
    {
      AllocationFailure failure(nth);
      IgnoreStatus(TrapFrame::Run([&] { bundle.Load(&handler, {}); }));
      // Run apart from the load, so that messages are still handled when the failure cut the first
      // call short.
      IgnoreStatus(TrapFrame::Run([&] { ended = RunMessagesUntil(have_ended, 4000); }));
      failed = failure.HasFailed();
    }
    // If the failure broke off the message loop itself, the loads get a second chance to end now
    // that allocations work again.
    ASSERT_TRUE(ended || RunMessagesUntil(have_ended, 1000)) << nth;
    ASSERT_TRUE(!style.IsLoaded() || ReadUrlBytes(style) == "p {}") << nth;
    // No allocation failed, so nth has passed the last one the load makes and every earlier one
    // has been tried.
    if (!failed) break;
  }
}

using MultipartPageTest = PageTest;

TEST_F(MultipartPageTest, TheTabShowsEachPushedPageInTurn) {
  std::atomic<bool> first_shown = false;
  LoopbackServer server([&](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=page\r\n\r\n");
    exchange.Write("--page\r\nContent-Type: text/html\r\n\r\n<title>first</title><p id=first>1</p>\r\n");
    WaitInRealTime([&] { return first_shown.load(); });
    exchange.Write("--page\r\nContent-Type: text/html\r\n\r\n<title>second</title><p id=second>2</p>\r\n--page--\r\n");
    exchange.Close();
  });
  ASSERT_TRUE(Commander().OpenURL(FromUtf8(server.Address("/"))));
  EXPECT_TRUE(RunMessagesUntil([&] { return HasElement("first"); }, 10'000));
  first_shown = true;
  // Both conditions are needed: the second page has to take the place of the first, not be added
  // to it.
  EXPECT_TRUE(RunMessagesUntil([&] { return HasElement("second") && !HasElement("first"); }, 10'000));
  Settle();
  EXPECT_EQ(Title(), "second");
}

TEST_F(MultipartPageTest, APageTakesWhatItUsesFromTheResponseThatBroughtIt) {
  std::atomic<bool> style_asked = false;
  LoopbackServer server([&](const Exchange& exchange) {
    // Any other address answers 404, so the red box can only come from the style sheet inside the
    // bundle.
    if (exchange.Path() != "/bundle") return exchange.Respond("", "", "404 Not Found");
    exchange.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n"
        "<link rel=stylesheet href=style.css><body style='margin: 0'><div id=a></div>\r\n");
    // The page asks for its style sheet before the part with it arrives.
    WaitInRealTime([&] { return style_asked.load(); }, std::chrono::seconds(30));
    exchange.Write(
        "--b\r\nContent-Location: style.css\r\nContent-Type: text/css\r\n\r\n"
        "#a { height: 10px; background: red }\r\n--b--\r\n");
    exchange.Close();
  });
  ASSERT_TRUE(Commander().OpenURL(FromUtf8(server.Address("/bundle"))));
  const Url style = UrlApi::GetUrlNarrow(server.Address("/style.css"));
  // The storage may not exist until the page has asked for the style sheet, hence the null check
  // on each pass.
  EXPECT_TRUE(RunMessagesUntil([&] {
    const UrlDataStorage* storage = style.GetRep()->Storage();
    return storage && storage->IsWaitingForParts();
  }));
  style_asked = true;
  WaitUntilLoaded();
  // With no body margin the box spans the full 800 pixels and is 10 high, which gives 8000 red
  // pixels.
  EXPECT_TRUE(RunMessagesUntil([&] { return CountPixels({0, 0, 800, 600}, 0xFF0000) == 800 * 10; }, 5'000));
  std::vector<std::string> asked;
  for (const Exchange& request : server.Requests()) asked.push_back(request.Path());
  EXPECT_THAT(asked, testing::Not(testing::Contains("/style.css")));
}

TEST_F(MultipartPageTest, APageShowsThePicturesThatItsResponseNamesByContentId) {
  // One red pixel.
  const std::string gif("GIF89a\1\0\1\0\x80\0\0\xFF\0\0\0\xFF\0,\0\0\0\0\1\0\1\0\0\2\2\x44\1\0;", 35);
  const std::string page = "<body style='margin: 0'><img src='cid:red@x' width=20 height=10>";
  std::atomic<bool> picture_asked = false;
  LoopbackServer server([&](const Exchange& exchange) {
    exchange.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n" +
        page + "\r\n");
    WaitInRealTime([&] { return picture_asked.load(); }, std::chrono::seconds(30));
    exchange.Write("--b\r\nContent-Type: image/gif\r\nContent-ID: <red@x>\r\n\r\n" + gif + "\r\n--b--\r\n");
    exchange.Close();
  });
  // Serves the same markup without any parts, so the name in it has no picture to lead to.
  LoopbackServer elsewhere([&](const Exchange& exchange) { exchange.Respond(page, "Content-Type: text/html\r\n"); });
  ASSERT_TRUE(Commander().OpenURL(FromUtf8(server.Address("/bundle"))));
  // The page asks for the picture before its part arrives.
  EXPECT_TRUE(RunMessagesUntil([&] {
    // The name is resolved against the bundle's address again on each pass, as the response comes
    // in while the loop runs.
    const Url picture = UrlApi::GetRelativeUrlNarrow(UrlApi::GetUrlNarrow(server.Address("/bundle")), "cid:red@x");
    const UrlDataStorage* storage = picture.GetRep()->Storage();
    return storage && storage->IsWaitingForParts();
  }));
  picture_asked = true;
  WaitUntilLoaded();
  // The single pixel is stretched to the 20 by 10 that the markup asks for, so 200 red pixels show
  // that the picture was drawn.
  EXPECT_TRUE(RunMessagesUntil([&] { return CountPixels({0, 0, 800, 600}, 0xFF0000) == 20 * 10; }, 5'000));

  // A page of another origin that uses the same name finds nothing.
  LoadUrl(elsewhere.Address("/page"));
  EXPECT_EQ(CountPixels({0, 0, 800, 600}, 0xFF0000), 0);
}

}  // namespace
}  // namespace torvi
