#include <gmock/gmock.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

struct ScriptCase {
  std::string script;
  std::string expected;
};

/// Each case runs on a fresh page; the answer is the script's value, or the code of what it threw.
class LoadAndSaveTest : public PageTest {
 protected:
  std::string Run(const std::string& script) {
    LoadHtml("<body><p id=t>-</p><script id=s type='text/x-case'>" + script +
             "</script><script>"
             "var impl = document.implementation;"
             "function parse(text, filter) { var p = impl.createLSParser(1, null); if (filter) p.filter = filter;"
             "  var i = impl.createLSInput(); i.stringData = text; return p.parse(i); }"
             "function show(n) { return impl.createLSSerializer().writeToString(n); }"
             "var answer; try { answer = String(eval(document.getElementById('s').text)) }"
             "catch (e) { answer = 'code ' + e.code }"
             "document.getElementById('t').firstChild.data = answer;</script>");
    Settle();
    return ToUtf8(ById("t").GetTextContent());
  }
};

TEST_F(LoadAndSaveTest, ParsesTextIntoANewDocument) {
  const ScriptCase cases[] = {
      {"var d = parse('<r a=\"1\"><c>x</c><!--n--></r>'); d.documentElement.nodeName + "
       "d.documentElement.getAttribute('a')"
       " + d.documentElement.firstChild.firstChild.data + d.documentElement.lastChild.nodeType",
       "r1x8"},
      {"show(parse('<?xml version=\"1.0\"?><r><c/></r>'))", "<?xml version=\"1.0\"?><r><c/></r>"},
      {"var s = impl.createLSSerializer(); s.domConfig.setParameter('xml-declaration', false);"
       "s.writeToString(parse('<r/>'))",
       "<r/>"},
      {"parse('<r><c></r>')", "code 81"},
      {"parse('')", "code 9"},
      // A stream set to the empty string is as good as none; one set to an object leaves only the system id.
      {"var i = impl.createLSInput(); i.characterStream = ''; i.byteStream = ''; i.stringData = '<e/>';"
       "impl.createLSParser(1, null).parse(i).documentElement.nodeName",
       "e"},
      {"var i = impl.createLSInput(); i.characterStream = {}; i.stringData = '<e/>'; impl.createLSParser(1, "
       "null).parse(i)",
       "code 9"},
      {"var r = impl.createHTTPRequest('/a', 'POST'); [r, r.input.byteStream, r.output.byteStream].join()",
       "[object HTTPRequest],[object HTTPInputStream],[object HTTPOutputStream]"},
      {"var d = new DOMParser().parseFromString('<a><b/></a>', 'text/xml'); d.documentElement.firstChild.nodeName",
       "b"},
      {"var d = new DOMParser().parseFromString('<a>', 'text/xml'); d.documentElement.nodeName + ' ' +"
       "d.documentElement.lastChild.nodeName",
       "parsererror sourcetext"},
      {"new XMLSerializer().serializeToString(parse('<a x=\"&amp;\">t</a>').documentElement)", "<a x=\"&amp;\">t</a>"},
      // An attribute is no markup of its own, for either serializer.
      {"show(document.createAttribute('a'))", "code 82"},
      {"new XMLSerializer().serializeToString(document.createAttribute('a'))", "code 82"},
      // An internal entity's node holds the nodes of its replacement text.
      {"var e = parse('<!DOCTYPE r [<!ENTITY e \"<b>x</b>y\">]><r/>').doctype.entities.getNamedItem('e');"
       "e.firstChild.nodeName + e.childNodes.length + e.textContent",
       "b2xy"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
}

// A removed attribute of a parsed document takes the default of the document's own DTD again.
TEST_F(LoadAndSaveTest, AParsedDocumentKeepsItsDeclaredDefaults) {
  EXPECT_EQ(Run("var r = parse('<!DOCTYPE r [<!ATTLIST r kind CDATA \"plain\">]><r kind=\"own\" other=\"o\"/>')"
                ".documentElement; r.removeAttribute('kind'); r.removeAttribute('other');"
                "[r.getAttribute('kind'), r.hasAttribute('other')].join()"),
            "plain,false");
}

TEST_F(LoadAndSaveTest, TheSerializerFollowsItsSettings) {
  const std::string setup = "var s = impl.createLSSerializer(), c = s.domConfig;";
  const ScriptCase cases[] = {
      {setup + "c.parameterNames.length + ' ' + c.parameterNames.item(21)", "22 xml-declaration"},
      {setup + "c.setParameter('ignore-unknown-character-denormalizations', false)", "code 9"},
      {setup +
           "c.setParameter('format-pretty-print', true); s.writeToString(parse('<r><c><d/></c></r>').documentElement)",
       "<r>\n  <c>\n    <d/>\n  </c>\n</r>\n"},
      {setup + "s.writeToString(parse('<r><![CDATA[a]]]]><![CDATA[>b]]></r>').documentElement)",
       "<r><![CDATA[a]]]]><![CDATA[>b]]></r>"},
      {setup + "s.writeToString(document.createTextNode('x'))", "x"},
      {setup + "s.write(document, impl.createLSOutput())", "code 9"},
      {setup + "var o = impl.createLSOutput(); o.systemId = 'ftp://example.test/x'; s.write(document, o)", "code 9"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
}

TEST_F(LoadAndSaveTest, AFilterDecidesWhatIsKept) {
  // A filter whose answers depend on names: startElement for elements, acceptNode for what ends.
  const std::string filter =
      "var seen = [];"
      "var f = { startElement: function(e) { seen.push('s' + e.nodeName);"
      "    return e.nodeName == 'rej' ? 2 : e.nodeName.charAt(0) == 'k' ? 3 : 1; },"
      "  acceptNode: function(n) { seen.push('a' + n.nodeName); return n.nodeValue == 'drop' ? 2 : 1; } };";
  const ScriptCase cases[] = {
      // A rejected element takes its subtree with it, unseen.
      {filter + "show(parse('<r><rej><x/></rej><y/></r>', f).documentElement) + ' ' + seen",
       "<r><y/></r> sr,srej,sy,ay,ar"},
      // A skipped element leaves its children in its place; one text node can be dropped alone.
      {filter + "show(parse('<r><k>1<e/>drop</k>2</r>', f).documentElement)", "<r>1<e/>2</r>"},
      // Children under two skipped levels go to the nearest level that is kept.
      {filter + "show(parse('<r><k1><k2><e/></k2></k1></r>', f).documentElement)", "<r><e/></r>"},
      // A filter that throws or answers nonsense keeps everything.
      {"show(parse('<r><c/></r>', { startElement: function() { throw 1; }, acceptNode: function() { return 'x'; }"
       " }).documentElement)",
       "<r><c/></r>"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
}

TEST_F(LoadAndSaveTest, ParseWithContextInsertsAroundTheContext) {
  const std::string setup =
      "var d = parse('<r><m/></r>'), m = d.documentElement.firstChild, p = impl.createLSParser(1, null);"
      "function input(t) { var i = impl.createLSInput(); i.stringData = t; return i; }";
  const ScriptCase cases[] = {
      {setup + "var first = p.parseWithContext(input('<n/>'), m, 3); first.nodeName + show(d.documentElement)",
       "n<r><n/><m/></r>"},
      {setup + "p.parseWithContext(input('<n/>'), m, 4); show(d.documentElement)", "<r><m/><n/></r>"},
      {setup + "p.parseWithContext(input('<n/>'), m, 5); show(d.documentElement)", "<r><n/></r>"},
      {setup + "p.parseWithContext(input('<n/>'), m, 1); p.parseWithContext(input('<o/>'), m, 9); show(m)",
       "<m><n/><o/></m>"},
      {setup + "p.parseWithContext(input('a<n/>b'), m, 1); show(m)", "<m>a<n/>b</m>"},
      {setup + "p.parseWithContext(input('<n/>'), d, 3)", "code 3"},
      {setup + "m.appendChild(d.createElement('old')); p.parseWithContext(input('<n/>'), m, 2); show(m)",
       "<m><n/></m>"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
}

// Each node that goes into the target is seen by the handlers of its insertion before the next one goes in.
TEST_F(LoadAndSaveTest, TheTargetsMutationHandlersRunAfterEachInsertion) {
  const std::string setup =
      "var d = parse('<r><m/></r>'), m = d.documentElement.firstChild, p = impl.createLSParser(1, null), seen = [];"
      "m.addEventListener('DOMNodeInserted', function(e) {"
      "  if (e.target.parentNode == m) seen.push((e.target.nodeName || e.target.data) + m.childNodes.length); }, "
      "false);"
      "function input(t) { var i = impl.createLSInput(); i.stringData = t; return i; }";
  const ScriptCase cases[] = {
      {setup + "p.parseWithContext(input('<a><x/></a>t<b/>'), m, 1); show(m) + ' ' + seen",
       "<m><a><x/></a>t<b/></m> a1,#text2,b3"},
      // The children of a skipped element go in one at a time as well.
      {setup + "p.filter = { startElement: function(e) { return e.nodeName == 'k' ? 3 : 1; },"
               " acceptNode: function() { return 1; } };"
               "p.parseWithContext(input('<k><a/><b/></k><c/>'), m, 1); show(m) + ' ' + seen",
       "<m><a/><b/><c/></m> a1,b2,c3"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
}

TEST_F(LoadAndSaveTest, TheErrorHandlerHearsOfAFailedParse) {
  EXPECT_EQ(Run("var p = impl.createLSParser(1, null), heard = 'none';"
                "p.domConfig.setParameter('error-handler', function(e) { heard = e.severity + ' ' + e.message + ' ' +"
                "  e.type + ' ' + e.location.lineNumber; });"
                "var i = impl.createLSInput(); i.stringData = '<r>\\n<c></r>';"
                "var code; try { p.parse(i) } catch (e) { code = e.code }"
                "heard + ' ' + code"),
            "3 Parsing failed. parse-error 2 81");
}

// An asynchronous parse answers at once and stays busy until its document is built, after the script has run.
TEST_F(LoadAndSaveTest, AnAsynchronousParseIsBusyUntilItsDocumentIsBuilt) {
  LoadHtml(
      "<script>var impl = document.implementation, p = impl.createLSParser(2, null), i = impl.createLSInput();"
      "i.stringData = '<r/>'; var heard = '', answer = p.parse(i), busy = p.busy, second;"
      "try { p.parse(i); second = 'parsed'; } catch (e) { second = 'code ' + e.code; }"
      "var aborted = impl.createLSParser(2, null); aborted.parse(i); aborted.abort();"
      "p.addEventListener('load', function (e) { heard = e.newDocument.documentElement.nodeName;"
      "  setTimeout(function () { status = [answer === null, busy, second, heard, p.busy, aborted.busy].join(); }, 0);"
      "}, false);</script>");
  Settle();
  EXPECT_EQ(ScriptStatus(), "true,true,code 11,r,false,false");
}

// A parser made by a frame's scripts cannot parse once the frame and its document have gone.
TEST_F(LoadAndSaveTest, AParserWhoseDocumentHasGoneRefusesToParse) {
  AddFile("inner.html", "<p>inner");
  LoadHtml(
      "<iframe id=f src=inner.html></iframe><script>"
      "var p, i, before;"
      "function attempt() { try { return p.parse(i).documentElement.nodeName; } catch (e) { return 'code ' + e.code; } "
      "}"
      "document.getElementById('f').onload = function () {"
      "  var impl = frames[0].document.implementation; p = impl.createLSParser(1, null); i = impl.createLSInput();"
      "  i.stringData = '<r/>'; before = attempt(); var f = document.getElementById('f'); f.parentNode.removeChild(f);"
      "  setTimeout(function () { status = before + ',' + attempt(); }, 0); };</script>");
  Settle();
  EXPECT_EQ(ScriptStatus(), "r,code 11");
}

}  // namespace
}  // namespace torvi
