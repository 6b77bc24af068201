#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "document/parser/xml_source_token_handler.h"
#include "xml/xml_parser.h"
#include "xslt/xslt_stylesheet.h"

namespace torvi {

class XsltRun;

/// The document's side of an XSLT transformation.
class XmlDocumentSourceListener {
 public:
  /// Where a result of HTML or plain text goes. Null refuses it.
  virtual XsltTextReceiver* CreateTextOutput(XsltOutputMethod /*method*/) { return nullptr; }
  virtual void Finished() = 0;
  virtual void Failed() = 0;

 protected:
  ~XmlDocumentSourceListener() = default;
};

/// All that the XmlParser of a document talks to. It watches the prolog for an xml-stylesheet instruction that names
/// XSLT, and sends the tokens to the transformation then and to the document's tree builder otherwise. When the
/// parser wants more or has stopped, the document is fed again from the message loop.
class XmlDocumentSource final : public XmlTokenHandler, public XmlParserListener, public XmlTextSource {
 public:
  XmlDocumentSource(LogicalDocument& document, XmlDocumentSourceListener& listener);
  ~XmlDocumentSource() override;

  /// While true, the end of the parse is not the end of the document: the listener will hear of that.
  bool IsTransforming() const;
  /// Lets the parser go on once the script that it waited for is done.
  void ResumeParser() { builder_.ResumeParser(); }

  XmlTokenResult HandleToken(const XmlToken& token) override;
  void ParsingPaused(XmlParserResume& resume) override;
  void MoreDataWanted(XmlParser&) override { ContinueLoading(); }
  void ParserStopped(XmlParser&) override { ContinueLoading(); }
  std::optional<WideString> RereadText() override;

 private:
  /// A token of the prolog, kept until it is known who gets it.
  struct BufferedToken {
    XmlToken::Type type;
    WideString name;
    WideString text;
    std::vector<std::pair<WideString, WideString>> attributes;
  };

  void ContinueLoading();
  void WatchProlog(const XmlToken& token);
  XmlTokenResult ReplayProlog(const XmlToken& current);

  LogicalDocument& document_;
  XmlDocumentSourceListener& listener_;
  XmlSourceTokenHandler builder_;
  std::unique_ptr<XsltRun> xslt_;
  XmlTokenHandler* next_ = nullptr;  ///< Null while the prolog is being watched.
  std::vector<BufferedToken> prolog_;
};

}  // namespace torvi
