#pragma once

#include <memory>
#include <optional>

#include "foundation/status.h"
#include "xml/xml_document_info.h"
#include "xml/xml_error.h"
#include "xml/xml_parser_config.h"
#include "xml/xml_token.h"

namespace torvi {

class XmlParserContext;

class MessageHandler;
class Url;
class XmlContinuation;
class XmlParserEntityResolver;
class XmlTokenizer;
class XmlUrlLoader;

/// The owner of an XmlParser. None of these calls may delete the parser.
class XmlParserListener {
 public:
  virtual ~XmlParserListener() = default;

  /// A parser that is fed text has continued by itself and used all that it had.
  virtual void MoreDataWanted(XmlParser&) {}
  /// Called once, when the parser finishes or fails.
  virtual void ParserStopped(XmlParser&) {}
  virtual bool AllowRedirect(XmlParser&, const Url& /*target*/) { return true; }
};

/// Gives a parser that was fed text the whole of it again, for an error excerpt.
class XmlTextSource {
 public:
  virtual ~XmlTextSource() = default;
  virtual std::optional<WideString> RereadText() = 0;
};

/// Parses one XML document, which it either loads itself or is fed. With a message handler it works in slices and
/// continues by itself after each slice, pause and external entity; without one, Parse runs as far as it can.
/// The listener and the consumer are borrowed. External entities are read only when there is a listener.
class XmlParser final : public XmlParserResume {
 public:
  enum class MessageKind { Warning, Error };

  /// A free-standing parser. The listener and the handler may be null.
  XmlParser(XmlParserListener* listener, MessageHandler* handler, XmlTokenHandler& consumer, const Url& url,
            XmlParserConfig config = {});
  /// A parser whose loads are inline loads of `document`.
  XmlParser(XmlParserListener* listener, XmlParserContext& document, XmlTokenHandler& consumer, const Url& url,
            XmlParserConfig config = {});
  ~XmlParser();

  /// Starts loading and parsing the parser's URL.
  Status Load(const Url& referrer);

  /// Takes all of `text`, also while paused, and parses a slice. Only STATUS_NO_MEMORY is reported here: a malformed
  /// document shows in IsFailed.
  Status Parse(WideView text, bool more_follows);

  /// Feeds a token that was made elsewhere, as if its markup had been read.
  Status InsertToken(const XmlToken& token);

  void Resume(XmlOutcome outcome = XmlOutcome::Done) override;
  void SetTextProvider(XmlTextSource* provider) { text_provider_ = provider; }

  bool IsFinished() const { return outcome_ == XmlOutcome::Done; }
  bool IsFailed() const { return outcome_ && !IsFinished(); }
  bool IsOutOfMemory() const { return outcome_ == XmlOutcome::OutOfMemory; }
  bool IsPaused() const { return paused_; }
  /// The load failed because it was redirected where the parser's owner or requester may not read.
  bool IsRefused() const { return refused_; }
  /// Whether the last slice ended on its budget.
  bool HasMoreWork() const { return has_more_work_; }

  const Url& GetUrl() const;
  const XmlDocumentInfo& GetDocumentInfo() const;
  /// The innermost external entity being read, or the document; and how many are open, the document included.
  const Url& GetCurrentEntityUrl() const;
  int GetEntityDepth() const;

  /// Null unless the document is malformed; a failed load has no error of this kind.
  const XmlError* GetError() const;
  XmlRange GetErrorPosition() const;
  XmlErrorText GetErrorText() const;
  const XmlErrorExcerpt& GetErrorExcerpt() const { return excerpt_; }

  /// Posts to the message console.
  void ReportError(MessageKind kind, const XmlRange& location, WideView text) const;

 private:
  friend class XmlParserEntityResolver;

  XmlParser(XmlParserListener* listener, XmlParserContext* document, MessageHandler* handler, XmlTokenHandler& consumer,
            const Url& url, XmlParserConfig config);

  void Continue();
  void RunSlice();
  void RunTokenizer();
  void KeepErrorExcerpt();
  void Stop(XmlOutcome outcome);

  XmlParserListener* listener_;
  XmlParserContext* document_;
  MessageHandler* handler_;
  XmlTokenHandler& consumer_;
  XmlParserConfig config_;
  XmlTextSource* text_provider_ = nullptr;

  std::unique_ptr<XmlParserEntityResolver> resolver_;
  std::unique_ptr<XmlTokenizer> tokenizer_;
  std::unique_ptr<XmlUrlLoader> loader_;
  std::unique_ptr<XmlContinuation> continuation_;

  std::optional<XmlOutcome> outcome_;
  XmlErrorExcerpt excerpt_;
  bool paused_ = false;
  bool refused_ = false;
  bool running_ = false;
  bool has_more_work_ = false;
};

}  // namespace torvi
