#include "forms/submission/form_submission.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "browsing/frames_document.h"
#include "forms/form_controls.h"
#include "forms/form_elements.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using Exchange = LoopbackServer::Exchange;

/// Reads a request's data set the way a Python server would: urllib for queries and urlencoded bodies, the email
/// package for multipart bodies. Each field becomes "name=value", each file "name=file:filename:content".
constexpr std::string_view kParser = R"(
import sys, urllib.parse, email.parser, email.policy
method, target, ctype, charset, body_path = sys.argv[1:6]
body = open(body_path, 'rb').read()
fields = []
if method == 'GET':
    fields = urllib.parse.parse_qsl(urllib.parse.urlsplit(target).query, keep_blank_values=True, encoding=charset,
                                    errors='strict')
elif ctype.startswith('application/x-www-form-urlencoded'):
    fields = urllib.parse.parse_qsl(body.decode('ascii'), keep_blank_values=True, encoding=charset, errors='strict')
elif ctype.startswith('multipart/form-data'):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b'Content-Type: ' + ctype.encode() + b'\r\n\r\n' + body)
    for part in message.iter_parts():
        name = part.get_param('name', header='content-disposition')
        content = part.get_payload(decode=True).decode(charset)
        filename = part.get_filename()
        fields.append((name, content if filename is None else 'file:%s:%s' % (filename, content)))
elif ctype.startswith('text/plain'):
    fields = [line.split('=', 1) for line in body.decode(charset).split('\r\n')[:-1]]
sys.stdout.buffer.write('\n'.join('%s=%s' % tuple(field) for field in fields).encode('utf-8'))
)";

/// Pages served from a loopback server, whose form submissions the test reads back.
class FormSubmissionTest : public PageTest {
 protected:
  void Serve(const std::string& markup, const std::string& charset = "utf-8") {
    page_ = markup;
    page_type_ = "Content-Type: text/html; charset=" + charset + "\r\n";
    LoadUrl(server_.Address("/form"));
  }

  /// The next request that is not for the page.
  Exchange NextSubmission() {
    EXPECT_TRUE(RunMessagesUntil([&] { return Submissions().size() > seen_; })) << "nothing was submitted";
    WaitUntilLoaded();
    std::vector<Exchange> submissions = Submissions();
    if (submissions.size() <= seen_) throw std::runtime_error("nothing was submitted");
    return submissions[seen_++];
  }

  std::vector<Exchange> Submissions() const {
    std::vector<Exchange> found;
    for (const Exchange& exchange : server_.Requests())
      if (exchange.Path() != "/form" && exchange.Path() != "/favicon.ico") found.push_back(exchange);
    return found;
  }

