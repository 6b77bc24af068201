/*
 * Runs images through the loader that belongs to a URL, from the first bytes written to the URL's
 * document data to the decoded picture. Each test gets a unique URL, so no loader or data carries
 * over. New data counts only after OnDataArrived, and the queued work runs in RunDueMessages.
 */
#include "images/image_loader.h"

#include "images/image_manager.h"
#include "images/image_samples.h"
#include "support/engine/engine_test.h"
#include "url/url_api.h"

namespace torvi {
namespace {

class ImageLoaderTest : public EngineTest {
 protected:
  void Write(std::span<const uint8_t> bytes) {
    url_.WriteDocumentDataNarrow({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  }

  const Url url_ = UrlApi::GetNewUniqueUrl();
};

TEST_F(ImageLoaderTest, AUrlHasOneLoaderWhileAnybodyHoldsIt) {
  Ref<ImageLoader> loader = ImageLoader::ForUrl(url_);
  EXPECT_TRUE(ImageLoader::ForUrl(url_) == loader);
  EXPECT_TRUE(ImageLoader::GetImageForUrl(url_) == loader->GetImage());
  loader = nullptr;
  EXPECT_TRUE(ImageLoader::GetImageForUrl(url_).IsEmpty());
  EXPECT_TRUE(ImageLoader::GetImageForUrl(UrlApi::GetUrl(u"tv:1")).IsPlatformOverlay());
}

TEST_F(ImageLoaderTest, DecodesDataAsItArrivesAndStartsAfreshWhenItIsReplaced) {
  const FileBytes large = Shell("convert-im6 -seed 1 -size 400x300 plasma: -depth 8 png24:-");
  const Ref<ImageLoader> loader = ImageLoader::ForUrl(url_);
  const Image image = loader->GetImage();
  image.IncVisible(ImageManager::Get().DefaultListener());

  Write(std::span(large).first(large.size() / 2));
  loader->OnDataArrived();
  RunDueMessages();
  EXPECT_EQ(url_.GetContentType(), ContentType::Png);
  // Half the file should give about half of the 300 lines; the margin of 30 allows for uneven
  // compression.
  EXPECT_NEAR(image.GetLastDecodedLine(), 150, 30);

  Write(std::span(large).subspan(large.size() / 2));
  url_.WriteDocumentDataFinished();
  loader->OnDataArrived();
  RunDueMessages();
  EXPECT_TRUE(image.ImageDecoded());
  EXPECT_EQ(image.GetLastDecodedLine(), 300);

  Write(Shell(kScene + "gif:-"));
  url_.WriteDocumentDataFinished();
  // The same image object must drop its finished 400x300 PNG and take up the GIF. OnLoadAll
  // decodes without RunDueMessages.
  ImageLoader::ResetForUrl(url_.FinalId());
  image.OnLoadAll();
  EXPECT_TRUE(image.ImageDecoded());
  EXPECT_EQ(image.GetSize(), (Size{83, 61}));
}

}  // namespace
}  // namespace torvi
