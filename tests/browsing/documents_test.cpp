/*
 * Checks page breaking, event sounds, javascript: URLs, the memory accounting of documents and
 * images, and how a page picks its charset and style sheets. The page list is tested on its own,
 * while the other tests run on an engine fixture, and those built on PageTest load markup and read
 * the outcome back as a title, a box or a pixel. The memory tests work on managers shared by the
 * whole engine and compare exact totals, so they count on starting from an empty account.
 */
#include <gtest/gtest.h>

#include "browsing/documents/document_memory_manager.h"
#include "browsing/documents/interface_sound.h"
#include "browsing/documents/javascript_url.h"
#include "foundation/core/engine_globals.h"
#include "images/image_data_source.h"
#include "images/image_manager.h"
#include "images/image_samples.h"
#include "layout/paged/page_list.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/file_prefs.h"
#include "support/engine/engine_test.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

// A break asked for at 50 is moved down to 300, so the first page covers 0 to 299 and the second
// starts where it ends. Position 299 therefore still belongs to page 1 and 300 to page 2. Two
// breaks make three pages, the last of which stays open.
TEST(PageListTest, PagesAreContiguousAndNoShorterThanTheView) {
  PageList pages;
  pages.Reset(240);
  EXPECT_EQ(pages.Break(50, 300)->top, 300);
  EXPECT_EQ(pages.Break(1001, 300)->top, 1000);
  EXPECT_EQ(pages.Count(), 3);
  EXPECT_EQ(pages.GetPage(299, false)->number, 1);
  EXPECT_EQ(pages.GetPage(300, false)->number, 2);
  EXPECT_TRUE(pages.GetLast()->IsOpen());
}

// Moving back to position 10 returns to the first page, which the earlier break has closed.
// Breaking there again must hand back the same page object and leave its top at 300, whatever
// position is asked for.
TEST(PageListTest, BreakingAClosedPageAgainMovesOnToTheExistingOne) {
  PageList pages;
  pages.Reset(240);
  const LayoutPage* second = pages.Break(0, 300);
  pages.MoveTo(10);
  EXPECT_EQ(pages.Break(900, 300), second);
  EXPECT_EQ(second->top, 300);
}

using InterfaceSoundTest = EngineTest;

// The language file makes "Keiner" the word for no sound, and the preference has to name that file
// before the words are compared.
TEST_F(InterfaceSoundTest, NoFileIsNamedByNoneInAnyLanguageOrWhileSoundsAreOff) {
  device_.WriteFile(u"de.lng", "[Info]\nLanguage=de\n[Translation]\n1787559867=\"Keiner\"\n", Folder::Language);
  ASSERT_EQ(FilePrefs::Get().WriteFile(FilePref::Language, ResolvePath(u"de.lng", Folder::Language)), STATUS_OK);
  // The whole name is compared, so a path that merely contains the word is still a sound file.
  EXPECT_TRUE(IsEventSoundWanted(u"\\Windows\\Keiner.wav"));
  // The English word counts although the language is German, and letter case does not matter.
  for (const WideView none : {u"", u"None", u"kEINER"}) EXPECT_FALSE(IsEventSoundWanted(none)) << ToUtf8(none);
  // The path is the one accepted above, so only the preference can make the difference.
  ASSERT_EQ(DocPrefs::Get().Write(DocPref::SoundsEnabled, 0), STATUS_OK);
  EXPECT_FALSE(IsEventSoundWanted(u"\\Windows\\Keiner.wav"));
}

using JavascriptUrlTest = EngineTest;

// One character may be spread over several escapes: %E4 is a whole character in ISO 8859-1, while
// UTF-8 needs %C3%A4 for the same one, so the bytes must be joined before they are decoded. A
// percent sign without two hex digits after it stays as it is, and an unknown charset does not
// lose the text.
TEST_F(JavascriptUrlTest, EscapesAreBytesOfThePagesCharset) {
  EXPECT_EQ(DecodeJavascriptUrlText("f('%E4')", "iso-8859-1"), u"f('\u00E4')");
  EXPECT_EQ(DecodeJavascriptUrlText("f('%C3%A4')%0A", "utf-8"), u"f('\u00E4')\n");
  EXPECT_EQ(DecodeJavascriptUrlText("7%2 + 100%", "no-such-charset"), u"7%2 + 100%");
}

