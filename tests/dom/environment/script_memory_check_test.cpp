#include <gtest/gtest.h>

#include "dom/environment/script_engine_module.h"
#include "prefs/collections/script_prefs.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// A page whose script leaves a few megabytes of garbage on the script heap, and the memory check after it.
class ScriptMemoryCheckTest : public PageTest {
 protected:
  void TearDown() override { IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::EcmaScriptCacheSize, 2000)); }

  /// How much of the garbage the check took away, in bytes.
  size_t CollectedWithShare(int kilobytes) {
    EXPECT_EQ(ScriptPrefs::Get().Write(ScriptPref::EcmaScriptCacheSize, kilobytes), STATUS_OK);
    LoadHtml(
        "<script>var junk = []; for (var i = 0; i < 40000; i++) junk.push({n: i, s: 'item ' + i});"
        " junk = null; status = 'ok'</script>");
    EsEngineManager& engine = EsEngineManager::Get();
    const size_t before = engine.GetEngineBytesInUse();
    engine.CheckEngineMemory();
    const size_t after = engine.GetEngineBytesInUse();
    return before > after ? before - after : 0;
  }
};

TEST_F(ScriptMemoryCheckTest, OnlyAHeapPastItsShareIsCollected) {
  // The share never falls below 300 KB; 0 means no share at all.
  EXPECT_GT(CollectedWithShare(1), 1'000'000u);
  EXPECT_EQ(CollectedWithShare(0), 0u);
  EXPECT_EQ(CollectedWithShare(64 * 1024), 0u);
}

}  // namespace
}  // namespace torvi
