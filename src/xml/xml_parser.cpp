/*
 * Drives a tokenizer over one document, whose text comes from a loader or from Parse. Both ways
 * lead to RunSlice, which guards against re-entry and traps errors, and on to RunTokenizer, which
 * fetches text and turns the tokenizer's answer into the parser's state. With a message handler,
 * further slices are posted through the continuation; without one they run in a loop. The first
 * outcome that Stop records is final, and later slices do nothing.
 */
#include "xml/xml_parser.h"

#include "foundation/console/message_console.h"
#include "xml/loading/xml_parser_entity_resolver.h"
#include "xml/output/xml_markup.h"
#include "xml/tokenizer/xml_tokenizer.h"
#include "xml/xml_continuation.h"
#include "xml/xml_parser_context.h"

namespace torvi {
namespace {

WideString DescribeLocation(const XmlLocation& location) {
  return Concat(u"line ", ToWideString(location.line + 1), u", column ", ToWideString(location.column));
}

}  // namespace

XmlParser::XmlParser(XmlParserListener* listener, MessageHandler* handler, XmlTokenHandler& consumer, const Url& url,
                     XmlParserConfig config)
    : XmlParser(listener, nullptr, handler, consumer, url, std::move(config)) {}

XmlParser::XmlParser(XmlParserListener* listener, XmlParserContext& document, XmlTokenHandler& consumer, const Url& url,
                     XmlParserConfig config)
    : XmlParser(listener, &document, document.GetParserMessageHandler(), consumer, url, std::move(config)) {}

XmlParser::XmlParser(XmlParserListener* listener, XmlParserContext* document, MessageHandler* handler,
                     XmlTokenHandler& consumer, const Url& url, XmlParserConfig config)
    : listener_(listener), document_(document), handler_(handler), consumer_(consumer), config_(std::move(config)) {
  // Made before the tokenizer, which is given a plain pointer to it.
  if (listener) resolver_ = std::make_unique<XmlParserEntityResolver>(*this);
  tokenizer_ = std::make_unique<XmlTokenizer>(*this, config_, url, consumer, resolver_.get());
  if (handler) continuation_ = std::make_unique<XmlContinuation>(*handler, [this] { Continue(); });
}

XmlParser::~XmlParser() {
  // A parser deleted before it has an outcome still tells its consumer, which would otherwise wait
  // for an end. The listener is not told.
  if (!outcome_) consumer_.ParsingStopped(*this);
}

Status XmlParser::Load(const Url& referrer) {
  // Loading goes on through posted messages, so it needs a message handler.
  if (!continuation_) return STATUS_ERROR;
  loader_ = std::make_unique<XmlUrlLoader>(
      GetUrl(), [this] { continuation_->Post(); },
      [this, start = GetUrl()](const Url& target) {
        if (config_.requester && !MayServe(*config_.requester, start)) return false;
        return !listener_ || listener_->AllowRedirect(*this, target);
      });
  if (!loader_->Start(document_, handler_, referrer)) {
    outcome_ = XmlOutcome::Failed;
    return STATUS_ERROR;
  }
  continuation_->Post();
  return STATUS_OK;
}

Status XmlParser::Parse(WideView text, bool more_follows) {
  // Text is appended even while paused and read after Resume; once there is an outcome it is
  // dropped.
  if (!outcome_ && IsError(TrapFrame::Run([&] { tokenizer_->GetSource().Append(text, more_follows); })))
    Stop(XmlOutcome::OutOfMemory);
  RunSlice();
  return IsOutOfMemory() ? STATUS_NO_MEMORY : STATUS_OK;
}

Status XmlParser::InsertToken(const XmlToken& token) {
  // The token is written out as markup and parsed again. Only an EndOfDocument token says that no
  // more text follows.
  return Parse(XmlTokenMarkup(token, GetDocumentInfo().version), token.type != XmlToken::Type::EndOfDocument);
}

// With a message handler the parsing goes on later, from a message; without one it goes on inside
// this call, so tokens may reach the consumer before it returns.
void XmlParser::Resume(XmlOutcome outcome) {
  paused_ = false;
  if (outcome != XmlOutcome::Done)
    Stop(outcome);
  else if (continuation_)
    continuation_->Post();
  else
    Continue();
}

void XmlParser::Continue() {
  RunSlice();
  // Only a parser that is fed asks for text, and only when it is idle: a loading one hears from
  // its loader.
  const bool wants_text = !outcome_ && !paused_ && !running_ && !has_more_work_ && !loader_;
  if (wants_text && listener_ && !tokenizer_->GetSource().HasAllData()) listener_->MoreDataWanted(*this);
}

void XmlParser::RunSlice() {
  // The consumer may call Parse while it handles a token; the text is then stored, and no second
  // slice starts inside the first.
  if (outcome_ || paused_ || running_) return;
  running_ = true;
  const Status status = TrapFrame::Run([this] {
    do RunTokenizer();
    while (has_more_work_ && !continuation_);
  });
  running_ = false;
  // Comes before the check of has_more_work_, which Stop clears, so that no slice is posted after
  // a failure.
  if (status != STATUS_OK) Stop(status == STATUS_NO_MEMORY ? XmlOutcome::OutOfMemory : XmlOutcome::Failed);
  if (has_more_work_) continuation_->Post();
}

void XmlParser::RunTokenizer() {
  using Progress = XmlUrlLoader::Progress;
  Progress progress = Progress::Waiting;
  if (loader_ && !tokenizer_->GetSource().HasAllData()) progress = loader_->Read(tokenizer_->GetSource());
  if (progress == Progress::Failed) {
    // Read now, because Stop deletes the loader.
    refused_ = loader_->IsRedirectRefused();
    return Stop(XmlOutcome::Failed);
  }
  if (resolver_) resolver_->ReadArrivedData();

  has_more_work_ = false;
  switch (tokenizer_->Parse()) {
    // Without more stored data the parser rests until the loader posts or Parse brings text.
    case XmlTokenizer::Result::NeedData: has_more_work_ = progress == Progress::MoreStored; break;
    // The outcome may have been set during the slice, by a consumer that called Resume with a
    // failure.
    case XmlTokenizer::Result::BudgetUsed: has_more_work_ = !outcome_; break;
    case XmlTokenizer::Result::Paused:
      // Set before the call, so that a consumer that resumes at once clears it again.
      paused_ = true;
      consumer_.ParsingPaused(*this);
      break;
    case XmlTokenizer::Result::Finished: Stop(XmlOutcome::Done); break;
    case XmlTokenizer::Result::Failed:
      // The excerpt must be made before Stop, which deletes the loader that can read the text
      // again.
      if (config_.keep_error_excerpt && GetError()) KeepErrorExcerpt();
      Stop(XmlOutcome::Failed);
      break;
    case XmlTokenizer::Result::OutOfMemory: Stop(XmlOutcome::OutOfMemory); break;
  }
}

// The error's line numbers count from the start of its entity, so the whole text is needed. At
// depth 1, the document itself, the loader or the text provider is asked for it; otherwise the
// source's own text serves if none of it has been consumed. Failing that, the excerpt stays empty.
void XmlParser::KeepErrorExcerpt() {
  const XmlInputSource& source = tokenizer_->GetInput().InnermostSource();
  std::optional<WideString> text;
  if (GetEntityDepth() == 1 && loader_) text = loader_->Reread();
  if (GetEntityDepth() == 1 && !loader_ && text_provider_) text = text_provider_->RereadText();
  if (!text && source.ConsumedLength() == 0) text = source.Text();
  if (text) excerpt_ = BuildErrorExcerpt(*text, *GetError(), config_.excerpt_lines);
}

// Records the first outcome and ignores later ones. It is set before the listener and the consumer
// are told, so a call that they make back into the parser finds it stopped.
void XmlParser::Stop(XmlOutcome outcome) {
  has_more_work_ = false;
  if (outcome_) return;
  outcome_ = outcome;
  loader_.reset();
  if (listener_) listener_->ParserStopped(*this);
  consumer_.ParsingStopped(*this);
}

const Url& XmlParser::GetUrl() const { return tokenizer_->GetSource().GetBaseUrl(); }
const XmlDocumentInfo& XmlParser::GetDocumentInfo() const { return tokenizer_->GetDocumentInfo(); }
const Url& XmlParser::GetCurrentEntityUrl() const { return tokenizer_->GetInput().InnermostSource().GetBaseUrl(); }
int XmlParser::GetEntityDepth() const { return tokenizer_->GetInput().SourceDepth(); }

const XmlError* XmlParser::GetError() const {
  const std::optional<XmlError>& error = tokenizer_->GetInput().GetError();
  return error ? &*error : nullptr;
}

XmlRange XmlParser::GetErrorPosition() const { return GetError() ? GetError()->location : XmlRange(); }
XmlErrorText XmlParser::GetErrorText() const { return GetError() ? XmlErrorMessage(GetError()->code) : XmlErrorText(); }

void XmlParser::ReportError(MessageKind kind, const XmlRange& location, WideView text) const {
  WideString context;
  if (GetEntityDepth() > 1) {
    context = Concat(u"External entity: ", GetCurrentEntityUrl().UniName(), u"; ");
    // Inside an entity the place of the tag follows a doubled separator, as the console logs have always read.
    if (location.start.IsKnown()) context += u"; ";
  }
  if (location.start.IsKnown()) context += u"Tag at " + DescribeLocation(location.start);
  if (location.start.IsKnown() && location.end.IsKnown()) context += u" to " + DescribeLocation(location.end);
  PostConsoleMessage({.source = ConsoleSource::Xml,
                      .severity = kind == MessageKind::Error ? ConsoleSeverity::Error : ConsoleSeverity::Information,
                      .window_id = document_ ? document_->GetConsoleWindowId() : 0,
                      .url = GetUrl().UniName(),
                      .context = std::move(context),
                      .message = WideString(text)});
}

}  // namespace torvi
