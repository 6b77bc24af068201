#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "browsing/frames_document.h"
#include "browsing/inline_load.h"
#include "browsing/inlines/inline_loader.h"
#include "display/display_host.h"
#include "display/paint_device.h"
#include "display/paint_device/zoom.h"
#include "display/views/content_view_window.h"
#include "display/views/plugin_window.h"
#include "document/tree/embedded_objects.h"
#include "document/tree/inline_image_ref.h"
#include "dom/threads/es_async_interface.h"
#include "foundation/services/clipboard.h"
#include "layout/boxes/layout_box.h"
#include "layout/layout_string_ids.h"
#include "page_script.h"
#include "plugin_window_host.h"
#include "plugins/npapi/browser_functions.h"
#include "plugins/npapi/plugin_instance.h"
#include "plugins/npapi/plugin_memory.h"
#include "plugins/plugin_manager.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/language/language_manager.h"
#include "prefs/prefs_manager.h"
#include "support/engine/engine_test.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/versioned_library.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

TEST(PluginMemoryTest, GrowsByAFifthAtThreeQuartersAndFreesOnlyWhatItGave) {
  PluginMemorySet set;
  std::vector<void*> blocks;
  std::vector<size_t> buckets;
  for (int i = 0; i < 153; ++i) {
    blocks.push_back(set.Allocate(8));
    buckets.push_back(set.BucketCount());
  }
  EXPECT_EQ(buckets[0], 170u);
  EXPECT_EQ(buckets[126], 170u);
  EXPECT_EQ(buckets[127], 204u);  // the 128th block: 128 >= 127.5
  EXPECT_EQ(buckets[151], 204u);
  EXPECT_EQ(buckets[152], 244u);  // the 153rd: 153 >= 153
  for (void* block : blocks) EXPECT_TRUE(set.Holds(block));

  int foreign = 0;
  set.Free(&foreign);
  EXPECT_EQ(set.Count(), 153u);
  set.Free(blocks[5]);
  EXPECT_EQ(set.Count(), 152u);
  EXPECT_FALSE(set.Holds(blocks[5]));
}

class NpapiBrowserFunctionsTest : public EngineTest {
 protected:
  const NPNetscapeFuncs& browser_ = NpapiBrowserFunctions();
};

TEST_F(NpapiBrowserFunctionsTest, IdentifiersKeepTheirNamesAndIntegersTheirValues) {
  EXPECT_EQ(browser_.size, 200);
  EXPECT_EQ(browser_.version, 17);
  NPIdentifier seven = browser_.getintidentifier(7);
  EXPECT_EQ(browser_.getintidentifier(7), seven);
  EXPECT_FALSE(browser_.identifierisstring(seven));
  char* text = browser_.utf8fromidentifier(seven);
  EXPECT_STREQ(text, "7");
  browser_.memfree(text);

  NPIdentifier name = browser_.getstringidentifier("caf\xC3\xA9");
  EXPECT_EQ(browser_.getstringidentifier("caf\xC3\xA9"), name);
  EXPECT_TRUE(browser_.identifierisstring(name));
  EXPECT_EQ(browser_.intfromidentifier(name), -1);
  text = browser_.utf8fromidentifier(name);
  EXPECT_STREQ(text, "caf\xC3\xA9");
  browser_.memfree(text);
}

TEST_F(NpapiBrowserFunctionsTest, ACookieIsCopiedOnlyIntoARoomierBuffer) {
  ASSERT_EQ(browser_.setcookie("http://cookies.example/", "k=v", 3), NPERR_NO_ERROR);
  EXPECT_EQ(browser_.setcookie("http://cookies.example/", "k=v", 0), NPERR_GENERIC_ERROR);
  char buffer[8] = "xxxxxxx";
  uint32_t size = 3;
  // "k=v" needs room for its terminator too.
  EXPECT_EQ(browser_.getcookie("http://cookies.example/", buffer, &size), NPERR_OUT_OF_MEMORY_ERROR);
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(buffer, "");
  size = sizeof buffer;
  EXPECT_EQ(browser_.getcookie("http://cookies.example/", buffer, &size), NPERR_NO_ERROR);
  EXPECT_STREQ(buffer, "k=v");
  EXPECT_EQ(browser_.getcookie("http://none.example/", buffer, &size), NPERR_GENERIC_ERROR);
}

