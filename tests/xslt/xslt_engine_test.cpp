/*
 * These tests compile small stylesheets held in strings, run them over small source texts and
 * compare the serialized result, or the error message, with a literal. The fixture is also the
 * loader that it hands to the engine, so imports, includes and document() calls are answered from
 * a map that a test fills beforehand. A plain case takes a new engine through compiling, creating
 * a serializer from the output settings that compiling found, and transforming. Tests about reuse,
 * slices, status codes or extreme nesting drive the engine step by step themselves. The tests at
 * the end send events straight to a serializer, with no stylesheet at all.
 */
#include "xslt/engine/xslt_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "document/parsed_document_test.h"
#include "document/tree/logical_tree_accessor.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// A case of a table: the text a test puts in, and what the transformation gives for it.
struct TextAndResult {
  // Depending on the table this is an XPath expression, the body of a template or a top-level
  // declaration; the loop below each table wraps it in the rest of the stylesheet. It is a view,
  // so it has to point at text that outlives the table, as the string literals here do.
  std::string_view text;
  // Usually the complete expected string. RefusesInstructionsWithChildrenTheyCannotHave reads it
  // differently: there a value without "error: " in front is only a part to be found somewhere in
  // the message.
  std::string_view result;
};

// Only the start tag, so whoever uses it must append the closing tag as well. Version 1.0 matters:
// unknown elements and attributes that are errors here are tolerated under a later version, and
// tests that need another version or more namespaces write their own start tag. Attributes stand
// in single quotes, which leaves double quotes for expressions that contain string literals.
constexpr std::string_view kXslStart =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";

/// Serves stylesheets and documents from memory, by the last segment of their address.
class XsltEngineTest : public ParsedDocumentTest, public XsltDocumentLoader {
 protected:
  // Gives null for a name that files_ does not hold. The resource kind is ignored, so a stylesheet
  // and a document of the same name would get the same text. Each successful call parses the text
  // again and returns a new tree, which the fixture owns, not the engine.
  XmlTreeAccessor* LoadTree(XsltResource, const Url& url) override {
    const std::string address = ToUtf8(url.UniName());
    // An address is noted before the lookup, so one that is not found appears in loaded_ too.
    // Because repeats are dropped, the list shows which addresses were asked for and in what
    // order, but not how often.
    if (std::find(loaded_.begin(), loaded_.end(), address) == loaded_.end()) loaded_.push_back(address);
    const auto found = files_.find(address.substr(address.rfind('/') + 1));
    return found == files_.end() ? nullptr : Tree(found->second);
  }

  // Parses the text as XML and returns a tree that the fixture keeps until the test ends, so
  // callers may pass it on without owning it. Both vectors hold unique_ptr, so a later call that
  // makes them grow moves the pointers but not the objects, and trees returned earlier stay valid.
  XmlTreeAccessor* Tree(std::string_view text) {
    documents_.push_back(Parse(FromUtf8(text), WideView::npos, DocumentSyntax::Xml));
    std::unique_ptr<LogicalTreeAccessor> tree;
    XmlTreeNode start{};
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one. After a failure here the method goes on and returns whatever the accessor
    // call left in the pointer.
    EXPECT_EQ(documents_.back()->CreateTreeAccessor(nullptr, nullptr, nullptr, tree, start), STATUS_OK);
    trees_.push_back(std::move(tree));
    return trees_.back().get();
  }

  /// The result of a style sheet whose one template writes `body` at the root of `source`, with the output that the
  /// attributes `output` declare.
  std::string TransformAtRoot(std::string_view output, std::string_view body, std::string_view source = "<r/>") {
    // The first argument lands inside the xsl:output tag, so it must be attributes such as
    // "method='text'" and not an element. With omit-xml-declaration='yes' the results are the bare
    // elements and a line break at the end; with method='text' no line break is added.
    return Transform(std::string(kXslStart) + "<xsl:output " + std::string(output) + "/><xsl:template match='/'>" +
                         std::string(body) + "</xsl:template></xsl:stylesheet>",
                     source);
  }

  /// The result over `source` of a text-output style sheet that opens with `start`, declares `top` and writes `root`
  /// at the root.
  std::string TransformText(std::string_view start, std::string_view top, std::string_view root = "ok",
                            std::string_view source = "<r/>") {
    // The declarations follow the start tag directly, ahead of xsl:output and the template, so
    // that an xsl:import among them can still be the first top-level element. With the default
    // root template a stylesheet that compiles and runs gives "ok", which is how the tables of
    // declarations say that something is accepted.
    return Transform(std::string(start) + std::string(top) + "<xsl:output method='text'/><xsl:template match='/'>" +
                         std::string(root) + "</xsl:template></xsl:stylesheet>",
                     source);
  }

  /// The serialized result, or "error: " and the reason.
  std::string Transform(std::string_view stylesheet, std::string_view source) {
    // A new engine for each call, so nothing compiled or indexed carries over from one call to the
    // next. A test may therefore change files_ and transform the same stylesheet text again to see
    // the new file used.
    XsltEngine engine(*this);
    const Url base = UrlApi::GetRelativeUrlNarrow(Url(), "http://example.test/main.xsl");
    if (IsError(engine.Compile(*Tree(stylesheet), base))) return "error: " + ToUtf8(engine.error());
    // The serializer has to be made after Compile, because the output settings come from the
    // xsl:output elements of the stylesheet. If the transformation then fails, what was already
    // written is dropped and only the message is returned, so a test cannot mistake a partial
    // result for success.
    XsltSerializer serializer(engine.output());
    if (IsError(engine.Transform(*Tree(source), base, {}, serializer))) return "error: " + ToUtf8(engine.error());
    return ToUtf8(serializer.result());
  }

  // Keyed by bare file name, with the complete text of the stylesheet or document as the value. It
  // must be filled before the transformation that needs it; a name that is missing makes LoadTree
  // return null.
  std::map<std::string, std::string> files_;
  /// The addresses asked for, each once, in order.
  std::vector<std::string> loaded_;
  // Declared before trees_ on purpose or not, the order counts: members are destroyed in reverse,
  // so the accessors go first and the documents that they were created from go last.
  std::vector<std::unique_ptr<LogicalDocument>> documents_;
  std::vector<std::unique_ptr<LogicalTreeAccessor>> trees_;
};

// The items sort by number in descending order, 10, 2, 1, and the note has no id, which is NaN and
// so comes last. Each item writes its name, then "low" through xsl:apply-imports; the note has a
// template only in low.xsl. The key comes from the included file and finds "b" for id 2. White
// space directly in the list is stripped, which leaves three items and one note, hence 4.
TEST_F(XsltEngineTest, RanksImportsBelowTheImporterAndIncludesBesideIt) {
  files_["low.xsl"] = std::string(kXslStart) +
                      "<xsl:template match='item'>low</xsl:template>"
                      "<xsl:template match='note'>[<xsl:value-of select='.'/>]</xsl:template></xsl:stylesheet>";
  files_["same.xsl"] = std::string(kXslStart) + "<xsl:key name='k' match='item' use='@id'/></xsl:stylesheet>";
  const std::string stylesheet = std::string(kXslStart) +
                                 "<xsl:import href='low.xsl'/><xsl:include href='same.xsl'/>"
                                 "<xsl:output method='text'/><xsl:strip-space elements='list'/>"
                                 "<xsl:template match='list'>"
                                 "<xsl:apply-templates><xsl:sort select='@id' data-type='number' "
                                 "order='descending'/></xsl:apply-templates>"
                                 "|<xsl:value-of select=\"key('k', '2')/@name\"/>|<xsl:value-of "
                                 "select='count(node())'/></xsl:template>"
                                 "<xsl:template match='item'><xsl:value-of select='@name'/>"
                                 "<xsl:apply-imports/>,</xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet,
                      "<list> <item id='2' name='b'/> <item id='10' name='c'/> <note>n</note> "
                      "<item id='1' name='a'/> </list>"),
            "clow,blow,alow,[n]|b|4");
}

// A text is judged white space as a whole: adjacent texts are one, and so are those of a stylesheet around its
// comments and processing instructions.
TEST_F(XsltEngineTest, StripsOnlyTextsThatAreWhiteSpaceAsAWhole) {
  // In the stylesheet the comment does not divide the text, so two spaces and "z" form one text
  // that is kept whole, while the spaces around the processing instruction are together still
  // white space and vanish. In the source, the space before the CDATA section belongs to " x" and
  // stays. Element b holds two separate white-space texts around a comment; both go, so the count
  // is 0.
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:strip-space elements='*'/><xsl:template match='/'>"
      "<xsl:value-of select='1'/>  <!-- c -->z<xsl:value-of select='2'/> <?p?> <xsl:value-of select='3'/>"
      "[<xsl:value-of select='/r/a'/>][<xsl:value-of select='count(/r/b/text())'/>]</xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r><a> <![CDATA[x]]></a><b> <!-- c --> </b></r>"), "1  z23[ x][0]");
}

// The outer template gets p = 1 and calls the inner one without parameters. The inner must then
// fall back to its default, and after the call the outer must still read 1. If parameters leaked
// through calls, the result would be "1:1".
TEST_F(XsltEngineTest, PassesParametersToEachCallAlone) {
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/>"
      "<xsl:template match='/'><xsl:call-template name='outer'><xsl:with-param name='p' select='1'/>"
      "</xsl:call-template></xsl:template>"
      "<xsl:template name='outer'><xsl:param name='p'/><xsl:call-template name='inner'/>:<xsl:value-of "
      "select='$p'/></xsl:template>"
      "<xsl:template name='inner'><xsl:param name='p' select=\"'default'\"/><xsl:value-of select='$p'/>"
      "</xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r/>"), "default:1");
  // A call made while a parameter's content is built neither sees the parameters already given nor takes them away.
  const std::string nested =
      std::string(kXslStart) +
      "<xsl:output method='text'/>"
      "<xsl:template match='/'><xsl:call-template name='show'><xsl:with-param name='a' select=\"'A'\"/>"
      "<xsl:with-param name='b'><xsl:call-template name='inner'/></xsl:with-param>"
      "<xsl:with-param name='c' select=\"'C'\"/></xsl:call-template></xsl:template>"
      "<xsl:template name='inner'><xsl:param name='a' select=\"'none'\"/>(<xsl:value-of select='$a'/>)"
      "</xsl:template><xsl:template name='show'><xsl:param name='a'/><xsl:param name='b'/><xsl:param name='c'/>"
      "<xsl:value-of select='concat($a, $b, $c)'/></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(nested, "<r/>"), "A(none)C");
}

TEST_F(XsltEngineTest, ScopesVariablesByWhereTheyAreDeclared) {
  struct Case {
    std::string body;
    std::string expected;
  };
  // Each body is placed after xsl:output in a text stylesheet and run over three i elements with
  // the values 1, 2 and 3. In the recursive case the value is written after the inner call
  // returns, so the deepest call writes first and 3, 2, 1, 0 come out as "0123"; a frame that
  // overwrote its caller's variable would repeat a digit.
  const Case cases[] = {
      // A local bound inside xsl:if is gone after it, and the global of the same name shows again.
      {"<xsl:variable name='v' select=\"'global'\"/><xsl:template match='/'><xsl:if test='true()'>"
       "<xsl:variable name='v' select=\"'local'\"/><xsl:value-of select='$v'/></xsl:if>,<xsl:value-of "
       "select='$v'/></xsl:template>",
       "local,global"},
      // A variable of a for-each body is bound anew for each node; an outer one is seen inside.
      {"<xsl:template match='/'><xsl:variable name='o' select=\"'-'\"/><xsl:for-each select='r/i'>"
       "<xsl:variable name='x' select='concat(., $o)'/><xsl:value-of select='$x'/></xsl:for-each></xsl:template>",
       "1-2-3-"},
      // A recursive template sees its own parameter, not its caller's.
      {"<xsl:template match='/'><xsl:call-template name='count'><xsl:with-param name='n' select='3'/>"
       "</xsl:call-template></xsl:template><xsl:template name='count'><xsl:param name='n'/>"
       "<xsl:variable name='here' select='$n'/><xsl:if test='$n &gt; 0'><xsl:call-template name='count'>"
       "<xsl:with-param name='n' select='$n - 1'/></xsl:call-template></xsl:if><xsl:value-of select='$here'/>"
       "</xsl:template>",
       "0123"},
      // A global is computed when it is first read, so one that nothing reads cannot fail the transformation.
      {"<xsl:variable name='unused' select='$nowhere'/><xsl:variable name='late' select='$early + 1'/>"
       "<xsl:variable name='early' select='1'/><xsl:template match='/'><xsl:value-of select='$late'/>"
       "</xsl:template>",
       "2"},
      // A local is seen from where it is bound on, inside what follows it too, and not before.
      {"<xsl:variable name='v' select=\"'global'\"/><xsl:template match='/'><xsl:value-of select='$v'/>"
       "<xsl:variable name='v' select=\"'local'\"/><xsl:if test='1'><xsl:value-of select='$v'/></xsl:if>"
       "</xsl:template>",
       "globallocal"},
      // A variable inside a global's content is the content's own.
      {"<xsl:variable name='g'><xsl:variable name='in' select=\"'ok'\"/><xsl:value-of select='$in'/>"
       "</xsl:variable><xsl:template match='/'><xsl:value-of select='$g'/></xsl:template>",
       "ok"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(Transform(std::string(kXslStart) + "<xsl:output method='text'/>" + each.body + "</xsl:stylesheet>",
                        "<r><i>1</i><i>2</i><i>3</i></r>"),
              each.expected)
        << each.body;
  }
}

// c.xsl is imported after a.xsl and so ranks above it, which is why its template wins and writes
// "c"; its xsl:apply-imports then finds nothing, and the built-in rule writes the text "1". In
// mode m the search stays in mode m, where none of the imported files has a template, so the
// built-in rule answers again and gives "m1".
TEST_F(XsltEngineTest, AppliesImportsOfTheTemplatesOwnDocumentOnly) {
  files_["a.xsl"] = std::string(kXslStart) +
                    "<xsl:import href='b.xsl'/><xsl:template match='i'>a<xsl:apply-imports/>"
                    "</xsl:template></xsl:stylesheet>";
  files_["b.xsl"] = std::string(kXslStart) + "<xsl:template match='i'>b</xsl:template></xsl:stylesheet>";
  files_["c.xsl"] = std::string(kXslStart) +
                    "<xsl:template match='i'>c<xsl:apply-imports/></xsl:template>"
                    "</xsl:stylesheet>";
  // c's template is the one chosen; a.xsl and b.xsl are not imported by c.xsl, so only the built-in rule is left.
  const std::string stylesheet = std::string(kXslStart) +
                                 "<xsl:import href='a.xsl'/><xsl:import href='c.xsl'/><xsl:output method='text'/>"
                                 "<xsl:template match='r'><xsl:apply-templates/>|<xsl:apply-templates mode='m'/>"
                                 "</xsl:template><xsl:template match='i' mode='m'>m<xsl:apply-imports/>"
                                 "</xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r><i>1</i></r>"), "c1|m1");
  // With the template of c.xsl gone, that of a.xsl is chosen, and its own import b.xsl is found:
  // "ab". The mode m part does not change.
  files_["c.xsl"] = std::string(kXslStart) + "</xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r><i>1</i></r>"), "ab|m1");
}

