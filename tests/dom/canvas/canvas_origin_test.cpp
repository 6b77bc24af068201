#include <future>
#include <mutex>

#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

// A 10 by 10 PNG, red in its left half and blue in its right.
constexpr char kHalvesPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x0a\x00\x00\x00\x0a\x08\x06\x00\x00"
    "\x00\x8d\x32\xcf\xbd\x00\x00\x00\x17\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\xf0\x1f\x1d\x63\x11\xfa\xcf\x30\xaa"
    "\x90\xbe\x0a\x01\x2f\x27\xc7\x39\x07\x68\x4d\x8e\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
const std::string_view kPng(kHalvesPng, sizeof kHalvesPng - 1);
const std::string kPngType = "Content-Type: image/png\r\n";

/// The page's own server, and another on the same host with another port: another origin. The own server holds
/// "/slow.png" back until the test lets it go.
class CanvasOriginTest : public PageTest {
 protected:
  CanvasOriginTest()
      : own_([this](const LoopbackServer::Exchange& exchange) { Serve(exchange); }),
        foreign_([](const LoopbackServer::Exchange& exchange) { exchange.Respond(kPng, kPngType); }) {}
  ~CanvasOriginTest() override { Release(); }

  void Serve(const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path == "/page.html") return exchange.Respond(Page(), "Content-Type: text/html\r\n");
    if (path == "/moved.png")
      return exchange.Respond({}, "Location: " + foreign_.Address("/moved.png") + "\r\n", "302 Found");
    if (path == "/slow.png") released_.wait();
    exchange.Respond(kPng, kPngType);
  }

  std::string Page() {
    std::lock_guard lock(mutex_);
    return page_;
  }
  /// The page has `cv` and its context `x`, images `own`, `foreign` and `moved` (a redirect to the other origin),
  /// and `px(x, y)`; `markup` follows them, and `script` runs once everything has loaded and its value becomes the text
  /// of `t`.
  void LoadPage(const std::string& script, const std::string& markup = {}, bool wait = true) {
    {
      std::lock_guard lock(mutex_);
      page_ =
          "<body style='margin: 0'><canvas id=c width=20 height=10></canvas><p id=t>-</p>"
          "<img id=own src=/own.png><img id=moved src=/moved.png><img id=foreign src='" +
          foreign_.Address("/foreign.png") +
          "'>"
          "<script>var cv = document.getElementById('c'), x = cv.getContext('2d');"
          "function $(id) { return document.getElementById(id) }"
          "function px(a, b) { var d = x.getImageData(a, b, 1, 1).data; return [d[0], d[1], d[2], d[3]].join() }"
          "function attempt(f) { try { f(); return 'done' } catch (e) { return 'refused' } }"
          "function show(text) { $('t').firstChild.data = text }"
          "window.onload = function () { show(String(eval($('s').text))) }</script>" +
          markup + "<script id=s type='text/x-case'>" + script + "</script>";
    }
    if (wait) return LoadUrl(own_.Address("/page.html"));
    EXPECT_TRUE(Commander().OpenURL(FromUtf8(own_.Address("/page.html"))));
  }
  std::string Shown() const { return ToUtf8(ById("t").GetTextContent()); }

  void Release() {
    std::call_once(released_once_, [this] { release_.set_value(); });
  }

  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  std::once_flag released_once_;
  std::mutex mutex_;
  std::string page_;
  LoopbackServer own_;
  LoopbackServer foreign_;
};

