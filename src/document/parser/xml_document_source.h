#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "document/parser/xml_source_token_handler.h"
#include "document/parser/xslt_output.h"
#include "xml/xml_parser.h"

namespace torvi {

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

/// A running XSLT transformation of the document, as its XML source sees it: the stylesheet's load, the source tree
/// that the document's tokens build, and the slices that run until the listener hears of the end.
class DocumentTransformation {
 public:
  virtual ~DocumentTransformation() = default;
  /// Where the document's tokens go, to build the source tree.
  virtual XmlTokenHandler& GetSourceHandler() = 0;
  /// Finished or failed, and the listener told so.
  virtual bool HasEnded() const = 0;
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
  std::unique_ptr<DocumentTransformation> xslt_;
  XmlTokenHandler* next_ = nullptr;  ///< Null while the prolog is being watched.
  std::vector<BufferedToken> prolog_;
};

}  // namespace torvi