// Taken as UTF-16, the six bytes of f("a") would pair up into three unrelated characters. Escapes
// in such a page must be decoded in another way.
TEST_F(JavascriptUrlTest, APageInUtf16DoesNotGarbleEscapes) {
  EXPECT_EQ(DecodeJavascriptUrlText("f(%22a%22)", "utf-16"), u"f(\"a\")");
}

using DocumentMemoryTest = EngineTest;

TEST_F(DocumentMemoryTest, TheTotalNeverFallsBelowZero) {
  DocumentMemoryManager& manager = DocumentMemoryManager::Get();
  EXPECT_GT(manager.GetLimit(), 0u);
  DocumentMemoryAccount::AddSize(100);
  // The 100 bytes were only booked and belong to no document, so trimming finds nothing to free
  // and leaves the total alone.
  EXPECT_FALSE(manager.Trim(DocumentMemoryManager::kEverything));
  EXPECT_EQ(manager.GetTotal(), 100u);
  // One byte more is taken off than was added. An unsigned total would wrap round to a huge
  // number, so it has to stop at zero.
  DocumentMemoryAccount::SubtractSize(101);
  EXPECT_EQ(manager.GetTotal(), 0u);
}

/// An image file that has arrived whole.
struct ArrivedImage final : ImageDataSource {
  explicit ArrivedImage(FileBytes bytes) : file(std::move(bytes)) {}

  // The span points into the file held here, so it is valid only while this object lives. Once
  // everything is consumed it is empty.
  Data GetData() override { return {std::span(file).subspan(consumed), false}; }
  void Refill() override {}
  // Only the offset moves and no bytes are discarded, which is what lets Rewind start again from
  // the beginning.
  void Consume(size_t count) override { consumed += count; }
  void Rewind() override { consumed = 0; }
  bool IsLoaded() const override { return true; }
  ContentType GetContentType() const override { return type; }
  void SetContentType(ContentType found) override { type = found; }

  FileBytes file;
  size_t consumed = 0;
  ContentType type = ContentType::Png;
};

TEST_F(DocumentMemoryTest, AShortageDropsThePixelsOfImagesThatNoPageShowsAndKeepsTheBudget) {
  // Declared before the image that reads from it, so that it is destroyed later.
  ArrivedImage source(Shell(kScene + "png:-"));
  ImageManager& images = ImageManager::Get();
  const Image image = images.GetImageForSource(source);
  // The image is shown, loaded and hidden again, with the same listener on both sides so that the
  // two calls cancel out.
  image.IncVisible(images.DefaultListener());
  image.OnLoadAll();
  image.DecVisible(images.DefaultListener());
  // Within the budget, an image that is no longer shown keeps its pixels for when it is shown again.
  ASSERT_TRUE(image.ImageDecoded());
  const size_t budget = DocumentMemoryManager::Get().GetImageCacheSize();
  ASSERT_GT(budget, 0u);

  EXPECT_TRUE(EngineGlobals::Get().FreeCachedData(true));
  EXPECT_FALSE(image.ImageDecoded());
  EXPECT_EQ(images.GetMemoryUsed(), 0u);
  // A shortage empties the cache once, but must not shrink what it may hold afterwards.
  EXPECT_EQ(DocumentMemoryManager::Get().GetImageCacheSize(), budget);
}

using DocumentCacheTest = PageTest;

