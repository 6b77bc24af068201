// A page whose scripts build, style and sort its content must survive any one of its allocations being refused: the
// load ends, the page is then either whole or the user hears that memory ran out, nothing is left behind, and the
// next load is whole again.
#include <gtest/gtest.h>

#include "foundation/core/engine_globals.h"
#include "foundation/memory/allocator.h"
#include "support/allocation_failure.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using Exchange = LoopbackServer::Exchange;

// Builds a list and a table through the DOM, styles them, sorts the table's rows by their numbers, and says in the
// title what it did once every step has run.
constexpr std::string_view kPage = R"(<!DOCTYPE html>
<html><head><title>Loading</title><style>.item { height: 3px } .even { background: #cde }</style></head>
<body><div id=list></div><table id=grid><tbody id=rows></tbody></table><p id=first>none</p>
<script>
var list = document.getElementById('list');
for (var i = 0; i < 120; i++) {
  var item = document.createElement('div');
  item.className = 'item' + (i % 2 ? ' even' : '');
  if (i == 119) item.id = 'last';
  item.style.width = (10 + i) + 'px';
  item.appendChild(document.createTextNode('item ' + i));
  list.appendChild(item);
}
var rows = document.getElementById('rows');
var numbers = [];
for (var i = 0; i < 60; i++) numbers.push((i * 37) % 61);
for (var i = 0; i < numbers.length; i++) {
  var row = rows.insertRow(-1);
  row.insertCell(-1).innerHTML = '<b>' + numbers[i] + '</b>';
  row.insertCell(-1).appendChild(document.createTextNode('n' + numbers[i]));
}
var sorted = [];
for (var i = 0; i < rows.rows.length; i++) sorted.push(rows.rows[i]);
sorted.sort(function (a, b) { return parseInt(a.cells[0].textContent, 10) - parseInt(b.cells[0].textContent, 10); });
for (var i = 0; i < sorted.length; i++) rows.appendChild(sorted[i]);
document.getElementById('first').textContent = rows.rows[0].cells[1].textContent + ' ' +
    rows.rows[rows.rows.length - 1].cells[1].textContent;
document.title = 'Sorted ' + list.getElementsByTagName('div').length + ' ' + rows.rows.length;
</script></body></html>)";

/// Counts what the engine tells the user of memory that ran out.
class MemoryReports final : public EngineListener {
 public:
  MemoryReports() : previous_(EngineGlobals::Get().GetListener()) { EngineGlobals::Get().SetListener(this); }
  MemoryReports(const MemoryReports&) = delete;
  MemoryReports& operator=(const MemoryReports&) = delete;
  ~MemoryReports() override { EngineGlobals::Get().SetListener(previous_); }

  void ReportStatusToUi(Status status) override {
    if (status == STATUS_NO_MEMORY || status == STATUS_SOFT_NO_MEMORY) ++count;
    if (previous_) previous_->ReportStatusToUi(status);
  }
  void OnRunRequested(uint32_t delay_ms) override {
    if (previous_) previous_->OnRunRequested(delay_ms);
  }
  void OnLowMemory() override {
    if (previous_) previous_->OnLowMemory();
  }

  int count = 0;

 private:
  EngineListener* previous_;
};

class ScriptedPageMemoryTest : public PageTest, public testing::WithParamInterface<size_t> {
 protected:
  std::string Address(const std::string& folder) const { return server_.Address("/" + folder + "/page.html"); }

  /// The title and the text say that every script ran, the widths that the styles were laid out.
  bool ShowsTheWholePage() {
    return Title() == "Sorted 120 60" && HasElement("first") && ToUtf8(ById("first").GetTextContent()) == "n0 n60" &&
           HasElement("last") && RectOf("last").width == 10 + 119;
  }

  LoopbackServer server_{[](const Exchange& exchange) {
    if (exchange.Path().ends_with("/page.html")) return exchange.Respond(kPage, "Content-Type: text/html\r\n");
    exchange.Respond("none", {}, "404 Not Found");
  }};
};

// Each shard refuses every kShards-th allocation of the load from its own, so that together they refuse each one once.
// Under the sanitizers a load takes over ten times as long, so there the shards refuse every 32nd of those, spread
// over the whole load.
constexpr size_t kShards = 16;
#ifdef TORVI_SANITIZE
constexpr size_t kStride = kShards * 32;
#else
constexpr size_t kStride = kShards;
#endif

TEST_P(ScriptedPageMemoryTest, EveryRefusedAllocationEndsTheLoadWholeOrSaysMemoryRanOut) {
  LoadUrl(Address("first"));
  ASSERT_TRUE(ShowsTheWholePage()) << Title();
  size_t allocations = 0;
  {
    const AllocationFailure counter(AllocationFailure::kNever);
    ASSERT_TRUE(Commander().OpenURL(FromUtf8(Address("counted"))));
    ASSERT_TRUE(Tab().WaitUntilLoaded());
    allocations = counter.AllocationCount();
  }
  ASSERT_TRUE(ShowsTheWholePage());
  ASSERT_GT(allocations, 1000u) << "the scripts did not run";

  MemoryReports reports;
  size_t nth = GetParam() + 1;
  for (; nth <= allocations; nth += kStride) {
    const std::string folder = std::to_string(nth);
    const int reported_before = reports.count;
    {
      const AllocationFailure failure(nth);
      IgnoreStatus(TrapFrame::Run([&] {
        if (Commander().OpenURL(FromUtf8(Address("refused" + folder)))) (void)Tab().WaitUntilLoaded(4000);
      }));
    }
    ASSERT_TRUE(Tab().WaitUntilLoaded(4000)) << "the load hung with allocation " << nth << " refused";
    Settle();
    EXPECT_TRUE(ShowsTheWholePage() || reports.count > reported_before)
        << "allocation " << nth << " of " << allocations << " was refused, the page came cut short (\"" << Title()
        << "\") and nobody was told";
    LoadUrl(Address("after" + folder));
    ASSERT_TRUE(ShowsTheWholePage()) << "after allocation " << nth << " was refused";
  }
  EXPECT_GT(nth, allocations);
}

INSTANTIATE_TEST_SUITE_P(ScriptedPage, ScriptedPageMemoryTest, testing::Range<size_t>(0, kShards));

using EndlessWritePageTest = PageTest;

// A write that finds no room stops its script as any other lack of memory does, instead of failing quietly while the
// script writes on for ever; the load then ends, and the user hears why the page is cut short.
TEST_F(EndlessWritePageTest, AScriptThatWritesPastTheMemoryLimitIsStopped) {
  MemoryReports reports;
  AllocatorSetHeapLimit(AllocatorGetLiveBytes() + (24 << 20));
  const std::string page = AddFile("endless.html",
                                   "<body><script>status = 'writing';"
                                   "try { for (;;) document.write('<p>x'); } catch (e) { status = 'caught ' + e; }"
                                   "</script>");
  ASSERT_TRUE(Commander().OpenURL(FromUtf8(page)));
  // Built without optimisation and with the sanitizers, the writes up to the limit take many seconds.
  EXPECT_TRUE(Tab().WaitUntilLoaded(120'000));
  Settle();
  AllocatorSetHeapLimit(kUnlimitedMemory);
  EXPECT_EQ(ScriptStatus(), "writing");
  EXPECT_GT(reports.count, 0);
  LoadHtml("<p id=after>after</p>");
  EXPECT_TRUE(HasElement("after"));
}

}  // namespace
}  // namespace torvi