// The built-in rule leads from the root to i, whose template writes "a" and calls "n". Calling a
// named template does not end the current template rule, so xsl:apply-imports inside "n" still
// works on i and reaches b.xsl, which gives "anb".
TEST_F(XsltEngineTest, AppliesImportsForTheTemplateThatHoldsTheInstruction) {
  files_["b.xsl"] = std::string(kXslStart) + "<xsl:template match='i'>b</xsl:template></xsl:stylesheet>";
  // A named template applies the imports of its own document in the default mode.
  const std::string named = std::string(kXslStart) +
                            "<xsl:import href='b.xsl'/><xsl:output method='text'/>"
                            "<xsl:template match='i'>a<xsl:call-template name='n'/></xsl:template>"
                            "<xsl:template name='n'>n<xsl:apply-imports/></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(named, "<i/>"), "anb");
  // The content of a global variable is built while no template is current, so there is no rule
  // whose imports could be meant. The template has to read $v for this to show, since a global
  // that nothing reads is not computed.
  const std::string outside = std::string(kXslStart) +
                              "<xsl:variable name='v'><xsl:apply-imports/></xsl:variable>"
                              "<xsl:template match='/'><xsl:value-of select='$v'/></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(outside, "<i/>"), "error: xsl:apply-imports instantiated outside xsl:template");
}

TEST_F(XsltEngineTest, ExpandsAttributeSetsWhereTheyAreUsed) {
  // The two sets named "s" are merged into one, so the element gets both a and b. The string stops
  // before any template and has no closing tag; each use below adds both.
  const std::string sets = std::string(kXslStart) +
                           "<xsl:output omit-xml-declaration='yes'/>"
                           "<xsl:attribute-set name='s'><xsl:attribute name='a'>1</xsl:attribute></xsl:attribute-set>"
                           "<xsl:attribute-set name='s'><xsl:attribute name='b'>2</xsl:attribute></xsl:attribute-set>"
                           "<xsl:attribute-set name='loop' use-attribute-sets='loop'/>";
  EXPECT_EQ(Transform(sets + "<xsl:template match='/'><e xsl:use-attribute-sets='s'/></xsl:template></xsl:stylesheet>",
                      "<r/>"),
            "<e a=\"1\" b=\"2\"/>\n");
  // A set that uses itself compiles; only a transformation that uses it fails.
  EXPECT_EQ(Transform(sets + "<xsl:template match='/'><e/></xsl:template><xsl:template match='x'>"
                             "<e xsl:use-attribute-sets='loop'/></xsl:template></xsl:stylesheet>",
                      "<r/>"),
            "<e/>\n");
  // The same "loop" set that compiles without complaint in the case above now fails, because the
  // template that runs uses it. The circle is noticed when the set is expanded, and the run ends
  // with a message instead of going round for ever.
  EXPECT_EQ(Transform(sets + "<xsl:template match='/'><e xsl:use-attribute-sets='loop'/></xsl:template>"
                             "</xsl:stylesheet>",
                      "<r/>"),
            "error: recursively used attribute-set");
  // The list is of names, each in a declared namespace or none.
  for (const auto& [used, error] : {std::pair{"s 1s", "invalid QName in attribute value: \"1s\""},
                                    std::pair{"s p:s", "undeclared prefix in attribute value: \"p:s\""}}) {
    EXPECT_EQ(Transform(sets + "<xsl:template match='/'><e xsl:use-attribute-sets='" + used +
                            "'/></xsl:template></xsl:stylesheet>",
                        "<r/>"),
              std::string("error: ") + error)
        << used;
  }
}

// Value 1 is held by x through @a and by y through @b, so it counts 2, both in the global variable
// and in the template. Value 2 finds y through @a and z through @b. The address '' means the
// stylesheet itself; files_ is empty here, so it cannot come from LoadTree. Key "d" then indexes
// the stylesheet's one template that matches "/", hence the final 1.
TEST_F(XsltEngineTest, FindsNodesByEveryKeyOfANameInEachDocument) {
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:key name='k' match='i' use='@a'/><xsl:key name='k' match='i[@b]' use='@b'/>"
      "<xsl:key name='d' match='xsl:template' use='@match'/>"
      "<xsl:variable name='early' select=\"count(key('k', '1'))\"/>"
      "<xsl:template match='/'><xsl:value-of select=\"$early\"/>,<xsl:value-of select=\"count(key('k', '1'))\"/>,"
      "<xsl:for-each select=\"key('k', '2')\"><xsl:value-of select='.'/></xsl:for-each>,"
      "<xsl:for-each select=\"document('')\"><xsl:value-of select=\"count(key('d', '/'))\"/></xsl:for-each>"
      "</xsl:template></xsl:stylesheet>";
  // A node that both keys of one name match is found by either value.
  EXPECT_EQ(Transform(stylesheet, "<r><i a='1'>x</i><i a='2' b='1'>y</i><i a='3' b='2'>z</i></r>"), "2,2,yz,1");
}

// The nodes of a key value come in document order and each once, however many values or declarations give a node,
// whether the key is indexed before the first template or by a global variable before that; a predicate on them
// and a step to their attributes keep that order.
TEST_F(XsltEngineTest, KeyValuesAndTheirFiltersAndAttributesStayInDocumentOrder) {
  // The field "select" chooses the nodes, and "each" is the expression evaluated at every one of
  // them: "@n" for elements, "." where the nodes are attributes already. A position of 2.5 equals
  // no node's position, so that predicate leaves nothing.
  const struct {
    const char* select;
    const char* each;
    const char* result;
  } cases[] = {
      {"key('k', 'x')", "@n", "1234"},      {"key('k', //t)", "@n", "1234"},
      {"key('k', 'y')", "@n", "23"},        {"key('k', 'x')[1]", "@n", "1"},
      {"key('k', 'x')[last()]", "@n", "4"}, {"key('k', 'x')[position() &lt; 3]", "@n", "12"},
      {"key('k', 'x')[2.5]", "@n", ""},     {"key('k', 'x')[@n &gt; 2][1]", "@n", "3"},
      {"key('k', 'x')/@n", ".", "1234"},    {"//@n", ".", "12534"},
  };
  // Value x belongs to item 1 twice through its two t children, to items 2 and 4 through @b and to
  // item 3 through t, which must give 1234 without a repeat. Item 5 has neither t nor b, so no key
  // finds it; it shows only in "//@n", where it comes right after 2 because it stands inside it:
  // 12534.
  const std::string source =
      "<r><i n='1'><t>x</t><t>x</t></i><i n='2' b='x'><t>y</t><i n='5'/></i><i n='3'><t>x</t><t>y</t></i>"
      "<i n='4' b='x'/></r>";
  const std::string keys =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:key name='k' match='i' use='t'/><xsl:key name='k' match='i[@b]' use='@b'/>";
  for (const auto& each : cases) {
    // Both variants share this tail, which closes the xsl:for-each that each of them opens. The
    // late variant evaluates the selection in the template, the early one while a global variable
    // is computed, so the key index may be built at two different moments.
    const std::string loop = std::string("<xsl:value-of select='") + each.each + "'/></xsl:for-each>";
    const std::string late = keys + "<xsl:template match='/'><xsl:for-each select=\"" + each.select + "\">" + loop +
                             "</xsl:template></xsl:stylesheet>";
    const std::string early = keys + "<xsl:variable name='v' select=\"" + each.select +
                              "\"/><xsl:template match='/'><xsl:for-each select='$v'>" + loop +
                              "</xsl:template></xsl:stylesheet>";
    EXPECT_EQ(Transform(late, source), each.result) << each.select;
    EXPECT_EQ(Transform(early, source), each.result) << each.select << " in a global variable";
  }
}

// A compiled stylesheet runs again over other sources with other parameters, also after a run that it gave up or
// that failed: nothing that one run computed, indexed or built is seen by the next.
TEST_F(XsltEngineTest, OneCompiledStylesheetRunsAgainAndAgain) {
  // The run reads this through document(), so a loaded document is part of what has to work again
  // in every later run of the same engine.
  files_["extra.xml"] = "<e>from elsewhere</e>";
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:param name='p' select=\"'none'\"/><xsl:key name='k' match='i' use='@a'/>"
      "<xsl:variable name='count' select='count(//i)'/><xsl:variable name='tree'><b><xsl:value-of select='$p'/></b>"
      "</xsl:variable><xsl:template match='/'><xsl:if test=\"$p = 'fail'\"><xsl:message terminate='yes'>stop"
      "</xsl:message></xsl:if><xsl:value-of select=\"concat($p, ',', $count, ',', count(key('k', '1')), ',',"
      " $tree, ',', document('extra.xml'), ',', generate-id(/*) = generate-id(/*))\"/></xsl:template>"
      "</xsl:stylesheet>";
  const Url base = UrlApi::GetRelativeUrlNarrow(Url(), "http://example.test/main.xsl");
  // One engine is compiled once and shared by all runs below. The lambda gives each run its own
  // source tree, parameter list and serializer, so anything that carried over could only come from
  // the engine.
  XsltEngine engine(*this);
  ASSERT_EQ(engine.Compile(*Tree(stylesheet), base), STATUS_OK);
  const auto run = [&](std::string_view source, std::string_view parameter) {
    std::vector<XsltParameter> parameters;
    // An empty string stands for "no parameter given", which makes the stylesheet use its own
    // default, 'none'.
    if (!parameter.empty()) parameters.push_back({{u"", u"p"}, XPathValue::String(FromUtf8(parameter))});
    XsltSerializer serializer(engine.output());
    if (IsError(engine.Transform(*Tree(source), base, parameters, serializer)))
      return "error: " + ToUtf8(engine.error());
    return ToUtf8(serializer.result());
  };
  EXPECT_EQ(run("<r><i a='1'/><i a='1'/></r>", "first"), "first,2,2,first,from elsewhere,true");
  // Every number differs from the first run: three items in place of two, and one item with key
  // value 1 in place of two. An old count, key index, parameter or result tree kept from the first
  // run would show at once in its own field.
  EXPECT_EQ(run("<r><i a='1'/><i a='2'/><i a='2'/></r>", ""), "none,3,1,none,from elsewhere,true");
  EXPECT_THAT(run("<r/>", "fail"), testing::StartsWith("error: "));
  // A run that is given up halfway leaves nothing behind either.
  XsltSerializer abandoned(engine.output());
  // Begin alone, with no Continue after it, leaves the transformation open. The next run calls
  // Transform on the same engine without any explicit cancelling, and it must start from nothing.
  // The abandoned serializer stays in scope until the end of the test, past that next run.
  ASSERT_EQ(engine.Begin(*Tree("<r><i a='1'/></r>"), base, {}, abandoned), STATUS_OK);
  EXPECT_EQ(run("<r><i a='1'/></r>", "last"), "last,1,1,last,from elsewhere,true");
}

