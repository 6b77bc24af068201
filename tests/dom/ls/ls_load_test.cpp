#include <gmock/gmock.h>

#include <mutex>

#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using testing::HasSubstr;

/// A page served by one loopback server runs a script that loads from it, or from a second server on another port,
/// which is another origin; the script's answer becomes the title.
class LoadAndSaveOverHttpTest : public PageTest {
 protected:
  LoadAndSaveOverHttpTest()
      : server_([this](const LoopbackServer::Exchange& exchange) { Answer(exchange); }),
        foreign_(
            [](const LoopbackServer::Exchange& exchange) { exchange.Respond("<f/>", "Content-Type: text/xml\r\n"); }) {}

  void Answer(const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path == "/page.html" || path == "/based.html") {
      std::lock_guard lock(mutex_);
      const std::string base = path == "/based.html" ? "<base href=/sub/>" : "";
      return exchange.Respond("<title>-</title>" + base + "<body><script>" + script_ + "</script>",
                              "Content-Type: text/html\r\n");
    }
    if (path == "/doc.xml") return exchange.Respond("<r><c>x</c></r>", "Content-Type: text/xml\r\n");
    if (path == "/sub/doc.xml") return exchange.Respond("<s/>", "Content-Type: text/xml\r\n");
    if (path == "/fresh.xml")
      return exchange.Respond("<r/>", "Content-Type: text/xml\r\nCache-Control: max-age=3600\r\n");
    if (path == "/plain") return exchange.Respond("no markup here", "Content-Type: text/plain\r\n");
    if (path == "/stored") return exchange.Respond("", {}, "201 Created");
    if (path == "/refused") return exchange.Respond("", {}, "500 Internal Server Error");
    if (path == "/away")
      return exchange.Respond("", "Location: " + foreign_.Address("/taken") + "\r\n", "307 Temporary Redirect");
    // A redirect to the other server that the browser keeps, and one of the page's own server that leads to it.
    if (path == "/moved-for-good")
      return exchange.Respond("", "Location: " + foreign_.Address("/taken") + "\r\nCache-Control: max-age=3600\r\n",
                              "301 Moved Permanently");
    if (path == "/held-away") {
      held_.Pass();
      return exchange.Respond("", "Location: " + foreign_.Address("/taken") + "\r\n", "302 Found");
    }
    if (path.starts_with("/via")) return exchange.Respond("", "Location: /moved-for-good\r\n", "302 Found");
    exchange.Respond("none", {}, "404 Not Found");
  }

  /// Runs the page's script until it has set the title.
  std::string RunPage(const std::string& script, const std::string& page = "/page.html") {
    {
      std::lock_guard lock(mutex_);
      script_ =
          "var impl = document.implementation;"
          "function answer(text) { document.title = text; }"
          "try {" +
          script + "} catch (e) { answer('threw ' + (e.code || e.name)); }";
    }
    LoadUrl(server_.Address(page));
    EXPECT_TRUE(RunMessagesUntil([this] { return Title() != "-" && !Title().empty(); }, 10'000)) << Title();
    return Title();
  }

  std::string Foreign(const std::string& path) const { return foreign_.Address(path); }
  std::vector<LoopbackServer::Exchange> Uploads() const {
    std::vector<LoopbackServer::Exchange> uploads;
    for (const LoopbackServer::Exchange& exchange : server_.Requests())
      if (exchange.head.starts_with("PUT ")) uploads.push_back(exchange);
    return uploads;
  }

  std::mutex mutex_;
  std::string script_;
  Gate held_;
  LoopbackServer server_;
  LoopbackServer foreign_;
};

TEST_F(LoadAndSaveOverHttpTest, ParseUriLoadsADocumentWithOrWithoutWaiting) {
  EXPECT_EQ(RunPage("var d = impl.createLSParser(1, null).parseURI('/doc.xml');"
                    "answer(d.documentElement.firstChild.firstChild.data + ' ' + /doc.xml$/.test(d.documentURI));"),
            "x true");
  EXPECT_EQ(RunPage("var p = impl.createLSParser(2, null);"
                    "p.addEventListener('load', function(e) {"
                    "  answer(e.newDocument.documentElement.nodeName + ' ' + p.busy); }, false);"
                    "var r = p.parseURI('/doc.xml'); if (r !== null || !p.busy) answer('returned ' + r);"),
            "r false");
  EXPECT_EQ(RunPage("impl.createLSParser(1, null).parseURI('/missing.xml')"), "threw 81");
  // A filter that aborts the parse lets the waiting script go on with nothing.
  EXPECT_EQ(
      RunPage("var p = impl.createLSParser(1, null);"
              "p.filter = { startElement: function() { p.abort(); return 1; }, acceptNode: function() { return 1; } };"
              "var r = p.parseURI('/doc.xml'); answer(r + ' ' + p.busy);"),
      "null false");
}

// A document that the browser holds, and that is still fresh, is parsed again without a new request.
TEST_F(LoadAndSaveOverHttpTest, ParseUriTakesAFreshStoredDocument) {
  EXPECT_EQ(RunPage("var p = impl.createLSParser(1, null), a = p.parseURI('/fresh.xml'), b = p.parseURI('/fresh.xml');"
                    "answer(a.documentElement.tagName + b.documentElement.tagName)"),
            "rr");
  size_t requests = 0;
  for (const LoopbackServer::Exchange& exchange : server_.Requests())
    requests += exchange.Path() == "/fresh.xml" ? 1 : 0;
  EXPECT_EQ(requests, 1u);
}

// Where a load goes on from a redirect that the browser keeps, it still ends where it would leave the page's origin.
TEST_F(LoadAndSaveOverHttpTest, ALoadEndsAtAStoredRedirectToAnotherServer) {
  LoadUrl(server_.Address("/moved-for-good"));
  ASSERT_EQ(foreign_.Requests().size(), 1u) << "the redirect was not followed";
  const std::string loads[] = {
      "var d = impl.createLSParser(1, null).parseURI('{}'); answer(d ? d.documentElement.nodeName : 'nothing')",
      "var d = impl.createDocument('', 'old', null); d.async = false; d.load('{}'); answer(d.documentElement.nodeName)",
  };
  for (const std::string& load : loads) {
    SCOPED_TRACE(load);
    const auto with = [&](const std::string& address) {
      std::string script = load;
      return script.replace(script.find("{}"), 2, address);
    };
    const std::string direct = RunPage(with("/away"));
    // Each time a new address, whose first redirect the browser does not know yet.
    EXPECT_EQ(RunPage(with("/via?" + std::to_string(&load - loads))), direct);
  }
  const std::string request = "var x = new XMLHttpRequest(); x.open('GET', '";
  const std::string response = "', false); x.send(null); answer(x.status + ':' + x.responseText)";
  EXPECT_EQ(RunPage(request + "/via?request" + response), "301:");
  EXPECT_EQ(foreign_.Requests().size(), 1u);
}

// A request that finds its address already being loaded for an image joins that load, which follows every
// redirect; the request still ends where the load leaves its origin.
TEST_F(LoadAndSaveOverHttpTest, ARequestThatJoinsALoadEndsWhereTheLoadLeavesTheOrigin) {
  {
    std::lock_guard lock(mutex_);
    script_ =
        "new Image().src = '/held-away'; var x = new XMLHttpRequest(); x.open('GET', '/held-away');"
        "x.onreadystatechange = function () { if (x.readyState == 4) document.title = x.status + ':' + x.responseText "
        "};"
        "x.send(null); document.title = 'sent'";
  }
  EXPECT_TRUE(Commander().OpenURL(FromUtf8(server_.Address("/page.html"))));
  ASSERT_TRUE(RunMessagesUntil([&] { return Title() == "sent"; }, 10'000));
  held_.Open();
  EXPECT_TRUE(RunMessagesUntil([&] { return Title() != "sent"; }, 10'000));
  EXPECT_EQ(Title(), "302:");
}

TEST_F(LoadAndSaveOverHttpTest, AnXmlDocumentLoadsItselfAndARequestCanBeParsed) {
  EXPECT_EQ(RunPage("var d = impl.createDocument('', 'old', null); d.async = false; d.load('/doc.xml');"
                    "answer(d.documentElement.nodeName + ' ' + d.documentElement.firstChild.firstChild.data + ' ' +"
                    "  d.childNodes.length);"),
            "r x 1");
  // An asynchronous load answers at once, the old children already gone; the load event tells of the new ones.
  EXPECT_EQ(RunPage("var d = impl.createDocument('', 'old', null);"
                    "d.addEventListener('load', function() { answer(d.documentElement.nodeName); }, false);"
                    "if (d.load('/doc.xml') !== undefined || d.documentElement !== null) answer('waited');"),
            "r");
  EXPECT_EQ(RunPage("var r = impl.createHTTPRequest('/doc.xml', 'GET');"
                    "answer(impl.createLSParser(1, null).parse(r.input).documentElement.nodeName);"),
            "r");
}

TEST_F(LoadAndSaveOverHttpTest, ARequestsAddressIsResolvedAgainstTheDocumentsBase) {
  EXPECT_EQ(RunPage("var x = new XMLHttpRequest(); x.open('GET', 'doc.xml', false); x.send(null);"
                    "var r = impl.createHTTPRequest('doc.xml', 'GET');"
                    "answer(x.responseXML.documentElement.nodeName + ' ' +"
                    "  impl.createLSParser(1, null).parse(r.input).documentElement.nodeName);",
                    "/based.html"),
            "s s");
}

TEST_F(LoadAndSaveOverHttpTest, ResponseXmlIsTheParsedResponse) {
  EXPECT_EQ(RunPage("var x = new XMLHttpRequest(); x.open('GET', '/doc.xml', false); x.send(null);"
                    "var plain = new XMLHttpRequest(); plain.open('GET', '/plain', false); plain.send(null);"
                    "answer(x.responseXML.documentElement.lastChild.nodeName + ' ' +"
                    "  plain.responseXML.documentElement + ' ' + plain.responseXML.nodeType);"),
            "c null 9");
}

TEST_F(LoadAndSaveOverHttpTest, WriteToUriIsTrueOnlyWhenTheServerTookTheText) {
  EXPECT_EQ(RunPage("var s = impl.createLSSerializer(), d = impl.createLSParser(1, null).parseURI('/doc.xml');"
                    "var here = location.href.replace('page.html', '');"
                    "var out = impl.createLSOutput(); out.systemId = here + 'stored'; out.encoding = 'iso-8859-1';"
                    "d.documentElement.firstChild.firstChild.data = '\\u00e9';"
                    "answer([s.writeToURI(d.documentElement, here + 'stored'), s.write(d, out),"
                    "  s.writeToURI(d, here + 'refused'), s.writeToURI(d, here + 'away')].join());"),
            "true,true,false,false");
  const std::vector<LoopbackServer::Exchange> uploads = Uploads();
  ASSERT_EQ(uploads.size(), 4u);
  // An element goes out in the call's encoding too, and the declaration of a document names it.
  EXPECT_EQ(uploads[0].body, "<r><c>\xc3\xa9</c></r>");
  EXPECT_THAT(uploads[0].head, HasSubstr("text/xml"));
  EXPECT_THAT(uploads[1].body, HasSubstr("encoding=\"iso-8859-1\""));
  EXPECT_THAT(uploads[1].body, HasSubstr("<c>\xe9</c>"));
  // The redirect to another port is never followed.
  EXPECT_TRUE(foreign_.Requests().empty());
  // Only an http address is written to.
  EXPECT_EQ(RunPage("impl.createLSSerializer().writeToURI(document, 'stored')"), "threw 9");
}

TEST_F(LoadAndSaveOverHttpTest, ASerializerWritesWhatItsSettingsAsk) {
  const std::string load = "var s = impl.createLSSerializer(), d = impl.createLSParser(1, null).parseURI('/doc.xml');";
  EXPECT_EQ(RunPage(load + "answer(s.writeToString(d.documentElement))"), "<r><c>x</c></r>");
  EXPECT_EQ(RunPage(load + "answer(s.writeToString(d).indexOf('<?xml') == 0)"), "true");
  EXPECT_EQ(RunPage(load + "s.domConfig.setParameter('xml-declaration', false); answer(s.writeToString(d))"),
            "<r><c>x</c></r>");
  EXPECT_EQ(RunPage(load + "s.domConfig.setParameter('format-pretty-print', true);"
                           "answer(/\\n +<c>/.test(s.writeToString(d)))"),
            "true");
  EXPECT_EQ(RunPage("impl.createLSSerializer().domConfig.setParameter("
                    "'ignore-unknown-character-denormalizations', false)"),
            "threw 9");
  // A destination must be a request's body or an address the serializer can send to.
  EXPECT_EQ(RunPage(load + "var o = impl.createLSOutput(); o.systemId = 'ftp://h/x'; s.write(d, o)"), "threw 9");
  EXPECT_EQ(RunPage(load + "s.write(d, impl.createLSOutput())"), "threw 9");
}

TEST_F(LoadAndSaveOverHttpTest, AnInputIsReadFromItsFirstSourceThatIsSet) {
  const std::string parse = "var p = impl.createLSParser(1, null), i = impl.createLSInput();";
  // A character stream is never read, so only the address can serve.
  EXPECT_EQ(RunPage(parse + "i.characterStream = {}; i.stringData = '<given/>'; i.systemId = '/doc.xml';"
                            "answer(p.parse(i).documentElement.nodeName)"),
            "r");
  // An empty text leaves a stream unset.
  EXPECT_EQ(RunPage(parse + "i.characterStream = ''; i.byteStream = ''; i.stringData = '<given/>';"
                            "answer(p.parse(i).documentElement.nodeName)"),
            "given");
}

TEST_F(LoadAndSaveOverHttpTest, AnotherOriginIsRefused) {
  EXPECT_EQ(RunPage("impl.createLSParser(1, null).parseURI('" + Foreign("/f.xml") + "')"), "threw Error");
  EXPECT_EQ(RunPage("var x = new XMLHttpRequest(); x.open('GET', '" + Foreign("/f.xml") +
                    "', false); x.send(null);"
                    "answer('sent')"),
            "threw Error");
  // The context loses no children to a load that is not allowed.
  EXPECT_EQ(RunPage("var c = impl.createLSParser(1, null).parseURI('/doc.xml').documentElement;"
                    "var i = impl.createLSInput(); i.systemId = '" +
                    Foreign("/f.xml") +
                    "';"
                    "try { impl.createLSParser(1, null).parseWithContext(i, c, 2); } catch (e) {"
                    "  answer(c.childNodes.length + ' ' + e.name); }"),
            "1 Error");
  EXPECT_TRUE(foreign_.Requests().empty());
  // A frame of the other origin is no context to parse into.
  EXPECT_EQ(RunPage("var f = document.createElement('iframe'); f.src = '" + Foreign("/f.xml") +
                    "';"
                    "f.onload = function() { try { var i = impl.createLSInput(); i.stringData = '<n/>';"
                    "  impl.createLSParser(1, null).parseWithContext(i, frames[0].document.documentElement, 1);"
                    "  answer('inserted'); } catch (e) { answer('refused'); } };"
                    "document.body.appendChild(f);"),
            "refused");
}

}  // namespace
}  // namespace torvi
