#include "script/script_test.h"

namespace torvi {
namespace {

using HeapTest = ScriptTest;

TEST_F(HeapTest, CollectionsKeepWhatIsReachedAndGiveBackTheRest) {
  EsHeap& heap = EsHeap::Get();
  EXPECT_EQ(Run(u"var kept = [], dropped = [];"
                u"for (var i = 0; i < 20000; i++) (i % 10 ? dropped : kept).push('text ' + i);"
                u"kept.length + dropped.length"),
            "20000");
  EsEngine::Get().RunCollection();
  const size_t full = heap.BytesInUse();
  EXPECT_EQ(Run(u"dropped = null; kept.length"), "2000");
  EsEngine::Get().RunCollection();
  EXPECT_LT(heap.BytesInUse(), full - 18000 * sizeof(EsString));
  // The survivors are whole and in order, and the heap goes on growing and shrinking around them.
  EXPECT_EQ(
      Run(u"var more = []; for (var i = 0; i < 30000; i++) more.push(i + ''); more = null;"
          u"var sum = 0; for (var i = 0; i < kept.length; i++) sum += +kept[i].slice(5); [sum, kept[1999]].join()",
          {.budget = 1000, .collect_between_runs = true}),
      "19990000,text 19990");
}

}  // namespace
}  // namespace torvi
