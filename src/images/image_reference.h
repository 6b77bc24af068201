#pragma once

#include "foundation/messages/message_id.h"
#include "images/image.h"

namespace torvi {

class FramesDocument;
class ImageLoader;

/// One place where a document shows a loader's picture. The loader tells its references of new data and of messages
/// for their documents, and an animation timer steps them through the frames; the document side implements it.
class ImageReference : public ImageListener {
 public:
  virtual ImageLoader* GetLoader() const = 0;
  virtual Image GetImage() const = 0;
  /// References of one document that show one loader's picture may share a timer. Null when there is none.
  virtual FramesDocument* GetDocument() const = 0;
  /// Whether the document's site lets pictures animate.
  virtual bool ShowsAnimation() const = 0;

  /// The picture is decoded again from its first row.
  virtual void ResetRepaintLine() = 0;
  /// The picture's size has changed.
  virtual void Relayout() const = 0;
  /// Hands a loading message of a multipart image on to the document.
  virtual void ForwardToDocument(MessageId message, MessageParam par1, MessageParam par2) const = 0;
  /// Invalidates what the step to the present frame of an animation has changed.
  virtual void AnimatedImageRepaint() = 0;
  /// Invalidates all that shows of the picture, whose pixels were replaced; false when none of it is shown in a
  /// current view.
  virtual bool RepaintShown() = 0;
};

}  // namespace torvi