// A bar inside a string or a predicate must not split the pattern. The attribute a is 'x|y', so
// "i[@a='x|y']" matches, while the third pattern does not match i and leaves only k. Errors quote
// a single alternative: "k|i[" complains of "i[", but in "i]|k" the stray bracket keeps the bar
// from splitting, and the whole text is quoted.
TEST_F(XsltEngineTest, SplitsAPatternIntoItsAlternativesAtTopLevelBarsOnly) {
  struct Case {
    std::string_view pattern;
    std::string_view result;
  };
  // An empty alternative before a "|" is the empty pattern, which matches the root; nothing after the last "|" is
  // no alternative at all.
  constexpr Case kCases[] = {
      {"i|k", "[i][k]"},
      {"i[@a='x|y']|k", "[i][k]"},
      {"i[@a='x' or (@a='y')]|k", "[k]"},
      {"k|", "[k]"},
      {"k | ", "[k]"},
      {"|k", "[]"},
      {"", "error: empty pattern: \"\""},
      {" ", "error: empty pattern: \" \""},
      {"i]|k", "error: invalid pattern: \"i]|k\""},
      {"k|i[", "error: invalid pattern: \"i[\""},
  };
  for (const Case& each : kCases) {
    // The built-in rule walks from the root through r to i, j and k, and a match writes the node's
    // name in brackets. For "|k" the root itself matches, has no name and gives "[]"; the template
    // does not go on to the children, so k is not reached.
    const std::string stylesheet = std::string(kXslStart) + "<xsl:output method='text'/><xsl:template match=\"" +
                                   std::string(each.pattern) + "\">[<xsl:value-of select='name()'/>]</xsl:template>" +
                                   "</xsl:stylesheet>";
    EXPECT_EQ(Transform(stylesheet, "<r><i a='x|y'/><j/><k/></r>"), each.result) << each.pattern;
  }
}

// Each call also opens an x element, so unfinished output piles up together with the frames. The
// text of the message is part of the test: a fixed limit on call depth would stop the run with
// some other reason.
TEST_F(XsltEngineTest, EndlessRecursionFailsCleanly) {
  const std::string stylesheet = std::string(kXslStart) +
                                 "<xsl:template match='/'><xsl:call-template name='loop'/></xsl:template>"
                                 "<xsl:template name='loop'><x><xsl:call-template name='loop'/></x>"
                                 "</xsl:template></xsl:stylesheet>";
  // Calls take memory and no native stack: the transformation runs until the allocator refuses a frame.
  EXPECT_EQ(Transform(stylesheet, "<r/>"), "error: out of memory");
}

