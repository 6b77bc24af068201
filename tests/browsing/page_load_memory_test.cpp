#include <gtest/gtest.h>

#include "images/image_samples.h"
#include "support/allocation_failure.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using Exchange = LoopbackServer::Exchange;

constexpr std::string_view kPage = R"(<!DOCTYPE html>
<html><head><title>Garden</title><link rel=stylesheet href=style.css></head>
<body><h1>Beds</h1>
<div id=box>Roses <b>and</b> <a href=other.html>tulips</a></div>
<img id=photo src=photo.png alt=photo> <img id=icon src=icon.gif alt=icon> <img id=view src=view.jpg alt=view>
<table><tr><th>Plant<th>Month</tr><tr><td>Rose<td>June</tr></table>
<form><input name=q value=seed><select><option>a<option>b</select></form>
<script>document.getElementById('box').title = 'box';</script>
</body></html>)";

constexpr std::string_view kStyle = R"(body { font: 14px sans-serif; background: #eee url(icon.gif) }
#box { width: 123px; padding: 4px; border: 1px solid green; float: left }
table td { border: 1px solid } h1::before { content: "* " })";

/// A site of one page with a style sheet and pictures of three kinds, under any folder.
class Garden {
 public:
  Garden()
      : photo_(Shell("convert-im6 -size 40x30 gradient:red-blue png:-")),
        icon_(Shell("convert-im6 -size 16x16 pattern:checkerboard gif:-")),
        view_(Shell(kScene + "jpeg:-")),
        server_([this](const Exchange& exchange) { Answer(exchange); }) {}

  std::string PageAddress(const std::string& folder) const { return server_.Address("/" + folder + "/page.html"); }

 private:
  void Answer(const Exchange& exchange) const {
    const std::string path = exchange.Path();
    const auto file = [&](std::string_view body, const std::string& type) {
      exchange.Respond(body, "Content-Type: " + type + "\r\n");
    };
    const auto bytes = [](const FileBytes& data) {
      return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
    };
    if (path.ends_with("/page.html")) return file(kPage, "text/html");
    if (path.ends_with("/style.css")) return file(kStyle, "text/css");
    if (path.ends_with("/photo.png")) return file(bytes(photo_), "image/png");
    if (path.ends_with("/icon.gif")) return file(bytes(icon_), "image/gif");
    if (path.ends_with("/view.jpg")) return file(bytes(view_), "image/jpeg");
    exchange.Respond("none", {}, "404 Not Found");
  }

  FileBytes photo_;
  FileBytes icon_;
  FileBytes view_;
  LoopbackServer server_;
};

class PageLoadMemoryTest : public PageTest, public testing::WithParamInterface<size_t> {
 protected:
  /// Whether the page came whole: its style sheet and its pictures are in place.
  bool ShowsTheWholePage() {
    return Title() == "Garden" && RectOf("box").width == 123 + 2 * 5 && RectOf("photo").width == 40 &&
           RectOf("icon").width == 16 && RectOf("view").width == 83;
  }

  Garden garden_;
};

// Each shard refuses every kShards-th allocation of a page load from its own, so that together they refuse each one
// once; after every refusal the next page must load whole.
constexpr size_t kShards = 16;

TEST_P(PageLoadMemoryTest, APageLoadEndsWhicheverAllocationFailsAndTheNextLoadsWhole) {
  // The first load makes what is made once; the second counts what a load makes.
  LoadUrl(garden_.PageAddress("first"));
  ASSERT_TRUE(ShowsTheWholePage());
  size_t allocations = 0;
  {
    const AllocationFailure counter(AllocationFailure::kNever);
    ASSERT_TRUE(Commander().OpenURL(FromUtf8(garden_.PageAddress("counted"))));
    ASSERT_TRUE(Tab().WaitUntilLoaded());
    allocations = counter.AllocationCount();
  }
  ASSERT_TRUE(ShowsTheWholePage());

  size_t nth = GetParam() + 1;
  for (; nth <= allocations; nth += kShards) {
    const std::string folder = std::to_string(nth);
    {
      const AllocationFailure failure(nth);
      IgnoreStatus(TrapFrame::Run([&] {
        if (Commander().OpenURL(FromUtf8(garden_.PageAddress("refused" + folder)))) (void)Tab().WaitUntilLoaded(4000);
      }));
    }
    ASSERT_TRUE(Tab().WaitUntilLoaded(4000)) << "a load hung with allocation " << nth << " refused";
    LoadUrl(garden_.PageAddress("after" + folder));
    ASSERT_TRUE(ShowsTheWholePage()) << "after allocation " << nth << " was refused";
  }
  EXPECT_GT(nth, allocations);
}

INSTANTIATE_TEST_SUITE_P(PageLoad, PageLoadMemoryTest, testing::Range<size_t>(0, kShards));

}  // namespace
}  // namespace torvi