TEST_F(NpapiBrowserFunctionsTest, CallsForAnInstanceThatIsNotThereChangeNothing) {
  NPP_t stranger{};
  EXPECT_EQ(browser_.geturl(&stranger, nullptr, nullptr), NPERR_INVALID_URL);
  EXPECT_EQ(browser_.geturl(&stranger, "http://example.com/", nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(browser_.destroystream(&stranger, nullptr, 0), NPERR_GENERIC_ERROR);
  NPStream stream{};
  EXPECT_EQ(browser_.destroystream(&stranger, &stream, 0), NPERR_INVALID_PLUGIN_ERROR);
  EXPECT_EQ(browser_.closewindow(&stranger), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(browser_.createobject(&stranger, nullptr), nullptr);
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

class NpapiPageTest : public PageTest {
 protected:
  NpapiPageTest() { Install(true); }

  PluginWindowHost host_;

  /// With `listed`, the test plug-in is in the device's plug-in folder, where its version resource announces it.
  void Install(bool listed) {
    CloseTab();
    RestartEngine([&] {
      if (!listed) {
        std::filesystem::remove(device_.HostPath(u"plugins\\testplugin.dll", Folder::Resources));
        return;
      }
      device_.WriteFile(u"plugins\\testplugin.dll", ReadHostFile(TEST_PLUGIN_PATH), Folder::Resources);
    });
    OpenNewTab();
  }

  std::string Run(std::string_view script) { return RunPageScript(Doc(), script); }
  /// Runs the script as the page's own scripts run, in a thread of the page that may wait.
  std::string RunInPage(std::string_view script) {
    struct Answer final : EsAsyncResultCallback {
      Status HandleResult(Source, Outcome outcome, const EsExportedValue& value) override {
        const WideString* string = std::get_if<WideString>(&value);
        text = outcome == Outcome::Finished && string ? ToUtf8(*string) : "failed";
        done = true;
        return STATUS_OK;
      }
      std::string text;
      bool done = false;
    } answer;
    EsAsyncInterface& scripts = DomEnvironment::Of(Doc().GetScripts())->GetAsyncInterface();
    scripts.SetWantStringResult();
    if (IsError(scripts.Evaluate(FromUtf8(script), &answer, nullptr))) return "refused";
    RunMessagesUntil([&] { return answer.done; });
    return answer.text;
  }
  std::string Log() { return Run("document.getElementById('p').log"); }
  void Show(const std::string& path) {
    LoadUrl(server_.Address(path));
    Settle();
    RunMessagesUntil([&] { return Log().find("destroy") != std::string::npos; });
  }

  Gate jump_gate_;
  Gate answer_gate_;
  std::atomic<int> anchor_loads_ = 0;
  std::atomic<int> echoes_ = 0;
  std::atomic<bool> left_held_response_ = false;
  std::atomic<bool> sent_held_response_ = false;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    const auto page = [&](const std::string& body) { exchange.Respond(body, "Content-Type: text/html\r\n"); };
    if (path == "/data") return exchange.Respond("nine char", "Content-Type: application/x-torvi-plugin\r\n");
    if (path == "/held") {
      // A byte of the body, and the rest only after some seconds, unless the browser goes first.
      exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: application/x-torvi-plugin\r\nContent-Length: 100000\r\n\r\nx");
      if (exchange.WaitUntilClientLeaves(std::chrono::seconds(5))) return left_held_response_.store(true);
      if (exchange.Write(std::string(99'999, 'x'))) sent_held_response_ = true;
      return;
    }
    if (path == "/late") {
      answer_gate_.Pass();
      return exchange.Respond("nine char", "Content-Type: application/x-torvi-plugin\r\n");
    }
    if (path == "/late-page")
      return page("<embed id=p src=/late type=application/x-torvi-plugin width=60 height=40><p id=after>after</p>");
    if (path == "/binary") return exchange.Respond("nine char", "Content-Type: application/octet-stream\r\n");
    if (path == "/binary-page")
      return page(
          "<body style='margin:0'><embed id=p src=/binary type=application/x-torvi-plugin WIDTH=60 height=40"
          " style='width:80px'></body>");
    if (path == "/unknown-data")
      return page(
          "<body style='margin:0'><embed id=p src=/binary type=application/x-unknown width=120 height=40>"
          "<br><embed id=q src=/missing type=application/x-unknown width=120 height=40></body>");
    if (path == "/gone-page")
      return exchange.Respond("<p>No such page", "Content-Type: text/html\r\n", "404 Not Found");
    if (path == "/shown-page") return page("<p>A page of its own");
    if (path == "/gone-embeds")
      return page(
          "<body style='margin:0'><embed id=p src=/gone-page width=120 height=40><br>"
          "<embed id=h src=/gone-page hidden><br><embed id=s src=/shown-page width=120 height=40></body>");
    if (path == "/more") return exchange.Respond("second", "Content-Type: text/plain\r\n");
    if (path == "/missing") return exchange.Respond("gone", {}, "404 Not Found");
    if (path == "/echo") {
      ++echoes_;
      return exchange.Respond(exchange.Header("X-Extra") + ":" + exchange.body, "Content-Type: text/plain\r\n");
    }
    if (path == "/latin2")
      return exchange.Respond("<embed id=p type=application/x-torvi-plugin width=60 height=40>",
                              "Content-Type: text/html; charset=iso-8859-2\r\n");
    if (path == "/other") return page("<title>other</title>other page");
    if (path == "/embed")
      return page(
          "<body style='margin:0'><embed id=p src=/data width=60 height=40 color=3366CC"
          " Color=FFFFFF data=/ignored></body>");
    if (path == "/low")
      return page(
          "<body style='margin:0'><div style='height:2000px'></div><embed id=p src=/data width=60 height=40>"
          "<div style='height:2000px'></div></body>");
    if (path == "/windowed")
      return page(
          "<body style='margin:0'><div style='height:10px'></div><embed id=p src=/data width=60 height=40"
          " color=3366CC windowed></body>");
    if (path == "/windowed-pair")
      return page(
          "<body style='margin:0'><div id=top style='height:10px'></div><embed id=p src=/data width=60 height=40"
          " windowed places><div style='height:3000px'></div><embed id=f src=/data width=60 height=40 windowed"
          " style='position:fixed;left:100px;top:20px'></body>");
    if (path == "/see-through")
      return page(
          "<body style='margin:0;background:white'><embed id=p src=/data width=60 height=40 color=3366CC alpha=00>"
          "<embed id=q src=/data width=60 height=40 color=3366CC alpha=00 transparent></body>");
    if (path == "/places")
      return page("<body style='margin:0'><embed id=p src=/data width=60 height=40 places></body>");
    if (path == "/screen")
      return page("<body style='margin:0'><embed id=p src=/data width=60 height=40 nosurface></body>");
    if (path == "/keys") return page("<body style='margin:0'><embed id=p src=/data width=60 height=40 keys></body>");
    if (path == "/chunks")
      return page("<body style='margin:0'><embed id=p src=/data width=60 height=40 chunk=4></body>");
    if (path == "/nosource")
      return page("<embed id=p type=application/x-torvi-plugin width=60 height=40><p id=after>after</p>");
    if (path == "/scripted")
      return page("<script>var before = 1;</script><embed id=p type=application/x-torvi-plugin width=60 height=40>");
    const std::string foreign_data = "http://localhost:" + std::to_string(server_.Port()) + "/data";
    if (path == "/foreign") return page("<embed id=p src=" + foreign_data + " width=60 height=40>");
    // The address is of the page's own server, and the data come from the other one.
    if (path == "/moved") return page("<embed id=p src=/moved-data width=60 height=40>");
    if (path == "/moved-data") return exchange.Respond("", "Location: " + foreign_data + "\r\n", "302 Found");
    if (path == "/pdf")
      return page("<body style='margin:0'><embed id=p type=APPLICATION/PDF width=60 height=40><p id=after>after</p>");
    if (path == "/unknown")
      return page(
          "<body style='margin:0'><embed id=p type=application/x-unknown width=60 height=40><p id=after>after</p>");
    if (path == "/failing")
      return page("<embed id=p type=application/x-torvi-plugin fail width=60 height=40 alt=fallback>");
    if (path == "/object")
      return page(
          "<object id=p type=application/x-torvi-plugin width=60 height=40><span id=inner>held</span></object>");
    if (path == "/anchors") {
      // The stored copy may not be shown unchecked; the check waits at the gate.
      if (++anchor_loads_ > 1) jump_gate_.Pass();
      return exchange.Respond("<embed id=p type=application/x-torvi-plugin width=60 height=40><p id=end>end",
                              "Content-Type: text/html\r\nCache-Control: no-cache\r\n");
    }
    if (path == "/waiting") {
      exchange.WaitUntilClientLeaves(std::chrono::seconds(10));
      return;
    }
    if (path == "/form")
      return page(
          "<form action=/submitted><input name=a value=1>"
          "<object name=o type=application/x-torvi-plugin width=60 height=40><param name=formvalue value=x></object>"
          "<object type=application/x-torvi-plugin width=60 height=40><param name=formvalue value=unnamed></object>"
          "<object name=none type=application/x-torvi-plugin width=60 height=40></object>"
          "<object name=failed type=application/x-torvi-plugin width=60 height=40><param name=fail value=1>"
          "<param name=formvalue value=failed></object>"
          "<input name=b value=2></form>");
    if (path == "/failing-held")
      return page("<embed id=p src=/held type=application/x-torvi-plugin fail width=60 height=40 alt=fallback>");
    if (path == "/failing-object")
      return page(
          "<object id=p type=application/x-torvi-plugin width=60 height=40><param name=fail value=1>"
          "<span id=inner>held</span></object>");
    if (path == "/removed-while-writing")
      return page("<body style='margin:0'><embed id=p src=/data width=60 height=40 trace='" + trace_ +
                  "' onwrite=\"var e = document.getElementById('p'); e.parentNode.removeChild(e); 'removed'\"></body>");
    page("<title>plain</title>");
  }};
  std::string trace_;
};

TEST_F(NpapiPageTest, TheSourceStreamsInItsCallsOrderAndThePluginDrawsIntoItsWindow) {
  Show("/embed");
  EXPECT_EQ(Log(), "new|window|stream:/data:application/x-torvi-plugin|headers|ready|write:9|destroy:0");
  EXPECT_EQ(Run("document.getElementById('p').streamed"), "nine char");
  // A repeated name is passed once, in its first spelling; DATA goes as SRC.
  EXPECT_EQ(Run("document.getElementById('p').args"), "id=p&src=/data&width=60&height=40&color=3366CC&SRC=/ignored");
  Settle();
  EXPECT_EQ(PixelAt({30, 20}), 0x3366CCu);
  EXPECT_EQ(PixelAt({59, 39}), 0x3366CCu);
  EXPECT_NE(PixelAt({61, 20}), 0x3366CCu);
}

// The plug-in draws into the document; its window is made out of sight with its size, and goes with the element.
TEST_F(NpapiPageTest, TheContentMakesThePluginsWindowAndRemovesItWithTheElement) {
  Show("/embed");
  Settle();
  ASSERT_EQ(host_.made.size(), 1u);
  EXPECT_FALSE(host_.made[0].windowless);
  // Painting shows it, but a windowless instance never moves it into sight.
  const PluginWindowHost::Placement& window = *host_.placements.front();
  EXPECT_TRUE(window.shown);
  EXPECT_EQ(window.size, (Size{60, 40}));
  EXPECT_EQ(window.position, (Point{-60, -40}));
  EXPECT_EQ(PixelAt({30, 20}), 0x3366CCu);
  Run("var p = document.getElementById('p'); p.parentNode.removeChild(p)");
  Settle();
  EXPECT_TRUE(window.gone);
}

// A windowed plug-in's window is placed over its box and shown; what it draws and the pointer still reach it there.
TEST_F(NpapiPageTest, AWindowedPluginsWindowLiesOverItsBoxAndLetsItsDrawingAndThePointerThrough) {
  Show("/windowed");
  Settle();
  ASSERT_EQ(host_.made.size(), 1u);
  const PluginWindowHost::Placement& window = *host_.placements.front();
  EXPECT_TRUE(window.shown);
  EXPECT_EQ(window.size, (Size{60, 40}));
  // Within its view, which covers the box.
  EXPECT_EQ(window.position, (Point{0, 0}));
  EXPECT_EQ(PixelAt({30, 30}), 0x3366CCu);
  EXPECT_NE(PixelAt({30, 5}), 0x3366CCu);
  Click({30, 30});
  RunMessagesUntil([&] { return Log().find("pointer:2") != std::string::npos; });
  EXPECT_NE(Log().find("pointer:1:30:20"), std::string::npos) << Log();
}

// A windowed plug-in's window goes with its box: out of sight when a new layout takes the box out of the view, along
// with the content as it scrolls, and not at all when the box is fixed to the view.
TEST_F(NpapiPageTest, AWindowedPluginsWindowFollowsItsBoxAndAFixedOneStaysPut) {
  Show("/windowed-pair");
  Settle();
  RunMessagesUntil([&] { return Run("document.getElementById('f').log").find("destroy") != std::string::npos; });
  Settle();
  ASSERT_EQ(host_.made.size(), 2u);
  const DisplayView& flowing = *host_.made[0].parent;
  const DisplayView& fixed = *host_.made[1].parent;
  ASSERT_EQ(flowing.GetRect(), (Rect{0, 10, 60, 40}));
  ASSERT_EQ(fixed.GetRect(), (Rect{100, 20, 60, 40}));

  // Scrolled, before anything is painted again.
  Run("window.scrollTo(0, 30)");
  EXPECT_EQ(flowing.GetRect(), (Rect{0, 0, 60, 20}));
  EXPECT_EQ(fixed.GetRect(), (Rect{100, 20, 60, 40}));
  Settle();
  EXPECT_EQ(flowing.GetRect(), (Rect{0, 0, 60, 20}));
  EXPECT_EQ(fixed.GetRect(), (Rect{100, 20, 60, 40}));

  Run("window.scrollTo(0, 0)");
  Run("document.getElementById('top').style.height = '2000px'");
  Settle();
  EXPECT_TRUE(!flowing.IsVisible() || flowing.GetRect().IsEmpty());
  EXPECT_FALSE(host_.placements[0]->shown);
  EXPECT_TRUE(host_.placements[1]->shown);
  EXPECT_EQ(fixed.GetRect(), (Rect{100, 20, 60, 40}));
  Click({30, 30});
  EXPECT_EQ(Log().find("pointer:1"), std::string::npos) << Log();

  // A new size takes the window out of sight until its box is painted again.
  Run("document.getElementById('top').style.height = '10px'; document.getElementById('p').style.width = '80px'");
  Settle();
  const std::string log = Log();
  const size_t away = log.find("at:-80,-40,80,40");
  ASSERT_NE(away, std::string::npos) << log;
  EXPECT_NE(log.find("at:0,10,80,40", away), std::string::npos) << log;
  EXPECT_EQ(flowing.GetRect(), (Rect{0, 10, 80, 40}));
  EXPECT_TRUE(flowing.IsVisible());
}

TEST_F(NpapiPageTest, AMovedInstanceTakesItsNewPlaceAndAGestureMarkIsReadOnce) {
  Show("/embed");
  PluginInstance& instance = *PluginManager::Get().Instances().front();
  const uint32_t width = instance.Window().width, height = instance.Window().height;
  instance.UpdatePosition({5, 7});
  EXPECT_EQ(instance.Window().x, 5);
  EXPECT_EQ(instance.Window().y, 7);
  EXPECT_EQ(instance.Window().width, width);  // The size stays.
  EXPECT_EQ(instance.Window().height, height);

  instance.SetUserGesture(true);
  EXPECT_TRUE(instance.TakeUserGesture());
  EXPECT_FALSE(instance.TakeUserGesture());
}

// A windowless plug-in that asks for a part of its window to be drawn again is drawn again where it lies, also once
// the page has scrolled.
TEST_F(NpapiPageTest, AWindowlessPluginsInvalidatedAreaIsRepaintedInAScrolledPage) {
  LoadUrl(server_.Address("/low"));
  Settle();
  // The plug-in gets its window, and then its data, once it is in sight.
  Run("window.scrollTo(0, 1900)");
  Settle();
  RunMessagesUntil([&] { return Log().find("destroy") != std::string::npos; });
  PluginInstance& instance = *PluginManager::Get().Instances().front();
  instance.SetWindowless(true);
  Settle();
  const std::string painted = Run("String(document.getElementById('p').paints)");
  NPRect rect{0, 0, 40, 60};
  NpapiBrowserFunctions().invalidaterect(instance.Npp(), &rect);
  Settle();
  EXPECT_NE(Run("String(document.getElementById('p').paints)"), painted);
}

// What a plug-in draws in its surface covers its box, whatever its alpha, unless the plug-in said it is transparent.
TEST_F(NpapiPageTest, OnlyATransparentPluginLetsThePageShowThroughItsSurface) {
  Show("/see-through");
  RunMessagesUntil([&] { return Run("document.getElementById('q').log").find("destroy") != std::string::npos; });
  Settle();
  EXPECT_EQ(PixelAt({30, 20}), 0x3366CCu);
  EXPECT_EQ(PixelAt({90, 20}), 0xFFFFFFu);
}

// A windowless plug-in is told its window each time it is painted, also where nothing has moved.
TEST_F(NpapiPageTest, AWindowlessPluginHearsOfItsWindowAtEachPaint) {
  Show("/places");
  const auto count = [&] {
    const std::string log = Log();
    size_t n = 0;
    for (size_t at = log.find("at:0,0,60,40"); at != std::string::npos; at = log.find("at:0,0,60,40", at + 1)) ++n;
    return n;
  };
  const size_t before = count();
  ASSERT_GE(before, 1u) << Log();
  Doc().GetVisualDevice()->Invalidate({10, 5, 20, 15});
  Settle();
  EXPECT_TRUE(RunMessagesUntil([&] { return count() > before; }, 2'000)) << Log();
}

// A plug-in without a surface draws straight into the screen, and only the part that is painted again.
TEST_F(NpapiPageTest, APluginWithoutASurfaceDrawsWhatIsRepaintedIntoTheScreen) {
  Show("/screen");
  EXPECT_NE(Log().find("paint:0,0,60,40"), std::string::npos) << Log();
  EXPECT_EQ(PixelAt({30, 20}), 0u);
  EXPECT_EQ(PixelAt({59, 39}), 0u);
  EXPECT_NE(PixelAt({61, 20}), 0u);

  Doc().GetVisualDevice()->Invalidate({10, 5, 20, 15});
  Settle();
  const std::string log = Log();
  EXPECT_EQ(log.substr(log.rfind('|') + 1), "paint:10,5,20,15");
}

// At a zoom the plug-in's window, its surface, its paints and the pointer are in pixels of the screen, so that what
// it draws fills its box one to one, with or without a surface of its own.
TEST_F(NpapiPageTest, AtAZoomThePluginsWindowPaintsAndPointerAreInScreenPixels) {
  Commander().SetScale(61);
  const Rect box = Zoom(61).ToScreen(Rect{0, 0, 60, 40});
  for (const auto& [path, color] : {std::pair("/embed", 0x3366CCu), std::pair("/screen", 0u)}) {
    SCOPED_TRACE(path);
    Show(path);
    Settle();
    const NPWindow& window = PluginManager::Get().Instances().front()->Window();
    EXPECT_EQ(window.width, static_cast<uint32_t>(box.width));
    EXPECT_EQ(window.height, static_cast<uint32_t>(box.height));
    EXPECT_EQ(CountPixels(box, color), box.width * box.height);
    EXPECT_EQ(CountPixels({0, 0, 60, 40}, color), box.width * box.height);
  }
  // Without a surface the plug-in is handed the screen's own pixels, for the part of it that is repainted.
  EXPECT_NE(Log().find("paint:0,0," + std::to_string(box.width) + "," + std::to_string(box.height)), std::string::npos)
      << Log();
  Doc().GetVisualDevice()->Invalidate({10, 5, 20, 15});
  Settle();
  const std::string log = Log();
  // The repainted part, and no more than the window holds.
  Rect painted;
  ASSERT_EQ(std::sscanf(log.substr(log.rfind('|') + 1).c_str(), "paint:%d,%d,%d,%d", &painted.x, &painted.y,
                        &painted.width, &painted.height),
            4)
      << log;
  EXPECT_TRUE(painted.Contains(Zoom(61).ToScreen(Rect{10, 5, 20, 15}))) << log;
  EXPECT_TRUE(Rect::At({}, box.GetSize()).Contains(painted)) << log;
  Click({30, 20});
  RunMessagesUntil([&] { return Log().find("pointer:2") != std::string::npos; });
  EXPECT_NE(Log().find("pointer:1:30:20"), std::string::npos) << Log();
}

// The plug-in's window reads and writes the user interface's clipboard.
TEST_F(NpapiPageTest, ThePluginsWindowSharesTheClipboard) {
  struct MemoryClipboard final : ClipboardProvider {
    bool HasText() override { return !text.empty(); }
    Status SetText(WideView given) override {
      text = given;
      return STATUS_OK;
    }
    std::optional<WideString> GetText() override { return text; }
    WideString text;
  } clipboard;
  Clipboard::Get().SetProvider(&clipboard);
  Show("/embed");
  PluginInstance& instance = *PluginManager::Get().Instances().front();
  NpWindowInterface& window = **static_cast<NpWindowInterface**>(instance.Window().window);
  EXPECT_EQ(window.ClipboardHasText(), 0);
  window.SetClipboardText(u"copied");
  EXPECT_EQ(clipboard.text, u"copied");
  EXPECT_EQ(window.ClipboardHasText(), 1);
  char16_t buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
  window.GetClipboardText(buffer, 5);
  EXPECT_EQ(WideView(buffer), u"copi");
  Clipboard::Get().SetProvider(nullptr);
}

TEST_F(NpapiPageTest, ThePointerOverThePluginGoesToItInItsWindowsCoordinates) {
  Show("/embed");
  Click({30, 20});
  RunMessagesUntil([&] { return Log().find("pointer:2") != std::string::npos; });
  const std::string log = Log();
  // A press and a release, among the moves that the stylus makes.
  ASSERT_NE(log.find("pointer:1:30:20"), std::string::npos) << log;
  EXPECT_NE(log.find("pointer:2:30:20", log.find("pointer:1:30:20")), std::string::npos) << log;
  // Outside its window the page has the pointer.
  Click({100, 100});
  EXPECT_EQ(Log().find("pointer:1:100"), std::string::npos);
}

TEST_F(NpapiPageTest, ALocalFileIsHandedOverAsAFileAndThePageFolderComesAsBaseUrl) {
  AddFile("clip.tvp", "from a file");
  LoadHtml("<embed id=p src=clip.tvp type=application/x-torvi-plugin width=60 height=40>");
  Settle();
  RunMessagesUntil([&] { return Log().find("destroy") != std::string::npos; });
  const std::string log = Log();
  EXPECT_NE(log.find("clip.tvp:application/x-torvi-plugin:file|file|destroy:0"), std::string::npos) << log;
  EXPECT_EQ(log.find("write"), std::string::npos) << log;
  EXPECT_EQ(Run("document.getElementById('p').streamed"), "from a file");
  const std::string args = Run("document.getElementById('p').args");
  ASSERT_NE(args.find("&BASEURL="), std::string::npos) << args;
  // As the library's own file calls name it.
  const std::string folder = args.substr(args.find("&BASEURL=") + 9);
  EXPECT_TRUE(std::filesystem::exists(folder + "clip.tvp")) << folder;
}

TEST_F(NpapiPageTest, APluginThatTakesKeysGetsThemOnceAPressActivatesIt) {
  Show("/keys");
  PressKey(Key('x'));
  EXPECT_EQ(Log().find("key:"), std::string::npos);
  Click({30, 20});
  RunMessagesUntil([&] { return Log().find("active:1") != std::string::npos; });
  PressKey(Key('x'));
  const std::string log = Log();
  ASSERT_NE(log.find("active:1"), std::string::npos) << log;
  EXPECT_NE(log.find("key:0:120:0|key:1:120:0", log.find("active:1")), std::string::npos) << log;
  // A character from the private-use area up is not a named key to the plug-in: all of them come as one code.
  PressKey(Key(0xFF21));
  EXPECT_NE(Log().find("key:0:" + std::to_string(0xE000 + 95) + ":0"), std::string::npos) << Log();

  // A key that the bindings of plug-ins keep for the browser does not reach the plug-in: Esc unfocuses it.
  PressKey(Key::Esc);
  RunMessagesUntil([&] { return Log().find("active:0") != std::string::npos; });
  EXPECT_EQ(Log().find("key:0:" + std::to_string(static_cast<int>(Key::Esc))), std::string::npos) << Log();
  EXPECT_NE(Log().find("active:0"), std::string::npos) << Log();

  // A plug-in that does not take keys leaves them to the page.
  Show("/embed");
  Click({30, 20});
  PressKey(Key('x'));
  EXPECT_EQ(Log().find("key:"), std::string::npos) << Log();
}

TEST_F(NpapiPageTest, ContentOfThePluginsTypeOpenedAsAPageGetsAFullPageInstance) {
  LoadUrl(server_.Address("/data"));
  Settle();
  RunMessagesUntil(
      [&] { return Run("String(document.embeds[0] && document.embeds[0].log)").find("destroy") != std::string::npos; });
  const std::string log = Run("document.embeds[0].log");
  EXPECT_TRUE(log.starts_with("new:full|window|stream:/data")) << log;
  EXPECT_EQ(Run("document.embeds[0].streamed"), "nine char");
  // The page around it is the same for every such content, to the letter.
  EXPECT_EQ(Run("document.embeds[0].getAttribute('width') + ' ' + document.embeds[0].getAttribute('height')"),
            "100%% 100%%");
  EXPECT_EQ(Run("String(document.embeds[0].offsetWidth)"), "800");
}

TEST_F(NpapiPageTest, APluginThatGoesWhileAStreamLoadsLeavesNoPartOfItStored) {
  LoadUrl(server_.Address("/nosource"));
  RunMessagesUntil([&] { return Log().find("window") != std::string::npos; });
  Run("document.getElementById('p').request('/held')");
  RunMessagesUntil([&] { return Log().find("write:") != std::string::npos; });
  ASSERT_NE(Log().find("write:"), std::string::npos) << Log();
  Run("document.body.removeChild(document.getElementById('p'))");
  RunMessagesUntil([&] { return left_held_response_.load(); });
  EXPECT_TRUE(left_held_response_) << Log();
  const Url source = UrlApi::GetUrl(FromUtf8(server_.Address("/held")));
  EXPECT_EQ(source.GetLoadStatus(), LoadStatus::NotLoaded);
  EXPECT_EQ(source.GetDescriptor(DescriptorOptions{}), nullptr);
}

// A plug-in that its page removes while one of its calls runs is destroyed only once that call has returned.
TEST_F(NpapiPageTest, APluginRemovedDuringItsOwnCallGoesWhenTheCallReturns) {
  trace_ = device_.Root() + "/trace.txt";
  LoadUrl(server_.Address("/removed-while-writing"));
  RunMessagesUntil([&] { return ReadHostFile(trace_).ends_with("gone|"); });
  EXPECT_EQ(ReadHostFile(trace_),
            "new|window|stream:/data:application/x-torvi-plugin|headers|ready|write:9|"
            "wrote:removed|destroy:2|gone|");
  EXPECT_EQ(Run("String(document.getElementById('p'))"), "null");
}

TEST_F(NpapiPageTest, AWriteReadyLimitCutsTheDataIntoPieces) {
  Show("/chunks");
  EXPECT_EQ(Log(),
            "new|window|stream:/data:application/x-torvi-plugin|headers|ready|write:4|ready|write:4|ready|"
            "write:1|destroy:0");
  EXPECT_EQ(Run("document.getElementById('p').streamed"), "nine char");
}

TEST_F(NpapiPageTest, ScriptsCallItsMethodsAndReadAndWriteItsProperties) {
  LoadUrl(server_.Address("/nosource"));
  Settle();
  RunMessagesUntil([&] { return Log().find("window") != std::string::npos; });
  EXPECT_EQ(Run("var p = document.getElementById('p'); [p.add(2, 3, 4), p.echo('back'), p.greeting].join()"),
            "9,back,hello");
  EXPECT_EQ(Run("p.greeting = 'hi'; p.greeting"), "hi");
  // Numbers always arrive as doubles; objects and null as such.
  EXPECT_EQ(Run("[p.kind(1), p.kind('a'), p.kind(null), p.kind(true), p.kind(p), p.kind()].join()"),
            "double,string,null,bool,object,none");
  EXPECT_EQ(Run("p.add === p.add && typeof p.add"), "function");
  EXPECT_EQ(Run("String(p.unknownMember)"), "undefined");
  // What the plug-in reports as its exception reaches the script as one.
  EXPECT_EQ(Run("(function () { try { p.fail(); return 'returned'; } catch (e) { return 'threw ' + e; } })()"),
            "threw the plug-in refused");
  // A script that calls the plug-in is still on the stack, so the plug-in cannot run another.
  EXPECT_EQ(Run("p.evaluateNow('1 + 1')"), "failed");

  // The page's own scripts wait while the plug-in answers from a message of its own, where it may run scripts.
  EXPECT_EQ(RunInPage("var q = document.getElementById('p');"
                      "[q.add(2, 3), q.greeting, (q.greeting = 'again', q.greeting), q.evaluateNow('6 * 7'),"
                      " q['echo']('x'), q.unknownMember, (q.extra = 5, q.extra)].join()"),
            "5,hi,again,42,x,,5");
  // What the plug-in does not have is the element's own.
  EXPECT_EQ(RunInPage("[q.id, q.parentNode.nodeName, q.width, q.getAttribute('type')].join()"),
            "p,BODY,60,application/x-torvi-plugin");
  EXPECT_EQ(RunInPage("(function () { try { q.fail(); return 'returned'; } catch (e) { return 'threw ' + e; } })()"),
            "threw the plug-in refused");
}

TEST_F(NpapiPageTest, ADownloadStreamsFromTheServerAndEndsWithANotification) {
  LoadUrl(server_.Address("/nosource"));
  Settle();
  RunMessagesUntil([&] { return Log().find("window") != std::string::npos; });
  for (const auto& [path, expected, data] :
       {std::tuple("/more", "stream:/more:text/plain|headers|ready|write:6|destroy:0|notify:/more:0", "second"),
        std::tuple("/missing", "notify:/missing:1", "")}) {
    SCOPED_TRACE(path);
    Run("p = document.getElementById('p'); p.request('" + std::string(path) + "')");
    const std::string before = Log();
    RunMessagesUntil([&] { return Log().find("notify:" + std::string(path)) != std::string::npos; });
    const std::string log = Log();
    EXPECT_EQ(log.substr(std::min(log.size(), before.size() + 1)), expected);
  }
  EXPECT_EQ(Run("p.streamed"), "second");
}

// Without a disk cache, a plug-in that asks for an address twice gets it from the server twice; with one, the data
// already loaded serve again.
TEST_F(NpapiPageTest, WithoutADiskCacheEachRequestGoesToTheServer) {
  LoadUrl(server_.Address("/nosource"));
  Settle();
  RunMessagesUntil([&] { return Log().find("window") != std::string::npos; });
  const auto request_twice = [&](const std::string& path) {
    for (int time = 0; time < 2; ++time) {
      const size_t before = Log().size();
      Run("p = document.getElementById('p'); p.request('" + path + "')");
      RunMessagesUntil([&] { return Log().find("notify:/echo", before) != std::string::npos; });
    }
  };
  request_twice("/echo");
  EXPECT_EQ(echoes_, 1);
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::DiskCacheSize, 0), STATUS_OK);
  request_twice("/echo");
  IgnoreStatus(NetworkPrefs::Get().Write(NetworkPref::DiskCacheSize, 1000));
  EXPECT_EQ(echoes_, 3);
}

TEST_F(NpapiPageTest, ARequestThatAskedForNoNotificationGetsNoneAndHoldsUpNoLaterStream) {
  LoadUrl(server_.Address("/nosource"));
  Settle();
  RunMessagesUntil([&] { return Log().find("window") != std::string::npos; });
  Run("p = document.getElementById('p'); p.fetch('/missing')");
  Settle();
  Run("p.request('/more')");
  RunMessagesUntil([&] { return Log().find("notify:/more") != std::string::npos; });
  EXPECT_EQ(Log().find("notify:/missing"), std::string::npos) << Log();
  EXPECT_NE(Log().find("write:6|destroy:0|notify:/more:0"), std::string::npos) << Log();
}

TEST_F(NpapiPageTest, APostCarriesItsHeaderLinesAndBodyAndTheAnswerStreamsBack) {
  LoadUrl(server_.Address("/nosource"));
  Settle();
  RunMessagesUntil([&] { return Log().find("window") != std::string::npos; });
  Run("var p = document.getElementById('p'); p.post('/echo', 'X-Extra: given\\n\\nthe body')");
  RunMessagesUntil([&] { return Log().find("notify:/echo") != std::string::npos; });
  EXPECT_EQ(Run("p.streamed"), "given:the body");
  EXPECT_NE(Log().find("destroy:0|notify:/echo:0"), std::string::npos) << Log();
}

TEST_F(NpapiPageTest, APostOfAFileSendsWhatTheFileHolds) {
  device_.WriteFile(u"\\My Documents\\body.txt", "from the file");
  LoadUrl(server_.Address("/nosource"));
  Settle();
  RunMessagesUntil([&] { return Log().find("window") != std::string::npos; });
  Run("document.getElementById('p').postFile('/echo', '\\\\My Documents\\\\body.txt')");
  RunMessagesUntil([&] { return Log().find("notify:/echo") != std::string::npos; });
  EXPECT_EQ(Run("document.getElementById('p').streamed"), ":from the file");
}

TEST_F(NpapiPageTest, APostFromAPageInAnotherCharacterSetWaitsForTheUsersAnswer) {
  struct Asker final : WindowCommanderListener {
    void OnPluginPostRequest(WindowCommander&, const PluginPostNotice& request, YesNoReply answer) override {
      notices.push_back(request);
      reply = std::move(answer);
    }
    std::vector<PluginPostNotice> notices;
    YesNoReply reply;
  } asker;
  Commander().SetWindowListener(&asker);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    LoadUrl(server_.Address("/latin2"));
    Settle();
    RunMessagesUntil([&] { return Log().find("window") != std::string::npos; });
    Run("var p = document.getElementById('p'); p.post('/echo', 'X-Extra: given\\n\\nthe body')");
    RunMessagesUntil([&] { return asker.reply != nullptr; });
    ASSERT_EQ(asker.notices.size(), 1u);
    EXPECT_EQ(asker.notices[0].page_charset, "iso-8859-2");
    EXPECT_EQ(ToUtf8(asker.notices[0].server), "127.0.0.1");
    Settle();
    EXPECT_EQ(echoes_, 0) << "sent before the user answered";
    std::exchange(asker.reply, nullptr)(yes);
    RunMessagesUntil([&] { return Log().find("notify:/echo") != std::string::npos; });
    if (yes) {
      EXPECT_EQ(Run("p.streamed"), "given:the body");
      EXPECT_EQ(echoes_, 1);
    } else {
      EXPECT_NE(Log().find("notify:/echo:2"), std::string::npos) << Log();
      EXPECT_EQ(echoes_, 0);
    }
    asker.notices.clear();
  }
  Commander().SetWindowListener(&Tab());
}

TEST_F(NpapiPageTest, ARequestForTheFrameItselfReplacesThePage) {
  Show("/embed");
  Run("document.getElementById('p').request('/other', '_self')");
  RunMessagesUntil([&] { return Address().ends_with("/other"); });
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "other");
}

TEST_F(NpapiPageTest, ThePluginRunsScriptsOfThePageButNoScriptAddressForDataOfAnotherHost) {
  for (const char* page : {"/foreign", "/moved"}) {
    SCOPED_TRACE(page);
    Show(page);
    ASSERT_NE(Log().find("stream:/data"), std::string::npos);
    Run("var p = document.getElementById('p'); p.evaluate('window.marker = \"from the plug-in\"; 6 * 7')");
    RunMessagesUntil([&] { return Run("p.evaluated") != "nothing"; });
    EXPECT_EQ(Run("p.evaluated"), "42");
    EXPECT_EQ(Run("window.marker"), "from the plug-in");

    // Its data came from another host than the page: it may not run script addresses in the page.
    Run("p.request('javascript:window.marker = \"by address\"')");
    RunMessagesUntil(
        [&] { return Log().find("refused") != std::string::npos || Run("String(window.marker)") == "by address"; });
    EXPECT_NE(Run("String(window.marker)"), "by address");
    EXPECT_NE(Log().find("refused:1"), std::string::npos);
  }
}

TEST_F(NpapiPageTest, ThePluginsScriptsRunAsThreadsOfThePageThatMayWaitAndTakeTheirTime) {
  Show("/embed");
  Run("var p = document.getElementById('p')");
  for (const auto& [script, expected] : {
           // The script waits for the plug-in, which runs the page's script in turn.
           std::pair("\"p.evaluateNow('6 * 7')\"", "42"),
           // More than a script may do at a stretch: it runs in slices, as the page's own scripts do.
           std::pair("'var n = 0; for (var i = 0; i < 1200000; ++i) n += i % 3; String(n)'", "1200000"),
       }) {
    SCOPED_TRACE(script);
    const std::string before = Run("p.evaluated");
    Run("p.evaluate(" + std::string(script) + ")");
    RunMessagesUntil([&] { return Run("p.evaluated") != before; });
    EXPECT_EQ(Run("p.evaluated"), expected);
  }
}

TEST_F(NpapiPageTest, AScriptAddressRunsForAPluginOfThePagesOwnServer) {
  Show("/embed");
  Run("var p = document.getElementById('p'); p.request('javascript:window.marker = \"by address\"; \"text\"')");
  RunMessagesUntil([&] {
    return Log().find("notify:javascript") != std::string::npos || Run("String(window.marker)") == "by address";
  });
  RunMessagesUntil([&] { return Run("p.streamed").find("text") != std::string::npos; });
  EXPECT_EQ(Run("String(window.marker)"), "by address");
  // Its result came to the plug-in as a stream of its own.
  EXPECT_EQ(Run("p.streamed"), "nine chartext");
}

TEST_F(NpapiPageTest, APluginThatFailsToStartLeavesTheElementToItsFallback) {
  LoadUrl(server_.Address("/failing"));
  Settle();
  RunMessagesUntil([] { return PluginManager::Get().Instances().front()->HasFailedStart(); });
  Settle();
  EXPECT_EQ(Run("String(document.getElementById('p').greeting)"), "undefined");
  // The element shows its alternative text where the plug-in would have drawn.
  EXPECT_NE(PixelAt({30, 20}), 0x20A040u);

  // An OBJECT shows what it holds instead.
  LoadUrl(server_.Address("/failing-object"));
  Settle();
  // The first page, kept in the history, keeps its own instance.
  EXPECT_TRUE(RunMessagesUntil([&] {
    return std::ranges::none_of(PluginManager::Get().Instances(),
                                [&](const auto& instance) { return instance->Document() == &Doc(); });
  }));
  Settle();
  EXPECT_EQ(Run("String(document.getElementById('inner').offsetWidth > 0)"), "true");
  EXPECT_EQ(Run("String(document.getElementById('p').greeting)"), "undefined");
}

// Data of a scheme that the user hands to another application is plug-in content, though no load can start; the
// OBJECT's fallback shows for any other scheme the browser cannot load.
TEST_F(NpapiPageTest, AnObjectWithDataOfATrustedProtocolIsPluginContent) {
  CloseTab();
  RestartEngine([&] { device_.WriteFile(u"torvi.ini", "[Trusted Protocols]\nsip=0, 0, phone\n", Folder::Home); });
  OpenNewTab();
  LoadHtml(
      "<object id=trusted data='sip:alice@example.test' width=60 height=40><b id=trusted_text>a</b></object>"
      "<object id=other data='zzz:alice@example.test' width=60 height=40><b id=other_text>b</b></object>");
  const auto shows_data = [&](std::string_view id) {
    const LayoutBox* box = ById(id).layout_box();
    return box && box->IsReplacedContent();
  };
  EXPECT_EQ((std::vector<bool>{shows_data("trusted"), !ById("trusted_text").layout_box(), shows_data("other"),
                               !ById("other_text").layout_box()}),
            (std::vector<bool>{true, true, false, false}));
}

// A named OBJECT whose plug-in gives a value is submitted with its form, in the order of the controls, with the
// value the plug-in gives at the time; an unnamed one, one whose plug-in gives none and one whose plug-in did not
// start are left out.
TEST_F(NpapiPageTest, AnObjectWhosePluginGivesAValueIsSubmittedWithItsForm) {
  LoadUrl(server_.Address("/form"));
  Settle();
  ASSERT_TRUE(RunMessagesUntil([] {
    return std::ranges::count_if(PluginManager::Get().Instances(),
                                 [](const auto& instance) { return instance->HasStarted(); }) == 3;
  }));
  Run("document.getElementsByName('o')[0].greeting = 'changed value'");
  Run("document.forms[0].submit()");
  std::string submitted;
  ASSERT_TRUE(RunMessagesUntil([&] {
    for (const LoopbackServer::Exchange& exchange : server_.Requests())
      if (exchange.Path().starts_with("/submitted")) submitted = exchange.Path();
    return !submitted.empty();
  }));
  EXPECT_EQ(submitted, "/submitted?a=1&o=changed+value&b=2");
}

// A jump in the page that the frame cannot make, as it waits for another page, loads the page again; its plug-ins
// hear of the jump while that load is on its way, as they would of a jump that was made.
TEST_F(NpapiPageTest, ThePluginsHearOfAJumpThatTheBusyFrameLoadsThePageFor) {
  LoadUrl(server_.Address("/anchors"));
  ASSERT_TRUE(RunMessagesUntil([] { return PluginManager::Get().Instances().front()->HasStarted(); }));
  Commander().OpenURL(FromUtf8(server_.Address("/waiting")));
  Settle();
  ASSERT_EQ(Run("String(document.getElementById('p').visibilityChanges)"), "0");
  Commander().OpenURL(FromUtf8(server_.Address("/anchors#end")));
  EXPECT_TRUE(RunMessagesUntil([&] { return Run("String(document.getElementById('p').visibilityChanges)") == "1"; }));
  EXPECT_TRUE(Commander().IsLoading());
  jump_gate_.Open();
  WaitUntilLoaded();
  EXPECT_EQ(anchor_loads_, 2);
}

// The page does not wait for the data of a plug-in that will never read it.
TEST_F(NpapiPageTest, APluginThatFailsToStartHoldsUpNoLoadWithItsSource) {
  LoadUrl(server_.Address("/failing-held"));
  ASSERT_TRUE(PluginManager::Get().Instances().front()->HasFailedStart());
  EXPECT_FALSE(sent_held_response_);
}

// Over a placeholder the status line names the plug-in that the content needs, as users know it, or says that the
// plug-in did not start; it clears when the pointer leaves. A type that no known plug-in shows names none, and the
// status line then says nothing of it.
TEST_F(NpapiPageTest, ThePointerOverAPlaceholderTellsWhyNothingIsShown) {
  struct Case {
    const char* path;
    const char* status;
  };
  for (const Case& c : {Case{"/pdf", "This content needs the Adobe Acrobat plug-in"}, Case{"/unknown", ""},
                        Case{"/failing", "The plug-in for this content could not start"}}) {
    SCOPED_TRACE(c.path);
    LoadUrl(server_.Address(c.path));
    Settle();
    if (std::string_view(c.path) == "/failing")
      RunMessagesUntil([] { return PluginManager::Get().Instances().front()->HasFailedStart(); });
    MovePointer({50, 300});
    MovePointer(CenterOf("p"));
    EXPECT_EQ(Tab().hover_status, c.status);
    MovePointer({50, 300});
    EXPECT_EQ(Tab().hover_status, "");
  }
}

TEST_F(NpapiPageTest, SwitchingPluginsOffInAShownPageLeavesAnObjectToItsFallbackUntilTheyAreBack) {
  LoadUrl(server_.Address("/object"));
  Settle();
  ASSERT_EQ(PluginManager::Get().Instances().size(), 1u);
  const auto fallback_width = [&] { return Run("String(document.getElementById('inner').offsetWidth > 0)"); };
  EXPECT_EQ(fallback_width(), "false");

  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 0), STATUS_OK);
  GetTab().ReformatCurrentDocument();
  Settle();
  RunMessagesUntil([] { return PluginManager::Get().Instances().empty(); });
  Settle();
  EXPECT_EQ(fallback_width(), "true");

  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 1), STATUS_OK);
  GetTab().ReformatCurrentDocument();
  Settle();
  EXPECT_EQ(PluginManager::Get().Instances().size(), 1u);
  EXPECT_EQ(fallback_width(), "false");
}

