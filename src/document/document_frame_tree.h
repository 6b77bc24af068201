#pragma once

#include <vector>

namespace torvi {

class DocumentParts;
class HtmlElement;
class Url;

/// The frames inside one document, as its element tree, its forms and layout reach them: whether the document is a
/// frameset, the documents that its frames show, and what the tree asks of the frame that an element shows.
class DocumentFrameTree {
 public:
  virtual bool IsFrameset() const = 0;
  /// The elements of the document show inline frames.
  virtual bool HasInlineFrames() const = 0;
  /// The current document of the element's frame; null when the element has no frame or the frame no document.
  virtual DocumentParts* FindDocumentOf(const HtmlElement& element) const = 0;
  /// The frame takes the element's name and margins again.
  virtual void UpdateFrameOf(const HtmlElement& element) const = 0;
  /// Loads `url` in the element's frame. False when the element has no frame yet, which loads its address itself.
  virtual bool LoadInFrameOf(const HtmlElement& element, const Url& url, const Url& referrer) const = 0;
  /// A frame parsed ahead of a pending script loads once that script has run.
  virtual void LoadNewFramesOf(const HtmlElement& element) const = 0;
  /// The current documents of the frames, in tree order, without entering them.
  virtual std::vector<DocumentParts*> GetDocumentParts() const = 0;
  /// The current documents of the frameset's frames, in the order of the frameset, without entering them; empty for a
  /// document that is no frameset.
  virtual std::vector<DocumentParts*> GetFramesetDocumentParts() const = 0;
  /// The inline frames that were kept aside with the page's saved state have served, or have gone with it.
  virtual void DropSavedInlineFrames() = 0;

 protected:
  ~DocumentFrameTree() = default;
};

}  // namespace torvi
