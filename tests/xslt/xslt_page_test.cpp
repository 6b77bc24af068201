// Documents that name an XSLT stylesheet, loaded in a tab over loopback HTTP.

#include <condition_variable>
#include <map>
#include <mutex>

#include "foundation/console/message_console.h"
#include "prefs/collections/doc_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using Exchange = LoopbackServer::Exchange;

const std::string kXml = "Content-Type: text/xml\r\n";
/// The path whose answer sends the browser on to the address that follows it.
const std::string kRedirect = "/redirect?to=";

std::string Sheet(const std::string& body, const std::string& output = "html") {
  // After the body, which may begin with imports.
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" + body +
         "<xsl:output method='" + output + "'/></xsl:stylesheet>";
}

std::string SourceNaming(const std::string& stylesheet) {
  return "<?xml version='1.0'?><?xml-stylesheet type='text/xsl' href='" + stylesheet +
         "'?>\n<feed>\n  <title>Harbour news</title>\n"
         "  <entry cat='b'><title>Ferry runs late</title><date>2026-03-02</date></entry>\n"
         "  <entry cat='a'><title>Crane arrives</title><date>2026-01-15</date></entry>\n"
         "  <entry cat='b'><title>New pier opens</title><date>2026-02-20</date></entry>\n</feed>";
}

class XsltPageTest : public PageTest {
 protected:
  ~XsltPageTest() override { Release("/extra.xml"); }

  void Serve(const std::string& path, const std::string& body) {
    const std::scoped_lock lock(mutex_);
    files_[path] = body;
  }
  /// Requests for the path wait until Release.
  void Hold(const std::string& path) {
    const std::scoped_lock lock(mutex_);
    held_[path] = true;
  }
  void Release(const std::string& path) {
    const std::scoped_lock lock(mutex_);
    held_[path] = false;
    released_.notify_all();
  }
  int Hits(const std::string& path) const {
    return static_cast<int>(std::ranges::count(server_.Requests(), path, &Exchange::Path));
  }
  void Visit(const std::string& path) { LoadUrl(server_.Address(path)); }
  /// A feed whose stylesheet imports, includes, strips space, keys, sorts and reads another document.
  void ServeFeed();

  LoopbackServer server_{[this](const Exchange& exchange) {
    if (exchange.Path().starts_with(kRedirect))
      return exchange.Respond("", "Location: " + exchange.Path().substr(kRedirect.size()) + "\r\n", "302 Found");
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !held_[exchange.Path()]; });
    const auto found = files_.find(exchange.Path());
    if (found == files_.end()) return exchange.Respond("", "", "404 Not Found");
    const std::string body = found->second;
    lock.unlock();
    exchange.Respond(body, exchange.Path().ends_with(".html") ? "Content-Type: text/html\r\n" : kXml);
  }};

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, std::string> files_;
  std::map<std::string, bool> held_;
};

/// The element names below `element`, each with what it holds in brackets.
std::string Outline(const HtmlElement& element) {
  std::string outline;
  for (const HtmlElement* child = element.first_child(); child; child = child->next()) {
    if (child->IsElement()) outline += ToUtf8(child->GetName()) + "(" + Outline(*child) + ")";
  }
  return outline;
}

