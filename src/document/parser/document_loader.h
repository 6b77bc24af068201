#pragma once

#include <memory>

#include "document/logical_document.h"
#include "document/parser/html_tree_builder.h"
#include "document/parser/xml_document_source.h"

namespace torvi {

/// Drives the parser of one document: keeps the text that cannot be parsed yet, stops for scripts, and turns to the
/// error page when XML proves malformed.
class DocumentLoader final : private XmlDocumentSourceListener, private XsltTextReceiver {
 public:
  explicit DocumentLoader(LogicalDocument& document);
  ~DocumentLoader() override;

  void Load(WideView text, bool more);
  /// Ends the parse with the text that is there.
  void Stop();
  bool ParseWrittenText();
  /// Goes back to where the parse was after `offset` characters of HTML. The text is kept while scripts are queued.
  void Rewind(size_t offset);

 private:
  void StartHtml();
  void ParseHtml();
  void ContinueHtml();
  bool IsWorthParsing() const;
  void DropParsedText();
  void StartXml();
  void ParseXml(WideView text);
  void ShowXmlError();
  void Finish();

  XsltTextReceiver* CreateTextOutput(XsltOutputMethod method) override;
  void ReceiveText(WideView text, bool last) override;
  void Finished() override;
  /// A transformation that fails after its text output was made ends that text, or the page would never load.
  void Failed() override {
    document_.transformation_failed_ = true;
    if (builder_ && !document_.parsed_) ReceiveText({}, true);
    Finished();
  }

  LogicalDocument& document_;
  DocumentProfile& profile_;
  bool more_ = true;

  std::unique_ptr<HtmlTreeBuilder> builder_;
  WideString text_;
  size_t position_ = 0;      ///< In text_.
  size_t dropped_ = 0;       ///< What has been dropped from its front.
  size_t written_ = 0;       ///< How much of what follows the position a script has written.
  size_t last_refused_ = 0;  ///< The length of the unfinished token at the last attempt.

  std::unique_ptr<XmlDocumentSource> xml_source_;
  std::unique_ptr<XmlParser> xml_parser_;
  bool xml_text_ended_ = false;
};

}  // namespace torvi