// The user's scripts hear of each instance that starts, with its element.
TEST_F(NpapiPageTest, TheUsersScriptsHearOfAStartedPlugin) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "npapi-user-js";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "plugins.js")
      << "var started = [];"
         "torvi.addEventListener('PluginInitialized', function (e) {"
         "  started.push(e.element == document.getElementById('p') ? 'p' : 'other'); }, false);";
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::UserJavaScript, 1), STATUS_OK);
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptStringPref::UserJavaScriptFile, FromUtf8(folder.string() + "/")), STATUS_OK);
  LoadUrl(server_.Address("/scripted"));
  Settle();
  const std::string started = Run("started.join()");
  IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::UserJavaScript, 0));
  IgnoreStatus(ScriptPrefs::Get().Write(ScriptStringPref::UserJavaScriptFile, u""));
  std::filesystem::remove_all(folder);
  EXPECT_EQ(started, "p");
}

TEST_F(NpapiPageTest, NoInstanceStartsWhenThePluginIsNotListedOrPluginsAreOff) {
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 0), STATUS_OK);
  LoadUrl(server_.Address("/nosource"));
  Settle();
  EXPECT_EQ(Run("String(document.getElementById('p').greeting)"), "undefined");
  EXPECT_TRUE(PluginManager::Get().Instances().empty());
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 1), STATUS_OK);

  // Nor for a server for which plug-ins are switched off.
  ASSERT_EQ(PrefsManager::Get().WriteOverrideByName(u"localhost", "Extensions", "Plugins", u"0", OverrideSource::User),
            STATUS_OK);
  LoadUrl("http://localhost:" + std::to_string(server_.Port()) + "/nosource");
  Settle();
  EXPECT_EQ(Run("document.getElementById('after').textContent"), "after");
  EXPECT_EQ(Run("String(document.getElementById('p').greeting)"), "undefined");
  EXPECT_TRUE(PluginManager::Get().Instances().empty());
  EXPECT_TRUE(PrefsManager::Get().RemoveOverrides(u"localhost", OverrideSource::User));

  Install(false);
  LoadUrl(server_.Address("/nosource"));
  Settle();
  EXPECT_EQ(Run("String(document.getElementById('p').greeting)"), "undefined");
  EXPECT_TRUE(PluginManager::Get().Instances().empty());
}

