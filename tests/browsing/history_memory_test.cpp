// What a page costs once it is only a step of the history: its document has been freed, and the step keeps its
// address, its title and what the user did to it, so that it can be shown again.
#include <gtest/gtest.h>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "foundation/core/engine_globals.h"
#include "foundation/memory/allocator.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using Exchange = LoopbackServer::Exchange;

/// Two pages with a frame each and a timer, so that going from one to the other makes a new step every time
/// without a new address for the caches to keep.
constexpr std::string_view kPage = R"(<!DOCTYPE html><title>Step</title>
<p>A page with <a href=other>a link</a> and a frame:</p><iframe id=frame src=frame width=200 height=100></iframe>
<form><input name=q></form>
<script>var ticks = 0; setInterval(function () { ticks++; }, 100);</script>)";
constexpr std::string_view kFrame = "<!DOCTYPE html><body style='background: lime; height: 400px'><p>In the frame";

class HistoryMemoryTest : public PageTest {
 protected:
  void Visit(const std::string& page) {
    LoadUrl(server_.Address(page));
    ASSERT_EQ(Title(), "Step");
  }

  /// The live bytes with every page that is not shown freed.
  size_t KeptBytes() {
    EngineGlobals::Get().FreeCachedData(/*top_level=*/true);
    RunDueMessages();
    return AllocatorGetLiveBytes();
  }

  LoopbackServer server_{[](const Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path.ends_with("/frame")) return exchange.Respond(kFrame, "Content-Type: text/html\r\n");
    exchange.Respond(kPage, "Content-Type: text/html\r\n");
  }};
};

TEST_F(HistoryMemoryTest, AFreedStepKeepsLittleOfItsPage) {
  constexpr int kWarmUp = 6;
  constexpr int kMeasured = 16;
  for (int step = 0; step < kWarmUp; ++step) Visit(step % 2 ? "/b/page" : "/a/page");
  const size_t before = KeptBytes();
  for (int step = kWarmUp; step < kWarmUp + kMeasured; ++step) Visit(step % 2 ? "/b/page" : "/a/page");
  const size_t after = KeptBytes();
  ASSERT_EQ(GetTab().GetDocManager()->GetHistory().Count(), size_t{kWarmUp + kMeasured});
  const size_t per_step = (after - std::min(before, after)) / kMeasured;
  // Its document object, the frame's object with its own history, and the saved state; no views, no empty queues.
  EXPECT_LE(per_step, size_t{8 * 1024});

  // A freed step comes back whole, its frame shown in a view of its own again.
  ASSERT_TRUE(Commander().Previous());
  WaitUntilLoaded();
  Settle();
  EXPECT_EQ(Title(), "Step");
  EXPECT_EQ(PixelAt(CenterOf("frame")), 0x00FF00u);
}

TEST_F(HistoryMemoryTest, AFrameKeptAsideForItsPageKeepsNoDeviceUntilItIsShownAgain) {
  constexpr std::string_view kPlain = "<!DOCTYPE html><title>Step</title><p>A page with <a href=other>a link</a>";
  std::string framed(kPlain);
  for (int frame = 0; frame < 4; ++frame)
    framed += "<iframe id=f" + std::to_string(frame) + " src=/frame width=200 height=100></iframe>";
  LoopbackServer server([&](const Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path == "/frame") return exchange.Respond(kFrame, "Content-Type: text/html\r\n");
    exchange.Respond(path.starts_with("/framed/") ? framed : std::string(kPlain), "Content-Type: text/html\r\n");
  });
  const auto kept_per_step = [&](const std::string& pages) -> size_t {
    const size_t before = KeptBytes();
    for (int step = 0; step <= 8; ++step) {
      LoadUrl(server.Address((step < 8 ? pages : "/plain/end") + std::to_string(step)));
      EXPECT_EQ(Title(), "Step");
    }
    const size_t after = KeptBytes();
    return (after - std::min(before, after)) / 8;
  };
  kept_per_step("/framed/warm");
  const size_t plain = kept_per_step("/plain/");
  const size_t framed_step = kept_per_step("/framed/");
  // The frame's object, its manager, and its own freed step; its device and views are made again with the page.
  EXPECT_LE((framed_step - std::min(plain, framed_step)) / 4, size_t{3 * 1024});

  ASSERT_TRUE(Commander().Previous());
  WaitUntilLoaded();
  Settle();
  EXPECT_EQ(Title(), "Step");
  for (const char* frame : {"f0", "f3"}) EXPECT_EQ(PixelAt(CenterOf(frame)), 0x00FF00u) << frame;
}

TEST_F(HistoryMemoryTest, AFreedStepKeepsNothingOfThePicturesItLoaded) {
  std::string pictures = "<!DOCTYPE html><title>Step</title>";
  for (int picture = 0; picture < 200; ++picture) pictures += "<img src=/picture/" + std::to_string(picture) + ">";
  LoopbackServer server([&](const Exchange& exchange) {
    const bool many = exchange.Path().starts_with("/many/");
    if (exchange.Path().starts_with("/picture/")) return exchange.Respond("", "", "404 Not Found");
    exchange.Respond(many ? pictures : "<!DOCTYPE html><title>Step</title>", "Content-Type: text/html\r\n");
  });
  // Each round ends on a plain page, so that no picture is shown when the bytes are counted.
  const auto kept_per_step = [&](const char* pages) -> size_t {
    const size_t before = KeptBytes();
    for (int step = 0; step <= 4; ++step) {
      LoadUrl(server.Address((step < 4 ? pages : "/plain/end") + std::to_string(step)));
      EXPECT_EQ(Title(), "Step");
    }
    const size_t after = KeptBytes();
    return (after - std::min(before, after)) / 4;
  };
  // The tables of images and addresses grow once, for as many pictures as a page has.
  kept_per_step("/many/warm");
  const size_t plain = kept_per_step("/plain/");
  const size_t with_pictures = kept_per_step("/many/");
  EXPECT_LE(with_pictures, plain + 1024);
}

TEST_F(HistoryMemoryTest, AnInlineLoaderWithoutLoadsKeepsNoTables) {
  Visit("/a/page");
  Visit("/b/page");
  KeptBytes();
  // Every freed step of the history has a loader, and none of them has a load.
  const HistoryElement& freed = *GetTab().GetDocManager()->GetHistory().First();
  ASSERT_FALSE(freed.document->GetLogicalDocument());
  EXPECT_TRUE(freed.document->GetInlineLoader().GetLoads().IsEmpty());
  const size_t before = AllocatorGetLiveBytes();
  const auto loader = std::make_unique<InlineLoader>(*GetTab().GetDocManager()->GetCurrentDocument());
  EXPECT_LE(AllocatorGetLiveBytes() - before, size_t{128});
}

}  // namespace
}  // namespace torvi
