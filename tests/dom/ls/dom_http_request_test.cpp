/*
 * Checks how a script's HTTP request collects a method, headers and a body and turns them into a
 * URL to load. Tests build a request with Make, set headers or write to its output, then call
 * PrepareUrl with a base address. The helpers then look inside the prepared URL for the request
 * headers and the body bytes. Much depends on whether two URLs compare equal, since equal ones can
 * share a load.
 */
#include "dom/ls/dom_http_request.h"

#include <gtest/gtest.h>

#include "dom/core/dom_runtime.h"
#include "dom/nodes/node_values.h"
#include "network/upload/upload_element.h"
#include "support/engine/engine_test.h"
#include "url/url_api.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

class HttpRequestTest : public EngineTest {
 protected:
  HttpRequestTest() { RaiseIfError(DomRuntime::Create(nullptr, nullptr, {}, runtime_)); }
  ~HttpRequestTest() override { runtime_->Close(); }

  // The default address is relative, so it becomes a full one when PrepareUrl resolves it against
  // base_.
  DomHTTPRequest& Make(WideView method, WideView uri = u"/a?b") {
    DomHTTPRequest* request = DomHTTPRequest::Make(*runtime_, uri, method);
    if (!request) RaiseOutOfMemory();
    return *request;
  }

  static std::string HeaderText(const Url& url) { return url.GetRep()->Request().headers.Text(); }

