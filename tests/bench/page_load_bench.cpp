// What the engine spends from a start to a painted page, and whether memory comes back after a long session of
// browsing, over documentation and over scripted pages. StartToPainted times the test driver's render command, the
// engine without the window program's chrome and screen; the window program's own start-up, to idle on a screen, is
// what tests/bench/window_startup_bench.py measures.
//   cmake --build --preset release --target page_load_bench torvi-drive && build/release/page_load_bench
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/core/engine_globals.h"
#include "foundation/memory/allocator.h"
#include "platform/kernel/virtual_memory.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

namespace fs = std::filesystem;

/// What the engine holds alive: the limited allocator's blocks and the screen's pixel buffers, which are mapped
/// apart from it.
size_t LiveBytes() { return AllocatorGetLiveBytes() + platform::CommittedBufferBytes(); }

const fs::path kBashManual = "/usr/share/doc/bash-doc/bashref.html";
const fs::path kDocumentation = "/usr/share/doc";
constexpr int kRuns = 7;

struct Cost {
  double cpu_seconds;
  long peak_kilobytes;
};

/// Runs the test driver to load and paint `address` on the phone's screen, and gives what the process spent.
Cost RenderInChild(const std::string& address, const fs::path& picture) {
  const std::string driver = (fs::read_symlink("/proc/self/exe").parent_path() / "torvi-drive").string();
  const std::string output = picture.string();
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    execl(driver.c_str(), driver.c_str(), "render", address.c_str(), output.c_str(), "--size", "480x800", nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the driver did not render " + address);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

/// The best and the median of several runs, after one that fills a new device.
std::pair<Cost, Cost> MeasureStartToPainted(const std::string& address) {
  const TemporaryDevice device;
  const fs::path picture = fs::path(device.Root()) / "page.ppm";
  RenderInChild(address, picture);
  std::vector<Cost> runs;
  for (int run = 0; run < kRuns; ++run) runs.push_back(RenderInChild(address, picture));
  std::ranges::sort(runs, {}, &Cost::cpu_seconds);
  const Cost best_time = runs.front();
  const Cost median_time = runs[runs.size() / 2];
  std::ranges::sort(runs, {}, &Cost::peak_kilobytes);
  const Cost best = {best_time.cpu_seconds, runs.front().peak_kilobytes};
  const Cost median = {median_time.cpu_seconds, runs[runs.size() / 2].peak_kilobytes};
  std::printf("%s, the test driver: CPU best %.3f s, median %.3f s; peak resident best %ld KB, median %ld KB\n",
              address.c_str(), best.cpu_seconds, median.cpu_seconds, best.peak_kilobytes, median.peak_kilobytes);
  return {best, median};
}

TEST(StartToPainted, BashManual) {
  const auto [best, median] = MeasureStartToPainted("file://" + kBashManual.string());
  EXPECT_LE(median.cpu_seconds, 0.4);
  EXPECT_LE(median.peak_kilobytes, 40 << 10);
}

TEST(StartToPainted, SmallPage) {
  const fs::path folder = fs::temp_directory_path() / ("torvi-small-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "small.html") << "<!DOCTYPE html><title>Small</title><h1>A heading</h1><p>One <a "
                                          "href=other.html>link</a> in a paragraph of <b>text</b>.";
  const auto [best, median] = MeasureStartToPainted("file://" + (folder / "small.html").string());
  fs::remove_all(folder);
  EXPECT_LE(median.cpu_seconds, 0.06);
}

/// Pages of the two manuals, served on loopback, addressed relative to /usr/share/doc.
std::vector<std::string> DocumentationPages() {
  std::vector<std::string> pages;
  for (const char* manual : {"bash-doc", "python3-doc/html"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(kDocumentation / manual, fs::directory_options::follow_directory_symlink)) {
      if (entry.path().extension() == ".html") pages.push_back(fs::relative(entry.path(), kDocumentation).string());
    }
  }
  std::ranges::sort(pages);
  return pages;
}

class LongSession : public PageTest {
 protected:
  LongSession() {
    fs::create_directory(device_.Root() + "/www");
    fs::create_directory_symlink(kDocumentation, device_.Root() + "/www/doc");
  }

  /// The live bytes once the page is shown and the engine has had time to tidy up.
  size_t Visit(const std::string& page) {
    LoadUrl(server_.Address("/doc/" + page));
    EXPECT_EQ(Tab().last_result, LoadResult::Success) << page;
    EXPECT_FALSE(Title().empty()) << page;
    RunMessagesUntil([] { return false; }, 100);
    return LiveBytes();
  }

  Nginx server_{device_.Root(), ""};
};

/// What the session kept once the user has read the page for a while: pages that the history still names keep their
/// bodies in memory for half a minute after their last use, and the caches fill up to their limits, so both are let go.
size_t LiveBytesKept() {
  constexpr int kReadingMs = 31'000;
  RunMessagesUntil([] { return false; }, kReadingMs);
  EngineGlobals::Get().FreeCachedData(/*top_level=*/true);
  RunDueMessages();
  return LiveBytes();
}

constexpr size_t kSessionNavigations = 200;

/// Shows page 0 alone, then pages 1 to 200 with page 0 again as the tenth and the last, so that the difference between
/// those two is what the session kept; it must be within a tenth. `visit` shows a page and answers the live bytes.
void ExpectTheSessionGivesMemoryBack(const std::function<size_t(size_t)>& visit, const char* pages_are) {
  constexpr size_t kSettling = 10;
  const size_t alone = visit(0);
  size_t settled = 0;
  size_t settled_with_caches = 0;
  size_t peak = 0;
  for (size_t index = 1; index <= kSessionNavigations; ++index) {
    const bool at_landmark = index == kSettling || index == kSessionNavigations;
    const size_t live = visit(at_landmark ? 0 : index);
    peak = std::max(peak, live);
    if (index == kSettling) {
      settled_with_caches = live;
      settled = LiveBytesKept();
    }
  }
  const size_t last_with_caches = LiveBytes();
  const size_t last = LiveBytesKept();
  const auto growth = [](size_t from, size_t to) { return 100.0 * (double(to) - double(from)) / double(from); };
  std::printf("live memory with the first %s alone %zu KB, highest %zu KB\n", pages_are, alone / 1024, peak / 1024);
  std::printf("after %zu pages %zu KB, after %zu %zu KB (%+.1f %%); with the caches %zu KB and %zu KB (%+.1f %%)\n",
              kSettling, settled / 1024, kSessionNavigations, last / 1024, growth(settled, last),
              settled_with_caches / 1024, last_with_caches / 1024, growth(settled_with_caches, last_with_caches));
  EXPECT_LE(last, settled + settled / 10);
}

TEST_F(LongSession, GivesMemoryBackAfterTwoHundredPages) {
  const std::vector<std::string> pages = DocumentationPages();
  ASSERT_GT(pages.size(), kSessionNavigations);
  ExpectTheSessionGivesMemoryBack(
      [&](size_t index) { return Visit(pages[index * pages.size() / kSessionNavigations]); }, "page");
}

/// A page that does what scripted pages of the period do: a banner by document.write, tabs built and switched by
/// script, with handlers and expandos that tie script objects and nodes in cycles, a form checked by a pattern, a
/// canvas chart, an animated SVG map with links, a feed read by XMLHttpRequest and the same feed shown through XSLT,
/// and a timer that runs until the page goes.
std::string ScriptedPage(int number) {
  std::string page = R"page(<!DOCTYPE html>
<html><head><title>Loading</title>
<style>.tab { display: inline-block; padding: 4px; border: 1px solid #888 } .on { background: #ddf }
.row { margin: 1px } .invalid { outline: 2px solid red }</style></head>
<body><div id="tabs"></div><div id="panes"></div>
<form id="form" onsubmit="return check()"><input id="mail" name="mail"><input type="submit"></form>
<canvas id="chart" width="240" height="120"></canvas>
<object type="image/svg+xml" data="/map.svg?NUMBER" width="200" height="100"></object>
<iframe src="/styled.xml?NUMBER" width="200" height="100"></iframe>
<script>
var page = NUMBER;
document.write('<div id="banner" style="position: relative">Offer ' + page + '</div>');
var panes = document.getElementById('panes');
var tabs = document.getElementById('tabs');
var rows = [];
function show(which) {
  for (var i = 0; i < tabs.childNodes.length; i++) {
    tabs.childNodes[i].className = i == which ? 'tab on' : 'tab';
    panes.childNodes[i].style.display = i == which ? 'block' : 'none';
  }
}
for (var t = 0; t < 4; t++) {
  var tab = document.createElement('span');
  tab.className = 'tab';
  tab.appendChild(document.createTextNode('Tab ' + t));
  (function (index) { tab.onclick = function () { show(index); }; })(t);
  tabs.appendChild(tab);
  var pane = document.createElement('div');
  for (var r = 0; r < 15; r++) {
    var row = document.createElement('div');
    row.className = 'row';
    row.innerHTML = '<b>' + t + '.' + r + '</b> <i>page ' + page + '</i>';
    row.pane = pane;
    row.addEventListener('mouseover', function () { this.style.color = 'blue'; }, false);
    rows.push(row);
    pane.appendChild(row);
  }
  panes.appendChild(pane);
}
show(page % 4);
function check() {
  var mail = document.getElementById('mail');
  var ok = /^[^@\s]+@[^@\s]+$/.test(mail.value);
  mail.className = ok ? '' : 'invalid';
  return ok;
}
check();
var chart = document.getElementById('chart').getContext('2d');
for (var b = 0; b < 24; b++) {
  chart.fillStyle = 'rgb(' + b * 10 + ',100,' + (255 - b * 10) + ')';
  chart.fillRect(b * 10, 120 - (b * 37 + page) % 100, 8, 120);
}
chart.beginPath();
chart.arc(120, 60, 40, 0, Math.PI * 2, false);
chart.stroke();
var ticks = 0;
setInterval(function () { document.getElementById('banner').style.left = ++ticks % 10 + 'px'; }, 100);
var request = new XMLHttpRequest();
request.onreadystatechange = function () {
  if (request.readyState != 4) return;
  var items = request.responseXML.getElementsByTagName('title');
  var feed = document.createElement('ul');
  for (var i = 0; i < items.length; i++) {
    var item = document.createElement('li');
    item.appendChild(document.createTextNode(items[i].firstChild.nodeValue));
    feed.appendChild(item);
  }
  document.body.appendChild(feed);
  document.title = 'Page ' + page + ' ' + items.length + ' ' + rows.length;
};
request.open('GET', '/feed.xml?' + page, true);
request.send(null);
</script></body></html>)page";
  for (size_t at; (at = page.find("NUMBER")) != std::string::npos;) page.replace(at, 6, std::to_string(number));
  return page;
}

std::string Feed(bool styled) {
  std::string feed = "<?xml version='1.0'?>";
  if (styled) feed += "<?xml-stylesheet type='text/xsl' href='/feed.xsl'?>";
  feed += "<feed>";
  for (int item = 0; item < 5; item++) feed += "<entry><title>News " + std::to_string(item) + "</title></entry>";
  return feed + "</feed>";
}

constexpr char kFeedStylesheet[] = R"xsl(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><html><body><ol><xsl:for-each select="feed/entry">
<li><xsl:value-of select="title"/> (<xsl:value-of select="position()"/>)</li></xsl:for-each></ol></body></html>
</xsl:template></xsl:stylesheet>)xsl";

constexpr char kMap[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
 width="200" height="100"><a xlink:href="/p/1" target="_top"><rect x="10" y="10" width="50" height="30" fill="green">
<animate attributeName="x" from="10" to="140" dur="2s" repeatCount="indefinite"/></rect></a>
<circle cx="150" cy="50" r="20" fill="orange"/><text x="10" y="90">Map</text></svg>)svg";

void ServeScriptedSession(const LoopbackServer::Exchange& exchange) {
  const std::string path = exchange.Path();
  const std::string name = path.substr(0, path.find('?'));
  if (name.starts_with("/p/"))
    return exchange.Respond(ScriptedPage(std::stoi(name.substr(3))), "Content-Type: text/html\r\n");
  if (name == "/feed.xml") return exchange.Respond(Feed(false), "Content-Type: text/xml\r\n");
  if (name == "/styled.xml") return exchange.Respond(Feed(true), "Content-Type: text/xml\r\n");
  if (name == "/feed.xsl") return exchange.Respond(kFeedStylesheet, "Content-Type: text/xsl\r\n");
  if (name == "/map.svg") return exchange.Respond(kMap, "Content-Type: image/svg+xml\r\n");
  exchange.Respond("", "", "404 Not Found");
}

class LongScriptedSession : public PageTest {
 protected:
  /// The live bytes once the page's feed has come and the engine has had time to tidy up.
  size_t Visit(int page) {
    LoadUrl(server_.Address("/p/" + std::to_string(page)));
    EXPECT_EQ(Tab().last_result, LoadResult::Success) << page;
    const std::string done = "Page " + std::to_string(page) + " 5 60";
    EXPECT_TRUE(RunMessagesUntil([&] { return Title() == done; })) << page << ": " << Title();
    RunMessagesUntil([] { return false; }, 100);
    return LiveBytes();
  }

  LoopbackServer server_{ServeScriptedSession};
};

TEST_F(LongScriptedSession, GivesMemoryBackAfterTwoHundredScriptedPages) {
  ExpectTheSessionGivesMemoryBack([&](size_t index) { return Visit(static_cast<int>(index)); }, "scripted page");
}

}  // namespace
}  // namespace torvi
