/*
 * Drives XSLTProcessor from page scripts: importing a stylesheet, setting parameters, and
 * transforming into a document or a fragment. Run() puts the shared script helpers in front of a
 * case, evaluates both together in a fresh page and reads the answer from a paragraph. A
 * stylesheet has to be imported before a transform, and the refusal cases pin down what happens
 * otherwise. As the answers are joined arrays, a null shows up as an empty place between commas.
 */
#include "support/engine/page_test.h"
#include "support/engine/script_case.h"

namespace torvi {
namespace {

// sheet() wraps a body of templates in a stylesheet element and picks the output method, xml
// unless told otherwise. The source lists b (n=2) before a (n=1), so the sorted templates, which
// order by @n, give "ab" where document order would give "ba". Attributes in the XML use single
// quotes because the XML is itself inside double-quoted script strings. The text must end with a
// semicolon, since the case follows directly after it.
constexpr std::u16string_view kSetup =
    u"function parse(t) { return new DOMParser().parseFromString(t, 'text/xml') }"
    u" function sheet(body, output) { return parse(\"<xsl:stylesheet version='1.0' "
    u"xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:output method='\" + (output || 'xml') + \"'/>\" + body +"
    u" '</xsl:stylesheet>') }"
    u" var source = parse(\"<list><item n='2'>b</item><item n='1'>a</item></list>\");"
    u" var sorted = \"<xsl:template match='/'><out><xsl:for-each select='//item'><xsl:sort select='@n'/>"
    u"<i><xsl:value-of select='.'/></i></xsl:for-each></out></xsl:template>\";";

/// Each case runs on a fresh page; the answer is the script's value, or the message and code of what it threw.
class XsltProcessorTest : public PageTest {
 protected:
  // Setup and case go through a single eval, so the case sees parse, sheet, source and sorted, and
  // its last expression is the answer. Entities such as &lt; in a case reach the XML parser
  // untouched, because HTML does not decode them inside a script element. The empty host element
  // is there for cases that insert a fragment.
  std::string Run(std::u16string_view script) {
    LoadHtml("<body><div id=host></div><p id=t>-</p><script id=s type='text/x-case'>" + ToUtf8(kSetup) +
             ToUtf8(script) +
             "</script><script>"
             "var answer; try { answer = String(eval(document.getElementById('s').text)) }"
             "catch (e) { answer = String(e.message).split(':')[0] + ' ' + e.code }"
             "document.getElementById('t').firstChild.data = answer;</script>");
    Settle();
    return ToUtf8(ById("t").GetTextContent());
  }
};

TEST_F(XsltProcessorTest, TransformsIntoDocumentsAndFragmentsByTheOutputMethod) {
  // With the text method the output is wrapped in an element named result, so that the document
  // has a root to hold it. That case passes an element as the source, and the template for "/"
  // still runs and counts both items. Appending a fragment moves its children, which leaves host
  // with 2 and f with 0. The html method gives HTML elements, whose tagName reads in capitals,
  // while the xml one keeps "out" as written.
  const ScriptCase cases[] = {
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(sorted)); var d = p.transformToDocument(source);"
       u" [d.documentElement.nodeName, d.documentElement.childNodes.length, d.documentElement.textContent]",
       "out,2,ab"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:template match='/'>n=<xsl:value-of "
       u"select='count(//item)'/> &lt;</xsl:template>\", 'text'));"
       u" var d = p.transformToDocument(source.documentElement); [d.documentElement.nodeName, "
       u"d.documentElement.firstChild.data]",
       "result,n=2 <"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:template match='/'><p>x<b>y</b></p><p>z</p>"
       u"</xsl:template>\", 'html')); var f = p.transformToFragment(source, document);"
       u" var host = document.getElementById('host'); host.appendChild(f);"
       u" [host.childNodes.length, host.firstChild.tagName, host.textContent, f.childNodes.length]",
       "2,P,xyz,0"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:template match='/'><html><head><title>T"
       u"</title></head><body><p>x</p></body></html></xsl:template>\", 'html')); var d = p.transformToDocument(source);"
       u" [d.title, d.body.firstChild.tagName, d.documentElement.nodeName]",
       "T,P,HTML"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(sorted)); var f = p.transformToFragment(source, "
       u"document);"
       u" [f.nodeType, f.firstChild.nodeName, f.firstChild.lastChild.textContent]",
       "11,out,b"},
      // A tree that XML syntax could not write as a document still makes one.
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:template match='/'>only text</xsl:template>\"));"
       u" var d = p.transformToDocument(source); [d.documentElement === null, d.childNodes.length, d.firstChild.data]",
       "true,1,only text"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:template match='/'><r/>after</xsl:template>\"));"
       u" var d = p.transformToDocument(source); [d.documentElement.nodeName, d.childNodes.length, d.lastChild.data]",
       "r,2,after"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(XsltProcessorTest, ParametersAreKeptByNameAndReachTheStylesheet) {
  // A null namespace and an empty one name the same parameter, so the 5 stored under '' is found
  // by both, while 'urn:x' finds nothing: ",5,5,". Setting a parameter to null leaves the
  // stylesheet's own default in force, hence "me default". A node arrives as a node-set that paths
  // can start from: the root has 2 children and the second has n=1, which gives "2:1".
  const ScriptCase cases[] = {
      {u"var p = new XSLTProcessor(); var before = p.getParameter(null, 'a'); p.setParameter('', 'a', 5);"
       u" [before, p.getParameter(null, 'a'), p.getParameter('', 'a'), p.getParameter('urn:x', 'a')]",
       ",5,5,"},
      {u"var p = new XSLTProcessor(); p.setParameter(null, 'a', 1); p.removeParameter(null, 'a'); p.setParameter(null,"
       u" 'b', 2); p.clearParameters(); [p.getParameter(null, 'a'), p.getParameter(null, 'b')]",
       ","},
      {u"new XSLTProcessor().setParameter(null, 'a:b', 1)", "INVALID_CHARACTER_ERR 5"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:param name='who' select=\\\"'nobody'\\\"/>"
       u"<xsl:param name='gone' select=\\\"'default'\\\"/><xsl:template match='/'><o><xsl:value-of "
       u"select='concat($who, \\\" \\\", $gone)'/></o></xsl:template>\"));"
       u" p.setParameter(null, 'who', 'me'); p.setParameter(null, 'gone', null);"
       u" p.transformToDocument(source).documentElement.textContent",
       "me default"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:param name='n'/><xsl:template match='/'><o>"
       u"<xsl:value-of select='count($n/*)'/>:<xsl:value-of select='$n/*[2]/@n'/></o></xsl:template>\"));"
       u" p.setParameter(null, 'n', source.documentElement); p.transformToDocument(source).documentElement.textContent",
       "2:1"},
      // A parameter in a namespace binds only the xsl:param of that expanded name; numbers and booleans stay what
      // they are, so false is not the true string "false".
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:param xmlns:q='urn:q' name='q:who' "
       u"select=\\\"'nobody'\\\"/><xsl:param name='who' select=\\\"'plain'\\\"/><xsl:param name='flag'/>"
       u"<xsl:param name='n'/><xsl:template xmlns:q='urn:q' match='/'><o><xsl:value-of "
       u"select=\\\"concat($q:who, ',', $who, ',', boolean($flag), ',', $n + 1)\\\"/></o></xsl:template>\"));"
       u" p.setParameter('urn:q', 'who', 'ns'); p.setParameter(null, 'flag', false); p.setParameter(null, 'n', 2);"
       u" p.transformToDocument(source).documentElement.textContent",
       "ns,plain,false,3"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(XsltProcessorTest, RefusesWhatItCannotDo) {
  // A bad expression is caught at the import, with code 4, and not first at the transform. The
  // template that calls itself without end must be stopped with an error, code 5, rather than
  // exhaust the stack. After reset() the processor answers as one that never had a stylesheet,
  // code 3. The owner passed to transformToFragment has to be a document, so the body is refused.
  const ScriptCase cases[] = {
      {u"new XSLTProcessor().transformToDocument(source)", "RESOURCE_UNAVAILABLE_ERR 3"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(sorted)); p.transformToFragment(source,"
       u" document.body)",
       "WRONG_ARGUMENTS_ERR 6"},
      {u"new XSLTProcessor().importStylesheet(sheet(\"<xsl:template match='/'><xsl:value-of "
       u"select='1 +'/></xsl:template>\"))",
       "XSLT_PARSING_FAILED_ERR 4"},
      {u"new XSLTProcessor().importStylesheet(source.createTextNode('x'))", "NOT_SUPPORTED_ERR 9"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:template match='/'><xsl:call-template "
       u"name='r'/></xsl:template><xsl:template name='r'><xsl:call-template name='r'/></xsl:template>\"));"
       u" p.transformToDocument(source)",
       "XSLT_PROCESSING_FAILED_ERR 5"},
      {u"var p = new XSLTProcessor(); p.importStylesheet(sheet(sorted)); p.reset(); p.transformToDocument(source)",
       "RESOURCE_UNAVAILABLE_ERR 3"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(XsltProcessorTest, LoadsWhatTheStylesheetIncludesAndTheDocumentsItReads) {
  // Both files must be in place before Run(), which imports and transforms while the page loads.
  // The included template is what puts the brackets around an item; without it the built-in rules
  // would copy the bare text, "ba".
  AddFile("parts.xsl",
          "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
          "<xsl:template match='item'>[<xsl:value-of select='.'/>]</xsl:template></xsl:stylesheet>");
  AddFile("extra.xml", "<extra>more</extra>");
  // The items come out as b and then a because apply-templates has no sort here and keeps document
  // order. document() contributes the text of the root of extra.xml, and both relative names are
  // resolved although the stylesheet was parsed from a string.
  EXPECT_EQ(Run(u"var p = new XSLTProcessor(); p.importStylesheet(sheet(\"<xsl:include href='parts.xsl'/>"
                u"<xsl:template match='/'><o><xsl:apply-templates select='//item'/><xsl:value-of "
                u"select=\\\"document('extra.xml')\\\"/></o></xsl:template>\"));"
                u" p.transformToDocument(source).documentElement.textContent"),
            "[b][a]more");
}

}  // namespace
}  // namespace torvi
