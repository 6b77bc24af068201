/*
 * Submits forms from test pages and checks the requests that reach a loopback server. A test loads
 * its markup, fills in the controls by clicks, keys or direct calls, submits, and takes the
 * request from the server's log. A Python script can then decode the data set, so that the check
 * does not rely on the engine's own decoder. NextSubmission hands the logged requests out one at a
 * time in the order of the log. The last fixture builds requests without sending them, which also
 * covers schemes that the server could not answer.
 */
#include "forms/submission/form_submission.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "browsing/frames_document.h"
#include "document/tree/element_range.h"
#include "forms/form_controls.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/form_values.h"
#include "forms/values/form_value_list.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "url/url_api.h"
#include "widgets/forms/file_chooser_widget.h"
#include "widgets/widget_host.h"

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
        # Several files of one control come as a multipart/mixed part of their own.
        for file in part.iter_parts() if part.is_multipart() else [part]:
            content = file.get_payload(decode=True).decode(charset)
            filename = file.get_filename()
            fields.append((name, content if filename is None else 'file:%s:%s' % (filename, content)))
elif ctype.startswith('application/x-www-form+xml'):
    import xml.etree.ElementTree as tree
    for element in tree.fromstring(body.decode('utf-8')):
        tag = element.tag.split('}')[1]
        value = element.text or '' if tag == 'field' else 'file:' + element.get('filename')
        fields.append((element.get('name') + '[' + element.get('index') + ']', value))
elif ctype.startswith('text/plain'):
    fields = [line.split('=', 1) for line in body.decode(charset).split('\r\n')[:-1]]
sys.stdout.buffer.write('\n'.join('%s=%s' % tuple(field) for field in fields).encode('utf-8'))
)";

/// Pages served from a loopback server, whose form submissions the test reads back.
class FormSubmissionTest : public PageTest {
 protected:
  // The markup and type are stored before the load, since the server's handler reads them when the
  // request comes in. The charset goes only into the header; the markup is sent as it is.
  void Serve(const std::string& markup, const std::string& charset = "utf-8") {
    page_ = markup;
    page_type_ = "Content-Type: text/html; charset=" + charset + "\r\n";
    LoadUrl(server_.Address("/form"));
  }

  /// The next request that is not for the page.
  Exchange NextSubmission() {
    // `seen_` counts the submissions already handed out, so the wait ends once the log holds one
    // more than that.
    EXPECT_TRUE(RunMessagesUntil([&] { return Submissions().size() > seen_; })) << "nothing was submitted";
    // The page that answers the submission is loaded to its end first, so that its load does not
    // run into the next step of the test.
    WaitUntilLoaded();
    std::vector<Exchange> submissions = Submissions();
    // A failed EXPECT does not stop the function, and without this throw the next line would read
    // past the end.
    if (submissions.size() <= seen_) throw std::runtime_error("nothing was submitted");
    return submissions[seen_++];
  }

  // The whole log is filtered anew on each call. Path includes the query, so `/form?a+b+c` counts
  // as a submission although `/form` alone is the page.
  std::vector<Exchange> Submissions() const {
    std::vector<Exchange> found;
    for (const Exchange& exchange : server_.Requests())
      if (exchange.Path() != "/form" && exchange.Path() != "/favicon.ico") found.push_back(exchange);
    return found;
  }

