/*
 * Links URL loading to image decoding. A loader enters itself in the manager's table under its
 * URL's id, acts as the data source of one image, and opens a descriptor on the URL at the first
 * read. Lookups go by that id, so a redirect has to move the loader's entry. References are told
 * of layout, repaint and multipart messages through the list they join.
 */
#include "images/image_loader.h"

#include <algorithm>

#include "foundation/messages/message_handler.h"
#include "images/image_manager.h"
#include "images/image_reference.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

/// The loader may not have heard yet that its URL was redirected.
ImageLoader* FindLoader(const Url& url) {
  ImageLoader* const loader = ImageLoader::FindByUrlId(url.FinalId());
  return loader ? loader : ImageLoader::FindByUrlId(url.Id());
}

}  // namespace

ImageLoader::ImageLoader(const Url& url) : url_(url.Final()) { Register(); }

ImageLoader::~ImageLoader() { Unregister(); }

void ImageLoader::Register() {
  MainMessageHandler()->SetCallBackList(this, url_.Id(), {MSG_URL_NEXT_PART, MSG_URL_DATA_LOADED, MSG_URL_MOVED});
  ImageManager::Get().loaders_.emplace(url_.Id(), this);
}

void ImageLoader::Unregister() {
  ImageManager* const manager = ImageManager::TryGet();
  if (!manager) return;
  MainMessageHandler()->UnsetCallBacks(this);
  // Several loaders can share an id, for example when two addresses were redirected to one after
  // each had its loader. Only this loader's entry may go.
  const auto [first, last] = manager->loaders_.equal_range(url_.Id());
  const auto entry = std::find_if(first, last, [this](const auto& candidate) { return candidate.second == this; });
  if (entry != last) manager->loaders_.erase(entry);
}

Ref<ImageLoader> ImageLoader::ForUrl(const Url& url) {
  ImageLoader* const loader = FindLoader(url);
  return loader ? loader : new ImageLoader(url);
}

ImageLoader* ImageLoader::FindByUrlId(UrlId final_id) {
  const auto& loaders = ImageManager::Get().loaders_;
  const auto found = loaders.find(final_id);
  return found == loaders.end() ? nullptr : found->second;
}

Image ImageLoader::GetImageForUrl(const Url& url) {
  if (ImageLoader* loader = FindLoader(url)) return loader->GetImage();
  return url.GetScheme() == SchemeType::Tv ? ImageManager::Get().GetOverlayImage() : Image();
}

void ImageLoader::ResetForUrl(UrlId final_id) {
  const auto [first, last] = ImageManager::Get().loaders_.equal_range(final_id);
  for (auto entry = first; entry != last; ++entry) {
    ImageLoader& loader = *entry->second;
    ImageManager::Get().ResetImage(loader);
    for (ImageReference* reference : loader.references_) reference->ResetRepaintLine();
  }
}

void ImageLoader::OnUrlMoved(const Url& url) {
  // Collected first, because registering changes the table and would invalidate the iterators of
  // the loop. A loader entered under id 5 whose URL now ends at 9 moves from 5 to 9.
  std::vector<ImageLoader*> moved;
  for (const auto& [id, loader] : ImageManager::Get().loaders_) {
    if (id != url.FinalId() && loader->url_.FinalId() == url.FinalId()) moved.push_back(loader);
  }
  for (ImageLoader* loader : moved) {
    // Unregister finds the entry by url_.Id(), so it must run before url_ changes, and Register
    // after.
    loader->Unregister();
    loader->url_ = loader->url_.Final();
    loader->Register();
  }
}

const Image& ImageLoader::GetImage() {
  if (image_.IsEmpty()) image_ = ImageManager::Get().GetImageForSource(*this);
  return image_;
}

void ImageLoader::SetImage(Image image) { image_ = image; }

void ImageLoader::OnDataArrived() {
  // Decoding calls listeners, which may let go of the last other Ref.
  const Ref<ImageLoader> keep_alive(this);
  GetImage().OnMoreData();
}

SecurityLevel ImageLoader::GetSecurityLevel(const Url& url) const {
  constexpr int kMaxRedirects = 64;
  // A decoded picture keeps the level noted when its data were opened. Each redirect step from
  // `url` can only lower it: level 3 reached through a step of level 1 gives 1. The limit on steps
  // ends a circle of redirects.
  SecurityLevel level = image_.ImageDecoded() ? security_level_ : url_.GetSecurityLevel();
  Url step = url;
  for (int i = 0; i < kMaxRedirects && !step.IsEmpty() && step != url_; ++i, step = step.GetRedirectTarget()) {
    level = std::min(level, step.GetSecurityLevel());
  }
  return level;
}

void ImageLoader::RelayoutReferences() {
  for (const ImageReference* reference : references_) reference->Relayout();
}

bool ImageLoader::RepaintReferences() {
  bool shown = false;
  // Not a short-circuiting "or": each reference must repaint even after one has returned true.
  for (ImageReference* reference : references_) shown |= reference->RepaintShown();
  return shown;
}

ImageDataSource::Data ImageLoader::GetData() {
  if (!descriptor_) {
    // Opened on demand, so after Rewind has dropped the descriptor the next call starts on a new
    // one. Without a descriptor the result is empty, with `more` false.
    descriptor_ = url_.GetDescriptor({.read_as = ReadAs::Bytes});
    if (!descriptor_) return {};
    security_level_ = url_.Final().GetSecurityLevel();
  }
  bool more = false;
  descriptor_->RetrieveData(more);
  return {descriptor_->Bytes(), descriptor_->HasStoredData()};
}

void ImageLoader::Refill() {
  if (descriptor_) descriptor_->GrowBuffer();
}

void ImageLoader::Consume(size_t count) {
  if (descriptor_) descriptor_->ConsumeData(count);
}

void ImageLoader::Rewind() { descriptor_.reset(); }

bool ImageLoader::IsLoaded() const { return url_.Final().IsLoaded(); }

void ImageLoader::HandleCallback(MessageId message, MessageParam par1, MessageParam par2) {
  // Passes a copy, because OnUrlMoved assigns to this loader's url_.
  if (message == MSG_URL_MOVED) return OnUrlMoved(Url(url_));
  // Stays set from the first part on, so later MSG_URL_DATA_LOADED messages are forwarded too; for
  // an image that is not multipart they stop here.
  if (message == MSG_URL_NEXT_PART) forwards_to_documents_ = true;
  if (!forwards_to_documents_) return;
  for (const ImageReference* reference : references_) reference->ForwardToDocument(message, par1, par2);
}

}  // namespace torvi
