// Parses HTML and XML of two sizes, and has xmllint parse the same for comparison. Run it from the release preset.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "document/parsed_document_test.h"

namespace torvi {
namespace {

// MakePage and MakeXmlDocument generate text of a wanted size, and the fixture parses it in pieces
// and gives the best time. Some tests compare two sizes of the same content, four times apart, to
// catch a parser whose time grows faster than its input. Others hand the same text to xmllint and
// allow our parser one and a half times its time. Those are skipped when xmllint does not run.
constexpr size_t kMegabyte = 1 << 20;
// Counted in UTF-16 units, because the text is cut up after it has been decoded.
constexpr size_t kArrivalSize = 16 * 1024;

// Whole items are added until the size is reached, so the page runs over by up to one item and the
// closing tags. The numbers make ids and links differ from item to item.
std::string MakePage(size_t size) {
  std::string page = "<!DOCTYPE html><html><head><title>Catalogue</title></head><body>\n";
  for (int index = 0; page.size() < size; ++index) {
    const std::string number = std::to_string(index);
    page += "<div class=\"item odd\" id=\"item" + number + "\"><h2><a href=\"/items/" + number + ".html\">Item " +
            number +
            "</a></h2>\n<p>Plain words, <b>bold</b> and <i>slanted</i> ones &amp; a reference, in a paragraph of an "
            "ordinary length.<br>Its second line.</p>\n<table width=\"100%\"><tr><td align=\"right\">Price</td><td>" +
            number + "</td></tr></table>\n<ul><li>One</li><li>Two</li></ul><!-- end --></div>\n";
  }
  return page + "</body></html>";
}

/// A catalogue in XML with namespaces, attributes, references, CDATA, comments and instructions.
std::string MakeXmlDocument(size_t size) {
  // The internal subset declares an entity whose value holds a reference itself, so every &shop;
  // in the items makes the parser expand a declared entity.
  std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE catalogue [<!ENTITY shop \"Corner &amp; Sons\">]>\n"
      "<catalogue xmlns=\"urn:example:catalogue\" xmlns:p=\"urn:example:price\">\n";
  for (int index = 0; document.size() < size; ++index) {
    const std::string number = std::to_string(index);
    document += "<item id=\"item" + number + "\" kind=\"odd\"><name lang='en'>Item " + number +
                "</name>\n<description>Plain words, <em>stressed</em> ones &amp; a reference &#x2014; from &shop;, "
                "in a paragraph of an ordinary length.</description>\n<p:price currency=\"EUR\">" +
                number + ".50</p:price><![CDATA[raw <text> & more]]><!-- end --><?note kept?></item>\n";
  }
  return document + "</catalogue>\n";
}

// The smallest time is kept, since other activity on the machine can only lengthen a run.
double BestMilliseconds(const std::function<void()>& work) {
  std::chrono::duration<double, std::milli> best = std::chrono::hours(1);
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
  }
  return best.count();
}

// Holds the two measurements that the tests share: our parser over text in memory, and xmllint
// over the same text in a file.
class HtmlParserBench : public ParsedDocumentTest {
 protected:
  /// With decoding the text and freeing the tree, as xmllint's time is.
  double MillisecondsToParse(const std::string& page, DocumentSyntax syntax = DocumentSyntax::Html) {
    // The document is created inside the timed work, so each run parses into an empty one and also
    // pays for its destruction.
    return BestMilliseconds([&] {
      LogicalDocument document(nullptr);
      document.ForceSyntax(syntax);
      const WideString decoded = FromUtf8(page);
      // The last argument says whether more text follows. With 40 K units the pieces are 16 K, 16
      // K and 8 K, and the flag is true, true and false. A text of exactly 16 K is a single piece
      // with the flag false.
      for (WideView text = decoded; !text.empty(); text.remove_prefix(std::min(text.size(), kArrivalSize)))
        document.LoadData(url_, text.substr(0, kArrivalSize), text.size() > kArrivalSize);
      EXPECT_TRUE(document.IsParsed());
      // Parsing that gave up early would look fast, so a time counts only if the document was
      // accepted.
      EXPECT_FALSE(document.CanReparseAsHtml()) << "the XML was refused";
    });
  }

