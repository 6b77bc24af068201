#pragma once

#include <memory>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/messages/message_object.h"
#include "images/image.h"
#include "images/image_data_source.h"
#include "url/url.h"

namespace torvi {

class ImageReference;

/// What the SVG engine hangs on a loader whose URL is an SVG file shown as a picture.
class SvgPictureObject {
 public:
  virtual ~SvgPictureObject() = default;
  /// A reference has put the picture on screen: an animated drawing that paused while nobody saw it goes on.
  virtual void OnShown() {}
};

/// The image of one URL, for the whole engine: it feeds the URL's data to the decoder. Hold it with a Ref.
class ImageLoader final : public RefCounted<ImageLoader>, public ImageDataSource, private MessageObject {
 public:
  /// The loader of the URL, or of where it was redirected to; made if there is none.
  static Ref<ImageLoader> ForUrl(const Url& url);
  static ImageLoader* FindByUrlId(UrlId final_id);
  /// Empty when nobody holds a loader for the URL.
  static Image GetImageForUrl(const Url& url);
  /// The URL's data were replaced: what was decoded is dropped.
  static void ResetForUrl(UrlId final_id);
  /// The URL was redirected: its loader follows.
  static void OnUrlMoved(const Url& url);
  ~ImageLoader() override;

  const Url& GetUrl() const { return url_; }
  const Image& GetImage();
  void SetImage(Image image);
  /// More of the URL's data can be read, or its load has ended.
  void OnDataArrived();
  /// The lowest level on the way from `url` to the picture.
  SecurityLevel GetSecurityLevel(const Url& url) const;

  void AddReference(ImageReference& reference) { references_.push_back(&reference); }
  void RemoveReference(ImageReference& reference) { std::erase(references_, &reference); }
  /// Has every element that shows the picture laid out and painted again.
  void RelayoutReferences();
  /// The picture's pixels changed in place: each reference draws again what it shows of it. False when none of
  /// them shows it in a current view.
  bool RepaintReferences();
  SvgPictureObject* GetSvgPicture() const { return svg_picture_.get(); }
  void SetSvgPicture(std::unique_ptr<SvgPictureObject> picture) { svg_picture_ = std::move(picture); }

  Data GetData() override;
  void Refill() override;
  void Consume(size_t count) override;
  void Rewind() override;
  bool IsLoaded() const override;
  ContentType GetContentType() const override { return url_.Final().GetContentType(); }
  void SetContentType(ContentType type) override { url_.Final().ForceContentType(type); }

 private:
  explicit ImageLoader(const Url& url);
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void Register();
  void Unregister();

  Url url_;
  std::unique_ptr<UrlDataDescriptor> descriptor_;
  Image image_;
  std::vector<ImageReference*> references_;
  std::unique_ptr<SvgPictureObject> svg_picture_;
  SecurityLevel security_level_ = SecurityLevel::Unknown;
  bool forwards_to_documents_ = false;
};

}  // namespace torvi