// The instance is made once the server has answered, so that its first stream starts with the type the server gave.
TEST_F(NpapiPageTest, APluginStartsOnceTheServerHasAnsweredForItsSource) {
  ASSERT_TRUE(Commander().OpenURL(FromUtf8(server_.Address("/late-page"))));
  const bool laid_out = RunMessagesUntil([&] {
    return HasElement("after") && ById("p").layout_box() &&
           std::ranges::any_of(server_.Requests(), [](const auto& exchange) { return exchange.Path() == "/late"; });
  });
  Settle();
  const bool started_early = !PluginManager::Get().Instances().empty();
  answer_gate_.Open();
  ASSERT_TRUE(laid_out);
  EXPECT_FALSE(started_early);
  WaitUntilLoaded();
  RunMessagesUntil([&] { return Log().find("destroy") != std::string::npos; });
  const std::string log = Log();
  EXPECT_TRUE(log.starts_with("new|window|stream:/late:application/x-torvi-plugin|headers|")) << log;
}

// Media of the types that can run scripts of their own is not played where the server may not run scripts, and the
// page gives up its data whether or not they have arrived; it plays once a layout finds that scripts may run.
TEST_F(NpapiPageTest, ScriptableMediaPlaysOnlyWhereScriptsMayRun) {
  AddFile("clip.wmv", "media");
  const auto holds_data = [&] {
    const Url url = GetEmbeddedUrl(ById("p"));
    const InlineLoad* load = Doc().GetInlineLoader().Find(url.Id());
    if (!load) return false;
    return std::ranges::any_of(load->GetRefs(), [&](const auto& ref) { return &ref.Element() == &ById("p"); });
  };
  const auto started = [&] {
    return std::ranges::any_of(PluginManager::Get().Instances(),
                               [&](const auto& instance) { return instance->Document() == &Doc(); });
  };
  for (const bool scripting : {true, false}) {
    SCOPED_TRACE(scripting);
    ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::Scripting, scripting), STATUS_OK);
    LoadHtml("<body style='margin:0'><embed id=p src=clip.wmv type=video/x-ms-wmv width=60 height=40>");
    Settle();
    EXPECT_EQ(started(), scripting);
    EXPECT_EQ(holds_data(), scripting);
  }
  // Each layout decides again.
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::Scripting, 1), STATUS_OK);
  GetTab().ReformatCurrentDocument();
  Settle();
  EXPECT_TRUE(started());
}