TEST_F(XsltPageTest, AFeedIsShownThroughItsStylesheetWithWhatItImportsIncludesAndLoadsLater) {
  ServeFeed();
  Hold("/extra.xml");

  EXPECT_TRUE(Commander().OpenURL(FromUtf8(server_.Address("/feed.xml"))));
  ASSERT_TRUE(RunMessagesUntil([&] { return Hits("/extra.xml") == 1; }, 10'000));
  RunDueMessages();
  EXPECT_EQ(Text().find("Ferry"), std::string::npos) << "shown before the document it waits for";
  Release("/extra.xml");
  WaitUntilLoaded();

  EXPECT_EQ(Title(), "Harbour news");
  // Stripped white space leaves the title the feed's first child; the included template outranks the imported one.
  EXPECT_EQ(Text(), "Harbour news[Harbour news]b: 2Editor: M. LundCrane arrives.New pier opens.Ferry runs late.");
  for (const char* path : {"/feed.xsl", "/base.xsl", "/parts.xsl", "/extra.xml"}) EXPECT_EQ(Hits(path), 1) << path;
}

TEST_F(XsltPageTest, AScriptsProcessorMakesTheTreeThatThePageShows) {
  ServeFeed();
  Visit("/feed.xml");
  const std::string shown = Outline(*Doc().GetDocRoot()) + "|" + Text();
  EXPECT_EQ(shown,
            "html(head(title())body(h1()p()p()ul(li()li()li())))|Harbour news[Harbour news]b: 2Editor: M. LundCrane "
            "arrives.New pier opens.Ferry runs late.");
  Serve("/script.html",
        "<p id=t>-</p><script>function get(u) { var r = new XMLHttpRequest(); r.open('GET', u, false); r.send(null);"
        " return r.responseXML }"
        " function outline(e) { var s = ''; for (var c = e.firstChild; c; c = c.nextSibling)"
        " if (c.nodeType == 1) s += c.nodeName.toLowerCase() + '(' + outline(c) + ')'; return s }"
        " try { var p = new XSLTProcessor(); p.importStylesheet(get('feed.xsl'));"
        " var d = p.transformToDocument(get('feed.xml'));"
        " document.getElementById('t').firstChild.data = outline(d) + '|' +"
        " d.documentElement.textContent.replace(/\\s+/g, ' '); } catch (e) { "
        "document.getElementById('t').firstChild.data = 'E ' + e.message }</script>");
  Visit("/script.html");
  // The script waits for the document that the stylesheet reads, as the page did.
  ASSERT_TRUE(RunMessagesUntil([&] { return ToUtf8(ById("t").GetTextContent()) != "-"; }, 10'000));
  EXPECT_EQ(ToUtf8(ById("t").GetTextContent()), shown);
}

void XsltPageTest::ServeFeed() {
  Serve("/feed.xml", SourceNaming("feed.xsl"));
  Serve("/feed.xsl",
        Sheet("<xsl:import href='base.xsl'/><xsl:include href='parts.xsl'/><xsl:strip-space elements='*'/>"
              "<xsl:key name='by-cat' match='entry' use='@cat'/>"
              "<xsl:template match='/'><html><head><title><xsl:value-of select='feed/title'/></title></head><body>"
              "<h1>[<xsl:value-of select='feed/node()[1]'/>]</h1>"
              "<p>b: <xsl:value-of select=\"count(key('by-cat', 'b'))\"/></p>"
              "<p>Editor: <xsl:value-of select=\"document('extra.xml')/extra/editor\"/></p>"
              "<ul><xsl:apply-templates select='feed/entry'><xsl:sort select='date'/></xsl:apply-templates></ul>"
              "</body></html></xsl:template>"));
  Serve("/base.xsl", Sheet("<xsl:template match='entry'><li>imported</li></xsl:template>"));
  Serve("/parts.xsl", Sheet("<xsl:template match='entry'><li><xsl:value-of select='title'/>.</li></xsl:template>"));
  Serve("/extra.xml", "<extra><editor>M. Lund</editor></extra>");
}

TEST_F(XsltPageTest, TheOutputMethodDecidesHowTheResultIsShown) {
  const struct {
    std::string output;
    std::string body;
    std::string text;
  } cases[] = {
      {"text", "<xsl:template match='/'>&lt;b&gt;<xsl:value-of select='count(//entry)'/></xsl:template>", "<b>3"},
      {"html", "<xsl:template match='/'><p>Count <b><xsl:value-of select='count(//entry)'/></b></p></xsl:template>",
       "Count 3"},
      {"xml",
       "<xsl:template match='/'><list><xsl:for-each select='//entry'><item><xsl:value-of select='title'/>"
       "</item></xsl:for-each></list></xsl:template>",
       "Ferry runs lateCrane arrivesNew pier opens"},
      // Without xsl:output, a first element named html makes the result HTML.
      // A comment, an instruction and white space before the first element wait for it, and the result's scripts
      // run; text before it makes the result XML, where they do not.
      {"",
       "<xsl:template match='/'><xsl:comment>c</xsl:comment><xsl:text> </xsl:text><?pi x?><HTML><p id='p'>x</p>"
       "<script>document.getElementById('p').firstChild.data = 'ran'</script></HTML></xsl:template>",
       "ran"},
      {"",
       "<xsl:template match='/'>lead<HTML><p id='p'>x</p><script>p.firstChild.data = 'ran'</script></HTML>"
       "</xsl:template>",
       "leadxp.firstChild.data = 'ran'"},
      // A result of text alone, or with text beside its element, is XML all the same.
      {"", "<xsl:template match='/'>only text</xsl:template>", "only text"},
      {"xml", "<xsl:template match='/'><list>in</list> after</xsl:template>", "in after"},
      {"", "<xsl:template match='/'><HTML><title>Decided</title><p>x<br/>y</p></HTML></xsl:template>", "Decidedxy"},
  };
  int page = 0;
  for (const auto& each : cases) {
    SCOPED_TRACE(each.output);
    const std::string name = "/sheet" + std::to_string(++page);
    const std::string output = each.output.empty() ? "" : "<xsl:output method='" + each.output + "'/>";
    Serve(name + ".xsl", "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" + output +
                             each.body + "</xsl:stylesheet>");
    Serve(name + ".xml", SourceNaming(name.substr(1) + ".xsl"));
    Visit(name + ".xml");
    EXPECT_EQ(Text(), each.text);
  }
  EXPECT_EQ(Title(), "Decided");
}

TEST_F(XsltPageTest, AScriptThatWritesIntoTheResultHoldsItsParseOnlyWhileItRuns) {
  Serve("/feed.xml", SourceNaming("write.xsl"));
  Serve("/write.xsl", Sheet("<xsl:template match='/'><html><body><p>before</p>"
                            "<script>document.write('<p>written</p>');</script><p>after</p></body></html>"
                            "</xsl:template>"));
  Visit("/feed.xml");
  EXPECT_EQ(Tab().loads_finished, 1);
  EXPECT_EQ(Text(), "beforewrittenafter");
}

TEST_F(XsltPageTest, AMessageThatDoesNotEndTheTransformationIsNotShown) {
  Serve("/feed.xml", SourceNaming("say.xsl"));
  Serve("/say.xsl", Sheet("<xsl:template match='/'><p>shown</p><xsl:message>aside</xsl:message></xsl:template>"));
  const uint32_t before = MessageConsole::Get().LastId();
  Visit("/feed.xml");
  EXPECT_EQ(Text(), "shown");
  for (uint32_t id = before + 1; id <= MessageConsole::Get().LastId(); ++id) {
    const ConsoleMessage* message = MessageConsole::Get().GetMessage(id);
    EXPECT_FALSE(message && message->source == ConsoleSource::Xslt) << ToUtf8(message->message);
  }
}

TEST_F(XsltPageTest, AFailedTransformationStillEndsTheLoad) {
  Serve("/feed.xml", SourceNaming("loop.xsl"));
  Serve("/loop.xsl", Sheet("<xsl:template match='/'><p>start</p><xsl:call-template name='loop'/></xsl:template>"
                           "<xsl:template name='loop'><b><xsl:call-template name='loop'/></b></xsl:template>"));
  Visit("/feed.xml");
  EXPECT_EQ(Tab().loads_finished, 1);
  EXPECT_EQ(Text(), "");
}

TEST_F(XsltPageTest, ALargeSortedDocumentIsTransformedSliceBySlice) {
  // Far more work than one slice does: the page is shown once, whole, after the slices between which the browser
  // goes on with other work.
  std::string source = "<?xml version='1.0'?><?xml-stylesheet type='text/xsl' href='big.xsl'?><list>";
  for (int i = 0; i < 50'000; ++i) source += "<i k='" + std::to_string((i * 7919) % 50'000) + "'>" + "</i>";
  Serve("/big.xml", source + "</list>");
  Serve("/big.xsl", Sheet("<xsl:template match='/'><html><body><xsl:apply-templates select='list/i'>"
                          "<xsl:sort select='@k' data-type='number'/></xsl:apply-templates></body></html>"
                          "</xsl:template><xsl:template match='i'><xsl:if test='position() mod 25000 = 0'>"
                          "<p>[<xsl:value-of select='@k'/>]</p></xsl:if></xsl:template>"));
  // A fraction of a second here; under the sanitizers the sort alone takes several seconds.
  ASSERT_TRUE(Commander().OpenURL(FromUtf8(server_.Address("/big.xml"))));
  ASSERT_TRUE(Tab().WaitUntilLoaded(60'000));
  // On a loaded machine the result's own parse and layout may take more than the rounds that settling runs.
  RunMessagesUntil([&] { return !Text().empty(); }, 30'000);
  Settle();
  EXPECT_EQ(Tab().loads_finished, 1);
  EXPECT_EQ(Text(), "[24999][49999]");
}

TEST_F(XsltPageTest, ADocumentWhoseStylesheetCannotBeLoadedIsShownUntransformed) {
  // The stylesheet is not served: the document shows its own text, once the stylesheet's load has failed.
  Serve("/feed.xml", SourceNaming("gone.xsl"));
  Visit("/feed.xml");
  EXPECT_EQ(Tab().loads_finished, 1);
  EXPECT_EQ(Text(), "Harbour news Ferry runs late2026-03-02 Crane arrives2026-01-15 New pier opens2026-02-20");
  EXPECT_EQ(Hits("/gone.xsl"), 1);
  // A stylesheet that arrives but is not well-formed is the stylesheet's fault: no transformation, and nothing shown.
  Serve("/other.xml", SourceNaming("broken.xsl"));
  Serve("/broken.xsl", "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>");
  Visit("/other.xml");
  EXPECT_EQ(Text(), "");
}

TEST_F(XsltPageTest, AStylesheetMayTakePartOfItsTextFromAnExternalEntity) {
  struct LoadingEntities {
    LoadingEntities() { EXPECT_EQ(DocPrefs::Get().Write(DocPref::XmlLoadExternalEntities, 1), STATUS_OK); }
    ~LoadingEntities() { IgnoreStatus(DocPrefs::Get().Write(DocPref::XmlLoadExternalEntities, 0)); }
  } loading;
  // The entity ends before the stylesheet does: the templates after it, and the import, still count.
  Serve("/feed.xml", SourceNaming("feed.xsl"));
  Serve("/feed.xsl",
        "<!DOCTYPE xsl:stylesheet [<!ENTITY rules SYSTEM 'rules.ent'>]>"
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:import href='base.xsl'/><xsl:output method='html'/>&rules;"
        "<xsl:template match='/'><p><xsl:apply-templates select='//entry'/></p></xsl:template></xsl:stylesheet>");
  Serve("/rules.ent", "<xsl:template match='entry'>[<xsl:apply-imports/>]</xsl:template>");
  Serve("/base.xsl", Sheet("<xsl:template match='entry'><xsl:value-of select='@cat'/></xsl:template>"));
  Visit("/feed.xml");
  EXPECT_EQ(Hits("/rules.ent"), 1);
  EXPECT_EQ(Text(), "[b][a][b]");
}

TEST_F(XsltPageTest, ADocumentOfAnotherOriginIsRefused) {
  LoopbackServer other([](const Exchange& exchange) { exchange.Respond("<extra>secret</extra>", kXml); });
  Serve("/feed.xml", SourceNaming("feed.xsl"));
  Serve("/feed.xsl", Sheet("<xsl:template match='/'><p>[<xsl:value-of select=\"document('" + other.Address("/x.xml") +
                           "')\"/>]</p></xsl:template>"));
  Visit("/feed.xml");
  EXPECT_EQ(Text(), "[]");
  EXPECT_TRUE(other.Requests().empty());
}

TEST_F(XsltPageTest, WhatRedirectsToAnotherOriginIsRefusedAsWhatIsNamedThere) {
  const std::string stolen = Sheet(
      "<xsl:template match='/'><p>stolen</p></xsl:template>"
      "<xsl:template match='entry'>stolen</xsl:template>");
  LoopbackServer other([&](const Exchange& exchange) {
    exchange.Respond(exchange.Path().ends_with(".xsl") ? stolen : "<extra>secret</extra>", kXml);
  });
  const std::string own_sheet = Sheet("<xsl:template match='/'><p>own</p></xsl:template>");
  Serve("/own.xsl", own_sheet);
  Serve("/own.xml", "<extra>mine</extra>");
  // Each case names the address that it loads as {}; its page runs once with the address itself and once with an
  // address of the page's own server that redirects there.
  const struct {
    std::string what;
    std::string sheet;  ///< empty: the address is the document's stylesheet
    std::string page;   ///< the body of a function whose answer a page shows, in place of a document
  } cases[] = {
      {"stylesheet", "", ""},
      {"include",
       "<xsl:include href='{}'/><xsl:template match='/'><p><xsl:apply-templates select='//entry'/></p>"
       "</xsl:template><xsl:template match='entry'>e</xsl:template>",
       ""},
      {"import",
       "<xsl:import href='{}'/><xsl:template match='/'><p><xsl:apply-templates select='//entry'/></p>"
       "</xsl:template>",
       ""},
      {"document", "<xsl:template match='/'><p>[<xsl:value-of select=\"document('{}')\"/>]</p></xsl:template>", ""},
      {"script import", "",
       "var p = new XSLTProcessor(); p.importStylesheet(parse(\"<xsl:stylesheet version='1.0' "
       "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:include href='{}'/>"
       "</xsl:stylesheet>\")); return p.transformToDocument(parse('<a/>')).documentElement.textContent"},
      {"script document", "",
       "var p = new XSLTProcessor(); p.importStylesheet(parse(\"<xsl:stylesheet version='1.0' "
       "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'><r>["
       "<xsl:value-of select=\\\"document('{}')\\\"/>]</r></xsl:template>"
       "</xsl:stylesheet>\")); return p.transformToDocument(parse('<a/>')).documentElement.textContent"},
  };
  const auto fill = [](std::string text, const std::string& address) {
    for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at)) text.replace(at, 2, address);
    return text;
  };
  int page = 0;
  // What a page shows for each address, and the console messages of XSLT that it caused.
  const auto show = [&](const auto& each, const std::string& address) {
    const std::string name = "/case" + std::to_string(++page);
    if (!each.page.empty()) {
      Serve(name + ".html",
            "<p id=t>-</p><script>function parse(t) { return new DOMParser().parseFromString(t,"
            " 'text/xml') } try { document.getElementById('t').firstChild.data = (function () { " +
                fill(each.page, address) +
                " })() } catch (e) { document.getElementById('t').firstChild.data = 'E ' + e.code }"
                "</script>");
    } else if (each.sheet.empty()) {
      Serve(name + ".xml", SourceNaming(address));
    } else {
      Serve(name + ".xsl", Sheet(fill(each.sheet, address)));
      Serve(name + ".xml", SourceNaming(name.substr(1) + ".xsl"));
    }
    const uint32_t before = MessageConsole::Get().LastId();
    Visit(name + (each.page.empty() ? ".xml" : ".html"));
    if (!each.page.empty()) RunMessagesUntil([&] { return ToUtf8(ById("t").GetTextContent()) != "-"; }, 10'000);
    std::string shown = Text() + " |";
    for (uint32_t id = before + 1; id <= MessageConsole::Get().LastId(); ++id) {
      const ConsoleMessage* message = MessageConsole::Get().GetMessage(id);
      if (!message || message->source != ConsoleSource::Xslt) continue;
      // Up to the address that it names, which is the one as written.
      const std::string text = ToUtf8(message->message);
      shown += " " + text.substr(0, std::min(text.find("http:"), text.find("file:")));
    }
    return shown;
  };
  // A page on the network reads no file either.
  const std::string local_sheet = AddFile("local.xsl", stolen);
  const std::string local_document = AddFile("local.xml", "<extra>secret</extra>");
  for (const auto& each : cases) {
    const bool document = each.what.ends_with("document");
    for (const std::string& foreign :
         {other.Address(document ? "/x.xml" : "/x.xsl"), document ? local_document : local_sheet}) {
      SCOPED_TRACE(each.what + " from " + foreign);
      const std::string refused = show(each, foreign);
      EXPECT_EQ(show(each, kRedirect + foreign), refused);
      EXPECT_EQ(refused.find("stolen"), std::string::npos) << refused;
      EXPECT_EQ(refused.find("secret"), std::string::npos) << refused;
    }
    // Within the page's own origin a redirect is followed.
    const std::string own = server_.Address(document ? "/own.xml" : "/own.xsl");
    EXPECT_EQ(show(each, kRedirect + own), show(each, own));
  }
}

}  // namespace
}  // namespace torvi