TEST_F(XsltEngineTest, RunsInSlicesWithTheSameResult) {
  // 50,000 nodes sorted, each through a template: the run stops after each slice of instructions and goes on where
  // it stopped.
  std::string source = "<list>";
  // 7919 shares no factor with 50,000, so i * 7919 modulo 50,000 takes each value from 0 to 49,999
  // exactly once, in scrambled order. Since every key is unique, the sorted order is fully
  // determined and the expected output can be written down.
  for (int i = 0; i < 50'000; ++i) source += "<i k='" + std::to_string((i * 7919) % 50'000) + "'/>";
  source += "</list>";
  const std::string stylesheet = std::string(kXslStart) +
                                 "<xsl:output method='text'/><xsl:template match='/'><xsl:apply-templates "
                                 "select='list/i'><xsl:sort select='@k' data-type='number' order='descending'/>"
                                 "</xsl:apply-templates></xsl:template><xsl:template match='i'>"
                                 "<xsl:if test='position() mod 10000 = 1'><xsl:value-of select='@k'/>,</xsl:if>"
                                 "</xsl:template></xsl:stylesheet>";
  const Url base = UrlApi::GetRelativeUrlNarrow(Url(), "http://example.test/main.xsl");
  XsltEngine engine(*this);
  ASSERT_EQ(engine.Compile(*Tree(stylesheet), base), STATUS_OK);
  XsltSerializer serializer(engine.output());
  ASSERT_EQ(engine.Begin(*Tree(source), base, {}, serializer), STATUS_OK);
  int slices = 0;
  int before_output = 0;
  // Counts the slices, and among them those after which nothing has been written yet. The
  // difference between the two is the part of the run in which templates write, so the three
  // checks below can tell the sort from the output.
  for (bool finished = false; !finished; ++slices) {
    // ASSERT leaves the test at the first failing slice; with EXPECT the loop would go on, as
    // "finished" might not become true after an error.
    ASSERT_EQ(engine.Continue(10'000, finished), STATUS_OK);
    if (serializer.result().empty()) ++before_output;
  }
  EXPECT_GT(slices, 10);
  // The first node is written as soon as the sort ends; reading the keys alone took several slices.
  EXPECT_GE(before_output, 4);
  // What the sort costs the slice is large but bounded, so the templates still run in slices of their own.
  EXPECT_GT(slices - before_output, 5);
  EXPECT_EQ(ToUtf8(serializer.result()), "49999,39999,29999,19999,9999,");
  // The same stylesheet and source in one uninterrupted call, to show that cutting the run into
  // slices does not change the result.
  EXPECT_EQ(Transform(stylesheet, source), "49999,39999,29999,19999,9999,");
}

// Collecting a node-set into a list costs a step for each node, as for-each, apply-templates and the binding of a
// variable or parameter do: a slice that collects more nodes than it has steps ends after that instruction, before
// anything is written, and the next goes on.
TEST_F(XsltEngineTest, CollectingNodesUsesUpTheSlice) {
  // There are twice as many nodes as the 10,000 steps that a slice gets, so collecting them
  // overruns the first slice in every case of the table. With fewer nodes than steps the whole run
  // could fit into one slice, and the checks after it would fail.
  std::string source = "<list>";
  for (int i = 0; i < 20'000; ++i) source += "<i/>";
  source += "</list>";
  const Url base = UrlApi::GetRelativeUrlNarrow(Url(), "http://example.test/main.xsl");
  const struct {
    const char* templates;
    const char* result;
  } cases[] = {
      {"<xsl:template match='/'><xsl:variable name='all' select='//i'/><xsl:value-of select='count($all)'/>"
       "</xsl:template>",
       "20000"},
      {"<xsl:template match='/'><xsl:call-template name='n'><xsl:with-param name='p' select='//i'/>"
       "</xsl:call-template></xsl:template><xsl:template name='n'><xsl:param name='p'/>"
       "<xsl:value-of select='count($p)'/></xsl:template>",
       "20000"},
      {"<xsl:template match='/'><xsl:for-each select='//i'><xsl:if test='position() = 1'>first</xsl:if>"
       "</xsl:for-each></xsl:template>",
       "first"},
      {"<xsl:template match='/'><xsl:apply-templates select='//i'/></xsl:template>"
       "<xsl:template match='i'><xsl:if test='position() = 1'>first</xsl:if></xsl:template>",
       "first"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.templates);
    const std::string stylesheet =
        std::string(kXslStart) + "<xsl:output method='text'/>" + each.templates + "</xsl:stylesheet>";
    XsltEngine engine(*this);
    ASSERT_EQ(engine.Compile(*Tree(stylesheet), base), STATUS_OK);
    XsltSerializer serializer(engine.output());
    ASSERT_EQ(engine.Begin(*Tree(source), base, {}, serializer), STATUS_OK);
    bool finished = false;
    // The first slice must stop after the instruction that collects the nodes: not finished and
    // nothing written. If collecting cost one step only, the short cases that merely count would
    // be done within this slice.
    ASSERT_EQ(engine.Continue(10'000, finished), STATUS_OK);
    EXPECT_FALSE(finished);
    EXPECT_EQ(ToUtf8(serializer.result()), "");
    // Starts at 1 because one slice has run already. The limit of 100 keeps a run that does not
    // finish from hanging the test; the comparison after it then judges whatever was written.
    for (int slices = 1; !finished && slices < 100; ++slices) ASSERT_EQ(engine.Continue(10'000, finished), STATUS_OK);
    EXPECT_EQ(ToUtf8(serializer.result()), each.result);
  }
}

// Comparing upper-case forms puts "_" behind the letters, because its code follows that of "Z"; by
// lower-case forms it would come before "a". Where the forms are equal, as for A and a, the case
// order decides. The descending result is the exact reverse of the ascending one. In the last case
// length is the first key, so the single letters come before "ab" and "_x".
TEST_F(XsltEngineTest, SortsTextByUpperCaseFormsAndNumbersWithNaNFirst) {
  const struct {
    const char* sort;
    const char* result;
  } cases[] = {
      // Upper case first unless lower-first is asked for; a string sorts before those it begins.
      {"<xsl:sort/>", "A,a,ab,B,b,_x,"},
      {"<xsl:sort case-order='lower-first'/>", "a,A,ab,b,B,_x,"},
      {"<xsl:sort order='descending'/>", "_x,b,B,ab,a,A,"},
      {"<xsl:sort select='string-length()' data-type='number'/><xsl:sort case-order='lower-first'/>", "a,A,b,B,ab,_x,"},
  };
  for (const auto& each : cases) {
    const std::string stylesheet =
        std::string(kXslStart) + "<xsl:output method='text'/><xsl:template match='/'><xsl:for-each select='r/w'>" +
        each.sort + "<xsl:value-of select='.'/>,</xsl:for-each></xsl:template>" + "</xsl:stylesheet>";
    EXPECT_EQ(Transform(stylesheet, "<r><w>b</w><w>B</w><w>a</w><w>_x</w><w>ab</w><w>A</w></r>"), each.result)
        << each.sort;
  }
  const std::string numbers = std::string(kXslStart) +
                              "<xsl:output method='text'/><xsl:template match='/'><xsl:for-each select='r/w'>"
                              "<xsl:sort data-type='number'/><xsl:value-of select='.'/>,</xsl:for-each>"
                              "</xsl:template></xsl:stylesheet>";
  // "x" is no number, becomes NaN and goes to the front. That 3 stands before 10 shows a
  // comparison of numbers, since as texts "10" would come first.
  EXPECT_EQ(Transform(numbers, "<r><w>3</w><w>x</w><w>10</w><w>-1</w></r>"), "x,-1,3,10,");
}

// The two messages in the loop must neither stop the run nor leave a trace in the error; only the
// text of the terminating one is reported. The engine is driven directly because the test also
// checks the status code, which the Transform helper turns into text.
TEST_F(XsltEngineTest, OnlyAMessageThatTerminatesIsHeardOf) {
  const std::string stylesheet = std::string(kXslStart) +
                                 "<xsl:template match='/'><xsl:for-each select='r/i'><xsl:message>m<xsl:value-of "
                                 "select='.'/></xsl:message></xsl:for-each><xsl:message terminate='yes'>end"
                                 "</xsl:message></xsl:template></xsl:stylesheet>";
  const Url base = UrlApi::GetRelativeUrlNarrow(Url(), "http://example.test/main.xsl");
  XsltEngine engine(*this);
  ASSERT_EQ(engine.Compile(*Tree(stylesheet), base), STATUS_OK);
  XsltSerializer serializer(engine.output());
  EXPECT_EQ(engine.Transform(*Tree("<r><i>1</i><i>2</i></r>"), base, {}, serializer), STATUS_ERROR);
  EXPECT_EQ(ToUtf8(engine.error()), "stopped by xsl:message: end");
}

// The variable holds the number 1, which cannot be iterated over. The position counts characters
// of the expression from 1 and includes the last, so "1-2" covers "$v". Both instructions must
// report the failure in the same words.
TEST_F(XsltEngineTest, ASelectionOfAVariableThatHoldsNoNodesSaysWhereAndWhatItHeld) {
  for (const char* instruction : {"<xsl:for-each select='$v'/>", "<xsl:apply-templates select='$v'/>"}) {
    EXPECT_EQ(Transform(std::string(kXslStart) + "<xsl:template match='/'><xsl:variable name='v' select='1'/>" +
                            instruction + "</xsl:template></xsl:stylesheet>",
                        "<r/>"),
              "error: evaluation error (characters 1-2, \"$v\"): expected node-set, got number")
        << instruction;
  }
}

// The template calls itself for 40000 down to 0, which is 40,001 calls open at once, and writes a
// value at each multiple of 10,000 on the way down. The five numbers show that the recursion went
// through to its end.
TEST_F(XsltEngineTest, DeepRecursionTakesNoNativeStack) {
  // Far deeper than the native stack that nested templates may take would allow, a frame or two each, and with no
  // limit of its own on the depth of calls.
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:template match='/'><xsl:call-template name='down'>"
      "<xsl:with-param name='n' select='40000'/></xsl:call-template></xsl:template>"
      "<xsl:template name='down'><xsl:param name='n'/><xsl:if test='$n mod 10000 = 0'><xsl:value-of select='$n'/>;"
      "</xsl:if><xsl:if test='$n > 0'><xsl:call-template name='down'><xsl:with-param name='n' select='$n - 1'/>"
      "</xsl:call-template></xsl:if></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r/>"), "40000;30000;20000;10000;0;");
}

TEST_F(XsltEngineTest, NestingBeyondTheStackFailsCleanly) {
  // Built directly: a parsed document would lay such depth side by side.
  StoredTree sheet;
  // A name is given as namespace, local name and prefix, in that order. Attributes without a
  // namespace, such as version and match below, leave the first and the last empty.
  const XmlNameRef stylesheet{kXsltNamespaceUri, u"stylesheet", u"xsl"};
  const XmlNameRef rule{kXsltNamespaceUri, u"template", u"xsl"};
  const XmlNameRef copy{kXsltNamespaceUri, u"copy-of", u"xsl"};
  sheet.AddElement(stylesheet);
  sheet.AddAttribute({{}, u"version", {}}, u"1.0", {});
  sheet.AddElement(rule);
  sheet.AddAttribute({{}, u"match", {}}, u"/", {});
  constexpr int kDepth = 200'000;
  for (int i = 0; i < kDepth; ++i) sheet.AddElement({{}, u"a", {}});
  // Closes the 200,000 "a" elements and then the two around them, the template and the stylesheet,
  // which is where the + 2 comes from.
  for (int i = 0; i < kDepth + 2; ++i) sheet.EndCurrentElement();
  StoredTree source;
  for (int i = 0; i < kDepth; ++i) source.AddElement({{}, u"b", {}});

  const Url base = UrlApi::GetRelativeUrlNarrow(Url(), "http://example.test/main.xsl");
  // In this first half the depth lies in the stylesheet: the template holds 200,000 nested literal
  // elements. Compiling has to succeed, so it must cope with that depth; the failure is expected
  // only when the content is written out.
  XsltEngine literal(*this);
  ASSERT_EQ(literal.Compile(sheet, base), STATUS_OK);
  XsltSerializer serializer(literal.output());
  EXPECT_EQ(literal.Transform(source, base, {}, serializer), STATUS_ERROR);
  EXPECT_EQ(ToUtf8(literal.error()), "the stylesheet or what it copies nests too deeply");

  // The second half turns it round: this stylesheet is flat, a single xsl:copy-of of the root, and
  // the depth comes from the source that it copies. The same message is expected, as it names both
  // causes.
  StoredTree copying;
  copying.AddElement(stylesheet);
  copying.AddAttribute({{}, u"version", {}}, u"1.0", {});
  copying.AddElement(rule);
  copying.AddAttribute({{}, u"match", {}}, u"/", {});
  copying.AddElement(copy);
  copying.AddAttribute({{}, u"select", {}}, u".", {});
  XsltEngine copier(*this);
  ASSERT_EQ(copier.Compile(copying, base), STATUS_OK);
  XsltSerializer copied(copier.output());
  EXPECT_EQ(copier.Transform(source, base, {}, copied), STATUS_ERROR);
  EXPECT_EQ(ToUtf8(copier.error()), "the stylesheet or what it copies nests too deeply");
}

TEST_F(XsltEngineTest, DisabledEscapingHoldsOnlyWhereTextGoesOutAsText) {
  // In the stylesheet this is escaped text whose value is "<b/>". With escaping disabled it goes
  // out as those four characters and reads as an element, although the engine has made only a
  // text.
  constexpr std::string_view kRaw = "<xsl:text disable-output-escaping='yes'>&lt;b/&gt;</xsl:text>";
  const std::string raw(kRaw);
  EXPECT_EQ(TransformAtRoot("omit-xml-declaration='yes'", "<r>" + raw + "</r>"), "<r><b/></r>\n");
  // Where the text becomes a value, the flag is ignored.
  EXPECT_EQ(
      TransformAtRoot("omit-xml-declaration='yes'", "<r><xsl:attribute name='a'>" + raw +
                                                        "</xsl:attribute><xsl:comment>" + raw + "</xsl:comment></r>"),
      "<r a=\"&lt;b/>\"><!--<b/>--></r>\n");
  // A result tree fragment cannot keep it: the text is escaped there.
  EXPECT_EQ(TransformAtRoot("omit-xml-declaration='yes'",
                            "<xsl:variable name='v'>" + raw + "</xsl:variable><r><xsl:copy-of select='$v'/></r>"),
            "<r>&lt;b/></r>\n");
  // In an element whose text goes out as CDATA, unescaped text leaves the section and stands as it is.
  EXPECT_EQ(TransformAtRoot("omit-xml-declaration='yes' cdata-section-elements='r'", "<r>x" + raw + "y</r>"),
            "<r><![CDATA[x]]><b/><![CDATA[y]]></r>\n");
}

// The literal o element holds three things in turn. xsl:copy gives p:a with p for its own name and
// q for the copied attribute, but not u. xsl:copy-of gives the same element with all three. The
// loop over the namespace nodes of r adds nothing before the end tag. The order of the
// declarations is part of the expected text.
TEST_F(XsltEngineTest, CopyingAnElementTakesItsNameButNotItsNamespaceNodes) {
  // xsl:copy of an element declares only what its name and its copied attributes use, where xsl:copy-of keeps every
  // declaration in scope; xsl:copy of a namespace node makes nothing.
  EXPECT_EQ(TransformAtRoot("omit-xml-declaration='yes'",
                            "<o><xsl:for-each select='/*/*'><xsl:copy><xsl:copy-of select='@*'/></xsl:copy>"
                            "<xsl:copy-of select='.'/></xsl:for-each>"
                            "<xsl:for-each select='/*/namespace::*'><xsl:copy/></xsl:for-each></o>",
                            "<r xmlns:p='urn:p' xmlns:q='urn:q' xmlns:u='urn:u'><p:a q:z='1'/></r>"),
            "<o><p:a q:z=\"1\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q\"/>"
            "<p:a xmlns:u=\"urn:u\" xmlns:q=\"urn:q\" xmlns:p=\"urn:p\" q:z=\"1\"/></o>\n");
}

// The format '1.a ' gives the first level a digit, the second a letter, and ends with a space: the
// first s is "1 ", its two children are "1.a " and "1.b ", and the second s is "2 ". Then come
// 1999 as MCMXCIX and two comparisons: the parent of the first s is r itself, but the first s is
// not.
TEST_F(XsltEngineTest, NumbersAndIdentifiesNodes) {
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/>"
      "<xsl:template match='s'><xsl:number level='multiple' format='1.a '/></xsl:template>"
      "<xsl:template match='/'><xsl:apply-templates select='//s'/><xsl:number value='1999' format='I'/>"
      "<xsl:value-of select='generate-id(/r) = generate-id(//s[1]/..)'/>"
      "<xsl:value-of select='generate-id(/r) = generate-id(//s[1])'/></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r><s><s/><s/></s><s/></r>"), "1 1.a 1.b 2 MCMXCIXtruefalse");
  // An identifier is a name, made afresh in each transformation: the same document gives the same identifiers.
  const std::string ids = std::string(kXslStart) +
                          "<xsl:output method='text'/><xsl:template match='/'><xsl:for-each select='//s'>"
                          "<xsl:value-of select='generate-id()'/>,</xsl:for-each></xsl:template></xsl:stylesheet>";
  // The two runs use separate engines and separately parsed trees. Equal identifiers therefore
  // cannot depend on where the nodes lie in memory.
  const std::string first = Transform(ids, "<r><s/><s/></r>");
  EXPECT_THAT(first, ::testing::MatchesRegex("o[0-9]+,o[0-9]+,"));
  EXPECT_EQ(Transform(ids, "<r><s/><s/></r>"), first);
}

TEST_F(XsltEngineTest, AnswersTheFunctionsThatXsltAndExsltAdd) {
  const struct {
    const char* select;
    const char* result;
  } kCases[] = {
      // A result-tree fragment becomes a node-set that paths can walk.
      {"count(exsl:node-set($f)/a)", "2"},
      {"exsl:node-set($f)/a[2]", "y"},
      {"count(exsl:node-set(/r/i))", "2"},
      {"function-available('exsl:node-set')", "true"},
      {"function-available('node-set')", "false"},
      {"function-available('format-number')", "true"},
      {"function-available('concat')", "true"},
      {"function-available('xsl:key')", "false"},
      {"function-available('foo')", "false"},
      // Only instructions are available elements; a declaration such as xsl:template is none.
      {"element-available('xsl:value-of')", "true"},
      {"element-available('value-of')", "false"},
      {"element-available('xsl:template')", "false"},
      {"system-property('xsl:vendor')", "Torvi"},
      {"system-property('xsl:version')", "1"},
      {"system-property('version')", ""},
      {"starts-with(system-property('xsl:vendor-url'), 'http://')", "true"},
      {"unparsed-entity-uri('pic')", "http://example.com/folder/pictures/pic.gif"},
      {"unparsed-entity-uri('text')", ""},
      {"unparsed-entity-uri('nope')", ""},
  };
  // The document type declares one unparsed entity, "pic", and one ordinary text entity, "text".
  // Only the first has an address to report, resolved against the address of the source; the
  // ordinary entity and an unknown name both give an empty string.
  constexpr std::string_view kSource =
      "<!DOCTYPE r [<!NOTATION gif SYSTEM 'image/gif'><!ENTITY pic SYSTEM 'pictures/pic.gif' NDATA gif>"
      "<!ENTITY text 'words'>]><r><i>1</i><i>2</i></r>";
  for (const auto& each : kCases) {
    // Written out in place of kXslStart because the table needs the exsl prefix declared; a prefix
    // that is not declared makes function-available fail, as the check after the loop shows.
    EXPECT_EQ(TransformText("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                            "xmlns:exsl='http://exslt.org/common'>",
                            "<xsl:variable name='f'><a>x</a><a>y</a></xsl:variable>",
                            "<xsl:value-of select=\"" + std::string(each.select) + "\"/>", kSource),
              each.result)
        << each.select;
  }
  // A prefix that nothing declares cannot name a function.
  EXPECT_THAT(
      Transform(std::string(kXslStart) + "<xsl:template match='/'><xsl:value-of "
                                         "select=\"function-available('no:f')\"/></xsl:template></xsl:stylesheet>",
                "<r/>"),
      ::testing::StartsWith("error: "));
  // Nor can a call with arguments that the function does not take.
  for (std::string_view call : {"current(1)", "generate-id(/, /)", "system-property('a', 'b')",
                                "element-available('a', 'b')", "unparsed-entity-uri('a', 'b')"}) {
    EXPECT_THAT(Transform(std::string(kXslStart) + "<xsl:template match='/'><xsl:value-of select=\"" +
                              std::string(call) + "\"/></xsl:template></xsl:stylesheet>",
                          "<r/>"),
                ::testing::StartsWith("error: "))
        << call;
  }
  // Three functions refuse a wrong count when the expression is read, even where it is never evaluated.
  for (std::string_view call :
       {"document()", "format-number(1)", "format-number(1, '0', 'a', 'b')", "unparsed-entity-uri()"}) {
    // "false() and ..." is decided by its left side, so the call on the right would not be
    // evaluated. The error must therefore come from reading the expression, and the xsl:if around
    // it makes sure that the result itself does not depend on the call.
    EXPECT_THAT(Transform(std::string(kXslStart) + "<xsl:template match='/'><xsl:if test=\"false() and " +
                              std::string(call) + "\">x</xsl:if></xsl:template></xsl:stylesheet>",
                          "<r/>"),
                ::testing::HasSubstr("invalid arguments to function"))
        << call;
  }
}

// A function whose argument fails reports the argument's own error, where in the expression it arose.
TEST_F(XsltEngineTest, AFunctionArgumentThatFailsReportsItsOwnError) {
  // $v is the number 1, so the step "$v/x" fails inside the argument; in the last call the
  // argument itself is a number where a node-set is needed. Had a function treated the failure as
  // an empty value, the run would succeed with some result instead of giving an evaluation error
  // with a position.
  const char* const kCalls[] = {"system-property(string($v/x))", "generate-id($v/x)", "key('k', $v/x)",
                                "format-number($v/x, '0')",      "document($v/x)",    "generate-id(1)"};
  for (const char* call : kCalls) {
    const std::string stylesheet = std::string(kXslStart) +
                                   "<xsl:key name='k' match='a' use='.'/><xsl:template match='/'>"
                                   "<xsl:variable name='v' select='1'/><xsl:value-of select=\"" +
                                   call + "\"/></xsl:template></xsl:stylesheet>";
    EXPECT_THAT(Transform(stylesheet, "<a/>"), testing::StartsWith("error: evaluation error (characters ")) << call;
  }
}

TEST_F(XsltEngineTest, DocumentResolvesAgainstTheBaseUriOfANode) {
  // The two files differ in their text, so the result shows which one was loaded. LoadTree ignores
  // the directory, so the addresses are checked separately through loaded_.
  files_["a.xml"] = "<d>in a</d>";
  files_["b.xml"] = "<d>in b</d>";
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:template match='/'>"
      "<xsl:value-of select=\"document('', /r/s)\"/>|<xsl:value-of select=\"document(/r/s/u)\"/>|"
      "<xsl:value-of select=\"document('a.xml', /r)\"/></xsl:template></xsl:stylesheet>";
  // The nearest xml:base decides, resolved against those above it.
  EXPECT_EQ(Transform(stylesheet, "<r xml:base='sub/'><s xml:base='b.xml'><u>a.xml</u></s></r>"), "in b|in a|in a");
  // Three calls but two addresses, as the second and the third ask for the same file. The entry
  // would be listed once even if the engine asked again, so this does not tell whether it keeps
  // loaded documents.
  EXPECT_EQ(loaded_,
            std::vector<std::string>({"http://example.com/folder/sub/b.xml", "http://example.com/folder/sub/a.xml"}));
}

TEST_F(XsltEngineTest, CallsAndCopiesKeepTheContextAndCopiesKeepDocumentOrder) {
  // Most cases write position and size side by side: "12" is position 1 of 2, "22" is 2 of 2. For
  // the global variable the context is the root alone, hence "11". In the parameter case no
  // template matches r, so the built-in rule handles it and must hand p = 7 on to the template of
  // b.
  const struct {
    const char* templates;
    const char* result;
  } cases[] = {
      // The position and size of the iteration reach a named template and the content of xsl:copy.
      {"<xsl:template match='/'><xsl:for-each select='//a'><xsl:call-template name='t'/><xsl:copy>"
       "<xsl:value-of select='position()'/></xsl:copy></xsl:for-each></xsl:template>"
       "<xsl:template name='t'><xsl:value-of select='position()'/>/<xsl:value-of select='last()'/>;</xsl:template>",
       "1/2;<a>1</a>2/2;<a>2</a>"},
      // And the content of a variable, a local one as well as a global one.
      {"<xsl:variable name='g'><xsl:value-of select='concat(position(), last())'/></xsl:variable>"
       "<xsl:template match='/'><xsl:value-of select='$g'/>;<xsl:for-each select='//a'><xsl:variable name='v'>"
       "<xsl:value-of select='last()'/></xsl:variable><xsl:if test='true()'><xsl:value-of "
       "select='concat(position(), $v)'/></xsl:if>,</xsl:for-each></xsl:template>",
       "11;12,22,"},
      // And the template that xsl:apply-imports reaches.
      {"<xsl:import href='low.xsl'/><xsl:template match='/'><xsl:apply-templates select='//a'/></xsl:template>"
       "<xsl:template match='a'><xsl:apply-imports/>,</xsl:template>",
       "12,22,"},
      // Parameters pass through the built-in rule to the templates that it reaches.
      {"<xsl:template match='/'><xsl:apply-templates><xsl:with-param name='p' select='7'/></xsl:apply-templates>"
       "</xsl:template><xsl:template match='b'><xsl:param name='p'/>[<xsl:value-of select='$p'/>]</xsl:template>"
       "<xsl:template match='text()'/>",
       "[7]"},
      // A union and a reverse axis are copied in document order.
      {"<xsl:template match='/'><xsl:copy-of select='//b|//a'/>|<xsl:copy-of "
       "select='//a[2]/preceding-sibling::*'/></xsl:template>",
       "<a id=\"x\">1</a><b>2</b><a id=\"y\">3</a>|<a id=\"x\">1</a><b>2</b>"},
      // A key may index attributes.
      {"<xsl:key name='k' match='@id' use='.'/><xsl:template match='/'><xsl:value-of "
       "select=\"name(key('k', 'y')/..)\"/><xsl:value-of select=\"count(key('k', 'z'))\"/></xsl:template>",
       "a0"},
  };
  // Present for every case of the table, though only the case with xsl:import reads it. It writes
  // the position and size that it sees, which must be those of the xsl:apply-templates in the
  // importing stylesheet.
  files_["low.xsl"] = std::string(kXslStart) +
                      "<xsl:template match='a'><xsl:value-of select='concat(position(), last())'/></xsl:template>"
                      "</xsl:stylesheet>";
  for (const auto& each : cases) {
    // The xsl:output element follows the templates because one of the cases begins with
    // xsl:import, which has to come before all other top-level elements.
    const std::string stylesheet =
        std::string(kXslStart) + each.templates + "<xsl:output omit-xml-declaration='yes'/></xsl:stylesheet>";
    EXPECT_EQ(Transform(stylesheet, "<r><a id='x'>1</a><b>2</b><a id='y'>3</a></r>"), each.result + std::string("\n"))
        << each.templates;
  }
}

// The letters a, b and c reach the engine as text, CDATA and text, yet form one node. With the e
// element and the text "d" that makes three children of r, so the positions are 1 and 3 of 3.
// Counting the pieces one by one would give a size of 5.
TEST_F(XsltEngineTest, TakesAdjacentTextAndCdataAsOneNode) {
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:template match='text()'>[<xsl:value-of "
      "select='.'/><xsl:value-of select='position()'/>/<xsl:value-of select='last()'/>]</xsl:template>"
      "</xsl:stylesheet>";
  // The built-in rule reaches them; the size that it gives counts them once too, and leaves out no element.
  EXPECT_EQ(Transform(stylesheet, "<r>a<![CDATA[b]]>c<e/>d</r>"), "[abc1/3][d3/3]");
}

TEST_F(XsltEngineTest, FormatsNumbersByDecimalFormats) {
  // The percent sign multiplies by 100, so 0.4857 becomes 48.57 and is rounded to 48.6%. In the
  // format "eu" the dot groups and the comma is the decimal sign, so 1234567.891 gives
  // 1.234.567,9. A second pattern after ";" replaces the minus sign by its own brackets. The
  // repeated "eu" at the end would have written "endless" for infinity had it counted.
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:decimal-format name='eu' decimal-separator=',' grouping-separator='.' "
      "infinity='huge'/><xsl:decimal-format name='low' grouping-separator='_~' decimal-separator=''/>"
      "<xsl:template match='/'><xsl:value-of select=\"concat(format-number(-26931.4, '#,##0.00'), ' ', "
      "format-number(-2.5, '0.0;(0.0)'), ' ', format-number(0.4857, '##.#%'), ' ', "
      "format-number(1234567.891, '#.##0,0', 'eu'), ' ', format-number(1 div 0, '0', 'eu'), ' ', "
      "format-number(1234, 'n,o #_##0', 'low'))\"/>"
      "</xsl:template><xsl:decimal-format name='eu' decimal-separator='!' infinity='endless'/></xsl:stylesheet>";
  // A comma that is no grouping separator is the prefix's own. Of a longer value the first character counts, and an
  // empty one keeps the default. A second format of a name that is taken changes nothing.
  EXPECT_EQ(Transform(stylesheet, "<r/>"), "-26,931.40 (2.5) 48.6% 1.234.567,9 huge n,o 1_234");
  // A character beyond 16 bits is one character, as a sign in the pattern and as a digit or a separator written.
  EXPECT_EQ(Transform(std::string(kXslStart) +
                          "<xsl:output method='text'/><xsl:decimal-format per-mille='&#x1D11E;'/>"
                          "<xsl:decimal-format name='wide' zero-digit='&#x1D7CE;' grouping-separator='&#x10400;' "
                          "decimal-separator='&#x1D11F;' minus-sign='&#x10401;'/><xsl:template match='/'>"
                          "<xsl:value-of select=\"concat(format-number(0.25, '0&#x1D11E;'), ' ', format-number(0.25, "
                          "'0&#x2030;'), ' ', format-number(-1234.5, '#&#x10400;##&#x1D7CE;&#x1D11F;&#x1D7CE;', "
                          "'wide'))\"/></xsl:template></xsl:stylesheet>",
                      "<r/>"),
            "250\U0001D11E 0\u2030 \U00010401\U0001D7CF\U00010400\U0001D7D0\U0001D7D1\U0001D7D2\U0001D11F\U0001D7D3");
}

TEST_F(XsltEngineTest, FormatNumberReadsQuotedPatternTextAndSignsNegativeZero) {
  // The expression lands in a double-quoted attribute, so a pattern that itself contains single
  // quotes is written between &quot; signs. Quoted signs are plain text: '%' does not multiply and
  // the ";" in 'a;b' does not start a second pattern. Two quotes in a row are one quote character.
  const TextAndResult kCases[] = {
      {"format-number(5, &quot;x''#&quot;)", "x'5"},
      {"format-number(123, &quot;#'%'&quot;)", "123%"},
      {"format-number(2, &quot;'a;b' #&quot;)", "a;b 2"},
      {"format-number(0.5, '#\u2030%')", "500\u2030%"},
      {"format-number(-0, '#')", "-0"},
      {"format-number(-0, '#;(#)')", "(0)"},
      {"format-number(0 div 0, '$#;(#)')", "$NaN"},
      {"format-number(-0.25, '0;(0)%')", "(25)%"},
      {"format-number(-1 div 0, '#;(#)')", "(Infinity)"},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(TransformAtRoot("method='text'", "<xsl:value-of select=\"" + std::string(each.text) + "\"/>"),
              each.result)
        << each.text;
  }
}

TEST_F(XsltEngineTest, NumbersInLettersAndNumeralsOnlyWhereTheyHaveAForm) {
  // Letters count without a zero: 26 is z, 27 is aa, and 53, which is 2 * 26 + 1, is BA. Zero
  // therefore has no letter form, nor a Roman one, and both give an empty text, which the brackets
  // make visible. 3999 is the largest number written as a numeral here; 4000 comes out as four
  // dots. A digit format writes 0 as usual.
  const std::string result = TransformAtRoot(
      "method='text'",
      "<xsl:number value='27' format='a'/>,<xsl:number value='53' format='A'/>,[<xsl:number value='0' format='a'/>],"
      "<xsl:number value='4' format='I'/>,<xsl:number value='3999' format='i'/>,<xsl:number value='4000' format='I'/>,"
      "[<xsl:number value='0' format='i'/>],<xsl:number value='0' format='1'/>");
  EXPECT_EQ(result, "aa,BA,[],IV,mmmcmxcix,....,[],0");
}

TEST_F(XsltEngineTest, WritesAPrologueThatAnXmlReaderAccepts) {
  // The whole xsl:output element is part of the row, not just its attributes, because one case
  // needs two of them: the valid standalone='no' is kept when the later 'maybe' is ignored. An
  // output version that is not usable falls back to 1.0 in the declaration without an error.
  const struct {
    std::string_view output;
    std::string_view body;
    std::string_view result;
  } kCases[] = {
      {"<xsl:output version='1.1'/>", "<a/>", "<?xml version=\"1.1\" encoding=\"UTF-8\"?>\n<a/>\n"},
      {"<xsl:output version='2.0'/>", "<a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n"},
      {"<xsl:output standalone='no'/><xsl:output standalone='maybe'/>", "<a/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<a/>\n"},
      {"<xsl:output standalone='maybe'/>", "<a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n"},
      // A comment ahead of the root element keeps the document type, which then follows it.
      {"<xsl:output omit-xml-declaration='yes' doctype-system='s.dtd'/>",
       "<xsl:comment>c</xsl:comment><p:a xmlns:p='urn:p'><b/></p:a>",
       "<!--c--><!DOCTYPE p:a SYSTEM \"s.dtd\">\n<p:a xmlns:p=\"urn:p\"><b/></p:a>\n"},
  };
  for (const auto& each : kCases) {
    const std::string stylesheet = std::string(kXslStart) + std::string(each.output) + "<xsl:template match='/'>" +
                                   std::string(each.body) + "</xsl:template></xsl:stylesheet>";
    EXPECT_EQ(Transform(stylesheet, "<r/>"), each.result) << each.output;
  }
}

TEST_F(XsltEngineTest, ReadsAttributeValueTemplates) {
  // Doubled braces stand for one brace. In 'p{1+1}q{"}"}r' the brace inside the string literal
  // does not end the expression, so the parts are p, 2, q, } and r. A single "}" outside an
  // expression, a literal that is not closed and an empty expression are errors, and the message
  // quotes the whole attribute value.
  const TextAndResult kCases[] = {
      {"<a t='{{x}}'/>", "<a t=\"{x}\"/>\n"},
      {"<a t='p{1+1}q{\"}\"}r'/>", "<a t=\"p2q}r\"/>\n"},
      {"<a t='x}y'/>", "error: invalid attribute value template: \"x}y\""},
      {"<a t='x}'/>", "error: invalid attribute value template: \"x}\""},
      {"<a t='{\"y}'/>", "error: invalid attribute value template: \"{\"y}\""},
      {"<a t='p{}'/>", "error: invalid attribute value template: \"p{}\""},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(TransformAtRoot("omit-xml-declaration='yes'", each.text), each.result) << each.text;
  }
}

TEST_F(XsltEngineTest, MatchPatternsOfTemplatesAndKeysNameNoVariables) {
  // The global g has the value 'a' and the source has one i with n='a', so each refused pattern
  // would match if variables were allowed. A match pattern is reported as invalid as a whole,
  // while the use expression of a key names the variable that it does not know. The last row shows
  // the same pattern working in xsl:number.
  const struct {
    std::string_view top;
    std::string_view body;
    std::string_view result;
  } kCases[] = {
      {"<xsl:key name='k' match='i[@n = $g]' use='.'/>", "<xsl:value-of select=\"count(key('k', '1'))\"/>",
       "error: invalid pattern: \"i[@n = $g]\""},
      {"<xsl:key name='k' match='i' use='$g'/>", "<xsl:value-of select=\"count(key('k', 'a'))\"/>",
       "error: compilation error (characters 1-2, \"$g\"): reference to undefined variable: 'g': \"$g\""},
      {"<xsl:template match='i[@n = $g]'>x</xsl:template>", "<xsl:apply-templates select='//i'/>",
       "error: invalid pattern: \"i[@n = $g]\""},
      // Elsewhere a pattern may use the global variable.
      {"", "<xsl:for-each select='//i'><xsl:number count='i[@n = $g]'/></xsl:for-each>", "1"},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(TransformText(kXslStart, "<xsl:variable name='g' select=\"'a'\"/>" + std::string(each.top), each.body,
                            "<r><i n='a'>1</i></r>"),
              each.result)
        << each.top;
  }
}

TEST_F(XsltEngineTest, RefusesTopLevelElementsOutOfTheirPlace) {
  files_["low.xsl"] = std::string(kXslStart) + "<xsl:template match='zzz'/></xsl:stylesheet>";
  // Itself a stylesheet with an import, so that including it after a template puts an xsl:import
  // behind another element in the combined order. That is accepted, because the rule applies to
  // each file on its own.
  files_["part.xsl"] = std::string(kXslStart) + "<xsl:import href='low.xsl'/></xsl:stylesheet>";
  // The start tag is a column of its own because version, prefixes and attributes of the
  // stylesheet element are what many rows test. Rows that should pass expect "ok", which the
  // default root template of TransformText writes; the templates in the table match a or zzz,
  // which the source does not contain, so they add nothing to it.
  const struct {
    std::string_view start;
    std::string_view top;
    // Version decides several pairs: xsl:bogus is an error under 1.0 and ignored under 2.0, and an
    // unknown attribute of a template is refused under 1.0 but accepted under 1.1. An element of a
    // foreign namespace is passed over with its content, yet it still counts as an element that an
    // import may not follow.
    std::string_view result;
  } kCases[] = {
      {kXslStart, "<xsl:template match='a'/><xsl:import href='low.xsl'/>",
       "error: xsl:import must appear before all other top-level elements"},
      {kXslStart, "<q:d xmlns:q='urn:q'/><xsl:import href='low.xsl'/>",
       "error: xsl:import must appear before all other top-level elements"},
      // An included stylesheet has its own imports first.
      {kXslStart, "<xsl:template match='a'/><xsl:include href='part.xsl'/>", "ok"},
      {kXslStart, "<d/>", "error: non-xslt top-level element with null namespace uri"},
      {kXslStart, "<q:d xmlns:q='urn:q'><xsl:bogus/></q:d>", "ok"},
      {kXslStart, "<xsl:bogus/>", "error: invalid top-level element"},
      {"<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>", "<xsl:bogus/>", "ok"},
      {kXslStart, "<xsl:value-of select='1'/>", "error: invalid top-level element"},
      {kXslStart, "x", "error: unexpected character data"},
      {"<xsl:stylesheet xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>", "",
       "error: missing required version attribute"},
      {"<xsl:stylesheet version='1.0' id='s' q:x='1' xmlns:q='urn:q' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>",
       "", "ok"},
      {"<xsl:stylesheet version='1.0' mode='m' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>", "",
       "error: invalid attribute"},
      {"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
       "exclude-result-prefixes='#default'>",
       "", "error: undeclared prefix in exclude-result-prefixes attribute"},
      // Extension prefixes must be declared, also where no element of theirs stands, and on a result element of a
      // template that never runs.
      {"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
       "extension-element-prefixes='q'>",
       "", "error: extension-element-prefixes names an undeclared prefix: q"},
      {"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:q='urn:q' "
       "extension-element-prefixes='q #default'>",
       "", "ok"},
      {kXslStart, "<xsl:template match='zzz'><a xsl:extension-element-prefixes='q'/></xsl:template>",
       "error: extension-element-prefixes names an undeclared prefix: q"},
      // A template takes only its own attributes, and those of other namespaces; a later version may give it more.
      {kXslStart, "<xsl:template match='zzz' name='n' mode='m' priority='2' q:x='1' xmlns:q='urn:q'/>", "ok"},
      {kXslStart, "<xsl:template match='zzz' select='1'/>", "error: invalid attribute"},
      {"<xsl:stylesheet version='1.1' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>",
       "<xsl:template match='zzz' select='1'/>", "ok"},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(TransformText(each.start, each.top), each.result) << each.top;
  }
}

TEST_F(XsltEngineTest, ChecksTheAttributesAndContentOfDeclarations) {
  // Where several things are wrong, the row fixes which is reported. The first key lacks both name
  // and match, and the name is asked for first. The import with an extra attribute names a file
  // that files_ does not hold, and the attribute is what gets reported.
  const TextAndResult kCases[] = {
      // A key takes any attribute, and its required ones are asked for in this order.
      {"<xsl:key use='.'/>", "error: xsl:key missing required name attribute"},
      {"<xsl:key name='k' use='.' other='1'/>", "error: xsl:key missing required match attribute"},
      {"<xsl:key name='k' match='a'/>", "error: xsl:key missing required use attribute"},
      {"<xsl:key name='k' match='a' use='.'>x</xsl:key>", "error: unexpected character data"},
      {"<xsl:output indent='no' bogus='1'/>", "error: invalid attribute"},
      {"<xsl:output q:bogus='1' xmlns:q='urn:q'/>", "ok"},
      {"<xsl:output><xsl:fallback/></xsl:output>", "error: unexpected element in xsl:output"},
      {"<xsl:strip-space/>", "error: missing required elements attribute"},
      {"<xsl:preserve-space elements='a' select='b'/>", "error: invalid attribute"},
      {"<xsl:include/>", "error: xsl:include missing required href attribute"},
      {"<xsl:import href='x.xsl' as='y'/>", "error: invalid attribute"},
      {"<xsl:namespace-alias result-prefix='#default'/>",
       "error: xsl:namespace-alias missing required stylesheet-prefix attribute"},
      {"<xsl:namespace-alias stylesheet-prefix='a:b' result-prefix='#default'/>",
       "error: invalid prefix in xsl:namespace-alias"},
      {"<xsl:attribute-set use-attribute-sets='s'/>", "error: xsl:attribute-set missing required name attribute"},
      {"<xsl:attribute-set name='s'><xsl:if test='1'/></xsl:attribute-set>",
       "error: unexpected element in xsl:attribute-set"},
      {"<xsl:decimal-format zero-digit='0' anything='1'>x</xsl:decimal-format>", "error: unexpected character data"},
      {"<xsl:variable select='1'/>", "error: missing required name argument"},
      // A template with neither a match nor a name is never used, and harms nothing.
      {"<xsl:template/>", "ok"},
      {"<xsl:template match='r' priority=''>no</xsl:template>", "error: invalid priority attribute value"},
  };
  for (const auto& each : kCases) {
    // The text under test comes first, right after the start tag, so that an import in it stands
    // where it may. The root applies templates and then writes "ok"; the added empty template for
    // r keeps the content of the source out of the result.
    EXPECT_EQ(
        TransformText(kXslStart, std::string(each.text) + "<xsl:template match='r'/>", "<xsl:apply-templates/>ok"),
        each.result)
        << each.text;
  }
}

TEST_F(XsltEngineTest, RefusesInstructionsWithChildrenTheyCannotHave) {
  const TextAndResult kCases[] = {
      {"<xsl:choose><xsl:otherwise/><xsl:when test='1'/></xsl:choose>", "xsl:otherwise before xsl:when"},
      {"<xsl:choose><xsl:when test='1'/><xsl:otherwise/><xsl:when test='1'/></xsl:choose>",
       "xsl:when after xsl:otherwise"},
      {"<xsl:choose><xsl:when test='1'/><xsl:otherwise/><xsl:otherwise/></xsl:choose>", "too many xsl:otherwise"},
      {"<xsl:choose/>", "xsl:choose without xsl:when"},
      {"<xsl:choose>x<xsl:when test='1'/></xsl:choose>", "error: unexpected character data"},
      {"<xsl:choose><xsl:when test='1'/><xsl:if test='1'/></xsl:choose>", "error: unexpected element"},
      {"<xsl:value-of select='1'><b/></xsl:value-of>", "error: unexpected element"},
      {"<xsl:apply-imports>x</xsl:apply-imports>", "error: unexpected character data"},
      {"<xsl:number><b/></xsl:number>", "error: unexpected element"},
      {"<xsl:copy-of select='1'>x</xsl:copy-of>", "error: unexpected character data"},
      {"<xsl:text><b/></xsl:text>", "unexpected element in xsl:text"},
      {"<xsl:apply-templates><xsl:if test='1'/></xsl:apply-templates>", "unexpected element in xsl:apply-templates"},
      {"<xsl:call-template name='t'><xsl:sort/></xsl:call-template>", "unexpected element in xsl:call-template"},
      {"<xsl:for-each select='*'><xsl:sort>x</xsl:sort></xsl:for-each>", "error: unexpected character data"},
      {"<xsl:for-each select='*'><xsl:sort><b/></xsl:sort></xsl:for-each>", "unexpected element in xsl:sort"},
      {"<xsl:if test='1'><xsl:sort/></xsl:if>", "misplaced xsl:sort"},
      {"<a><xsl:sort/></a>", "misplaced xsl:sort"},
      // The nodes of xsl:for-each have no template rule whose imports could be applied.
      {"<xsl:apply-templates select='*'/>", "null current template rule"},
  };
  for (const auto& each : kCases) {
    // The template "t" exists so that the xsl:call-template row fails for its xsl:sort and not for
    // a missing name. The template for r runs only when a row applies templates to it, as the last
    // one does; it calls xsl:apply-imports inside xsl:for-each, where no template rule is current.
    const std::string stylesheet =
        std::string(kXslStart) +
        "<xsl:template name='t'/><xsl:template match='r'><xsl:for-each select='.'><xsl:apply-imports/>"
        "</xsl:for-each></xsl:template><xsl:template match='/'>" +
        std::string(each.text) + "</xsl:template></xsl:stylesheet>";
    // A whole message is given from its start; others by a part of it.
    if (each.result.starts_with("error: "))
      EXPECT_EQ(Transform(stylesheet, "<r/>"), each.result) << each.text;
    else
      EXPECT_THAT(Transform(stylesheet, "<r/>"), ::testing::HasSubstr(each.result)) << each.text;
  }
  // White space between the branches of a choice is no character data.
  const std::string choice = std::string(kXslStart) +
                             "<xsl:output method='text'/><xsl:template match='/'><xsl:choose> <xsl:when test='0'/> "
                             "<xsl:otherwise>o</xsl:otherwise> </xsl:choose></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(choice, "<r/>"), "o");
}

// What cannot stand in a template body is an error of the stylesheet even in a template that never runs, unless it
// lies inside an instruction that this version does not know, whose fallback is what would run.
TEST_F(XsltEngineTest, RefusesMisplacedElementsInTemplatesThatNeverRun) {
  // The body is put into a template named "never" that nothing calls, so every error has to come
  // from compiling. The last row closes that template, adds a top-level element and opens another
  // template, which the closing tag of the wrapper then ends. Under version 2.0 the unknown
  // xsl:perform-sort and xsl:function are not looked into, so the xsl:sort inside them is not
  // misplaced.
  const struct {
    std::string_view version;
    std::string_view body;
    std::string_view result;
  } kCases[] = {
      {"1.0", "<xsl:if test='1'><xsl:sort/></xsl:if>", "error: misplaced xsl:sort"},
      {"1.0", "<a><xsl:sort/></a>", "error: misplaced xsl:sort"},
      {"1.0", "<xsl:sort/>", "error: misplaced xsl:sort"},
      {"1.0", "<a><xsl:template name='inner'/></a>", "error: top-level element in xsl:template"},
      {"1.0", "<xsl:key name='k' match='*' use='.'/>", "error: top-level element in xsl:template"},
      {"1.0", "<xsl:stylesheet version='1.0'/>", "error: root element in xsl:template"},
      {"1.0", "<xsl:value-of select='1'>x</xsl:value-of>", "error: unexpected character data"},
      {"1.0", "<xsl:copy-of select='1'><b/></xsl:copy-of>", "error: unexpected element"},
      {"1.0", "<xsl:text><b/></xsl:text>", "error: unexpected element in xsl:text"},
      {"1.0", "<xsl:text> t </xsl:text><xsl:value-of select='1'> </xsl:value-of>", "ok"},
      {"1.0", "<xsl:for-each select='*'><xsl:sort/></xsl:for-each><xsl:variable name='v'/>", "ok"},
      // An attribute that no instruction of the version knows, unless the stylesheet is for a later one.
      {"1.0", "<a><xsl:if test='1' colour='red'/></a>", "error: invalid attribute"},
      {"2.0", "<a><xsl:if test='1' colour='red'/></a>", "ok"},
      {"1.0", "<xsl:apply-templates name='t' o:colour='red' xmlns:o='urn:o'/>", "ok"},
      {"1.0", "<xsl:for-each select='*'><xsl:sort select='.' colour='red'/></xsl:for-each>", "ok"},
      {"2.0", "<xsl:perform-sort select='*'><xsl:sort/><xsl:fallback/></xsl:perform-sort>", "ok"},
      {"2.0", "</xsl:template><xsl:function name='f'><xsl:sort/></xsl:function><xsl:template name='other'>", "ok"},
  };
  for (const auto& each : kCases) {
    // The start tag is built here since the version is a column of the table. The root template is
    // the default one, so a stylesheet that compiles gives "ok".
    EXPECT_EQ(TransformText("<xsl:stylesheet version='" + std::string(each.version) +
                                "' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>",
                            "<xsl:template name='never'>" + std::string(each.body) + "</xsl:template>"),
              each.result)
        << each.body;
  }
}

// An error of the stylesheet fails it as a whole, whether or not its template runs; what the instruction does when it
// runs fails only the transformation that reaches it.
TEST_F(XsltEngineTest, ErrorsInATemplateThatNeverRunsFailTheStylesheet) {
  // The first four rows can be judged from the stylesheet alone: a missing attribute or child, or
  // a name that nothing defines. The last three are mistakes of a run, an invalid attribute value
  // template, no current template rule and an undeclared prefix, and pass because the template is
  // not called. Other tests reach the same mistakes in templates that run, and there they fail.
  const TextAndResult kCases[] = {
      {"<xsl:if/>", "error: xsl:if missing required test attribute"},
      {"<xsl:choose/>", "error: xsl:choose without xsl:when"},
      {"<xsl:call-template name='none'/>", "error: no template is named none"},
      {"<e xsl:use-attribute-sets='none'/>", "error: unknown attribute set none"},
      {"<e a='{'/>", "ok"},
      {"<xsl:for-each select='.'><xsl:apply-imports/></xsl:for-each>", "ok"},
      {"<xsl:element name='q:e'/>", "ok"},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(TransformText(kXslStart, "<xsl:template name='never'>" + std::string(each.text) + "</xsl:template>"),
              each.result)
        << each.text;
  }
}

TEST_F(XsltEngineTest, RunsTheFallbackOfAnExtensionElement) {
  // An extension element that the engine does not know writes only the content of its
  // xsl:fallback; its other content, "no", is left out. Without a fallback it writes nothing, and
  // as no element is written at all the result is empty, without even the line break. In the third
  // row x:r itself is still a literal element, while x:e inside it is an extension.
  const TextAndResult kCases[] = {
      {"<r><ext:e>no<xsl:fallback>yes</xsl:fallback></ext:e></r>", "<r xmlns:ext=\"urn:ext\">yes</r>\n"},
      {"<ext:e/>", ""},
      // A literal result element declares them for its content, not for itself.
      {"<x:r xmlns:x='urn:x' xsl:extension-element-prefixes='x'><x:e>no<xsl:fallback>yes</xsl:fallback></x:e></x:r>",
       "<x:r xmlns:x=\"urn:x\" xmlns:ext=\"urn:ext\">yes</x:r>\n"},
      {"<r xmlns:x='urn:x'><x:e>a</x:e></r>", "<r xmlns:x=\"urn:x\" xmlns:ext=\"urn:ext\"><x:e>a</x:e></r>\n"},
  };
  for (const auto& each : kCases) {
    const std::string stylesheet =
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:ext='urn:ext' "
        "extension-element-prefixes='ext'><xsl:output omit-xml-declaration='yes'/><xsl:template match='/'>" +
        std::string(each.text) + "</xsl:template></xsl:stylesheet>";
    EXPECT_EQ(Transform(stylesheet, "<r/>"), each.result) << each.text;
  }
}

TEST_F(XsltEngineTest, LeavesOutWhatAComputedNameThatIsNoNameWouldMake) {
  // Most names stand as string expressions in braces, so they are known only when the instruction
  // runs and cannot be refused while compiling. The run goes on after each of them: nothing here
  // is an error. The last row is the counterpart, a name with a dot, a digit and a hyphen after
  // its first character, which is valid and is used.
  const TextAndResult kCases[] = {
      // An element that cannot be named leaves its content; an attribute or an instruction, nothing.
      {"<r><xsl:element name='{\"1x\"}'>c<i/></xsl:element></r>", "<r>c<i/></r>\n"},
      {"<r><xsl:element name='{\"p:-x\"}' namespace='urn:p'/></r>", "<r/>\n"},
      {"<e><xsl:attribute name='{\".x\"}'>v</xsl:attribute></e>", "<e/>\n"},
      {"<r><xsl:processing-instruction name='{\"1x\"}'>d</xsl:processing-instruction></r>", "<r/>\n"},
      {"<r><xsl:processing-instruction name='p:x'>d</xsl:processing-instruction></r>", "<r/>\n"},
      {"<xsl:element name='{\"_a.1-b\"}'/>", "<_a.1-b/>\n"},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(TransformAtRoot("omit-xml-declaration='yes'", each.text), each.result) << each.text;
  }
}

TEST_F(XsltEngineTest, AWrittenNameWithAnUndeclaredPrefixFailsOnlyWhereItRuns) {
  // These names are written out, without braces, and still compile; the third row passes because
  // the instruction is not reached. The message tells which instruction held the name. A namespace
  // attribute takes the place of a declaration, and then the prefix is declared on the new element
  // itself.
  const TextAndResult kCases[] = {
      {"<r><xsl:element name='q:e'>c</xsl:element></r>", "error: unresolved prefix in xsl:element/@name"},
      {"<r><xsl:attribute name='q:a'>v</xsl:attribute></r>", "error: unresolved prefix in xsl:attribute/@name"},
      {"<r><xsl:if test='false()'><xsl:element name='q:e'/></xsl:if></r>", "<r/>\n"},
      // A namespace given, or a prefix declared, names it.
      {"<r><xsl:element name='q:e' namespace='urn:q'/></r>", "<r><q:e xmlns:q=\"urn:q\"/></r>\n"},
      {"<r xmlns:q='urn:q'><xsl:attribute name='q:a'>v</xsl:attribute></r>", "<r xmlns:q=\"urn:q\" q:a=\"v\"/>\n"},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(TransformAtRoot("omit-xml-declaration='yes'", each.text), each.result) << each.text;
  }
}

TEST_F(XsltEngineTest, NumbersInTheDigitsOfTheFormatsFamily) {
  // A format with two digits sets the least width, so 0 becomes 00 and 7 gets a zero in front. The
  // digits come from the family of the format: 7 after U+1D7CE is U+1D7D5. 1234 in groups of two
  // is 12.34. A format letter without a numbering, such as x, gives plain digits, and a grouping
  // size that is no number means no grouping.
  const std::string result = TransformAtRoot(
      "method='text'",
      "<xsl:number value='0' format='01'/>,<xsl:number value='1234' format='&#x0660;&#x0661;' "
      "grouping-separator='.' grouping-size='2'/>,<xsl:number value='7' format='&#x1D7CE;&#x1D7CF;'/>,"
      "<xsl:number value='3' format='x'/>,<xsl:number value='1234' grouping-separator='.' grouping-size='x'/>");
  // Compared as UTF-16 text, which lets the expected digits be written as code points.
  EXPECT_EQ(FromUtf8(result), u"00,\u0661\u0662.\u0663\u0664,\U0001D7CE\U0001D7D5,3,1234");
}

TEST_F(XsltEngineTest, CountsFromAboveTheStartNodeAndAnyLevelGivesANumber) {
  // Every "a" is itself a node that "from" matches. If the search began at the node, each would
  // cut off its own count; as it begins above, the third "a" still counts its sibling and gives 2.
  // At level any, the previous "a" resets the count, so each gives 1. A count pattern that matches
  // nothing writes 0 and not an empty text.
  const std::string stylesheet = std::string(kXslStart) +
                                 "<xsl:output method='text'/><xsl:template match='a'>[<xsl:number from='a'/>,"
                                 "<xsl:number level='any' from='a'/>,<xsl:number level='any' count='z'/>]"
                                 "</xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r><a/><b><a/><a/></b></r>"), "[1,1,0][1,1,0][2,1,0]");
}

// Numbering the nodes of a document one after another at level any gives what counting each from scratch gives:
// for nodes of other names, past a node that counting starts from, in reverse order and for a node numbered again.
TEST_F(XsltEngineTest, NumbersAtLevelAnyInTurnAsEachAlone) {
  // The children are a b a s b a b. By their own names they number 1 1 2 1 2 3 3. With from='s'
  // the count starts again after s, so the last three give 1 1 2. Counting a and b together
  // backwards gives 6 5 4 3 3 2 1, where s repeats the number of the "a" before it. In the last
  // case each node is numbered twice and must give the same number both times.
  const struct {
    const char* body;
    const char* result;
  } cases[] = {
      {"<xsl:for-each select='*'><xsl:number level='any'/></xsl:for-each>", "1121233"},
      {"<xsl:for-each select='*'><xsl:number level='any' from='s'/></xsl:for-each>", "1121112"},
      {"<xsl:for-each select='*'><xsl:sort select='position()' data-type='number' order='descending'/>"
       "<xsl:number level='any' count='a|b'/></xsl:for-each>",
       "6543321"},
      {"<xsl:for-each select='*'><xsl:call-template name='n'/><xsl:call-template name='n'/></xsl:for-each>",
       "11112222223333"},
  };
  for (const auto& each : cases) {
    const std::string stylesheet = std::string(kXslStart) + "<xsl:output method='text'/><xsl:template match='/r'>" +
                                   each.body +
                                   "</xsl:template><xsl:template name='n'><xsl:number level='any' count='a'/>"
                                   "</xsl:template></xsl:stylesheet>";
    EXPECT_EQ(Transform(stylesheet, "<r><a/><b/><a/><s/><b/><a/><b/></r>"), each.result) << each.body;
  }
}

TEST_F(XsltEngineTest, NumbersWithTheSeparatorsAndGroupsThatTheFormatGives) {
  // The first row numbers b below the outer a: that is 1, and b is the second child, so the letter
  // is b. An ideograph is no numbering known here, so 7 appears in plain digits between the
  // brackets of the format. Only the first character of a separator is used, so 'ab' puts "a"
  // between groups. A size of 2.5 or -3 turns grouping off.
  const TextAndResult kCases[] = {
      // Punctuation beyond ASCII separates tokens as ASCII punctuation does.
      {"<xsl:number level='multiple' count='a|b' format='1\u2013a\u00B7'/>", "1\u2013b\u00B7"},
      {"<xsl:number value='7' format='\u3014\u4E00\u3015'/>", "\u30147\u3015"},
      // The suffix stays, also when it is the separator that follows a number.
      {"<xsl:number value='3' format='1.'/>", "3."},
      {"<xsl:number value='1234567' grouping-separator='ab' grouping-size='3'/>", "1a234a567"},
      {"<xsl:number value='1234567' grouping-separator=',' grouping-size='2.5'/>", "1234567"},
      {"<xsl:number value='1234567' grouping-separator=',' grouping-size='-3'/>", "1234567"},
  };
  for (const auto& each : kCases) {
    const std::string stylesheet = std::string(kXslStart) + "<xsl:output method='text'/><xsl:template match='b'>" +
                                   std::string(each.text) + "</xsl:template></xsl:stylesheet>";
    EXPECT_EQ(Transform(stylesheet, "<a><a/><b/></a>"), each.result) << each.text;
  }
}

TEST_F(XsltEngineTest, GivesComputedAttributesPrefixesThatMeanWhatTheirNamespacesAre) {
  // The namespace of xml has a fixed prefix, so the attribute becomes xml:id and needs no
  // declaration. The prefix xmlns cannot be used for an ordinary attribute, so the name keeps its
  // local part and gets the prefix "ns", declared for urn:w.
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output omit-xml-declaration='yes'/><xsl:template match='/'><r>"
      "<xsl:attribute name='id' namespace='http://www.w3.org/XML/1998/namespace'>a</xsl:attribute>"
      "<xsl:attribute name='xmlns:x' namespace='urn:w'>b</xsl:attribute></r></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r/>"), "<r xml:id=\"a\" ns:x=\"b\" xmlns:ns=\"urn:w\"/>\n");
}

TEST_F(XsltEngineTest, AliasesLiteralNamespacesAndKeepsTheirDeclarationOrder) {
  // The alias from h to '#default' moves h:p and h:c into no namespace, so they lose their prefix
  // and h is not declared. The alias from a to xsl keeps the prefix and changes what it stands
  // for, which is how a stylesheet writes another stylesheet. The declarations of q must come out
  // in the order in which they are written.
  const std::string stylesheet =
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:h='urn:h' "
      "xmlns:a='urn:alias'><xsl:output omit-xml-declaration='yes'/>"
      "<xsl:namespace-alias stylesheet-prefix='h' result-prefix='#default'/>"
      "<xsl:namespace-alias stylesheet-prefix='a' result-prefix='xsl'/>"
      "<xsl:template match='/'><h:p h:c='1'><a:template/><q xmlns='urn:d' xmlns:z='urn:z' xmlns:b='urn:b'/>"
      "</h:p></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r/>"),
            "<p xmlns:a=\"http://www.w3.org/1999/XSL/Transform\" c=\"1\"><a:template/>"
            "<q xmlns=\"urn:d\" xmlns:z=\"urn:z\" xmlns:b=\"urn:b\"/></p>\n");
}

