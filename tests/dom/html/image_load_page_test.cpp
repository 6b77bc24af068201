#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>

#include "browsing/frames_document.h"
#include "browsing/inline_load.h"
#include "browsing/inlines/inline_loader.h"
#include "document/tree/inline_image_ref.h"
#include "images/platform_overlay_hook.h"
#include "script/es_engine.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

// A red picture three pixels wide and two high.
constexpr std::string_view kRedPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02\x00\x00"
    "\x00\x12\x16\xF1\x4D\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9C\x63\x38\xA1\xA1\x01\x41\x0C\x70\x16\x00\x45\x74\x06"
    "\x91\xF1\x31\xFD\x24\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    73);

/// Pictures that a page's scripts load without showing them, served as a web server sends them: in pieces, after
/// the script that asked.
class ImageLoadPageTest : public PageTest {
 protected:
  void TearDown() override { EsEngine::collect_every_step = false; }

  /// Serves the page with the red pictures a.png and b.png beside it, and gives its title once all has loaded.
  std::string TitleOfLoadedPage(std::string page) {
    files_["/a.png"] = {"image/png", std::string(kRedPng)};
    files_["/b.png"] = {"image/png", std::string(kRedPng)};
    files_["/"] = {"text/html", std::move(page)};
    LoadUrl(server_.Address("/"));
    WaitUntilLoaded();
    Settle();
    return Title();
  }

  std::map<std::string, std::pair<std::string, std::string>> files_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    const auto found = files_.find(exchange.Path());
    if (found == files_.end()) return exchange.Respond("", "", "404 Not Found");
    exchange.Respond(found->second.second, "Content-Type: " + found->second.first + "\r\n", "200 OK");
  }};
};

// A picture of one pixel that turns from red to green every 50 ms, for ever.
constexpr std::string_view kBlinkingGif(
    "GIF89a\1\0\1\0\x80\0\0\xFF\0\0\0\xFF\0"
    "\x21\xFF\x0BNETSCAPE2.0\3\1\0\0\0"
    "\x21\xF9\4\0\5\0\0\0,\0\0\0\0\1\0\1\0\0\2\2\x44\1\0"
    "\x21\xF9\4\0\5\0\0\0,\0\0\0\0\1\0\1\0\0\2\2\x4C\1\0;",
    85);

// Galleries and lightboxes preload a picture and wait for its load to size the box it goes in.
TEST_F(ImageLoadPageTest, APictureThatIsNotShownReportsItsLoad) {
  EXPECT_EQ(
      TitleOfLoadedPage("<title>-</title><body><script>var log = [];"
                        "function watch(image, name) { image.onload = function () { log.push(name + ' ' + this.width);"
                        "  document.title = log.sort().join(); }; }"
                        "var preloaded = new Image(); watch(preloaded, 'made'); preloaded.src = 'a.png';"
                        "var hidden = document.createElement('img'); hidden.style.display = 'none';"
                        "document.body.appendChild(hidden); watch(hidden, 'hidden'); hidden.src = 'b.png';</script>"),
      "hidden 3,made 3");
}

// A preloader often keeps its picture in a local variable only: the picture lives on until it has loaded.
TEST_F(ImageLoadPageTest, APictureBeingLoadedOutlivesTheScriptThatMadeIt) {
  files_["/late.png"] = {"image/png", std::string(kRedPng)};
  files_["/"] = {"text/html",
                 "<title>-</title><script>function preload() { var picture = new Image();"
                 "  picture.onload = function () { document.title = 'loaded ' + this.width; };"
                 "  picture.src = 'late.png'; }"
                 "preload(); for (var i = 0; i < 20; i++) [i];</script>"};
  // Collecting at every step of the script frees what nothing holds before the picture can arrive.
  EsEngine::collect_every_step = true;
  LoadUrl(server_.Address("/"));
  EsEngine::collect_every_step = false;
  EXPECT_EQ(Title(), "loaded 3");
}

// A picture that nothing refers to any more is freed by the collector; the document must not keep serving it.
TEST_F(ImageLoadPageTest, ADroppedPictureLeavesTheDocumentsLoads) {
  AddFile("dropped.png", kRedPng);
  LoadHtml("<title>-</title><script>new Image().src = 'dropped.png';</script>");
  WaitUntilLoaded();
  EsEngine::Get().RunCollection();
  Settle();
  size_t references = 0;
  for (const InlineLoad& load : Doc().GetInlineLoader().GetLoads())
    if (ToUtf8(load.GetUrl().UniName(NameForm::Display)).ends_with("dropped.png")) references += load.GetRefs().Count();
  EXPECT_EQ(references, 0u);
}

// A picture tells its element once that it came or that it failed, and again only after its address changed.
TEST_F(ImageLoadPageTest, AnElementHearsOnceOfEachAddressItShows) {
  EXPECT_EQ(TitleOfLoadedPage("<title>-</title><body><script>var log = [];"
                              "function note(text) { log.push(text); document.title = log.sort().join(); }</script>"
                              "<img src=a.png onerror=\"note('error')\" onload=\"note('load ' + this.src.slice(-5));"
                              "  if (this.src.slice(-5) == 'a.png') this.src = 'b.png';\">"
                              "<img src=gone.png onload=\"note('load gone')\" onerror=\"note('error gone')\">"),
            "error gone,load a.png,load b.png");
}

// Two elements of one page that show one animated picture step through its frames together.
TEST_F(ImageLoadPageTest, AnAnimatedPictureShownTwiceStepsInStep) {
  files_["/blink.gif"] = {"image/gif", std::string(kBlinkingGif)};
  files_["/"] = {"text/html",
                 "<body style='margin: 0'><img id=a src=blink.gif width=20 height=20>"
                 "<img id=b src=blink.gif width=20 height=20>"};
  LoadUrl(server_.Address("/"));
  WaitUntilLoaded();
  Settle();
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;
  const auto colours = [&] { return std::pair(PixelAt(CenterOf("a")), PixelAt(CenterOf("b"))); };
  EXPECT_EQ(colours(), std::pair(kRed, kRed));
  ASSERT_TRUE(RunMessagesUntil([&] { return colours().first == kGreen; }, 5000));
  EXPECT_EQ(colours().second, kGreen);
  ASSERT_TRUE(RunMessagesUntil([&] { return colours().first == kRed; }, 5000));
  EXPECT_EQ(colours().second, kRed);
}

// A "tv" picture is never fetched: the platform draws it where the page shows it, and hears when it goes.
TEST_F(ImageLoadPageTest, ATvPictureTellsThePlatformWhereItStands) {
  struct Overlay : PlatformOverlayListener {
    void OnOverlayPosition(const Rect& rect) override { position = rect; }
    void OnOverlayShown(bool on) override { shown = on; }
    Rect position;
    bool shown = false;
  } overlay;
  PlatformOverlayHook::Get().SetListener(&overlay);
  files_["/"] = {"text/html",
                 "<body style='margin: 0'><div style='height: 30px'></div><img id=t src='tv:channel' width=100 "
                 "height=50><button id=b onclick=\"document.getElementById('t').style.display = 'none'\">b</button>"};
  LoadUrl(server_.Address("/"));
  WaitUntilLoaded();
  Settle();
  EXPECT_TRUE(overlay.shown);
  EXPECT_EQ(overlay.position, (Rect{0, 30, 100, 50}));
  Click("b");
  Settle();
  PlatformOverlayHook::Get().SetListener(nullptr);
  EXPECT_FALSE(overlay.shown);
  EXPECT_EQ(overlay.position, (Rect{0, INT_MIN, 0, 0}));
}

}  // namespace
}  // namespace torvi