  // Returns "(none)" when the URL has no body element, which keeps that apart from a body of zero
  // bytes. The body's own headers are separate from the request headers that HeaderText returns.
  static std::string Body(const Url& url, std::string* headers = nullptr) {
    UploadElement* body = url.GetRep()->Request().body.get();
    if (!body) return "(none)";
    UploadStream stream = body->Prepare();
    if (headers) *headers = body->Headers().Text();
    std::string bytes(stream.Length(), '\0');
    stream.Read({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
  }

  DomRuntime* runtime_ = nullptr;
  const Url base_ = UrlApi::GetUrl(u"http://a.test/dir/page.html");
};

TEST_F(HttpRequestTest, HeadersMergeReplaceOrAreIgnored) {
  DomHTTPRequest& request = Make(u"GET");
  EXPECT_EQ(request.SetHeader(u"X-A", u"1"), HeaderRefusal::None);
  EXPECT_EQ(request.SetHeader(u"x-a", u"2"), HeaderRefusal::None);
  EXPECT_EQ(request.SetHeader(u"Content-Type", u"text/plain"), HeaderRefusal::None);
  EXPECT_EQ(request.SetHeader(u"content-type", u"text/html"), HeaderRefusal::None);
  // U+0173 narrows to 's', so this is Host too.
  for (WideView name : {u"Referer", u"Host", u"content-length", u"TE", u"Ho\u0173t"})
    EXPECT_EQ(request.SetHeader(name, u"x"), HeaderRefusal::Ignored) << ToUtf8(name);
  // Each character keeps its low byte before anything is checked: U+0158 is 'X', U+010A a line feed.
  EXPECT_EQ(request.SetHeader(u"\u0158-B", u"\u0161\u00e9"), HeaderRefusal::None);
  // Three entries remain. X-A keeps its first spelling and joins both values, Content-Type takes
  // the later value, and the ignored names leave no entry.
  ASSERT_EQ(request.headers().size(), 3u);
  EXPECT_EQ(request.headers()[0].name, "X-A");
  EXPECT_EQ(request.headers()[0].value, "1, 2");
  EXPECT_EQ(request.headers()[1].name, "Content-Type");
  EXPECT_EQ(request.headers()[1].value, "text/html");
  // The low byte of U+0158 is 0x58, 'X'; in the value, U+0161 becomes 0x61, 'a', and U+00E9 stays
  // 0xE9.
  EXPECT_EQ(request.headers()[2].name, "X-B");
  EXPECT_EQ(request.headers()[2].value, "a\xe9");
}

TEST_F(HttpRequestTest, HeadersThatCouldEndTheirLineAreRefused) {
  DomHTTPRequest& request = Make(u"GET");
  // The value with a zero character needs its explicit length of 3, since a view made from the
  // bare literal would stop after 'a'. U+010A counts as a line feed because its low byte is 0x0A.
  const std::pair<WideView, WideView> refused[] = {
      {u"X-A", u"1\r\nHost: b.test"},
      {u"X-A", u"1\n"},
      {u"X-A", std::u16string_view(u"a\0b", 3)},
      {u"X-A", u"a\u010Ab"},
      {u"X-A\r\nX-B", u"1"},
      {u"X A", u"1"},
      {u"", u"1"},
      {u"X:A", u"1"},
  };
  for (const auto& [name, value] : refused)
    EXPECT_EQ(request.SetHeader(name, value), HeaderRefusal::Invalid) << ToUtf8(name) << ": " << ToUtf8(value);
  EXPECT_TRUE(request.headers().empty());
  // A tab inside a value cannot end the line and is accepted.
  EXPECT_EQ(request.SetHeader(u"X-A", u"a\tb"), HeaderRefusal::None);
}

TEST_F(HttpRequestTest, OnlyBodyMethodsHaveAnOutput) {
  struct Case {
    WideView method;
    bool body;
  };
  // Methods are matched without regard to case. Those without a body have neither an output nor an
  // output stream, but an input exists for all of them.
  for (const Case& test : {Case{u"GET", false}, Case{u"HEAD", false}, Case{u"delete", false}, Case{u"post", true},
                           Case{u"PUT", true}, Case{u"Options", true}, Case{u"SEARCH", true}}) {
    DomHTTPRequest& request = Make(test.method);
    EXPECT_EQ(request.output() != nullptr, test.body) << ToUtf8(test.method);
    EXPECT_EQ(request.output_stream() != nullptr, test.body) << ToUtf8(test.method);
    EXPECT_EQ(DomHTTPRequest::HasBody(test.method), test.body) << ToUtf8(test.method);
    EXPECT_TRUE(request.input());
  }
}

TEST_F(HttpRequestTest, APreparedUrlCarriesMethodHeadersAndBody) {
  DomHTTPRequest& request = Make(u"post");
  ASSERT_TRUE(request.output_stream());
  ASSERT_EQ(request.output_stream()->SetText(u"<a>\u00e9</a>"), STATUS_OK);
  ASSERT_EQ(request.SetHeader(u"X-A", u"1"), HeaderRefusal::None);
  Url url;
  ASSERT_EQ(request.PrepareUrl(url, base_), STATUS_OK);
  EXPECT_EQ(url.Name(), "http://a.test/a?b");
  EXPECT_EQ(url.GetHttpMethod(), HttpMethod::Post);
  EXPECT_EQ(HeaderText(url), "X-A: 1\r\n");
  std::string body_headers;
  EXPECT_EQ(Body(url, &body_headers), "<a>\xc3\xa9</a>");
  // The default content type travels with the body, which is why the request headers above hold
  // just X-A.
  EXPECT_NE(body_headers.find("Content-Type: text/xml; charset=utf-8"), std::string::npos) << body_headers;

  // Two requests for one address never share a load.
  Url again;
  ASSERT_EQ(Make(u"POST").PrepareUrl(again, base_), STATUS_OK);
  EXPECT_NE(again, url);
  // A POST with nothing written still has a body, an empty one, so this is "" and not "(none)".
  EXPECT_EQ(Body(again), "");
}

TEST_F(HttpRequestTest, TheScriptsContentTypeWinsAndTheOutputsEncodingIsUsed) {
  DomHTTPRequest& request = Make(u"PUT");
  ASSERT_EQ(request.output_stream()->SetText(u"\u00e9"), STATUS_OK);
  // The encoding is set after the text, yet it still decides the bytes: U+00E9 goes out as the
  // single byte 0xE9 instead of the two of UTF-8.
  ASSERT_EQ(request.output()->PutName(u"encoding", WideString(u"iso-8859-1")), STATUS_OK);
  ASSERT_EQ(request.SetHeader(u"Content-Type", u"application/x-thing"), HeaderRefusal::None);
  Url url;
  ASSERT_EQ(request.PrepareUrl(url, base_), STATUS_OK);
  std::string body_headers;
  EXPECT_EQ(Body(url, &body_headers), "\xe9");
  EXPECT_NE(body_headers.find("Content-Type: application/x-thing"), std::string::npos) << body_headers;
  EXPECT_EQ(body_headers.find("text/xml"), std::string::npos) << body_headers;
  // The script's Content-Type moves to the body's headers and is not repeated among the request
  // headers.
  EXPECT_EQ(HeaderText(url), "");

  DomHTTPRequest& unknown = Make(u"POST");
  ASSERT_EQ(unknown.output()->PutName(u"encoding", WideString(u"no-such-charset")), STATUS_OK);
  // An unknown encoding name is accepted when set and refused when the URL is prepared.
  EXPECT_EQ(unknown.PrepareUrl(url, base_), STATUS_NOT_SUPPORTED);
}

TEST_F(HttpRequestTest, OnlyAPlainGetSharesItsUrl) {
  Url plain;
  ASSERT_EQ(Make(u"GET").PrepareUrl(plain, base_), STATUS_OK);
  // Equality with an ordinary URL for the same address is what lets a plain GET share it.
  EXPECT_EQ(plain, UrlApi::GetRelativeUrl(base_, u"/a?b"));
  EXPECT_EQ(Body(plain), "(none)");

  for (WideView method : {u"DELETE", u"HEAD"}) {
    Url url;
    ASSERT_EQ(Make(method).PrepareUrl(url, base_), STATUS_OK);
    EXPECT_NE(url, plain) << ToUtf8(method);
    EXPECT_EQ(Body(url), "(none)");
  }
  // One header is enough to give a GET a URL of its own. The shared URL must not pick up that
  // header, which the last check confirms.
  DomHTTPRequest& with_header = Make(u"GET");
  ASSERT_EQ(with_header.SetHeader(u"Authorization", u"Basic eDp5"), HeaderRefusal::None);
  Url url;
  ASSERT_EQ(with_header.PrepareUrl(url, base_), STATUS_OK);
  EXPECT_NE(url, plain);
  EXPECT_EQ(HeaderText(url), "Authorization: Basic eDp5\r\n");
  EXPECT_EQ(HeaderText(plain), "");
}

TEST_F(HttpRequestTest, AMethodThatCannotBeSentGoesOutAsAGetOfItsOwn) {
  Url plain;
  ASSERT_EQ(Make(u"GET").PrepareUrl(plain, base_), STATUS_OK);
  // An unsupported or empty method still prepares successfully. The URL says GET but stays
  // distinct from the shared one, and the request keeps reporting the method it was given.
  for (WideView method : {u"PROPFIND", u"TRACE", u""}) {
    DomHTTPRequest& request = Make(method);
    Url url;
    ASSERT_EQ(request.PrepareUrl(url, base_), STATUS_OK) << ToUtf8(method);
    EXPECT_EQ(url.GetHttpMethod(), HttpMethod::Get) << ToUtf8(method);
    EXPECT_NE(url, plain) << ToUtf8(method);
    EXPECT_EQ(Body(url), "(none)") << ToUtf8(method);
    EXPECT_EQ(request.method(), method);
  }
}

}  // namespace
}  // namespace torvi
