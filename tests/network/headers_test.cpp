#include <gmock/gmock.h>

#include "foundation/strings/content_encoding.h"
#include "network/auth/auth_credentials.h"
#include "network/headers/header_list.h"
#include "network/http/http_response_reader.h"
#include "network/upload/multipart_boundary.h"
#include "network/upload/upload_element.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using HeadersTest = EngineTest;

TEST_F(HeadersTest, ParsesQuotedAndEncodedParameters) {
  const auto file_name = [](const char* text) {
    return ParameterList::Parse(text, kSemicolonParameters).GetDecodedValue("filename");
  };
  EXPECT_EQ(file_name(R"(attachment; FileName = "a;\"b\".txt")"), u"a;\"b\".txt");
  EXPECT_EQ(file_name("x; filename=no; filename*=iso-8859-1'en'%E9"), u"é");
  EXPECT_EQ(file_name("x; filename*1=b; filename*0*=utf-8''%C3%A9"), u"éb");
  EXPECT_EQ(file_name("x; filename=\"=?utf-8?B?w6k=?= =?iso-8859-1?q?_=E9%?= =?\""), u"é é% =?");
  EXPECT_THAT(SplitWideList(uR"("\a b\c.txt";d, e)", kPathList), ElementsAre(u"\\a b\\c.txt", u"d", u"e"));
}

TEST_F(HeadersTest, NoValueOrNameBreaksOutOfItsLine) {
  HeaderList headers;
  headers.SetValue("A", std::string("1\r\nB: 2\nC\r\0", 11));
  headers.SetValue("D\r\nE", "folded\r\n on\r\n\r\nGET /");
  headers["F"].AddParameter("p", "a\"b\r\nG: 3", Quoting::Quoted);
  EXPECT_EQ(headers.Text(), "A: 1B: 2C\r\nD: folded\r\n on\r\nF: p=\"a\\\"bG: 3\"\r\n");
}

