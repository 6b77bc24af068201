#include "embedding/module_table.h"

#include <gtest/gtest.h>

#include "document/logical_document.h"
#include "document/tree/logical_tree_accessor.h"
#include "embedding/services/url_fetch_service.h"
#include "foundation/core/message_loop.h"
#include "support/allocation_failure.h"
#include "support/temporary_device.h"
#include "url/url_api.h"
#include "xslt/engine/xslt_engine.h"

namespace torvi {
namespace {

void StartAndStop() {
  const Status status = StartEngine();
  const UnlimitedAllocationScope unlimited;
  EXPECT_EQ(EngineGlobals::TryGet() != nullptr, IsOk(status));
  EXPECT_TRUE(IsOk(status) || status == STATUS_NO_MEMORY) << static_cast<int>(status);
  StopEngine();
}

// Each shard refuses every kShards-th allocation from its own, so that together they refuse each allocation of the
// start-up once. The time grows with the square of the allocations; shards let the test runner spread it.
constexpr size_t kShards = 8;
class StartUpShard : public testing::TestWithParam<size_t> {};

TEST_P(StartUpShard, LeaksNothingWhereverMemoryRunsOut) {
  const TemporaryDevice device;
  // The first start on a new device makes more, once; the runs below all come after one start.
  ASSERT_EQ(StartEngine(), STATUS_OK);
  StopEngine();
  // A folder that has just changed is read through at every look, one that has settled once and then kept; so that
  // every run makes the same allocations, the folders are settled and read once before the first is counted.
  device.SettleFolders();
  ASSERT_EQ(StartEngine(), STATUS_OK);
  StopEngine();
  size_t allocations = 0;
  {
    const AllocationFailure counter(AllocationFailure::kNever);
    ASSERT_EQ(StartEngine(), STATUS_OK);
    allocations = counter.AllocationCount();
  }
  StopEngine();
  const size_t first = GetParam() + 1;
  const size_t runs = ExpectNoLeakWhenAllocationsFail(StartAndStop, kShards, first);
  EXPECT_GE(first + (runs - 1) * kShards, allocations) << "stopped before the start-up's last allocation";
}

INSTANTIATE_TEST_SUITE_P(ModuleTable, StartUpShard, testing::Range<size_t>(0, kShards));

// The engine offers the embedder its loads from its start to its stop; ours declines them all and the address is left
// as it was.
TEST(UrlFetchServiceTest, LivesWithTheEngineAndDeclinesEveryOffer) {
  const TemporaryDevice device;
  EXPECT_FALSE(UrlFetchService::TryGet());
  ASSERT_EQ(StartEngine(), STATUS_OK);
  const Url url = UrlApi::GetUrl(u"http://fetch.test/a");
  for (int offer = 0; offer < 3; ++offer)
    EXPECT_EQ(UrlFetchService::Get().StartFetch(url, nullptr), STATUS_NOT_SUPPORTED);
  EXPECT_EQ(url.UniName(), u"http://fetch.test/a");
  EXPECT_FALSE(url.IsLoading());
  StopEngine();
  EXPECT_FALSE(UrlFetchService::TryGet());
}

/// Parses each document that it is given and keeps it, with its tree.
class ParsedTrees final : public XsltDocumentLoader {
 public:
  XmlTreeAccessor* LoadTree(XsltResource, const Url&) override { return nullptr; }

  XmlTreeAccessor* Parse(std::string_view text) {
    auto& document = documents_.emplace_back(std::make_unique<LogicalDocument>(nullptr));
    document->ForceSyntax(DocumentSyntax::Xml);
    document->LoadData(UrlApi::GetUrl(u"file:///sheet.xsl"), FromUtf8(text), false);
    EXPECT_TRUE(RunMessagesUntil([&] { return document->IsParsed(); }));
    XmlTreeNode start{};
    EXPECT_EQ(document->CreateTreeAccessor(nullptr, nullptr, nullptr, trees_.emplace_back(), start), STATUS_OK);
    return trees_.back().get();
  }

 private:
  std::vector<std::unique_ptr<LogicalDocument>> documents_;
  std::vector<std::unique_ptr<LogicalTreeAccessor>> trees_;
};

TEST(ModuleTable, TheDocumentsScopeIsTheStartOfTheTableAndParsesTransformsAndSerializes) {
  const TemporaryDevice device;
  const auto documents = ModuleTable(EngineScope::Documents);
  ASSERT_LT(documents.size(), ModuleTable().size());
  EXPECT_TRUE(std::ranges::equal(documents, ModuleTable().first(documents.size())));

  ASSERT_EQ(StartEngine({}, EngineScope::Documents), STATUS_OK);
  {
    ParsedTrees trees;
    XsltEngine engine(trees);
    const Url base = UrlApi::GetUrl(u"file:///sheet.xsl");
    ASSERT_EQ(engine.Compile(*trees.Parse("<xsl:stylesheet version='1.0' "
                                          "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                          "<xsl:output method='html'/><xsl:template match='/'>"
                                          "<p title='{count(//i)}'><xsl:value-of select=\"format-number(1234.5, "
                                          "'#,##0.00')\"/><br/></p><xsl:message>done</xsl:message>"
                                          "</xsl:template></xsl:stylesheet>"),
                             base),
              STATUS_OK)
        << ToUtf8(engine.error());
    XsltSerializer serializer(engine.output());
    ASSERT_EQ(engine.Transform(*trees.Parse("<r><i/><i/></r>"), base, {}, serializer), STATUS_OK)
        << ToUtf8(engine.error());
    EXPECT_EQ(ToUtf8(serializer.result()), "<p title=\"2\">1,234.50<br></p>\n");
  }
  StopEngine();
}

}  // namespace
}  // namespace torvi