// Of two aliases of one namespace the first counts, unless the other is of a stylesheet that imports the first's.
TEST_F(XsltEngineTest, TakesTheFirstAliasOfTheHighestPrecedence) {
  // The same start tag serves the main stylesheet and the imported one. The result prefixes are
  // excluded so that their declarations do not show on the element, which leaves only the
  // namespace that s was given.
  const std::string_view declarations =
      "xmlns:s='urn:s' xmlns:r1='urn:r1' xmlns:r2='urn:r2' xmlns:r3='urn:r3' exclude-result-prefixes='r1 r2 r3'>";
  const auto sheet = [&](std::string_view body) {
    return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' " +
           std::string(declarations) + std::string(body) + "</xsl:stylesheet>";
  };
  files_["alias.xsl"] = sheet("<xsl:namespace-alias stylesheet-prefix='s' result-prefix='r1'/>");
  const std::string_view rest = "<xsl:output omit-xml-declaration='yes'/><xsl:template match='/'><s:x/></xsl:template>";
  // Both aliases stand in one file, so they rank equally and the first, r2, is used. The prefix s
  // stays in the output; only the namespace behind it changes.
  EXPECT_EQ(Transform(sheet("<xsl:namespace-alias stylesheet-prefix='s' result-prefix='r2'/>"
                            "<xsl:namespace-alias stylesheet-prefix='s' result-prefix='r3'/>" +
                            std::string(rest)),
                      "<r/>"),
            "<s:x xmlns:s=\"urn:r2\"/>\n");
  // Now r1 comes from the imported file and is met first, but the importing stylesheet ranks above
  // its import, so r3 is used.
  EXPECT_EQ(Transform(sheet("<xsl:import href='alias.xsl'/><xsl:namespace-alias stylesheet-prefix='s' "
                            "result-prefix='r3'/>" +
                            std::string(rest)),
                      "<r/>"),
            "<s:x xmlns:s=\"urn:r3\"/>\n");
}