TEST_F(CanvasOriginTest, ImagesOfAnotherOriginMakeTheCanvasUnreadable) {
  struct Case {
    std::string script;
    std::string expected;
  };
  const Case cases[] = {
      {"x.drawImage($('own'), 0, 0); [px(2, 2), cv.toDataURL().slice(0, 5)].join('/')", "255,0,0,255/data:"},
      {"x.drawImage($('foreign'), 0, 0); [attempt(function () { cv.toDataURL() }),"
       " attempt(function () { x.getImageData(0, 0, 1, 1) }),"
       " attempt(function () { cv.getContext('torvi-2dgame').getPixel(0, 0) })].join()",
       "refused,refused,refused"},
      // The origin is that of the address the image finally came from.
      {"x.drawImage($('moved'), 0, 0); attempt(function () { cv.toDataURL() })", "refused"},
      // A foreign pattern taints only once it can be drawn with; after that, for good.
      {"var p = x.createPattern($('foreign'), 'repeat'); var before = attempt(function () { cv.toDataURL() });"
       "x.strokeStyle = p; x.strokeStyle = 'red'; x.clearRect(0, 0, 20, 10);"
       "before + ',' + attempt(function () { cv.toDataURL() })",
       "done,refused"},
      // A canvas that shows foreign pixels passes that on to one it is drawn into.
      {"var c2 = document.createElement('canvas'); c2.getContext('2d').drawImage($('foreign'), 0, 0);"
       "x.drawImage(c2, 0, 0); attempt(function () { cv.toDataURL() })",
       "refused"},
      // So does a drawing that shows a picture of another origin, drawn or made a pattern of.
      {"x.drawImage($('far'), 0, 0); attempt(function () { cv.toDataURL() })", "refused"},
      {"x.fillStyle = x.createPattern($('far'), 'repeat'); attempt(function () { cv.toDataURL() })", "refused"},
      {"x.drawImage($('near'), 0, 0); attempt(function () { cv.toDataURL() })", "done"},
  };
  // Drawings that show a picture of another origin and one of the page's own.
  const std::string drawings =
      "<script>function drawing(id, href) {"
      " var ns = 'http://www.w3.org/2000/svg', s = document.createElementNS(ns, 'svg'),"
      " i = document.createElementNS(ns, 'image');"
      " s.id = id; s.setAttribute('width', '10'); s.setAttribute('height', '10');"
      " i.setAttribute('width', '10'); i.setAttribute('height', '10');"
      " i.setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', href);"
      " s.appendChild(i); document.body.appendChild(s) }"
      "drawing('far', '" +
      foreign_.Address("/foreign.png") + "'); drawing('near', '/own.png')</script>";
  for (const Case& c : cases) {
    LoadPage(c.script, drawings);
    EXPECT_EQ(Shown(), c.expected) << c.script;
  }
}

TEST_F(CanvasOriginTest, DrawingAnImageThatIsStillLoadingWaitsForIt) {
  LoadPage("$('t').firstChild.data",
           "<img id=slow src=/slow.png><script>show('waiting'); x.drawImage($('slow'), 5, 0);"
           "show('drawn ' + px(6, 1) + ' ' + px(4, 1))</script>",
           false);
  ASSERT_TRUE(RunMessagesUntil([&] { return HasElement("t") && Shown() == "waiting"; }));
  // The script stays where it is while the image is held back.
  for (int round = 0; round < 20; ++round) RunDueMessages(10);
  EXPECT_EQ(Shown(), "waiting");
  Release();
  WaitUntilLoaded();
  EXPECT_EQ(Shown(), "drawn 255,0,0,255 0,0,0,0");
}

/// The page that waits is replaced once its script may go on; its wait must leave nothing behind.
TEST_F(CanvasOriginTest, LeavingAPageThatWaitsForAnImageEndsTheWait) {
  LoadPage("-",
           "<img id=slow src=/slow.png><script>show('waiting'); x.drawImage($('slow'), 0, 0); show('drawn')</script>",
           false);
  ASSERT_TRUE(RunMessagesUntil([&] { return HasElement("t") && Shown() == "waiting"; }));
  const std::string next = AddFile("next.html", "<p id=t>next</p>");
  EXPECT_TRUE(Commander().OpenURL(FromUtf8(next)));
  for (int round = 0; round < 20; ++round) RunDueMessages(10);
  Release();
  WaitUntilLoaded();
  EXPECT_EQ(Shown(), "next");
}

TEST_F(CanvasOriginTest, ClosingATabThatWaitsForAnImageLeavesNothingBehind) {
  LoadPage("-",
           "<img id=slow src=/slow.png><script>show('waiting'); x.drawImage($('slow'), 0, 0); show('drawn')</script>",
           false);
  ASSERT_TRUE(RunMessagesUntil([&] { return HasElement("t") && Shown() == "waiting"; }));
  CloseTab();
  Release();
  for (int round = 0; round < 20; ++round) RunDueMessages(10);
  OpenNewTab();
  LoadHtml("<p id=t>next</p>");
  EXPECT_EQ(Shown(), "next");
}

}  // namespace
}  // namespace torvi