// Without alternative text a placeholder says what it stands for, in a word of its own when the language file has
// none; a hidden EMBED takes its place and shows nothing.
TEST_F(NpapiPageTest, APlaceholderShowsAWordAndAHiddenEmbedKeepsItsPlace) {
  device_.WriteFile(u"bare.lng", "[Info]\nLanguage=en\n[Translation]\n", Folder::Language);
  device_.WriteFile(u"english.lng", "[Info]\nLanguage=en\n[Translation]\n", Folder::Language);
  ASSERT_EQ(FilePrefs::Get().WriteFile(FilePref::Language, ResolvePath(u"bare.lng", Folder::Language)), STATUS_OK);
  ASSERT_EQ(GetLanguageString(kStringPluginPlaceholder), u"");
  LoadHtml(
      "<body style='margin:0'><embed id=p type=application/x-unknown width=120 height=40>"
      "<br><embed id=q type=application/x-unknown alt='' width=120 height=40><br>"
      "<embed id=h type=application/x-unknown hidden>");
  const Rect p = RectOf("p");
  const Rect q = RectOf("q");
  EXPECT_LT(CountPixels(p, 0xFFFFFF), CountPixels(q, 0xFFFFFF));

  const Rect hidden = RectOf("h");
  EXPECT_EQ(hidden.GetSize(), (Size{150, 150}));
  EXPECT_EQ(CountPixels(hidden, 0xFFFFFF), 150 * 150);
}

