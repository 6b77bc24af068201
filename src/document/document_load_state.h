#pragma once

#include <memory>

namespace torvi {

class DocumentFrame;
class DocumentLoadProgress;
class DocumentTransformation;
class HtmlElement;
class LogicalDocument;
class Url;
class WmlContext;
class XmlDocumentSourceListener;
class XmlTokenHandler;

/// The document as its parser and element tree tell it of what they found and ask it for what only it can do: how it
/// was loaded, the loads that follow from the markup, the inline frames it makes for elements, and the notices that
/// elements or their boxes have gone.
class DocumentLoadState {
 public:
  /// The parser has run to the end of the data.
  virtual bool IsParseComplete() const = 0;
  /// How far the document has come towards its load event.
  virtual DocumentLoadProgress& GetLoadProgress() const = 0;
  /// Asks the message loop for the document's housekeeping pass, which also runs the forms' queued setup.
  virtual void PostHousekeeping() = 0;
  /// The generated page around an image or plug-in content, where an empty src means the document itself.
  virtual bool IsWrapper() const = 0;
  /// The data are parsed as HTML whatever their type says, after XML failed.
  virtual bool IsForcedHtml() const = 0;
  /// The parse must start again from the data, after the charset changed under it.
  virtual void SetRecreateDocument() = 0;
  /// A FRAMESET replaces the body that the parser had begun.
  virtual void DeleteHtmlDocument() = 0;
  /// Starts the refresh that the page's META asks for, when the user allows it.
  virtual void CheckRefresh() = 0;
  /// How a new inline frame starts.
  struct InlineFrameStart {
    /// Loads its page at once; otherwise when the frames are next loaded.
    bool load_now = true;
    /// Made visible on its devices at once.
    bool show = false;
  };
  /// The element's frame, made if it has none. Null when there can be none.
  virtual DocumentFrame* CreateInlineFrame(int width, int height, HtmlElement& element, InlineFrameStart start) = 0;

  /// Loads the XSLT stylesheet at `stylesheet`, which the XML document's prolog names, and starts its transformation
  /// of `document`: a result of XML goes to `xml_output`, and `listener` hears of the rest. Null when the stylesheet
  /// cannot be loaded.
  virtual std::unique_ptr<DocumentTransformation> StartTransformation(LogicalDocument& document, const Url& stylesheet,
                                                                      XmlTokenHandler& xml_output,
                                                                      XmlDocumentSourceListener& listener) = 0;

  /// The WML context of the frame that shows the document, which outlives the frame's documents; null until made.
  virtual WmlContext* GetWmlContext() const = 0;
  virtual void CreateWmlContext() = 0;

  /// Drops the element's inline frame, its inline loads and every mark that names it.
  virtual void OnElementRemoved(HtmlElement& element) = 0;
  virtual void OnElementLayoutRemoved(HtmlElement& element) = 0;

 protected:
  ~DocumentLoadState() = default;
};

}  // namespace torvi