TEST_F(XsltEngineTest, DocumentTakesTheElementThatTheFragmentNames) {
  // The document type declares the attribute id as an ID, which is what lets "#y" name an element;
  // LoadTree looks up "d.xml" exactly, so the address reaches it without the fragment. A fragment
  // that names no element gives an empty node-set and no error.
  files_["d.xml"] = "<!DOCTYPE d [<!ATTLIST e id ID #IMPLIED>]><d><e id='x'>one</e><e id='y'>two</e></d>";
  const std::string stylesheet =
      std::string(kXslStart) +
      "<xsl:output method='text'/><xsl:template match='/'>[<xsl:value-of select=\"document('d.xml#y')\"/>]"
      "[<xsl:value-of select=\"count(document('d.xml#nothing'))\"/>]</xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r/>"), "[two][0]");
}

TEST_F(XsltEngineTest, IndentsNothingInsideMixedContent) {
  // Element b contains text, so a line break between its children would change its content, and it
  // stays on one line. Element a contains only elements, so each of them gets its own line, two
  // spaces in.
  const std::string stylesheet = std::string(kXslStart) +
                                 "<xsl:output indent='yes' omit-xml-declaration='yes'/><xsl:template match='/'>"
                                 "<a><b>text <c/><c/></b><d/></a></xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet, "<r/>"), "<a>\n  <b>text <c/><c/></b>\n  <d/>\n</a>\n");
}

