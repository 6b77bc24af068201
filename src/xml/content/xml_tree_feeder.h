#pragma once

#include <functional>

#include "url/url.h"
#include "xml/content/xml_content_handler.h"
#include "xml/content/xml_tree_walker.h"
#include "xml/xml_continuation.h"
#include "xml/xml_document_info.h"

namespace torvi {

/// Replays a tree in memory as the events of an XmlContentHandler, pausing when the handler asks.
class XmlTreeFeeder final : XmlParserResume {
 public:
  using DoneCallback = std::function<void(XmlOutcome)>;

  XmlTreeFeeder(XmlContentHandler& handler, MessageHandler& messages, XmlDocumentInfo info = {})
      : handler_(handler), info_(std::move(info)), continuation_(messages, [this] { IgnoreStatus(RunSlice()); }) {}

  /// Gives the status of the first slice; STATUS_ERROR while another walk is under way. `done` is called once.
  Status Feed(std::unique_ptr<XmlTreeWalker> walker, const Url& url, DoneCallback done);

 private:
  enum class Step { Enter, Leave, Advance };

  void Resume(XmlOutcome outcome) override;
  Status RunSlice();
  Status Walk(XmlContentHandler::Flow& flow);
  Status EnterNode(bool& skip);
  Status LeaveNode(XmlContentHandler::Flow& flow);
  void Finish(XmlOutcome outcome);

  XmlContentHandler& handler_;
  XmlDocumentInfo info_;
  XmlContinuation continuation_;
  std::unique_ptr<XmlTreeWalker> walker_;
  Url url_;
  DoneCallback done_;
  Step step_ = Step::Enter;
};

}  // namespace torvi
