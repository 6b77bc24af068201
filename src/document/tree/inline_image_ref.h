#pragma once

#include <optional>

#include "foundation/containers/list.h"
#include "foundation/containers/ref.h"
#include "images/image.h"
#include "images/image_loader.h"
#include "images/image_reference.h"
#include "images/inline_kind.h"
#include "url/url.h"

namespace torvi {

class DocumentRendering;
class DocumentParts;
class FramesDocument;
class HtmlElement;
class ImageAnimationTimer;

/// One element's use of one inline resource; the document's InlineLoad for the URL owns it. For a picture it knows
/// where that is displayed, repaints it as it is decoded or animated, and sends the element "load" or "error".
class InlineImageRef final : public ListElement<InlineImageRef>, public ImageReference {
 public:
  /// Becomes the element's load record for its kind.
  InlineImageRef(HtmlElement& element, InlineKind kind, DocumentParts* document);
  ~InlineImageRef() override;

  HtmlElement& Element() const { return element_; }
  InlineKind Kind() const { return kind_; }
  FramesDocument* GetDocument() const override { return document_; }
  /// The same document, as the tree reaches its parts.
  DocumentParts* GetParts() const { return parts_; }
  bool ShowsAnimation() const override;
  const Url& GetUrl() const { return url_; }
  /// Null for kinds without a picture and for "tv" addresses.
  ImageLoader* GetLoader() const override { return loader_.get(); }
  Image GetImage() const override;

  void SetUrl(const Url& url);
  /// Like SetUrl, unless the reference shows that resource already; true when the picture has changed.
  bool ChangeUrl(const Url& url);

  /// Layout has placed the picture, in document coordinates; with `extend`, in addition to where it was.
  /// The first display starts the decoding.
  void SetDisplayed(const Rect& rect, bool extend = false);
  void Hide();
  bool IsDisplayed() const { return displayed_.has_value(); }
  Rect DisplayedRect() const { return displayed_.value_or(Rect{}); }
  /// The element is laid out and repainted where the picture was.
  void Relayout() const override;
  /// Drops the message when the reference has no document.
  void ForwardToDocument(MessageId message, MessageParam par1, MessageParam par2) const override;

  /// Whether the document has acted on the complete data: run the script, taken in the sheet, sized the box.
  bool IsApplied() const { return applied_; }
  void SetApplied(bool applied) { applied_ = applied; }

  void OnDataArrived();
  /// Decodes all that has arrived, now.
  void LoadAll();
  /// Each element gets one "load" or one "error" for each URL.
  void SendLoadEventIfDecoded();
  /// Decodes the whole picture of a reference that is not shown, which only its shown users do otherwise.
  void DecodeUnshown();
  void OnPortionDecoded() override;
  void OnError(Status status) override;

  void ResetRepaintLine() override { repainted_line_ = 0; }
  void AnimatedImageRepaint() override;
  bool RepaintShown() override;

 private:
  void ReleaseLoader();
  void StartAnimation();
  void StopAnimation();
  void RepaintDecodedRows();
  void Invalidate(const Rect& rect, bool from_content) const;
  void SendEvent(bool loaded);
  bool IsOverlay() const;

  HtmlElement& element_;
  const InlineKind kind_;
  FramesDocument* const document_;
  DocumentParts* const parts_;
  /// The same document, as painting and the tab see it.
  DocumentRendering* const rendering_;
  Url url_;
  Ref<ImageLoader> loader_;
  Ref<ImageAnimationTimer> timer_;
  std::optional<Rect> displayed_;
  int repainted_line_ = 0;
  bool shares_timer_ = true;
  bool applied_ = false;
  bool event_sent_ = false;
};

}  // namespace torvi