TEST_F(XsltEngineTest, ReadsTheValuesOfAttributesThatTheDocumentKeepsParsed) {
  // Numbers, media types and flags such as nowrap must read back as the texts that were written,
  // in document order. The xmlns declaration is a namespace node and not an attribute, so "//@*"
  // does not list it.
  const std::string stylesheet = std::string(kXslStart) +
                                 "<xsl:output method='text'/><xsl:template match='/'>"
                                 "<xsl:for-each select='//@*'><xsl:value-of select='.'/>,</xsl:for-each>"
                                 "</xsl:template></xsl:stylesheet>";
  EXPECT_EQ(Transform(stylesheet,
                      "<html xmlns='http://www.w3.org/1999/xhtml'><link media='screen'/>"
                      "<td colspan='3' nowrap='nowrap'/><input checked='checked' maxlength='12'/></html>"),
            "screen,3,nowrap,checked,12,");
}

TEST(XsltSerializerTest, KeepsDataFromEndingMarkupEarly) {
  // Default settings, so an XML declaration is written and the method is left open until the first
  // element, which here is not html.
  XsltSerializer xml({});
  xml.StartElement({{}, u"r", {}});
  // The quote would end the value, "<" and "&" would start markup, and a reader would turn a plain
  // line break into a space, so it goes out as &#10;. The character beyond 16 bits is two units of
  // the input and must be written as one character.
  xml.AddAttribute({{}, u"a", {}}, u"<\"&\n\U0001F600", {});
  EXPECT_TRUE(xml.Text(u"a<b&c \U0001F600", false));
  // A comment may neither contain "--" nor end in "-", so spaces are put in: "x--y-" becomes "x-
  // -y- ". In the processing instruction below, "?>" would end it early and becomes "? >" in the
  // same way.
  xml.Comment(u"x--y-");
  xml.ProcessingInstruction(u"t", u"a?>b");
  xml.EndElement({{}, u"r", {}});
  EXPECT_EQ(xml.EndDocument(), STATUS_OK);
  EXPECT_EQ(
      xml.result(),
      u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"&lt;&quot;&amp;&#10;\U0001F600\">a&lt;b&amp;c \U0001F600"
      u"<!--x- -y- --><?t a? >b?></r>\n");
}

