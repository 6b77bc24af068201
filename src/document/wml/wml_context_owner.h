#pragma once

namespace torvi {

class DocumentParts;
class HtmlElement;
class Url;
class WmlContext;

/// The frame that keeps a WML context from card to card and deck to deck, as the context reads it and as its tasks
/// load another deck in it.
class WmlContextOwner {
 public:
  /// The frame's document now; null before its first.
  virtual DocumentParts* GetCurrentDocumentParts() const = 0;
  /// The frame's context now; it may have gone on without this one, which history keeps.
  virtual WmlContext* GetWmlContext() const = 0;
  /// The address being loaded, whose fragment names the card to enter.
  virtual const Url& GetLoadingUrl() const = 0;
  /// The address of what the frame showed before, which a deck's access element may shut out.
  virtual const Url& GetCurrentUrl() const = 0;
  /// Loads `url` in the frame from the message loop, reporting failures to the user.
  virtual void OpenUrlLater(const Url& url, const Url& referrer, bool reload) = 0;
  /// Sends a go task of the document that posts, or that has postfields, as a form is submitted.
  virtual void SubmitGoTask(DocumentParts& document, HtmlElement& go) = 0;

 protected:
  ~WmlContextOwner() = default;
};

}  // namespace torvi