  /// The fields of a request as Python parses them.
  std::vector<std::string> ParsedFields(const Exchange& request, const std::string& charset = "utf-8") {
    // Tests run side by side, each in a process of its own.
    const std::string stem = testing::TempDir() + "/form_parser_" + std::to_string(getpid());
    const std::string script = stem + ".py";
    const std::string body = stem + ".body";
    // Both streams are temporaries, closed and flushed at the end of their statement, so the files
    // are complete when Python starts.
    std::ofstream(script) << kParser;
    std::ofstream(body, std::ios::binary) << request.body;
    const std::string method = request.head.substr(0, request.head.find(' '));
    // The order of the arguments has to match the unpacking of sys.argv in kParser. The path and
    // the content type are quoted because `&` and `;` mean something to the shell.
    const std::string command = "python3 " + script + " '" + method + "' '" + request.Path() + "' '" +
                                request.Header("Content-Type") + "' " + charset + " " + body;
    std::string output;
    FILE* const pipe = popen(command.c_str(), "r");
    // An int tells EOF from the byte 0xFF, which a char might not.
    for (int c; (c = fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    // The script decodes strictly, so bytes that do not fit the charset end it with an error,
    // which shows up here.
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::vector<std::string> fields;
    // Empty output means no fields and must not become one empty field. For `a=1`, a line break
    // and `b=2`, the parts start at 0 and 4; the next start, 8, lies beyond the size of 7 and ends
    // the loop.
    for (size_t start = 0; start <= output.size() && !output.empty();) {
      const size_t end = std::min(output.find('\n', start), output.size());
      fields.push_back(output.substr(start, end - start));
      start = end + 1;
    }
    return fields;
  }

  std::string page_;
  std::string page_type_;
  // Counts on over several calls of Serve, as the server's log is not cleared between them.
  size_t seen_ = 0;
  // Declared last, so it is destroyed first and does not outlive the page strings that its handler
  // reads. Paths other than `/form` get the same short answer, in the type of the current page.
  LoopbackServer server_{[this](const Exchange& exchange) {
    exchange.Respond(exchange.Path() == "/form" ? page_ : "<p id=done>done", page_type_);
  }};
};

/// Every kind of control that sends something, in a form of the given method and enctype.
std::string EveryControl(const std::string& method, const std::string& enctype) {
  // Some controls are here to be left out: the unchecked radio, the third option, the keygen, the
  // output and the second submit button send nothing. The enctype is quoted so that it may be
  // empty.
  return "<form id=f method=" + method + " enctype='" + enctype +
         "' action='/submit'>"
         "<input id=text name=text><input id=pw type=password name=pw><input type=hidden name=hidden value='h v'>"
         "<input id=check type=checkbox name=check value=yes><input type=radio name=r value=a>"
         "<input id=radio type=radio name=r value=b><select name=s multiple><option selected>one</option>"
         "<option value=2 selected>two</option><option>three</option></select>"
         "<select id=drop name=drop><option>x</option><option>y</option></select>"
         "<textarea id=area name=area></textarea><input type=email name=e value='a@b.example'>"
         "<input id=url type=url name=u><input type=number name=n value=5>"
         "<input id=range type=range name=range min=0 max=10 value=4><input type=date name=d value=2024-02-29>"
         "<input type=time name=t value=08:30><input type=week name=w value=2024-W09>"
         "<input type=month name=m value=2024-02><input type=datetime-local name=dl value=2024-02-29T08:30>"
         "<keygen name=k><output name=o>out</output>"
         "<input type=file id=file name=file><input type=submit id=go name=go value=Send>"
         "<input type=submit id=other name=other value=Other></form>";
}

/// Answers every file dialog with one file.
struct FileDialogAnswer final : WidgetHost {
  void ShowEditMenu(DocumentTab*, const EditMenuRequest&) override {}
  void OpenFileDialog(DocumentTab*, FileDialogRequest request) override { request.done(u"\\My Documents\\note.txt"); }
  void OnDropdownOpened(const Rect&) override {}
  void OnDropdownClosed() override {}
};

TEST_F(FormSubmissionTest, EveryControlArrivesIntactInEachEncoding) {
  AddFile("note.txt", "hello");
  FileDialogAnswer dialogs;
  // Only multipart carries the content of the file; the other encodings send its name alone.
  const struct {
    std::string method;
    std::string enctype;
    std::string file_field;
  } cases[] = {
      {"get", "", "file=note.txt"},
      {"post", "", "file=note.txt"},
      {"post", "text/plain", "file=note.txt"},
      {"post", "multipart/form-data", "file=file:note.txt:hello"},
  };
  for (const auto& [method, enctype, file_field] : cases) {
    SCOPED_TRACE(method + " " + enctype);
    Serve(EveryControl(method, enctype));
    Click("text");
    // The literal is split because `e` is a hex digit and would be read as part of the escape
    // before it. The `&` and `=` would garble the data set if they went out unescaped.
    Type(
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC & =");
    Click("pw");
    Type("s3cret");
    Click("check");
    Click("radio");
    // The drop-down is worked by key: Down moves from `x` to `y`. The same goes for the range
    // below, where Right takes 4 to 5.
    ById("drop").GetFormObject()->SetFocus(FocusReason::Keyboard);
    PressKey(Key::Down);
    Click("area");
    Type("two words");
    Click("url");
    Type("http://x.example/\xC3\xA4");
    ById("range").GetFormObject()->SetFocus(FocusReason::Keyboard);
    PressKey(Key::Right);
    // A tap on the chooser's button opens the dialog once the tap has been handled.
    const Rect file = RectOf("file");
    // The button lies at the right end of the control, so the tap goes ten pixels in from that
    // edge.
    Click({file.Right() - 10, file.Center().y});
    const Widget& chooser = ById("file").GetFormObject()->GetWidget();
    // The name appears only after some messages; the limit on the rounds keeps a dialog that gives
    // no name from hanging the test.
    for (int round = 0; round < 10'000 && chooser.GetText().empty(); ++round) Settle();
    Click("go");
    // The fields come in document order, with both chosen options of `s` under one name and the
    // pressed button last.
    EXPECT_THAT(ParsedFields(NextSubmission()),
                ElementsAre("text=Gr\xC3\xBC\xC3\x9F"
                            "e \xE2\x82\xAC & =",
                            "pw=s3cret", "hidden=h v", "check=yes", "r=b", "s=one", "s=2", "drop=y", "area=two words",
                            "e=a@b.example", "u=http://x.example/\xC3\xA4", "n=5", "range=5", "d=2024-02-29", "t=08:30",
                            "w=2024-W09", "m=2024-02", "dl=2024-02-29T08:30", file_field, "go=Send"));
  }
}

TEST_F(FormSubmissionTest, TheXmlEncodingNumbersEachName) {
  Serve(
      "<form method=post enctype='application/x-www-form+xml' action='/submit'>"
      "<input id=a name=a value='x &lt; y'><input name=a value=2><input type=submit id=go></form>");
  Click("a");
  Type("\xC3\xA9");
  Click("go");
  const Exchange request = NextSubmission();
  EXPECT_THAT(request.Header("Content-Type"), testing::StartsWith("application/x-www-form+xml"));
  // Equal names are counted from 0 in document order. The typed letter lands behind the value
  // already in the field.
  EXPECT_THAT(ParsedFields(request), ElementsAre("a[0]=x < y\xC3\xA9", "a[1]=2"));
}

TEST_F(FormSubmissionTest, TheCharsetIsTheDocumentsOrOneThatAcceptCharsetNames) {
  const std::string fields = "<input id=t name=t><input type=hidden name=_charset_><input type=submit id=go>";
  Serve("<form method=post action='/submit'>" + fields + "</form>", "windows-1252");
  Click("t");
  Type("\xC3\xA9 \xCE\xB1");
  Click("go");
  Exchange request = NextSubmission();
  // windows-1252 has a byte for é, E9, but none for α, which goes out as the character reference
  // `&#945;`, escaped in turn. The hidden `_charset_` field is filled with the charset that was
  // used.
  EXPECT_EQ(request.body, "t=%E9+%26%23945%3B&_charset_=windows-1252");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");

  Serve("<form method=post action='/submit' accept-charset='iso-8859-1, utf-8'>" + fields + "</form>", "windows-1252");
  Click("t");
  Type("\xC3\xA9 \xCE\xB1");
  Click("go");
  request = NextSubmission();
  // iso-8859-1 cannot write α, so the second name is taken. Unlike the document's own charset
  // above, it is also stated in the content type.
  EXPECT_THAT(ParsedFields(request), ElementsAre("t=\xC3\xA9 \xCE\xB1", "_charset_=utf-8"));
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");

  // Of several charsets, the first that can write every value wins.
  Serve("<form method=post action='/submit' accept-charset='iso-8859-1 iso-8859-7'>" + fields + "</form>",
        "windows-1252");
  Click("t");
  Type("\xCE\xB1");
  Click("go");
  // iso-8859-7 has α at E1, so no character reference is needed.
  EXPECT_EQ(NextSubmission().body, "t=%E1&_charset_=iso-8859-7");
}

TEST_F(FormSubmissionTest, SeveralFilesOfOneControlAreSentTogether) {
  AddFile("a.txt", "first");
  AddFile("b.txt", "second");
  Serve(
      "<form method=post enctype=multipart/form-data action='/submit'>"
      "<input type=file id=file name=files max=2><input type=submit id=go></form>");
  auto& chooser = static_cast<FileChooserWidget&>(ById("file").GetFormObject()->GetWidget());
  // Two quoted paths with a semicolon between them are two files; the widget is given them
  // directly, without a dialog.
  chooser.SetFileNames(u"\"\\My Documents\\a.txt\";\"\\My Documents\\b.txt\"");
  Click("go");
  EXPECT_THAT(ParsedFields(NextSubmission()), ElementsAre("files=file:a.txt:first", "files=file:b.txt:second"));
}

TEST_F(FormSubmissionTest, TheFileDialogOffersWhatTheInputOrItsFormAccepts) {
  struct : WidgetHost {
    void ShowEditMenu(torvi::DocumentTab*, const EditMenuRequest&) override {}
    void OpenFileDialog(torvi::DocumentTab*, FileDialogRequest request) override {
      patterns = request.filters.empty() ? u"" : request.filters[0].patterns;
      request.done({});
    }
    void OnDropdownOpened(const Rect&) override {}
    void OnDropdownClosed() override {}
    WideString patterns;
  } host;
  Serve(
      "<form accept='image/png'><input type=file id=inherits><input type=file id=own accept='image/gif'></form>"
      "<input type=file id=none>");
  const std::pair<const char*, WideView> cases[] = {{"inherits", u"*.png"}, {"own", u"*.gif"}, {"none", u""}};
  for (const auto& [id, patterns] : cases) {
    // The placeholder shows whether the dialog was asked for at all: an empty result for `none`
    // must come from the request.
    host.patterns = u"?";
    static_cast<FileChooserWidget&>(ById(id).GetFormObject()->GetWidget()).Browse();
    EXPECT_EQ(host.patterns, patterns) << id;
  }
}

TEST_F(FormSubmissionTest, APageCannotChooseTheFileThatIsSent) {
  AddFile("secret.txt", "secret");
  Serve(
      "<form id=f method=post enctype=multipart/form-data action='/submit'>"
      "<input type=file id=file name=file value='\\My Documents\\secret.txt'><input type=submit id=go></form>");
  HtmlElement& file = ById("file");
  EXPECT_TRUE(IsError(file.GetFormValue()->SetValueText(file, u"\\My Documents\\secret.txt")));
  Click("go");
  const Exchange request = NextSubmission();
  // The control still takes part, but with neither a file name nor content, so nothing stands
  // around the last colon.
  EXPECT_THAT(ParsedFields(request), ElementsAre("file=file::"));
  EXPECT_EQ(request.body.find("secret"), std::string::npos);
}

TEST_F(FormSubmissionTest, ADropDownWhoseChosenOptionIsDisabledSendsNothing) {
  Serve(
      "<form action='/submit'><select name=chosen><option>first</option><option selected disabled>off</option>"
      "</select><select name=fallback><option disabled>first</option><option>second</option></select>"
      "<select name=scripted id=scripted><option disabled>off</option><option>on</option></select>"
      "<input type=submit id=go></form>");
  // A script may choose a disabled option; it is not sent either.
  HtmlElement& scripted = ById("scripted");
  ASSERT_TRUE(IsOk(static_cast<FormValueList*>(scripted.GetFormValue())->SelectIndex(scripted, 0, true)));
  Click("go");
  // Without a selected option a drop-down sends what it shows, its first option that can be chosen.
  EXPECT_THAT(ParsedFields(NextSubmission()), ElementsAre("fallback=second"));
}

// Any run of white space between words, an em space or a line tabulation too, is one "+".
TEST_F(FormSubmissionTest, AnIsindexSendsItsWordsEncodedAndEscaped) {
  const std::pair<WideView, std::string_view> kCases[] = {
      {u"  caf\u00E9 & tea  ", "/form?caf%C3%A9+%26+tea"},
      {u"a\u2003b\u000B\u205Fc\u3000", "/form?a+b+c"},
  };
  for (const auto& [typed, sent] : kCases) {
    Serve("<isindex id=i>");
    // The isindex holds an input element of its own as a child; the loop passes over other
    // children that come before it.
    HtmlElement* input = ById("i").FirstChildActual();
    while (input && !input->IsMatchingType(ElementType::Input)) input = input->NextSiblingActual();
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(IsOk(input->GetFormValue()->SetValueText(*input, typed)));
    FormSubmitFromElement(Doc(), ById("i"), nullptr, {}, {}, nullptr);
    EXPECT_EQ(NextSubmission().Path(), sent);
  }
}

TEST_F(FormSubmissionTest, AWmlGoTaskPostsItsFields) {
  LoadHtml(
      "<?xml version='1.0'?><wml><card id='c'><p>card</p><do type='accept'><go href='" + server_.Address("/submit") +
          "' method='post'><postfield name='a' value='1'/><postfield name='b' value='x y'/></go></do></card></wml>",
      "wml");
  HtmlElement* go = nullptr;
  for (HtmlElement& each : ActualSubtree(*Doc().GetDocRoot()))
    if (each.IsMatchingType(WmlElementType::Go)) go = &each;
  ASSERT_NE(go, nullptr);
  FormSubmitFromElement(Doc(), *go, nullptr, {}, {}, nullptr);
  const Exchange request = NextSubmission();
  EXPECT_THAT(request.head, testing::StartsWith("POST /submit"));
  EXPECT_THAT(ParsedFields(request), ElementsAre("a=1", "b=x y"));
}

TEST_F(FormSubmissionTest, ATapOnAWmlAnchorPostsTheFieldsOfItsGoTask) {
  LoadHtml("<?xml version='1.0'?><wml><card id='c'><p><anchor id='send'>send<go href='" + server_.Address("/submit") +
               "' method='post'><postfield name='a' value='1'/></go></anchor></p></card></wml>",
           "wml");
  Click("send");
  const Exchange request = NextSubmission();
  EXPECT_THAT(request.head, testing::StartsWith("POST /submit"));
  EXPECT_THAT(ParsedFields(request), ElementsAre("a=1"));
}

TEST_F(FormSubmissionTest, AFormOfAWmlPageLeavesOutValuesThatBreakTheirFormat) {
  // The format asks for digits with `N*` and for letters with `A*`, so the value 12 fits only the
  // first field.
  LoadHtml("<?xml version='1.0'?><wml><card id='c'><form xmlns='http://www.w3.org/1999/xhtml' id='f' action='" +
               server_.Address("/submit") +
               "'><input name='digits' value='12' format='N*'/><input name='letters' value='12' format='A*'/>"
               "</form></card></wml>",
           "wml");
  // The letters field starts empty, since its value breaks its mask, and an empty text breaks it too.
  FormSubmitFromElement(Doc(), ById("f"), nullptr, {}, {}, nullptr);
  EXPECT_EQ(NextSubmission().Path(), "/submit?digits=12");
}

TEST_F(FormSubmissionTest, AnObjectThatShowsItsDataLeavesOutTheControlsItHoldsInstead) {
  Serve(
      "<form id=f action='/submit'><object data='data:text/html,<p>inside' type='text/html' width=100 height=50>"
      "<input name=hidden_by_data value=1></object><object><input name=shown value=2></object>"
      "<input name=outer value=3></form>");
  // The choice between an object's data and the controls inside it needs the object to be laid
  // out, so the form is submitted only once the first object has its box.
  ASSERT_TRUE(RunMessagesUntil([&] { return Settle(), ById("f").FirstChildActual()->element_box() != nullptr; }));
  FormSubmitFromElement(Doc(), ById("f"), nullptr, {}, {}, nullptr);
  EXPECT_EQ(NextSubmission().Path(), "/submit?shown=2&outer=3");
}

TEST_F(FormSubmissionTest, AnImageButtonEndsTheDataSetWithWhereItWasClicked) {
  Serve(
      "<body style='margin: 0'><form action='/named?old=1#part'>"
      "<input type=image name=b id=b style='width: 40px; height: 20px; display: block'></form>"
      "<form action='/unnamed'><input type=image id=u style='width: 40px; height: 20px; display: block'></form>");
  // With no body margin the button starts at 0, 0, so the click point is the position sent. The
  // data set replaces the query of the action, while the fragment stays in the address and is not
  // sent.
  Click(Point{3, 7});
  EXPECT_EQ(NextSubmission().Path(), "/named?b.x=3&b.y=7");
  EXPECT_THAT(Address(), EndsWith("#part"));

  // The first submission left the page, so it is served again for its second form.
  Serve(page_);
  const Rect unnamed = RectOf("u");
  Click(Point{unnamed.x + 5, unnamed.y + 2});
  // Without a name the coordinates are sent as plain `x` and `y`, counted from the corner of the
  // button.
  EXPECT_EQ(NextSubmission().Path(), "/unnamed?x=5&y=2");
}

TEST_F(FormSubmissionTest, AGetWithoutFieldsEndsInAQuestionMark) {
  Serve("<form id=f action='/empty?replaced=1'></form>");
  FormSubmitFromElement(Doc(), ById("f"), nullptr, {}, {}, nullptr);
  // The old query is dropped even though there is nothing to put in its place.
  EXPECT_EQ(NextSubmission().Path(), "/empty?");
}

TEST_F(FormSubmissionTest, ThePointerOverASubmitButtonShowsTheAddressItWouldLoad) {
  Serve(
      "<form action='/find?old=1#top'><input name=q value='a b'><input id=get type=submit></form>"
      "<form method=post action='/post'><input name=q value=v><input id=post type=submit></form>");
  MovePointer(CenterOf("get"));
  Settle();
  // A GET shows its data set, in place of the old query and before the fragment; the POST below
  // shows just its action.
  EXPECT_THAT(Tab().hover_status, EndsWith("/find?q=a+b#top"));
  MovePointer(CenterOf("post"));
  Settle();
  EXPECT_THAT(Tab().hover_status, EndsWith("/post"));
  EXPECT_TRUE(Submissions().empty());
}

TEST_F(FormSubmissionTest, EnterSubmitsAFormOfOneFieldOnly) {
  Serve(
      "<form id=one action='/one'><input id=a name=a></form>"
      "<form id=two action='/two'><input id=b name=b><input id=c name=c></form>");
  // Tried first, so that a submission of the two-field form would come before `/one` in the log
  // and fail the checks below.
  EXPECT_FALSE(SubmitFocusedFormControl(Doc(), ById("b"), {}));
  EXPECT_TRUE(SubmitFocusedFormControl(Doc(), ById("a"), {}));
  EXPECT_THAT(NextSubmission().Path(), testing::StartsWith("/one?"));
  EXPECT_TRUE(Submissions().size() == 1);
}

// A semicolon and a space both separate paths here. Inside quotes the space and the comma stay,
// and the quotes themselves are dropped.
TEST(FormFileListTest, PathsAreSplitAndUnquoted) {
  // Separators inside quotes are part of the path.
  EXPECT_THAT(FormSplitFileList(u"\\Temp\\a.txt;\"\\My Documents\\b, c.txt\" d.txt"),
              ElementsAre(u"\\Temp\\a.txt", u"\\My Documents\\b, c.txt", u"d.txt"));
}

/// The request that the form of the page would make, without sending it.
class FormRequestTest : public PageTest {
 protected:
  // The markup has to give its form the id `f`, from which the submission is built.
  Url Build(const std::string& form_markup) {
    LoadHtml(form_markup);
    FormSubmission submission(Doc().GetUrl(), ById("f"), nullptr, {});
    return submission.BuildRequest(Doc());
  }
};

TEST_F(FormRequestTest, TheActionDecidesWhatIsSent) {
  const Url ftp = Build("<form id=f method=post action='ftp://example.com/dir/'></form>");
  EXPECT_EQ(ftp.Name(), "ftp://example.com/dir/");
  // The form asks for POST, but over ftp the method falls back to GET and the address stays as it
  // was.
  EXPECT_EQ(ftp.GetHttpMethod(), HttpMethod::Get);

  const Url mail =
      Build("<form id=f method=post action='mailto:someone@example.com'><input name=q value='a b'></form>");
  EXPECT_EQ(mail.GetScheme(), SchemeType::Mailto);
  EXPECT_EQ(mail.MailSubject(), u"Form posted from Torvi");
  // The data set becomes the body of the mail, urlencoded as it would be in a request, under a
  // fixed subject.
  EXPECT_EQ(mail.MailBody(), u"q=a+b");

  const Url script = Build("<form id=f action='javascript:void 0'></form>");
  EXPECT_EQ(script.GetScheme(), SchemeType::Javascript);

  // An empty action submits to the document, and like any GET over http or https the data set is a query.
  LoadHtml("<form id=f enctype=text/plain></form>");
  // The address is passed in place of that of the loaded page, so https is covered without a
  // server. The old query goes, the text/plain enctype has no effect on a GET, and the empty data
  // set leaves a bare question mark.
  FormSubmission submission(UrlApi::GetUrlNarrow("https://example.com/page?old"), ById("f"), nullptr, {});
  const Url self = submission.BuildRequest(Doc());
  EXPECT_EQ(self.Name(), "https://example.com/page?");
  EXPECT_TRUE(self.HasMark(UrlMark::FormSubmission));
}

}  // namespace
}  // namespace torvi
