/*
 * Drives a document's XSLT transformation from two inputs that arrive independently: the parsed
 * stylesheet and the source tree. When both are there, ContinueLater posts a message, and
 * HandleCallback creates the transformation and runs it slice by slice from the message loop. If
 * the stylesheet could not be loaded, the source tree is serialised and parsed again into the XML
 * output instead. Success and failure both pass through End, which tells the listener once.
 */
#include "browsing/xml/xslt_run.h"

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/xml_logical_tree_walker.h"
#include "foundation/core/status_condition.h"
#include "url/url_origin.h"
#include "xml/output/xml_serializer.h"
#include "xslt/xslt_messages.h"

namespace torvi {

std::unique_ptr<XsltRun> XsltRun::Start(LogicalDocument& document, const Url& stylesheet, XmlTokenHandler& xml_output,
                                        XmlDocumentSourceListener& listener) {
  auto run = std::make_unique<XsltRun>(document, xml_output, listener);
  run->parser_ = XsltStylesheetParser::Create(*run);
  if (!run->parser_) return nullptr;
  run->adapter_ = std::make_unique<XmlContentAdapter>(run->parser_->GetContentHandler(), stylesheet.RelativeName());
  return run->LoadResource(XsltResource::Stylesheet, stylesheet, *run->adapter_) ? std::move(run) : nullptr;
}

XsltRun::XsltRun(LogicalDocument& document, XmlTokenHandler& xml_output, XmlDocumentSourceListener& listener)
    : document_(document), xml_output_(xml_output), listener_(listener), source_builder_(document, *this, u"") {
  messages_.SetCallBack(this, MSG_XSLT_CONTINUE);
}

XsltRun::~XsltRun() {
  // The parsers feed handlers such as adapter_, which passes on to parser_, so they stop before
  // parser_ goes.
  loads_.clear();
  // They cancel what they still wait for, so they go while the loads can still be looked up.
  transformation_.reset();
  stylesheet_.reset();
  parser_.reset();
}

bool XsltRun::LoadResource(XsltResource kind, const Url& url, XmlTokenHandler& handler) {
  FramesDocument* frames = document_.frames_document();
  const LoadRequester requester{.origin = document_.url(), .kind = OriginBoundLoad::Transformation};
  if (!frames || !MayServe(requester, url)) return false;
  // Only the stylesheet's own load decides whether the document is shown untransformed.
  XmlParserListener* listener = kind == XsltResource::Stylesheet ? this : nullptr;
  // The entry stays in the list when Load fails, until CancelLoad, End or the destructor removes
  // it.
  loads_.push_back({&handler, std::make_unique<XmlParser>(listener, *frames, handler, url,
                                                          XmlParserConfig{.requester = requester})});
  return IsOk(loads_.back().parser->Load(document_.url()));
}

void XsltRun::CancelLoad(XmlTokenHandler& handler) {
  std::erase_if(loads_, [&](const Load& load) { return load.handler == &handler; });
}

void XsltRun::ParserStopped(XmlParser& parser) {
  // A parse error is the stylesheet's fault and fails the transformation; a load that failed before any text
  // arrived means there is no stylesheet.
  if (!parser.IsFailed() || parser.GetError()) return;
  stylesheet_missing_ = true;
  ContinueLater();
}

void XsltRun::OnStylesheetParsed() {
  stylesheet_parsed_ = true;
  ContinueLater();
}

void XsltRun::Done(std::unique_ptr<HtmlElement> root) {
  source_ = std::move(root);
  ContinueLater();
}

// Whichever input comes last posts the message, and posted_ keeps further calls from queueing a
// second one before it arrives.
void XsltRun::ContinueLater() {
  if ((stylesheet_parsed_ || stylesheet_missing_) && source_ && !posted_)
    posted_ = PostDelayedMessage(&messages_, MSG_XSLT_CONTINUE);
}

void XsltRun::HandleCallback(MessageId, MessageParam, MessageParam) {
  // Cleared before the work, so that RunSlice can post the next slice from inside this call.
  posted_ = false;
  const Status status = TrapFrame::Run([this] {
    if (stylesheet_missing_) return ShowUntransformed();
    if (!transformation_ && !CreateTransformation()) return End(false);
    RunSlice();
  });
  if (IsOk(status)) return;
  RecordStatusCondition(status);
  // Does nothing if the condition was raised after End had already begun.
  End(false);
}

bool XsltRun::CreateTransformation() {
  stylesheet_ = parser_->GetStylesheet();
  if (!stylesheet_) return false;
  XsltOutputMethod method = stylesheet_->GetOutputMethod();
  // The media type wins over the stylesheet's output method: Xml with text/plain becomes Text. A
  // method still Undecided is connected later, in RunSlice.
  if (stylesheet_->GetMediaType() == u"text/plain") method = XsltOutputMethod::Text;
  if (stylesheet_->GetMediaType() == u"text/html") method = XsltOutputMethod::Html;
  transformation_ = stylesheet_->CreateTransformation(document_, *source_, *this);
  return transformation_ && (method == XsltOutputMethod::Undecided || ConnectOutput(method));
}

bool XsltRun::ConnectOutput(XsltOutputMethod method) {
  if (method == XsltOutputMethod::Xml) {
    transformation_->SetXmlOutput(xml_output_);
    return true;
  }
  // The listener may refuse by returning null, which the callers treat as a failed transformation.
  XsltTextReceiver* receiver = listener_.CreateTextOutput(method);
  if (receiver) transformation_->SetTextOutput(*receiver, method);
  return receiver != nullptr;
}

void XsltRun::RunSlice() {
  using enum XsltTransformation::Step;
  XsltTransformation::Step step = transformation_->Transform();
  if (step == OutputMethodKnown) {
    step = ConnectOutput(transformation_->GetDecidedMethod()) ? transformation_->Transform() : Failed;
  }
  // After a step that matches neither of these two conditions, the run rests until ContinueLater
  // is called again.
  if (step == More) ContinueLater();
  if (step == Finished || step == Failed) End(step == Finished);
}

void XsltRun::ShowUntransformed() {
  WideString text;
  XmlSerializer serializer;
  for (const HtmlElement* child = source_->first_child(); child; child = child->next()) {
    XmlLogicalTreeWalker walker(*child);
    RaiseIfError(serializer.Serialize(walker, text));
  }
  // Held in a member that End leaves alone, so this parser outlives the call, unlike those in
  // loads_.
  untransformed_parser_ =
      std::make_unique<XmlParser>(nullptr, static_cast<MessageHandler*>(nullptr), xml_output_, document_.url());
  RaiseIfError(untransformed_parser_->Parse(text, false));
  End(!untransformed_parser_->IsFailed());
}

void XsltRun::End(bool finished) {
  if (std::exchange(ended_, true)) return;
  // HandleCallback dereferences source_, which is reset below, so its callback goes first.
  messages_.UnsetCallBacks(this);
  loads_.clear();
  transformation_.reset();
  source_.reset();
  // The listener is told last, when HasEnded is already true.
  if (finished) {
    listener_.Finished();
  } else {
    listener_.Failed();
  }
}

}  // namespace torvi
