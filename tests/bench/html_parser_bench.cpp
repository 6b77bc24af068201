// Parses HTML of two sizes, and has xmllint parse the same for comparison. Run it from the release preset.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/parsed_document_test.h"

namespace torvi {
namespace {

constexpr size_t kMegabyte = 1 << 20;
constexpr size_t kArrivalSize = 16 * 1024;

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

double BestMilliseconds(const std::function<void()>& work) {
  std::chrono::duration<double, std::milli> best = std::chrono::hours(1);
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
  }
  return best.count();
}

class HtmlParserBench : public ParsedDocumentTest {
 protected:
  /// With decoding the text and freeing the tree, as xmllint's time is.
  double MillisecondsToParse(const std::string& page) {
    return BestMilliseconds([&] { EXPECT_TRUE(Parse(FromUtf8(page), kArrivalSize)->IsParsed()); });
  }
};

TEST_F(HtmlParserBench, TimeIsLinear) {
  const double small = MillisecondsToParse(MakePage(2 * kMegabyte));
  const double large = MillisecondsToParse(MakePage(8 * kMegabyte));
  std::printf("2 MB: %.1f ms, 8 MB: %.1f ms\n", small, large);
  EXPECT_LT(large, 6 * small);
}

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
    EXPECT_LT(MillisecondsToParse(page + page + page + page), 8 * small + 5) << unit;
  }
}

TEST_F(HtmlParserBench, KeepsUpWithXmllint) {
  const std::string page = MakePage(4 * kMegabyte);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "html_parser_bench.html";
  std::ofstream(file) << page;
  int status = 0;
  const double theirs =
      BestMilliseconds([&] { status = std::system(("xmllint --noout --html " + file.string()).c_str()); });
  std::filesystem::remove(file);
  if (status != 0) GTEST_SKIP() << "xmllint did not run";
  const double ours = MillisecondsToParse(page);
  std::printf("4 MB: %.1f ms, xmllint: %.1f ms\n", ours, theirs);
  EXPECT_LT(ours, 1.5 * theirs);
}

}  // namespace
}  // namespace torvi

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
