#include "document/parser/document_loader.h"

#include <algorithm>

#include "document/parser/xml_error_page.h"
#include "document/scripts/document_scripts.h"
#include "document/scripts/script_element_list.h"
#include "document/wml/wbxml.h"
#include "document/wml/wml_context.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

using Ending = HtmlTokenizer::Ending;

constexpr WideView kPlainTextPrologue = u"<plaintext>";
constexpr WideView kByteOrderMarks[] = {u"\uFEFF", u"\xEF\xBB\xBF"};
/// An unfinished token shorter than this is simply read again with each arrival.
constexpr size_t kLongToken = 32 * 1024;

bool IsBinaryXml(const Url& url) {
  return url.MimeType() == "application/vnd.wap.wmlc" || url.MimeType() == "application/vnd.wap.wbxml";
}

}  // namespace

DocumentLoader::DocumentLoader(LogicalDocument& document) : document_(document), profile_(document.profile()) {
  profile_.set_parse_position(document.root());
  profile_.SetCompatMode(document.IsXml() ? CompatMode::Standards : CompatMode::Quirks);
  if (document.IsXml())
    StartXml();
  else
    StartHtml();
}

DocumentLoader::~DocumentLoader() = default;

void DocumentLoader::Load(WideView text, bool more) {
  if (document_.parsed_) return;
  if (xml_parser_ && !builder_) {
    more_ = more;
    return ParseXml(text);
  }
  // The HTML comes from a transformation; what a script held up is read on when the script has run.
  if (xml_parser_) return ContinueHtml();
  ReceiveText(text, !more);
}

void DocumentLoader::Stop() {
  if (document_.parsed_) return;
  more_ = false;
  if (builder_ && !profile_.scripts().IsBlockingParser()) ParseHtml();
  if (document_.parsed_) return;
  xml_parser_.reset();
  Finish();
}

void DocumentLoader::Finish() {
  if (builder_) builder_->Finish();
  profile_.set_parse_position(nullptr);
  document_.parsed_ = true;
  // Assigning an empty text would keep the room of the last piece that arrived.
  if (!profile_.scripts().HasPendingScripts()) WideString().swap(text_);
  if (document_.IsWml() && profile_.HasWmlContext()) profile_.GetWmlContext()->EndCard();
}

void DocumentLoader::StartHtml() {
  builder_ = std::make_unique<HtmlTreeBuilder>(profile_);
  if (document_.syntax() == DocumentSyntax::PlainText) builder_->Load(kPlainTextPrologue, Ending::Written);
}

void DocumentLoader::ReceiveText(WideView text, bool last) {
  more_ = !last;
  text_ += text;
  if (!ParseWrittenText() && IsWorthParsing()) ParseHtml();
}

bool DocumentLoader::ParseWrittenText() {
  ScriptElementList* elements = profile_.scripts().elements();
  const WideString written = builder_ && elements ? elements->TakeWrittenText() : WideString();
  if (written.empty()) return false;
  const size_t offset = std::min(elements->GetWrittenTextOffset(), written_);
  if (profile_.scripts().running_pending()) profile_.scripts().ResumeAfterScript();
  if (document_.parsed_) return false;
  text_.insert(position_ + offset, written);
  written_ += written.size();
  ParseHtml();
  return true;
}

void DocumentLoader::ContinueHtml() {
  if (builder_ && !ParseWrittenText()) ParseHtml();
}

/// Reading a huge token again at each small arrival would take quadratic time.
bool DocumentLoader::IsWorthParsing() const {
  return !more_ || last_refused_ < kLongToken || text_.size() - position_ >= last_refused_ + last_refused_ / 8;
}

