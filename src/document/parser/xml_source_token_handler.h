#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "document/attributes/html_attr_entry.h"
#include "foundation/strings/wide_string.h"
#include "xml/xml_token.h"

namespace torvi {

class HtmlElement;
class LogicalDocument;

/// Receives the free-standing tree that an XmlSourceTokenHandler has built.
class XmlFragmentListener {
 public:
  virtual void Done(std::unique_ptr<HtmlElement> root) = 0;
  /// No element had the ID that was asked for.
  virtual void NotFound() = 0;

 protected:
  ~XmlFragmentListener() = default;
};

/// Turns XML tokens into elements: the tree of a document, or a fragment for a listener.
class XmlSourceTokenHandler final : public XmlTokenHandler {
 public:
  /// Builds the document's own tree, and notices when it is a web feed.
  explicit XmlSourceTokenHandler(LogicalDocument& document);
  /// Builds the element whose ID is `target`: without one the fragment of the parser's URL; when empty, everything.
  XmlSourceTokenHandler(LogicalDocument& document, XmlFragmentListener& listener, std::optional<WideView> target);
  ~XmlSourceTokenHandler() override;

  /// Text outside every element is kept too, as a fragment for a listener may have it.
  void KeepTopLevelText() { keep_top_level_text_ = true; }

  XmlTokenResult HandleToken(const XmlToken& token) override;
  void ParsingPaused(XmlParserResume& resume) override { paused_parser_ = &resume; }
  /// Lets the parser go on once the script that it waited for is done.
  void ResumeParser();

 private:
  bool IsSearching() const { return !target_->empty() && !fragment_; }
  bool IsWanted(const XmlToken& token);
  HtmlElement& Parent();
  HtmlElement& Insert(std::unique_ptr<HtmlElement> node);
  void AddProcessingInstruction(const XmlToken& token);
  void AddDoctype(const XmlToken& token);
  void AddText(const XmlToken& token);
  void OpenElement(const XmlToken& token);
  XmlTokenResult CloseElement();
  void EndDocument();
  HtmlTokenAttr MakeAttribute(const XmlTokenAttribute& attribute, NamespaceType element_vocabulary) const;
  void DetectFeed(const HtmlElement& element, WideView name);

  LogicalDocument& document_;
  XmlFragmentListener* const listener_ = nullptr;
  std::optional<WideString> target_;
  std::unique_ptr<HtmlElement> fragment_;
  HtmlElement* open_in_fragment_ = nullptr;
  std::vector<HtmlTokenAttr> attributes_;
  XmlParserResume* paused_parser_ = nullptr;
  int depth_ = 0;
  int flattened_ = 0;
  bool keep_top_level_text_ = false;  ///< Open elements that were too deep to be given children.
};

}  // namespace torvi