TEST_F(HeadersTest, EncodesParametersAsTheirValuesNeed) {
  const auto encode = [](const std::string& value, const char* charset) {
    HeaderValueList list;
    list.AddExtendedParameter("n", value, charset);
    return list.Text();
  };
  EXPECT_EQ(encode("a b", "utf-8"), "n=\"a b\"");
  EXPECT_EQ(encode("é", "utf-8"), "n*=utf-8''%C3%A9");
  EXPECT_EQ(encode("é", ""), "n*=''%C3%A9");
  EXPECT_EQ(encode("a bé", ""), "n=\"a bé\"");
  EXPECT_EQ(encode("a bé", "utf-8"), "n*=utf-8''a%20b%C3%A9");
  const std::string forty(40, 'x');
  EXPECT_EQ(encode(forty + forty + " y", "US-ASCII"), "n*0=\"" + forty + "\"; n*1=\"" + forty + " y\"");
  EXPECT_EQ(ParameterList::Parse(encode(forty + "é" + forty, "utf-8"), kSemicolonParameters).GetDecodedValue("n"),
            FromUtf8(forty + "é" + forty));

  const std::string longest(8172, 'c');
  EXPECT_EQ(TrapFrame::Run([&] { encode("v", longest.c_str()); }), STATUS_OK);
  EXPECT_EQ(TrapFrame::Run([&] { encode("v", (longest + "c").c_str()); }), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(TrapFrame::Run([&] {
              HeaderValueList list;
              list.AddExtendedParameter(longest + "n", "v", "utf-8");
            }),
            STATUS_BAD_ARGUMENT);

  HeaderValue word;
  word.SetEncodedWordFromWide(u"éé", "", EncodedWordForm::Shortest, Quoting::Quoted);
  std::string text;
  word.WriteTo(text);
  EXPECT_EQ(text, "=?utf-8?B?w6nDqQ==?=");
}

TEST_F(HeadersTest, FindsBoundariesAlsoAcrossBlocks) {
  const MultipartBoundary boundary("abc");
  EXPECT_EQ(boundary.Search("aabc").match, MultipartBoundary::Match::Found);
  EXPECT_EQ(boundary.Search("xxab").match, MultipartBoundary::Match::PartialAtEnd);
  EXPECT_EQ(boundary.Search("xxab").position, 2u);
  EXPECT_EQ(boundary.Search("abx").match, MultipartBoundary::Match::None);
}

// A body's boundary is ten dashes and 14 letters or digits; a multipart inside it takes that and 8 more, and no two
// multiparts of one body share one.
TEST_F(HeadersTest, NestedMultipartsGetBoundariesOfTheirOwnThatBeginWithTheTopOne) {
  UploadMultipart body;
  for (int nested = 0; nested < 3; ++nested) {
    body.AddPart(std::make_unique<UploadMultipart>()).AddPart(std::make_unique<UploadBinaryBuffer>("v", "text/plain"));
  }
  UploadStream stream = body.Prepare();
  std::string text;
  for (std::array<uint8_t, 4096> block; !stream.AtEnd();) text += AsText(ByteView(block).first(stream.Read(block)));

  // The body's own boundary opens it; the nested ones are named in their parts' headers.
  ASSERT_TRUE(text.starts_with("--")) << text;
  const std::string top = text.substr(2, text.find("\r\n") - 2);
  EXPECT_THAT(top, testing::MatchesRegex("-{10}[A-Za-z0-9]{14}"));
  std::vector<std::string> nested;
  for (size_t at = text.find("boundary="); at != text.npos; at = text.find("boundary=", at + 1)) {
    const size_t start = at + 9 + (text[at + 9] == '"');
    nested.push_back(text.substr(start, text.find_first_of("\"\r;", start) - start));
  }
  ASSERT_EQ(nested.size(), 3u) << text;
  for (const std::string& boundary : nested) {
    EXPECT_THAT(boundary, testing::MatchesRegex(top + "[A-Za-z0-9]{8}"));
    EXPECT_EQ(std::ranges::count(nested, boundary), 1);
  }
  EXPECT_TRUE(text.ends_with("\r\n--" + top + "--\r\n")) << text;
}

TEST_F(HeadersTest, AnswersTheDigestExampleOfRfc2617AndEscapesItsFields) {
  const DigestState example{"939e7578ed9e3c518a452acee763bce9",
                            "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                            "0a4f113b",
                            "/dir/index.html",
                            "auth",
                            1};
  EXPECT_EQ(example.Response("GET", ""), "6629fae49393a05397450978507c4ef1");

  const auto challenge =
      AuthChallenge::Choose(ParameterList::ParseHeaderBlock(
                                R"(W: Negotiate, Basic realm=b, Digest realm="a\"b", qop="auth,auth-int", nonce=n)"),
                            "W");
  const auto credentials = AuthCredentials::Create(*challenge, "\"x\\", "p");
  credentials->GetAuthorization(HttpMethod::Get, "/", nullptr);
  EXPECT_THAT(
      credentials->GetAuthorization(HttpMethod::Get, "/", nullptr).text,
      AllOf(HasSubstr(R"(Digest username="\"x\\", realm="a\"b", uri="/")"), HasSubstr("qop=auth-int, nc=00000002")));
}

// A client nonce goes only with a quality of protection: without one, a per-session key is made with an empty client
// nonce and none is sent, so that the server, which was never given one, computes the same answer.
TEST_F(HeadersTest, SessionDigestWithoutQopSendsNoClientNonce) {
  const auto challenge =
      AuthChallenge::Choose(ParameterList::ParseHeaderBlock("W: Digest realm=r, algorithm=md5-sess, nonce=n"), "W");
  ASSERT_TRUE(challenge);
  const NarrowString value =
      AuthCredentials::Create(*challenge, "u", "p")->GetAuthorization(HttpMethod::Get, "/", nullptr).text;
  EXPECT_THAT(value, AllOf(HasSubstr("algorithm=MD5-SESS"), Not(HasSubstr("cnonce")), Not(HasSubstr("nc=")),
                           HasSubstr(R"(response="ff1975e731bea876bd1c8f6b67c0c9a4")")));
}

// Only a login whose encoded form fits the header buffer is sent; a longer one gives no header value at all.
TEST_F(HeadersTest, BasicCredentialsThatOutgrowTheHeaderBufferAreNotSent) {
  const std::tuple<size_t, bool> kCases[] = {{6139, true}, {6140, false}, {8190, false}, {8191, false}};
  for (const auto& [length, sent] : kCases) {
    const std::string password(length - 2, 'p');
    const NarrowString value = MakeBasicCredentials("me", password);
    EXPECT_EQ(value, sent ? "Basic " + ContentEncode("me:" + password, ContentEncoding::Base64) : "") << length;
  }
  const auto challenge =
      AuthChallenge::Choose(ParameterList::ParseHeaderBlock("W: Digest realm=r, qop=auth, nonce=n"), "W");
  const auto credentials = AuthCredentials::Create(*challenge, "me", "p");
  for (const HttpMethod method : {HttpMethod::Delete, HttpMethod::Options, HttpMethod::Trace, HttpMethod::Search})
    EXPECT_EQ(credentials->GetAuthorization(method, "/", nullptr).text, "");
  EXPECT_NE(credentials->GetAuthorization(HttpMethod::Put, "/", nullptr).text, "");
}

/// The body and how it ended, with the bytes given in pieces of `piece_size`.
std::string ReadResponse(std::string_view bytes, size_t piece_size) {
  HttpResponseReader reader({.allow_missing_status_line = true});
  std::string result;
  for (std::string_view input, body;;) {
    using enum HttpResponseReader::Step;
    const auto step = reader.Read(input, body);
    if (step == Error) return result + "<error>";
    if (step == Finished) return result + "<end>" + std::string(input) + std::string(bytes);
    if (step == Body) result += body;
    if (step != NeedMoreData) continue;
    if (bytes.empty()) return result + "<waiting>";
    input = bytes.substr(0, piece_size);
    bytes.remove_prefix(input.size());
  }
}

TEST(HttpResponseReaderTest, FramesResponsesHoweverTheyAreSplit) {
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::string chunked = ok + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::pair<std::string, const char*> cases[] = {
      {"\r\nHTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\n\nabNEXT", "ab<end>NEXT"},
      {chunked + "2;x=y\r\nab\r\n1\nc\n0\r\nTrailer: 1\r\n\r\nNEXT", "abc<end>NEXT"},
      {chunked + "2x\r\nab\r\n1 junk\r\nc\r\n0\r\n\r\nNEXT", "abc<end>NEXT"},
      {"HTTP/1.1 204 None\r\nContent-Length: 4\r\n\r\nNEXT", "<end>NEXT"},
      {"HTTP/1.1 304 Same\r\nTransfer-Encoding: chunked\r\n\r\nNEXT", "<end>NEXT"},
      {"HTTP 200\r\n\r\nab", "ab<waiting>"},
      {"Hello", "Hello<waiting>"},
      {chunked + "100000001\r\na\r\n0\r\n\r\n", "a\r\n0\r\n\r\n<waiting>"},
      {chunked + "10000000000000001\r\na", "<error>"},
      {chunked + "1\r\na\r\nzz\r\n\r\n", "a<error>"},
      {chunked + "1\r\nab\r\n", "a<error>"},
      {ok + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", "<error>"},
      {"HTTP/1.1 OK\r\n\r\n", "<error>"},
      {"HTTP/1.1 0 None\r\n\r\n", "<error>"},
      {"HTTP/1.1 99 Odd\r\nContent-Length: 2\r\n\r\nokNEXT", "ok<end>NEXT"},
      {"HTTP/1.1 2000 Odd\r\nContent-Length: 2\r\n\r\nokNEXT", "ok<end>NEXT"}};
  for (const auto& [bytes, expected] : cases)
    for (size_t piece_size : {1, 3, 1000}) EXPECT_EQ(ReadResponse(bytes, piece_size), expected) << bytes;
}

TEST(HttpResponseReaderTest, DropsWhatAnOldKeptConnectionNamesButKeepsItsKeepAliveHeader) {
  const auto headers_after = [](std::string_view head) {
    HttpResponseReader reader;
    std::string_view input = head, body;
    EXPECT_EQ(reader.Read(input, body), HttpResponseReader::Step::Head);
    std::string names;
    for (const char* name : {"Connection", "Keep-Alive", "X-Hop"})
      if (reader.Info().headers.Has(name)) names += std::string(name) + ' ';
    return names + (reader.Info().closes_connection ? "closes" : "stays");
  };
  EXPECT_EQ(headers_after("HTTP/1.0 200 OK\r\nConnection: Keep-Alive, X-Hop\r\nKeep-Alive: max=5\r\nX-Hop: 1\r\n"
                          "Content-Length: 0\r\n\r\n"),
            "Keep-Alive stays");
  EXPECT_EQ(headers_after("HTTP/1.0 200 OK\r\nConnection: close, X-Hop\r\nX-Hop: 1\r\nContent-Length: 1\r\n\r\n"),
            "X-Hop closes");
  EXPECT_EQ(headers_after("HTTP/1.1 200 OK\r\nConnection: X-Hop\r\nX-Hop: 1\r\nContent-Length: 0\r\n\r\n"),
            "Connection X-Hop stays");
}

}  // namespace
}  // namespace torvi