  /// The best time of `xmllint` over the text, or nothing when it did not run.
  static std::optional<double> XmllintMilliseconds(const std::string& text, const std::string& options) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "parser_bench.input";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(file) << text;
    int status = 0;
    const double best =
        BestMilliseconds([&] { status = std::system(("xmllint --noout " + options + file.string()).c_str()); });
    std::filesystem::remove(file);
    if (status != 0) return std::nullopt;
    return best;
  }
};

TEST_F(HtmlParserBench, TimeIsLinear) {
  const double small = MillisecondsToParse(MakePage(2 * kMegabyte));
  const double large = MillisecondsToParse(MakePage(8 * kMegabyte));
  std::printf("2 MB: %.1f ms, 8 MB: %.1f ms\n", small, large);
  // Four times the text should take about four times as long, while quadratic work would take
  // sixteen; six leaves room for noise.
  EXPECT_LT(large, 6 * small);
}

// Each unit is repeated to 128 KB, which leaves constructs unfinished, nests elements or piles up
// items the document may keep track of. "<b>" alone comes to 43,691 start tags with no end tag.
TEST_F(HtmlParserBench, TimeIsLinearForHostileMarkup) {
  for (const char* unit : {"<a b='",
                           "<a ",
                           "<!--",
                           "<![",
                           "<!x",
                           "<?",
                           "</",
                           "&",
                           "<b>",
                           "<b><i></b>",
                           "<table><td>",
                           "<p id=a>",
                           "<body a>",
                           "<base href=a>",
                           "<script><!--",
                           "<title>",
                           "</x>a",
                           "<link rel=next>",
                           "<a accesskey=a>",
                           "<!-- -->",
                           "<meta>",
                           "<form></form>",
                           "<table>a",
                           "<img name=a>"}) {
    std::string page;
    while (page.size() < kMegabyte / 8) page += unit;
    const double small = MillisecondsToParse(page);
    // The margin is wider than for ordinary pages and adds 5 ms, because some of these times are
    // tiny. If the small page takes 2 ms the limit is 21 ms, which linear growth to 8 ms meets and
    // quadratic growth to 32 ms does not.
    EXPECT_LT(MillisecondsToParse(page + page + page + page), 8 * small + 5) << unit;
  }
}

TEST_F(HtmlParserBench, KeepsUpWithXmllint) {
  const std::string page = MakePage(4 * kMegabyte);
  // The space at the end separates the option from the file name that is appended to it.
  const std::optional<double> theirs = XmllintMilliseconds(page, "--html ");
  // Asked before our own parser is timed, so a machine without xmllint skips the test at little
  // cost and the empty optional is never read.
  if (!theirs) GTEST_SKIP() << "xmllint did not run";
  const double ours = MillisecondsToParse(page);
  std::printf("4 MB: %.1f ms, xmllint: %.1f ms\n", ours, *theirs);
  EXPECT_LT(ours, 1.5 * *theirs);
}

TEST_F(HtmlParserBench, XmlTimeIsLinear) {
  const double small = MillisecondsToParse(MakeXmlDocument(2 * kMegabyte), DocumentSyntax::Xml);
  const double large = MillisecondsToParse(MakeXmlDocument(8 * kMegabyte), DocumentSyntax::Xml);
  std::printf("XML 2 MB: %.1f ms, 8 MB: %.1f ms\n", small, large);
  EXPECT_LT(large, 6 * small);
}

TEST_F(HtmlParserBench, XmlKeepsUpWithXmllint) {
  const std::string document = MakeXmlDocument(4 * kMegabyte);
  // Without options xmllint reads the file as XML.
  const std::optional<double> theirs = XmllintMilliseconds(document, "");
  if (!theirs) GTEST_SKIP() << "xmllint did not run";
  const double ours = MillisecondsToParse(document, DocumentSyntax::Xml);
  std::printf("XML 4 MB: %.1f ms, xmllint: %.1f ms\n", ours, *theirs);
  EXPECT_LT(ours, 1.5 * *theirs);
}

}  // namespace
}  // namespace torvi

int main(int argc, char** argv) {
  // Takes GoogleTest's own flags out of the arguments, so a single benchmark can be picked with
  // --gtest_filter.
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
