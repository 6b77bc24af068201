/*
 * Tests the cache of rendered pictures, which holds one job per document context and evicts by
 * number and by cost. The fixture creates bare svg roots with a context each and jobs of a chosen
 * size. Tests inspect the cache with Peek where order matters, because Find counts as a use and
 * changes which entry is the oldest.
 */
#include <memory>
#include <vector>

#include "document/html_element.h"
#include "foundation/core/engine_globals.h"
#include "support/engine/engine_test.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_image_cache.h"
#include "svg/render/svg_render_job.h"
#include "svg/svg_engine.h"

namespace torvi {
namespace {

class SvgImageCacheTest : public EngineTest {
 protected:
  // The fixture owns the roots, and the cache is declared after them, so it is destroyed first.
  // Growing the vector moves the pointers and leaves the elements in place.
  SvgDocumentContext& AddDocument() {
    roots_.push_back(
        HtmlElement::Construct(nullptr, NamespaceIndex::Svg, static_cast<ElementType>(SvgElementType::Svg)));
    return *SvgDocumentContext::Create(*roots_.back(), nullptr);
  }
  /// A job whose pixels cover `size`.
  std::unique_ptr<SvgRenderJob> MakeJob(SvgDocumentContext& document, Size size = {10, 10}) {
    auto job = std::make_unique<SvgRenderJob>();
    EXPECT_EQ(job->Init(&document, size.width, size.height, 1), STATUS_OK);
    EXPECT_EQ(job->SetRenderRect(Rect::At({}, size)), STATUS_OK);
    return job;
  }
  // The cache takes ownership of the job. The returned pointer is good only until the entry is
  // replaced, evicted or removed.
  SvgRenderJob* Store(SvgDocumentContext& document, Size size = {10, 10}) {
    return cache_.Store(document, MakeJob(document, size));
  }

  std::vector<std::unique_ptr<HtmlElement>> roots_;
  SvgImageCache cache_;
};

TEST_F(SvgImageCacheTest, KeepsTheTwentyFourMostRecentlyShown) {
  std::vector<SvgDocumentContext*> documents;
  for (size_t i = 0; i < SvgImageCache::kMaxEntries + 1; ++i) documents.push_back(&AddDocument());
  for (size_t i = 0; i < SvgImageCache::kMaxEntries; ++i) Store(*documents[i]);
  // Makes the first document the most recent, so the second is the oldest when one more job
  // arrives. Without this call the first would be evicted.
  ASSERT_TRUE(cache_.Find(*documents[0]));
  Store(*documents.back());
  EXPECT_EQ(cache_.size(), SvgImageCache::kMaxEntries);
  EXPECT_TRUE(cache_.Peek(*documents[0]));
  EXPECT_FALSE(cache_.Peek(*documents[1]));
  EXPECT_TRUE(cache_.Peek(*documents[2]));
}

TEST_F(SvgImageCacheTest, ALargeJobGoesOnlyWhenItIsTheOldest) {
  SvgDocumentContext &small = AddDocument(), &large = AddDocument(), &third = AddDocument(), &fourth = AddDocument();
  Store(small);
  Store(large, {3400, 3400});
  EXPECT_GE(SvgImageCache::GetCost(cache_.Peek(large)), SvgImageCache::kMaxCost);
  // The small job is older, so it goes first although the large one uses up the cost limit by
  // itself. Once the fourth is stored, the large job is the oldest and goes, while the third
  // stays.
  Store(third);
  EXPECT_FALSE(cache_.Peek(small));
  EXPECT_TRUE(cache_.Peek(large));
  Store(fourth);
  EXPECT_FALSE(cache_.Peek(large));
  EXPECT_TRUE(cache_.Peek(third));
}

TEST_F(SvgImageCacheTest, StoringAgainReplacesTheDocumentsJob) {
  SvgDocumentContext& document = AddDocument();
  Store(document);
  SvgRenderJob* second = Store(document, {20, 20});
  EXPECT_EQ(cache_.size(), 1u);
  EXPECT_EQ(cache_.Find(document), second);
  EXPECT_EQ(second->size(), (Size{20, 20}));
  cache_.Remove(document);
  EXPECT_TRUE(cache_.IsEmpty());
}

TEST_F(SvgImageCacheTest, OnlyAnAggressiveFreeingOfCachedDataDropsTheEnginesRenderedPictures) {
  SvgDocumentContext& document = AddDocument();
  // This fills the engine's own cache, not the fixture's.
  ASSERT_TRUE(SvgEngine::Get().GetRenderJob(document, 10, 10, 1));
  EngineGlobals::Get().FreeCachedData(false);
  EXPECT_NE(SvgEngine::Get().FindRenderJob(document), nullptr);
  EngineGlobals::Get().FreeCachedData(true);
  EXPECT_EQ(SvgEngine::Get().FindRenderJob(document), nullptr);
  SvgEngine::Get().ImageCacheRemove(document);
}

}  // namespace
}  // namespace torvi
