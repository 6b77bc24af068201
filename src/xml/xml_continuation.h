#pragma once

#include <functional>

#include "foundation/messages/message_handler.h"
#include "xml/xml_messages.h"

namespace torvi {

/// Runs the next slice of some work from the message loop, once however often it was asked for.
class XmlContinuation final : MessageObject {
 public:
  XmlContinuation(MessageHandler& handler, std::function<void()> slice) : handler_(&handler), slice_(std::move(slice)) {
    handler.SetCallBack(this, MSG_XML_CONTINUE, ToMessageParam(this));
  }
  ~XmlContinuation() override {
    if (posted_ && handler_) RemoveDelayedMessage(handler_.get(), MSG_XML_CONTINUE, ToMessageParam(this));
  }

  void Post() {
    if (!posted_) posted_ = PostDelayedMessage(handler_.get(), MSG_XML_CONTINUE, ToMessageParam(this));
  }

 private:
  void HandleCallback(MessageId, MessageParam, MessageParam) override {
    posted_ = false;
    slice_();
  }

  MessageHandlerRef handler_;
  std::function<void()> slice_;
  bool posted_ = false;
};

}  // namespace torvi
