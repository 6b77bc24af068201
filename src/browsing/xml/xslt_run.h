#pragma once

#include <memory>
#include <vector>

#include "document/parser/xml_document_source.h"
#include "document/parser/xml_source_token_handler.h"
#include "foundation/messages/message_handler.h"
#include "xml/content/xml_content_handler.h"
#include "xml/xml_parser.h"
#include "xslt/xslt_stylesheet.h"

namespace torvi {

/// Loads a document's XSLT stylesheet, collects its source tree, and runs the transformation in slices.
class XsltRun final : public DocumentTransformation,
                      private XsltHost,
                      private XmlFragmentListener,
                      private XmlParserListener,
                      private MessageObject {
 public:
  /// Null when the stylesheet cannot be loaded. A result of XML goes to `xml_output`.
  static std::unique_ptr<XsltRun> Start(LogicalDocument& document, const Url& stylesheet, XmlTokenHandler& xml_output,
                                        XmlDocumentSourceListener& listener);
  XsltRun(LogicalDocument& document, XmlTokenHandler& xml_output, XmlDocumentSourceListener& listener);
  ~XsltRun() override;

  XmlTokenHandler& GetSourceHandler() override { return source_builder_; }
  bool HasEnded() const override { return ended_; }

 private:
  /// A resource on its way to a token handler.
  struct Load {
    XmlTokenHandler* handler;
    std::unique_ptr<XmlParser> parser;
  };

  bool LoadResource(XsltResource kind, const Url& url, XmlTokenHandler& handler) override;
  void CancelLoad(XmlTokenHandler& handler) override;
  void OnStylesheetParsed() override;
  void ContinueLater() override;
  void Done(std::unique_ptr<HtmlElement> root) override;
  void NotFound() override { End(false); }
  /// Learns whether the stylesheet itself could be loaded.
  void ParserStopped(XmlParser& parser) override;
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

  bool CreateTransformation();
  bool ConnectOutput(XsltOutputMethod method);
  void RunSlice();
  /// Gives the document its own tree, as if it had named no stylesheet.
  void ShowUntransformed();
  void End(bool finished);

  LogicalDocument& document_;
  XmlTokenHandler& xml_output_;
  XmlDocumentSourceListener& listener_;
  MessageHandler messages_;
  XmlSourceTokenHandler source_builder_;
  std::unique_ptr<HtmlElement> source_;
  std::unique_ptr<XsltStylesheetParser> parser_;
  std::unique_ptr<XmlContentAdapter> adapter_;
  std::unique_ptr<XsltStylesheet> stylesheet_;
  std::unique_ptr<XsltTransformation> transformation_;
  std::vector<Load> loads_;
  std::unique_ptr<XmlParser> untransformed_parser_;
  bool stylesheet_parsed_ = false;
  bool stylesheet_missing_ = false;
  bool posted_ = false;
  bool ended_ = false;
};

}  // namespace torvi