// A plug-in whose library cannot be loaded leaves its element empty: no placeholder claims that it is missing.
TEST_F(NpapiPageTest, AnEmbedWhosePluginCannotBeLoadedShowsNothing) {
  CloseTab();
  RestartEngine([&] {
    device_.WriteFile(u"plugins\\broken.dll",
                      VersionedLibraryFile(TORVI_VERSION_STRING("ProductName", "Broken")
                                               TORVI_VERSION_STRING("MIMEType", "application/x-broken")),
                      Folder::Resources);
  });
  OpenNewTab();
  LoadHtml("<body style='margin:0'><embed id=p type=application/x-broken width=60 height=40>");
  EXPECT_TRUE(PluginManager::Get().Instances().empty());
  EXPECT_EQ(CountPixels(RectOf("p"), 0xFFFFFF), 60 * 40);
  MovePointer(CenterOf("p"));
  EXPECT_EQ(Tab().hover_status, "");
}

// The plug-in is told the size that layout gave it, whatever the attributes said, and the type that the page
// declares where the server names none in particular.
TEST_F(NpapiPageTest, ThePluginHearsItsLaidOutSizeAndTheDeclaredTypeOfUnspecificData) {
  Show("/binary-page");
  EXPECT_EQ(Run("document.getElementById('p').args"),
            "id=p&src=/binary&type=application/x-torvi-plugin&WIDTH=80&"
            "height=40&style=width:80px");
  EXPECT_TRUE(Log().starts_with("new|window|stream:/binary:application/x-torvi-plugin|")) << Log();
}