// A new document takes history's room even far below the limit; the shown one is left as it is.
TEST_F(DocumentCacheTest, MakingRoomForANewDocumentFreesHistoryWhateverTheLimit) {
  // Loading three pages in a row leaves the first two in history. The third has no margin and a
  // blue background, so the pixel at (5, 5) shows whether it is still drawn.
  for (const char* page : {"<p>First</p>", "<p>Second</p>", "<body style='margin: 0; background: #00f'>Third"})
    LoadHtml(page);
  DocumentMemoryManager& manager = DocumentMemoryManager::Get();
  const size_t total = manager.GetTotal();
  const uint32_t shown = PixelAt({5, 5});
  // Were the pixel white, a page that had been emptied could pass the comparison at the end.
  ASSERT_NE(shown, 0xFFFFFFu);
  // With 10 MiB to spare the limit alone gives no reason to free anything, so a drop in the total
  // comes from making room.
  manager.SetLimit(total + 10 * 1024 * 1024);
  manager.MakeRoomForNewDocument();
  EXPECT_LT(manager.GetTotal(), total);
  Settle();
  EXPECT_EQ(PixelAt({5, 5}), shown);
}

using PageCharsetTest = PageTest;

TEST_F(PageCharsetTest, TheFirstCharsetThatAMetaNamesHoldsEvenWhenNoDecoderKnowsIt) {
  const std::string koi8 = "<meta http-equiv=content-type content='text/html; charset=koi8-r'>";
  const std::string unknown = "<meta http-equiv=content-type content='text/html; charset=x-none-such'>";
  const std::string_view title = "<title>\xC1</title>";
  // Without a byte order mark the text is read as the first META says, else in the default charset.
  LoadUrl(AddFile("koi8.html", koi8 + std::string(title)));
  // Byte C1 is the Cyrillic small letter a in KOI8-R, which is D0 B0 in UTF-8.
  EXPECT_EQ(Title(), "\xD0\xB0");
  LoadUrl(AddFile("unknown.html", unknown + koi8 + std::string(title)));
  // The unknown name comes first and holds, so the KOI8-R that follows is not used. The default
  // charset reads C1 as a capital A with an acute accent, C3 81 in UTF-8.
  EXPECT_EQ(Title(), "\xC3\x81");
}

using StyleLinkTest = PageTest;

TEST_F(StyleLinkTest, AStyleSheetIsLoadedForTheCssTypeAloneOrWithParameters) {
  AddFile("wide.css", "#box { width: 37px }");
  // An empty type counts as CSS, letter case is ignored and parameters may follow a semicolon. A
  // trailing space or a further character makes it another type.
  const std::pair<const char*, bool> cases[] = {
      {"", true},           {"text/css", true},   {"TEXT/CSS;charset=utf-8", true},
      {"text/css ", false}, {"text/css1", false}, {"text/plain", false}};
  for (const auto& [type, loaded] : cases) {
    SCOPED_TRACE(type);
    LoadHtml(std::string("<link rel=stylesheet href=wide.css type='") + type + "'><div id=box>x</div>");
    // Only the linked sheet sets 37 pixels; without it the box takes the width of the page.
    EXPECT_EQ(RectOf("box").width == 37, loaded);
  }
}

// The sets of style sheets that the user can choose among are counted in the places of the last sheet of each title.
TEST_F(StyleLinkTest, TheLastSheetOfATitleStandsForItsSet) {
  for (const char* name : {"a.css", "b.css", "a2.css"}) AddFile(name, "p { margin: 0 }");
  LoadHtml(
      "<link rel='alternate stylesheet' title=A href=a.css><link rel='alternate stylesheet' title=B href=b.css>"
      "<link rel='alternate stylesheet' title=A href=a2.css><p>text");
  std::vector<std::string> sets;
  // The sets are read by index until one is missing. Addresses are cut to the file name, as the
  // folder depends on the machine.
  for (int index = 0; const std::optional<StyleSheetSetInfo> set = Commander().GetStyleSheetSet(index); ++index) {
    const std::string address = ToUtf8(set->address);
    sets.push_back(ToUtf8(set->title) + " " + address.substr(address.rfind('/') + 1) +
                   (set->is_alternate ? " alt" : ""));
  }
  // Title A appears first and last in the markup. Its set takes the place of a2.css, so B comes
  // before it; going by first appearance would put A in front.
  EXPECT_EQ(sets, (std::vector<std::string>{"B b.css alt", "A a2.css alt"}));
}
}  // namespace
}  // namespace torvi
