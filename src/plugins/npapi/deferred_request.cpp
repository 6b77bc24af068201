// A plug-in's POST from a page in a character set of its own waits until the user lets it go.

#include "plugins/npapi/deferred_request.h"

#include <algorithm>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "plugins/npapi/browser_functions.h"
#include "plugins/npapi/plugin_instance.h"
#include "text/encodings/charset_names.h"

namespace torvi {

// Holds a plug-in's request in a record owned by its instance until the user answers a notice,
// then sends or refuses it. QueueRequest stores the record and calls Ask; the answer reaches
// OnAnswer, which drops the record when done. A page with an empty charset does not wait, nor does
// one whose canonical charset name is utf-8.
bool PluginPostWaitsForLeave(std::string_view document_charset) {
  return !document_charset.empty() && CanonicalCharsetName(document_charset) != "utf-8";
}

// A null target and an empty one both leave has_target_ false, so Run passes null for either.
PluginDeferredRequest::PluginDeferredRequest(PluginInstance& instance, int flags, const Url& url, std::string url_text,
                                             const char* target, std::string data, bool file, void* notify_data)
    : instance_(instance),
      flags_(flags),
      url_(url),
      url_text_(std::move(url_text)),
      target_(target ? target : ""),
      has_target_(target && *target),
      data_(std::move(data)),
      file_(file),
      notify_data_(notify_data) {}

std::string_view PluginDeferredRequest::DocumentCharset() const {
  const FramesDocument* document = instance_.Document();
  return document ? document->GetUrl().Charset() : std::string_view();
}

void PluginDeferredRequest::Ask() {
  FramesDocument* document = instance_.Document();
  Tab* tab = document ? document->GetTab() : nullptr;
  // With no tab there is nobody to ask, so this counts as a refusal and deletes the record before
  // Ask returns.
  if (!tab) return OnAnswer(false);
  const PluginPostNotice notice{.address = url_.UniName(NameForm::Display),
                                .server = WideString(HostName()),
                                .page_charset = NarrowString(DocumentCharset())};
  // The weak pointer lets an answer that comes after the record is gone do nothing.
  tab->GetListener().OnPluginPostRequest(tab->GetCommander(), notice, [self = Weak(this)](bool yes) {
    if (self) self->OnAnswer(yes);
  });
}

void PluginDeferredRequest::OnAnswer(bool yes) {
  if (!waiting_) return;
  // Cleared before the work below, so a second answer arriving meanwhile is ignored.
  waiting_ = false;
  if (yes) {
    Run();  // A failed request is the plug-in's own to notice: nothing waits for the answer.
  } else if (flags_ & kPluginRequestNotify) {
    IgnoreStatus(instance_.RefuseUrl(url_, notify_data_));
  }
  instance_.DropDeferredRequest(*this);  // Deletes this record.
}

NPError PluginDeferredRequest::Run() {
  return NpnRequestUrl(flags_, instance_.Npp(), url_text_.c_str(), has_target_ ? target_.c_str() : nullptr,
                       static_cast<uint32_t>(data_.size()), data_.data(), file_, notify_data_, nullptr);
}

int PluginInstance::QueueRequest(int flags, std::string_view url_text, const char* target, uint32_t length,
                                 const char* data, bool file, void* notify_data) {
  const Url url = ResolveUrl(url_text, (flags & kPluginRequestUniqueUrl) != 0);
  if (url.IsEmpty()) return -1;
  // The body is copied by length, so zero bytes inside it survive; null data gives an empty body
  // whatever the length.
  auto& request = *deferred_requests_.emplace_back(
      std::make_unique<PluginDeferredRequest>(*this, flags, url, std::string(url_text), target,
                                              data ? std::string(data, length) : std::string(), file, notify_data));
  // The answer may come at once, and then the record is gone when Ask returns.
  request.Ask();
  // Returned even if the request was already refused; only an empty URL gives -1.
  return 3;
}

void PluginInstance::DropDeferredRequest(PluginDeferredRequest& request) {
  // Matches by address, so another request with the same contents stays queued.
  std::erase_if(deferred_requests_, [&](const auto& held) { return held.get() == &request; });
}

Status PluginInstance::RefuseUrl(const Url& url, void* notify_data) {
  // The stream is opened only to be ended with a user break; back() relies on NewUrlStream
  // appending it.
  RETURN_IF_ERROR(NewUrlStream(url, {.notify = true, .notify_data = notify_data}));
  return streams_.back()->PostDestroy(NPRES_USER_BREAK);
}

}  // namespace torvi
