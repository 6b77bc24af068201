#include "xml/loading/xml_url_loader.h"

#include "network/http/http_response_reader.h"
#include "network/url_errors.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"
#include "xml/tokenizer/xml_input_source.h"
#include "xml/xml_parser_context.h"

namespace torvi {

XmlUrlLoader::XmlUrlLoader(Url url, std::function<void()> on_news, std::function<bool(const Url&)> allow_redirect)
    : url_(url), on_news_(std::move(on_news)), allow_redirect_(std::move(allow_redirect)), allowed_url_(url) {}

XmlUrlLoader::~XmlUrlLoader() = default;

bool XmlUrlLoader::Start(XmlParserContext* context, MessageHandler* handler, const Url& referrer) {
  if (context) return context->StartParserLoad(url_.Get(), *this);
  if (!handler) return false;
  handler_ = handler;
  const bool started = url_->Load(handler, referrer);
  ListenTo(url_->Id());
  ListenTo(url_->FinalId());
  return started;
}

void XmlUrlLoader::ListenTo(UrlId id) {
  handler_->SetCallBackList(this, id, {MSG_URL_DATA_LOADED, MSG_URL_LOADING_FAILED, MSG_URL_MOVED});
}

void XmlUrlLoader::HandleCallback(MessageId message, MessageParam, MessageParam par2) {
  if (message == MSG_URL_MOVED) ListenTo(par2);
  refused_ |= message == MSG_URL_LOADING_FAILED;
  on_news_();
}

bool XmlUrlLoader::OnRedirected(const Url&, const Url&) {
  on_news_();
  return true;
}

bool XmlUrlLoader::HasFailed() const {
  const Url final_url = url_->Final();
  const int code = final_url.HttpResponseCode();
  const bool is_answered = final_url.IsLoaded() || final_url.GetContentSize() > 0;
  const bool bad_response = is_answered && !IsResourceResponse(code);
  return refused_ || bad_response || !(final_url.IsLoading() || final_url.IsLoaded());
}

XmlUrlLoader::Progress XmlUrlLoader::Read(XmlInputSource& source) {
  // Asked here, and not when the redirect arrives, so that one taken from the cache is checked too.
  if (const Url final_url = url_->Final(); final_url != allowed_url_ && !refused_) {
    redirect_refused_ = !allow_redirect_(final_url);
    refused_ = redirect_refused_;
    allowed_url_ = final_url;
    if (!refused_) source.SetBaseUrl(final_url);
  }
  if (HasFailed()) {
    // The URL layer itself refuses some redirects, such as one from the network to a file.
    redirect_refused_ |= url_->Final().GetLoadError() == UrlError::RedirectRefused;
    return Progress::Failed;
  }

  // With the loader's handler the descriptor asks again by itself for what it holds back, such as a short first
  // piece that names no charset while the server pauses.
  if (!descriptor_ && allowed_url_.GetContentSize() > 0)
    descriptor_ = url_->GetDescriptor(
        {.handler = handler_.get(), .content_type = ContentType::Xml, .xml_marks_broken_bytes = true});
  bool more = allowed_url_.IsLoading();
  if (descriptor_) descriptor_->RetrieveData(more);
  const WideView text = descriptor_ ? descriptor_->Text() : WideView();
  source.Append(text, more);
  if (!more) return Progress::Complete;
  if (!descriptor_) return Progress::Waiting;
  descriptor_->ConsumeText(text.size());
  return descriptor_->HasStoredData() || (!text.empty() && !allowed_url_.IsLoading()) ? Progress::MoreStored
                                                                                      : Progress::Waiting;
}

WideString XmlUrlLoader::Reread() const { return ReadUrlText(url_.Get(), ContentType::Xml); }

}  // namespace torvi