// Data that no plug-in can show leave a placeholder in their place once the server has answered, as a source that
// cannot be had at all does.
TEST_F(NpapiPageTest, DataThatNoPluginShowsLeaveAPlaceholder) {
  LoadUrl(server_.Address("/unknown-data"));
  Settle();
  for (const char* id : {"p", "q"}) {
    SCOPED_TRACE(id);
    const Rect rect = RectOf(id);
    ASSERT_EQ(rect.GetSize(), (Size{120, 40}));
    EXPECT_LT(CountPixels(rect, 0xFFFFFF), 120 * 40);
  }
}

// The page that a server sends in place of missing data is not the element's content: an EMBED whose source is
// missing shows its placeholder, hidden or not, where one whose source is a page shows that page in a frame.
TEST_F(NpapiPageTest, AnEmbedWhoseSourceIsMissingShowsNoPageOfTheServer) {
  LoadUrl(server_.Address("/gone-embeds"));
  Settle();
  EXPECT_EQ(Run("String(frames.length)"), "1");
  for (const char* id : {"p", "h"}) {
    SCOPED_TRACE(id);
    const Rect rect = RectOf(id);
    EXPECT_LT(CountPixels(rect, 0xFFFFFF), rect.width * rect.height);
  }
  // Nor does the pointer over it say that a plug-in for the type of that page is missing.
  MovePointer(CenterOf("p"));
  EXPECT_EQ(Tab().hover_status, "");
}

}  // namespace
}  // namespace torvi