void DocumentLoader::ParseHtml() {
  DocumentScripts& scripts = profile_.scripts();
  // Only a document that runs scripts has a list of them; a script that blocks the parser, or text that one wrote,
  // means that there is one.
  ScriptElementList* elements = scripts.elements();
  for (WideView mark : kByteOrderMarks)
    if (dropped_ + position_ == 0 && text_.starts_with(mark)) position_ = mark.size();

  last_refused_ = 0;
  for (;;) {
    // While a script runs, only what it has written is parsed; a script element before the writer, such as one that
    // is still loading, holds the writer's text too.
    const bool blocked = scripts.IsBlockingParser();
    if (blocked && (written_ == 0 || elements->IsRunningOrPending())) return DropParsedText();
    // A document that a script has opened takes its text from the script alone.
    const bool opened = elements && elements->IsOpen();
    const bool open = more_ || opened;
    const Ending ending = blocked  ? Ending::Written
                          : opened ? Ending::Open
                          : more_  ? Ending::MoreExpected
                                   : Ending::Final;
    const HtmlTreeBuilder::Progress progress =
        builder_->Load(WideView(text_).substr(position_, blocked ? written_ : WideView::npos), ending);
    position_ += progress.consumed;
    const size_t written_consumed = std::min(written_, progress.consumed);
    written_ -= written_consumed;
    // A SCRIPT that ends a script's written text is registered before that text counts as read, so that it is known
    // as the writer's and runs before the writer goes on.
    if (progress.script && !progress.stopped) scripts.RunParsedScript(*progress.script, dropped_ + position_);
    if (written_consumed > 0) {
      bool all_read = false;
      RaiseIfError(elements->TextConsumed(written_consumed, all_read));
    }
    if (progress.stopped) return document_.RequestRedecoding();
    if (progress.script) {
      // A SCRIPT in a script's written text runs before the rest of that text is read.
      if (blocked && elements->IsRunningOrPending()) return DropParsedText();
      continue;
    }
    if (!blocked && !open) return Finish();
    last_refused_ = text_.size() - position_;
    return DropParsedText();
  }
}

void DocumentLoader::DropParsedText() {
  if (profile_.scripts().HasPendingScripts()) return;
  text_.erase(0, position_);
  dropped_ += std::exchange(position_, 0);
}

void DocumentLoader::Rewind(size_t offset) {
  position_ = offset - dropped_;
  written_ = last_refused_ = 0;
  document_.parsed_ = document_.layout_complete_ = false;
}

void DocumentLoader::StartXml() {
  xml_source_ = std::make_unique<XmlDocumentSource>(document_, static_cast<XmlDocumentSourceListener&>(*this));
  XmlParserConfig config;
  config.keep_error_excerpt = true;
  if (XmlParserContext* context = document_.parser_context())
    xml_parser_ = std::make_unique<XmlParser>(xml_source_.get(), *context, *xml_source_, document_.url(), config);
  else
    xml_parser_ = std::make_unique<XmlParser>(xml_source_.get(), nullptr, *xml_source_, document_.url(), config);
  xml_parser_->SetTextProvider(xml_source_.get());
}

void DocumentLoader::ParseXml(WideView text) {
  WideString converted;
  if (IsBinaryXml(document_.url())) {
    // What arrives as text is of no use: the tokens are read from the bytes, once they are all there.
    if (more_) return;
    text = converted = WbxmlToText(ReadUrlBytes(document_.url()));
  }
  if (xml_parser_->IsPaused() && !profile_.scripts().IsBlockingParser()) xml_source_->ResumeParser();
  if (!xml_text_ended_ && !xml_parser_->IsFailed()) RaiseIfError(xml_parser_->Parse(text, more_));
  xml_text_ended_ = !more_;

  if (xml_parser_->IsOutOfMemory()) RaiseOutOfMemory();
  if (xml_parser_->IsFailed() && xml_parser_->GetError()) return ShowXmlError();
  if (xml_parser_->IsFailed() || (xml_parser_->IsFinished() && !xml_source_->IsTransforming())) Finish();
}

void DocumentLoader::ShowXmlError() {
  const Url page = UrlApi::GetNewUniqueUrl();
  WriteXmlErrorPage(page, *xml_parser_);
  xml_parser_->ReportError(XmlParser::MessageKind::Error, xml_parser_->GetErrorPosition(),
                           FromUtf8(xml_parser_->GetErrorText().message));
  xml_parser_.reset();
  xml_source_.reset();

  HtmlElement& root = *document_.root();
  while (HtmlElement* child = root.first_child()) child->RemoveAndFree(&document_);
  root.MarkPropsDirty(DocumentContext(&document_).rendering);
  profile_.SetBaseUrl({});
  profile_.set_is_frameset(false);
  profile_.set_parse_position(&root);
  document_.syntax_ = DocumentSyntax::Html;
  document_.feed_state_ = FeedState::NotFeed;
  document_.xml_failed_ = true;
  StartHtml();
  ReceiveText(ReadUrlText(page, ContentType::Html), true);
}

XsltTextReceiver* DocumentLoader::CreateTextOutput(XsltOutputMethod method) {
  document_.syntax_ = method == XsltOutputMethod::Html ? DocumentSyntax::Html : DocumentSyntax::PlainText;
  StartHtml();
  return this;
}

void DocumentLoader::Finished() {
  if (!document_.parsed_ && !builder_) Finish();
  document_.ContinueLoading();
}

}  // namespace torvi