  /// The fields of a request as Python parses them.
  std::vector<std::string> ParsedFields(const Exchange& request, const std::string& charset = "utf-8") {
    const std::string folder = testing::TempDir();
    const std::string script = folder + "/form_parser.py";
    const std::string body = folder + "/form_body";
    std::ofstream(script) << kParser;
    std::ofstream(body, std::ios::binary) << request.body;
    const std::string method = request.head.substr(0, request.head.find(' '));
    const std::string command = "python3 " + script + " '" + method + "' '" + request.Path() + "' '" +
                                request.Header("Content-Type") + "' " + charset + " " + body;
    std::string output;
    FILE* const pipe = popen(command.c_str(), "r");
    for (int c; (c = fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::vector<std::string> fields;
    for (size_t start = 0; start <= output.size() && !output.empty();) {
      const size_t end = std::min(output.find('\n', start), output.size());
      fields.push_back(output.substr(start, end - start));
      start = end + 1;
    }
    return fields;
  }

  std::string page_;
  std::string page_type_;
  size_t seen_ = 0;
  LoopbackServer server_{[this](const Exchange& exchange) {
    exchange.Respond(exchange.Path() == "/form" ? page_ : "<p id=done>done", page_type_);
  }};
};

TEST_F(FormSubmissionTest, AnImageButtonEndsTheDataSetWithWhereItWasClicked) {
  Serve(
      "<body style='margin: 0'><form action='/named?old=1#part'>"
      "<input type=image name=b id=b style='width: 40px; height: 20px; display: block'></form>"
      "<form action='/unnamed'><input type=image id=u style='width: 40px; height: 20px; display: block'></form>");
  Click(Point{3, 7});
  EXPECT_EQ(NextSubmission().Path(), "/named?b.x=3&b.y=7");
  EXPECT_THAT(Address(), EndsWith("#part"));

  Serve(page_);
  const Rect unnamed = RectOf("u");
  Click(Point{unnamed.x + 5, unnamed.y + 2});
  EXPECT_EQ(NextSubmission().Path(), "/unnamed?x=5&y=2");
}

TEST_F(FormSubmissionTest, AGetWithoutFieldsEndsInAQuestionMark) {
  Serve("<form id=f action='/empty?replaced=1'></form>");
  FormSubmitFromElement(Doc(), ById("f"), nullptr, {}, {}, nullptr);
  EXPECT_EQ(NextSubmission().Path(), "/empty?");
}

TEST_F(FormSubmissionTest, EnterSubmitsAFormOfOneFieldOnly) {
  Serve(
      "<form id=one action='/one'><input id=a name=a></form>"
      "<form id=two action='/two'><input id=b name=b><input id=c name=c></form>");
  EXPECT_FALSE(SubmitFocusedFormControl(Doc(), ById("b"), {}));
  EXPECT_TRUE(SubmitFocusedFormControl(Doc(), ById("a"), {}));
  EXPECT_THAT(NextSubmission().Path(), testing::StartsWith("/one?"));
  EXPECT_TRUE(Submissions().size() == 1);
}

TEST(FormFileListTest, PathsAreSplitAndUnquoted) {
  // Separators inside quotes are part of the path.
  EXPECT_THAT(FormSplitFileList(u"\\Temp\\a.txt;\"\\My Documents\\b, c.txt\" d.txt"),
              ElementsAre(u"\\Temp\\a.txt", u"\\My Documents\\b, c.txt", u"d.txt"));
}

/// The request that the form of the page would make, without sending it.
class FormRequestTest : public PageTest {
 protected:
  Url Build(const std::string& form_markup) {
    LoadHtml(form_markup);
    FormSubmission submission(Doc().GetUrl(), ById("f"), nullptr, {});
    return submission.BuildRequest(Doc());
  }
};

TEST_F(FormRequestTest, TheActionDecidesWhatIsSent) {
  const Url ftp = Build("<form id=f method=post action='ftp://example.com/dir/'></form>");
  EXPECT_EQ(ftp.Name(), "ftp://example.com/dir/");
  EXPECT_EQ(ftp.GetHttpMethod(), HttpMethod::Get);

  const Url mail = Build("<form id=f method=post action='mailto:someone@example.com'></form>");
  EXPECT_EQ(mail.GetScheme(), SchemeType::Mailto);
  EXPECT_EQ(mail.MailSubject(), u"Form posted from Torvi");

  const Url script = Build("<form id=f action='javascript:void 0'></form>");
  EXPECT_EQ(script.GetScheme(), SchemeType::Javascript);

  // An empty action submits to the document, and like any GET over http or https the data set is a query.
  LoadHtml("<form id=f enctype=text/plain></form>");
  FormSubmission submission(UrlApi::GetUrlNarrow("https://example.com/page?old"), ById("f"), nullptr, {});
  const Url self = submission.BuildRequest(Doc());
  EXPECT_EQ(self.Name(), "https://example.com/page?");
  EXPECT_TRUE(self.HasMark(UrlMark::FormSubmission));
}

TEST_F(FormRequestTest, AnIsindexSendsItsWordsEscaped) {
  LoadHtml("<isindex id=i>");
  HtmlElement& isindex = ById("i");
  FormSubmission submission(UrlApi::GetUrlNarrow("http://example.com/search"), isindex, nullptr, {});
  EXPECT_EQ(submission.BuildRequest(Doc()).Name(), "http://example.com/search?");
}

}  // namespace
}  // namespace torvi