TEST(XsltSerializerTest, LeavesOutWhatNoXmlReaderAccepts) {
  XsltOutputSettings settings;
  settings.omit_xml_declaration = true;
  // The text of the elements named here goes out in CDATA sections. Only c is listed, so r beside
  // it shows how the same kind of text is escaped.
  settings.cdata_section_elements.push_back({u"", u"c"});
  XsltSerializer xml(settings);
  xml.StartElement({{}, u"r", {}});
  // The control character U+0001 and the single surrogate U+D800 are not allowed in XML, not even
  // as references, so both are dropped and "x>y" is left. In the text below, U+1F600 is a complete
  // pair and stays, while the extra U+DC00 after it goes.
  xml.AddAttribute({{}, u"a", {}}, u"x>\x01\xD800y", {});
  // A lone ">" stays as it is in text, but the one that completes "]]>" is written as &gt;, since
  // that sequence is not allowed in character data.
  EXPECT_TRUE(xml.Text(u"a>b]]>\x0B\U0001F600\xDC00", false));
  xml.StartElement({{}, u"c", {}});
  EXPECT_TRUE(xml.Text(u"p]]", false));
  // Together with the call before, this forms "]]>" across two pieces of text, which would end the
  // section early. The section is therefore closed and a new one opened between "]]" and ">", so
  // the serializer has to remember the end of the previous piece.
  EXPECT_TRUE(xml.Text(u">q]\x01", false));
  xml.EndElement({{}, u"c", {}});
  xml.EndElement({{}, u"r", {}});
  EXPECT_EQ(xml.EndDocument(), STATUS_OK);
  EXPECT_EQ(xml.result(), u"<r a=\"x>y\">a>b]]&gt;\U0001F600<c><![CDATA[p]]]]><![CDATA[>q]]]></c></r>\n");
}

TEST(XsltSerializerTest, WritesHtmlAttributesByTheElementsThatKnowThem) {
  XsltOutputSettings settings;
  settings.method = XsltOutputMethod::Html;
  settings.doctype_public = u"-//W3C//DTD HTML 4.01//EN";
  XsltSerializer html(settings);
  const XmlNameRef option{{}, u"option", {}};
  html.StartElement({{}, u"html", {}});
  html.StartElement(option);
  // On option the attribute is written in the short HTML form by its name alone, and the value
  // "false" is lost. Further down, nowrap on td keeps its value, so shortening depends on the
  // element as well as the attribute.
  html.AddAttribute({{}, u"selected", {}}, u"false", {});
  // This one does not appear in the result: the start tag of option shows "selected" and nothing
  // after it.
  html.AddAttribute({u"http://www.w3.org/XML/1998/namespace", u"lang", u"xml"}, u"en", {});
  html.EndElement(option);
  html.StartElement({{}, u"td", {}});
  html.AddAttribute({{}, u"nowrap", {}}, u"nowrap", {});
  // In an HTML attribute "<" stays as it is. The "&" is escaped here although "{" follows it.
  html.AddAttribute({{}, u"title", {}}, u"&{x}<\u00E9>", {});
  html.EndElement({{}, u"td", {}});
  html.StartElement({{}, u"a", {}});
  // On a, href is an address, so the letter beyond ASCII is written as its UTF-8 bytes in percent
  // form, %C3%A9. On div the same attribute is not known as an address, and the letter stays.
  html.AddAttribute({{}, u"href", {}}, u"/\u00E9", {});
  EXPECT_TRUE(html.Text(u"\u00E9>", false));
  html.EndElement({{}, u"a", {}});
  html.StartElement({{}, u"div", {}});
  html.AddAttribute({{}, u"href", {}}, u"/\u00E9", {});
  html.EndElement({{}, u"div", {}});
  // An empty br has no end tag in HTML, but this one gets content, and then the end tag is
  // written.
  html.StartElement({{}, u"br", {}});
  EXPECT_TRUE(html.Text(u"x", false));
  html.EndElement({{}, u"br", {}});
  // An element with a namespace follows the XML rules inside the HTML output: "<" is escaped in
  // the attribute, the namespace is declared, and the empty element is closed with "/>".
  const XmlNameRef svg{u"http://www.w3.org/2000/svg", u"svg", {}};
  html.StartElement(svg);
  html.AddAttribute({{}, u"viewBox", {}}, u"<0", {});
  html.EndElement(svg);
  html.EndElement({{}, u"html", {}});
  EXPECT_EQ(html.EndDocument(), STATUS_OK);
  EXPECT_EQ(
      html.result(),
      u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><option selected></option>"
      u"<td nowrap=\"nowrap\" title=\"&amp;{x}<\u00E9>\"></td><a href=\"/%C3%A9\">\u00E9></a>"
      u"<div href=\"/\u00E9\"></div><br>x</br><svg viewBox=\"&lt;0\" xmlns=\"http://www.w3.org/2000/svg\"/></html>\n");
}

TEST(XsltSerializerTest, WritesHtmlWhenTheFirstElementIsHtml) {
  XsltSerializer html({});
  // White space ahead of the first element must not settle the method. It is held or written
  // without an XML declaration in front, as the result starts with this very space.
  EXPECT_TRUE(html.Text(u" ", false));
  html.StartElement({{}, u"html", {}});
  // An empty head still gets an end tag, while br and input do not.
  html.StartElement({{}, u"head", {}});
  html.EndElement({{}, u"head", {}});
  html.StartElement({{}, u"br", {}});
  html.EndElement({{}, u"br", {}});
  html.StartElement({{}, u"input", {}});
  html.AddAttribute({{}, u"checked", {}}, u"checked", {});
  html.AddAttribute({{}, u"value", {}}, u"\U0001F600&", {});
  html.EndElement({{}, u"input", {}});
  // In HTML a processing instruction ends at ">" alone, so the ">" in the data gets a space in
  // front of it, and the closing is ">" rather than "?>".
  html.ProcessingInstruction(u"p", u"a>b");
  EXPECT_TRUE(html.Text(u"\U0001F600", false));
  html.EndElement({{}, u"html", {}});
  EXPECT_EQ(html.EndDocument(), STATUS_OK);
  // The settings left the method open; after the run this reports the one that the html element
  // made the serializer choose.
  EXPECT_EQ(html.method(), XsltOutputMethod::Html);
  EXPECT_EQ(html.result(),
            u" <html><head></head><br>"
            u"<input checked value=\"\U0001F600&amp;\"><?p a >b>\U0001F600</html>\n");
}

}  // namespace
}  // namespace torvi
