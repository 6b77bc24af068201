#include "vector/canvas_backend.h"

#include <map>

#include "document/html_element.h"
#include "support/allocation_failure.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

// Pages get a store only where scripts run; these tests make one for the element themselves.
class CanvasStoreTest : public PageTest {
 protected:
  CanvasBackend& Store(std::string_view id) {
    auto& store = stores_[std::string(id)];
    if (!store) store = CanvasBackend::Create(ById(id));
    return *store;
  }

 private:
  std::map<std::string, std::unique_ptr<CanvasBackend>> stores_;
};

TEST_F(CanvasStoreTest, TakesItsSizeFromItsAttributesUntilResized) {
  LoadHtml("<canvas id=plain></canvas><canvas id=wide width=40 height=0></canvas>");
  EXPECT_EQ(Store("plain").GetSize(), kDefaultCanvasSize);
  EXPECT_EQ(Store("wide").GetSize(), (Size{40, 150}));
  Store("plain").Resize({64, 32});
  EXPECT_EQ(Store("plain").GetSize(), (Size{64, 32}));
  Store("plain").Resize({64, 32});
  EXPECT_EQ(Store("plain").GetSize(), (Size{64, 32}));
}

TEST_F(CanvasStoreTest, ACloneHasTheSizeButNoneOfTheDrawing) {
  LoadHtml("<canvas id=resized></canvas><canvas id=fresh width=70></canvas>");
  Store("resized").Resize({12, 9});
  const auto resized = Store("resized").Clone();
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(dynamic_cast<const CanvasBackend&>(*resized).GetSize(), (Size{12, 9}));
  const auto fresh = Store("fresh").Clone();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(dynamic_cast<const CanvasBackend&>(*fresh).GetSize(), (Size{70, 150}));
}

TEST_F(CanvasStoreTest, AResizeThatRunsOutOfMemoryKeepsTheOldStore) {
  LoadHtml("<canvas id=c></canvas>");
  CanvasBackend& store = Store("c");
  store.Resize({20, 10});
  for (size_t nth = 1;; ++nth) {
    AllocationFailure failure(nth);
    store.Resize({30 + static_cast<int>(nth), 30});
    if (!failure.HasFailed()) break;
    EXPECT_EQ(store.GetSize(), (Size{20, 10})) << nth;
  }
  EXPECT_NE(store.GetSize(), (Size{20, 10}));
}

}  // namespace
}  // namespace torvi
