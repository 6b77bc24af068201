#include "dom/xslt/dom_xslt_processor.h"

#include "browsing/frames_document.h"
#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/xml_logical_tree_walker.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_document.h"
#include "dom/ls/ls_parser.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_implementation.h"
#include "dom/nodes/node_values.h"
#include "dom/origin/security_manager.h"
#include "dom/threads/es_thread.h"
#include "foundation/messages/message_handler.h"
#include "script/heap/es_heap.h"
#include "url/url_origin.h"
#include "xml/content/xml_tree_feeder.h"
#include "xml/names/xml_characters.h"
#include "xml/output/xml_markup.h"
#include "xml/xml_parser.h"
#include "xslt/xpath/xpath_value.h"

namespace torvi {
namespace {

EsThread* CurrentThread(const DomCall& call) { return call.Caller() ? call.Caller()->GetCurrentThread() : nullptr; }

/// The element that a node stands for: a document its document element, an element itself; else none.
HtmlElement* ElementOf(DomNode& node) {
  if (node.GetNodeType() == DomNodeType::Document) return static_cast<DomDocument&>(node).GetDocumentElement();
  if (node.GetNodeType() == DomNodeType::Element) return node.GetTreeElement();
  return nullptr;
}

DomDocument* DocumentOf(DomNode& node) {
  return node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
}

/// A parameter as the engine takes it: strings, numbers and booleans as such, anything else as its text.
XsltParameterValue ParameterValue(const EsExportedValue& value) {
  if (const WideString* text = AsString(value)) return *text;
  if (const double* number = std::get_if<double>(&value)) return *number;
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  DomObject* object = DomObject::FromEngineObject(AsObject(value));
  if (object && object->Is(DomKind::Node)) return static_cast<DomNode&>(*object).GetTextContent();
  return WideString();
}

/// The text without an XML declaration in front, nor the white space that the serializer puts around the result.
WideView WithoutDeclaration(WideView text) {
  if (text.starts_with(u"<?xml")) {
    const size_t end = text.find(u"?>");
    if (end != WideView::npos) text.remove_prefix(end + 2);
  }
  while (!text.empty() && XmlIsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && XmlIsSpace(text.back())) text.remove_suffix(1);
  return text;
}

constexpr DomMethod kMethods[] = {
    {DomXSLTProcessor::importStylesheet, "importStylesheet", {}},
    {DomXSLTProcessor::getParameter, "getParameter", "Ss-"},
    {DomXSLTProcessor::setParameter, "setParameter", "Ss-"},
    {DomXSLTProcessor::removeParameter, "removeParameter", "Ss-"},
    {DomXSLTProcessor::clearParameters, "clearParameters", {}},
    {DomXSLTProcessor::reset, "reset", {}},
};
constexpr DomSelectorMethod kSelectorMethods[] = {
    DomSelect<DomXSLTProcessor::Transform>(DomXSLTProcessor::TransformResult::Document, "transformToDocument"),
    DomSelect<DomXSLTProcessor::Transform>(DomXSLTProcessor::TransformResult::Fragment, "transformToFragment"),
};

class ProcessorConstructor final : public DomObject {
 public:
  explicit ProcessorConstructor(DomEnvironment& environment) : environment_(environment) {}
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall&, EsExportedValue& result) override {
    DomXSLTProcessor* made = DomXSLTProcessor::Make(environment_);
    if (!made) return EsCallResult::NoMemory;
    result = made->GetEngineObject();
    return EsCallResult::Value;
  }
  void Initialize(EsHostRuntime& runtime) override {
    if (EsObject* prototype = DomRuntime::From(&runtime)->GetPrototype(DomPrototype::XsltProcessor))
      DomAddConstant(*this, "prototype", prototype, kEsConstant);
  }

 private:
  DomEnvironment& environment_;
};

/// The object that stands for an import while the script waits for it.
class ImportWait final : public DomObject {
 public:
  explicit ImportWait(DomXSLTProcessor& processor) : processor_(&processor) {}
  Weak<DomXSLTProcessor>& processor() { return processor_; }

 private:
  Weak<DomXSLTProcessor> processor_;
};

}  // namespace

/// One transformation between its first call and its result: the restart object of a call that waits.
class DomXSLTProcessor::Run final : public DomObject, public XsltTextReceiver {
 public:
  Run(DomXSLTProcessor& processor, DomNode& source, DomDocument* owner, bool fragment)
      : processor_(&processor), source_(source), owner_(owner), fragment_(fragment) {
    processor.runs_.push_back(this);
  }
  ~Run() override {
    if (DomXSLTProcessor* processor = processor_.get()) std::erase(processor->runs_, this);
  }
  void GCTrace(EsHeap& heap) override {
    heap.Mark(source_.GetEngineObject());
    if (owner_) heap.Mark(owner_->GetEngineObject());
  }
  void ReceiveText(WideView text, bool) override { output_ += text; }

  Weak<DomXSLTProcessor> processor_;
  DomNode& source_;
  DomDocument* owner_;
  bool fragment_;
  std::unique_ptr<XsltTransformation> transformation;
  WideString output_;
};

DomXSLTProcessor::DomXSLTProcessor(DomEnvironment& environment) : environment_(environment) {
  environment_.AddXsltProcessor(*this);
}

DomXSLTProcessor::~DomXSLTProcessor() {
  ReleaseAll();
  if (listed_) environment_.RemoveXsltProcessor(*this);
}

DomXSLTProcessor* DomXSLTProcessor::Make(DomEnvironment& environment) {
  DomRuntime& runtime = environment.GetRuntime();
  return Bind(std::unique_ptr<DomXSLTProcessor>(new DomXSLTProcessor(environment)), runtime,
              runtime.GetPrototype(DomPrototype::XsltProcessor), "XSLTProcessor");
}

void DomXSLTProcessor::GCTrace(EsHeap& heap) {
  for (const Parameter& parameter : parameters_)
    if (EsObject* object = AsObject(parameter.value)) heap.Mark(object);
}

void DomXSLTProcessor::InstallConstructor(DomObject& window, DomEnvironment& environment) {
  DomAddFunctionObject(window, "XSLTProcessor", std::make_unique<ProcessorConstructor>(environment), "XSLTProcessor",
                       "", false);
}

void DomXSLTProcessor::ReleaseAll() {
  Unblock();
  // A transformation that waits reads the stylesheet and loads through this processor: it goes first.
  for (Run* run : runs_) run->transformation.reset();
  feeder_.reset();
  // The stylesheet and the parser cancel their loads, which must still be there to be found.
  stylesheet_.reset();
  parser_.reset();
  loads_.clear();
  parsed_ = false;
  feed_failed_ = false;
}

// The host.

bool DomXSLTProcessor::LoadResource(XsltResource kind, const Url& url, XmlTokenHandler& handler) {
  FramesDocument* frames = environment_.GetFramesDocument();
  const SecurityCheck check =
      kind == XsltResource::Document ? SecurityCheck::DocumentLoad : SecurityCheck::StylesheetLoad;
  if (!frames ||
      !CheckSecurity(check, SecurityCheckContext::FromFramesDocument(*frames), SecurityCheckContext::FromUrl(url)))
    return false;
  const LoadRequester requester{.origin = frames->GetUrl(), .kind = OriginBoundLoad::Transformation};
  loads_.push_back(
      {&handler, std::make_unique<XmlParser>(nullptr, *frames, handler, url, XmlParserConfig{.requester = requester})});
  return IsOk(loads_.back().parser->Load(environment_.GetOriginUrl()));
}

void DomXSLTProcessor::Stop() {
  Unblock();
  for (Run* run : runs_) run->transformation.reset();
  if (parsed_ || !parser_) return;
  // The waiting import finds the feed failed.
  feeder_.reset();
  stylesheet_.reset();
  parser_.reset();
  loads_.clear();
  feed_failed_ = true;
}

void DomXSLTProcessor::CancelLoad(XmlTokenHandler& handler) {
  std::erase_if(loads_, [&](const Load& load) { return load.handler == &handler; });
}

void DomXSLTProcessor::OnStylesheetParsed() {
  parsed_ = true;
  Unblock();
}

void DomXSLTProcessor::ContinueLater() { Unblock(); }

void DomXSLTProcessor::Unblock() {
  EsThread* thread = blocked_.get();
  blocked_ = nullptr;
  if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
    IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
}

EsCallResult DomXSLTProcessor::Wait(const DomCall& call, EsObject& state, EsExportedValue& result) {
  EsThread* thread = CurrentThread(call);
  if (!thread) return DomThrowInternal(*this, InternalExceptionIndex::ResourceUnavailable, result);
  blocked_ = thread;
  thread->Block(EsThread::BlockType::ExternalOperation);
  return DomCall::Suspend(result, state);
}

// importStylesheet.

EsCallResult DomXSLTProcessor::importStylesheet(const DomCall& call, EsExportedValue& result) {
  if (call.IsRestart()) {
    auto* wait = call.RestartState<ImportWait>();
    DomXSLTProcessor* self = wait ? wait->processor().get() : nullptr;
    if (!self) return EsCallResult::Error;
    if (!self->parsed_ && !self->feed_failed_) return self->Wait(call, *wait->GetEngineObject(), result);
    return self->FinishImport(result);
  }
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  auto& self = static_cast<DomXSLTProcessor&>(*call.This());
  if (auto done = DomCheckArguments(call, "o", result)) return *done;
  DomNode* node = DomNodeArgument(call, 0);
  if (!node) return DomThrowInternal(self, InternalExceptionIndex::WrongArguments, result);
  if (self.parser_) return DomThrowInternal(self, InternalExceptionIndex::ResourceBusy, result);
  HtmlElement* element = ElementOf(*node);
  if (!element) return DomThrow(self, DomExceptionCode::NotSupported, result);
  result = std::monostate();
  FramesDocument* frames = self.environment_.GetFramesDocument();
  if (self.stylesheet_ || !frames || !frames->GetLogicalDocument()) return EsCallResult::Value;

  self.parser_ = XsltStylesheetParser::Create(self);
  self.parsed_ = self.feed_failed_ = false;
  DomDocument* document = DocumentOf(*node);
  const Url base = document ? document->GetUrl() : self.environment_.GetOriginUrl();
  XmlContentHandler& handler = self.parser_->GetContentHandler();
  MessageHandler* messages = MainMessageHandler();
  if (!messages) return DomThrowInternal(self, InternalExceptionIndex::ResourceUnavailable, result);
  // The element alone is fed, so the document's start and end are told around it.
  if (IsError(handler.StartEntity(base, {}, false)))
    return DomThrowInternal(self, InternalExceptionIndex::XsltParsingFailed, result);
  self.feeder_ = std::make_unique<XmlTreeFeeder>(handler, *messages);
  Weak<DomXSLTProcessor> processor(&self);
  const Status fed =
      self.feeder_->Feed(std::make_unique<XmlLogicalTreeWalker>(*element), base, [processor](XmlOutcome outcome) {
        DomXSLTProcessor* owner = processor.get();
        if (!owner || !owner->parser_) return;
        if (outcome != XmlOutcome::Done || IsError(owner->parser_->GetContentHandler().EndEntity())) {
          owner->feed_failed_ = true;
          owner->Unblock();
        }
      });
  if (fed == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (IsError(fed)) self.feed_failed_ = true;
  if (self.parsed_ || self.feed_failed_) return self.FinishImport(result);
  ImportWait* wait = BindPlain(std::make_unique<ImportWait>(self), *self.GetDomRuntime());
  if (!wait) return EsCallResult::NoMemory;
  return self.Wait(call, *wait->GetEngineObject(), result);
}

EsCallResult DomXSLTProcessor::FinishImport(EsExportedValue& result) {
  if (!feed_failed_) stylesheet_ = parser_->GetStylesheet();
  feeder_.reset();
  parser_.reset();
  loads_.clear();
  if (!stylesheet_) return DomThrowInternal(*this, InternalExceptionIndex::XsltParsingFailed, result);
  result = std::monostate();
  return EsCallResult::Value;
}

// Parameters.

std::optional<EsCallResult> DomXSLTProcessor::ParameterName(const DomCall& call, std::optional<WideString>& uri,
                                                            WideString& name, EsExportedValue& result) const {
  const WideString* given_uri = AsString(call.Argument(0));
  if (given_uri && !given_uri->empty()) uri = *given_uri;
  const WideString* given_name = AsString(call.Argument(1));
  if (!given_name || !XmlIsNCName(XmlVersion::Xml10, *given_name))
    return DomThrow(*this, DomExceptionCode::InvalidCharacter, result);
  name = *given_name;
  return std::nullopt;
}

DomXSLTProcessor::Parameter* DomXSLTProcessor::FindParameter(const std::optional<WideString>& uri, WideView name) {
  for (Parameter& parameter : parameters_)
    if (parameter.uri == uri && parameter.name == name) return &parameter;
  return nullptr;
}

EsCallResult DomXSLTProcessor::getParameter(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "Ss", result)) return *done;
  auto& self = static_cast<DomXSLTProcessor&>(*call.This());
  std::optional<WideString> uri;
  WideString name;
  if (auto done = self.ParameterName(call, uri, name, result)) return *done;
  const Parameter* found = self.FindParameter(uri, name);
  result = found ? found->value : EsExportedValue(nullptr);
  return EsCallResult::Value;
}

EsCallResult DomXSLTProcessor::setParameter(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "Ss-", result)) return *done;
  auto& self = static_cast<DomXSLTProcessor&>(*call.This());
  std::optional<WideString> uri;
  WideString name;
  if (auto done = self.ParameterName(call, uri, name, result)) return *done;
  if (Parameter* found = self.FindParameter(uri, name)) {
    found->value = call.Argument(2);
  } else {
    self.parameters_.insert(self.parameters_.begin(), {std::move(uri), std::move(name), call.Argument(2)});
  }
  result = std::monostate();
  return EsCallResult::Value;
}

EsCallResult DomXSLTProcessor::removeParameter(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  auto& self = static_cast<DomXSLTProcessor&>(*call.This());
  std::optional<WideString> uri;
  WideString name;
  if (auto done = self.ParameterName(call, uri, name, result)) return *done;
  std::erase_if(self.parameters_, [&](const Parameter& each) { return each.uri == uri && each.name == name; });
  result = std::monostate();
  return EsCallResult::Value;
}

EsCallResult DomXSLTProcessor::clearParameters(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  static_cast<DomXSLTProcessor&>(*call.This()).parameters_.clear();
  result = std::monostate();
  return EsCallResult::Value;
}

EsCallResult DomXSLTProcessor::reset(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  auto& self = static_cast<DomXSLTProcessor&>(*call.This());
  self.ReleaseAll();
  self.parameters_.clear();
  result = std::monostate();
  return EsCallResult::Value;
}

// Transformations.

namespace {

/// The result of a finished transformation as a new document, or as a fragment of `owner`.
EsCallResult MakeResult(DomObject& self, DomEnvironment& environment, DomNode& source, DomDocument* owner,
                        bool fragment, XsltOutputMethod method, WideView output, EsExportedValue& result) {
  DomRuntime& runtime = *self.GetDomRuntime();
  if (method == XsltOutputMethod::Html) {
    std::unique_ptr<HtmlElement> container = CreateEmptyElement();
    // HTML is parsed with the page's profile: a document of the page's own.
    DomDocument* page = environment.GetDocument();
    DomNode& context = owner ? static_cast<DomNode&>(*owner) : page ? static_cast<DomNode&>(*page) : source;
    if (fragment) {
      std::unique_ptr<HtmlElement> div = DomCreateElement(context.GetDocumentContext(), u"div", NamespaceIndex::Html);
      if (IsError(ParseFragment(*container, context.GetDocumentContext(), WithoutDeclaration(output), div.get())))
        return DomThrowInternal(self, InternalExceptionIndex::XsltProcessingFailed, result);
      DomDocumentFragment* made = nullptr;
      if (IsError(DomDocumentFragment::Make(*owner, std::move(container), made))) return EsCallResult::NoMemory;
      result = made->GetEngineObject();
      return EsCallResult::Value;
    }
    DomDocument* source_document = DocumentOf(source);
    DomHTMLDocument* document = nullptr;
    if (IsError(DomHTMLDocument::Make(runtime, source_document ? source_document->GetImplementation() : nullptr,
                                      {.make_root = true}, document)))
      return EsCallResult::NoMemory;
    // Parsed apart, then moved in node by node, so that the new document knows each of its nodes.
    if (IsError(ParseFragment(*container, context.GetDocumentContext(), WithoutDeclaration(output))))
      return DomThrowInternal(self, InternalExceptionIndex::XsltProcessingFailed, result);
    DomDocumentFragment* parsed = nullptr;
    if (IsError(DomDocumentFragment::Make(*document, std::move(container), parsed))) return EsCallResult::NoMemory;
    for (DomNode* child = nullptr; IsOk(parsed->GetFirstChild(child)) && child;) {
      if (IsError(parsed->RemoveFromTree(*child, nullptr)) ||
          IsError(document->InsertIntoTree(*child, nullptr, nullptr)))
        return DomThrowInternal(self, InternalExceptionIndex::XsltProcessingFailed, result);
    }
    result = document->GetEngineObject();
    return EsCallResult::Value;
  }
  // XML and text results are read as XML; a text result is the text of one "result" element.
  WideString markup;
  if (method == XsltOutputMethod::Text) {
    markup = u"<result>" + XmlEscapeText(output) + u"</result>";
  } else {
    markup = fragment ? u"<fragment>" + WideString(WithoutDeclaration(output)) + u"</fragment>" : WideString(output);
  }
  DomXMLDocument* document = nullptr;
  const Status parsed = LSParseDocument(environment, markup, environment.GetOriginUrl(), document);
  if (parsed == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (IsError(parsed) || !document) return DomThrowInternal(self, InternalExceptionIndex::XsltProcessingFailed, result);
  if (!fragment) {
    result = document->GetEngineObject();
    return EsCallResult::Value;
  }
  // A fragment takes the children of the wrapping element.
  DomDocumentFragment* made = nullptr;
  if (IsError(DomDocumentFragment::Make(*owner, nullptr, made))) return EsCallResult::NoMemory;
  HtmlElement* wrapper = document->GetDocumentElement();
  DomNode* wrapper_node = nullptr;
  if (wrapper && IsError(document->NodeForElement(*wrapper, wrapper_node))) return EsCallResult::NoMemory;
  for (DomNode* child = nullptr; wrapper_node && IsOk(wrapper_node->GetFirstChild(child)) && child;) {
    if (IsError(wrapper_node->RemoveFromTree(*child, nullptr)) ||
        IsError(made->InsertIntoTree(*child, nullptr, nullptr)))
      return DomThrowInternal(self, InternalExceptionIndex::XsltProcessingFailed, result);
  }
  result = made->GetEngineObject();
  return EsCallResult::Value;
}

}  // namespace

EsCallResult DomXSLTProcessor::Transform(const DomCall& call, EsExportedValue& result, TransformResult made) {
  Run* run = call.IsRestart() ? call.RestartState<Run>() : nullptr;
  if (call.IsRestart() && !run) return EsCallResult::Error;
  DomXSLTProcessor* self = run ? run->processor_.get() : nullptr;
  if (run && (!self || !self->stylesheet_ || !run->transformation))
    return self ? DomThrowInternal(*self, InternalExceptionIndex::ResourceUnavailable, result) : EsCallResult::Error;
  if (!run) {
    if (auto done = DomCheckThis(call, kKind, result)) return *done;
    self = static_cast<DomXSLTProcessor*>(call.This());
    const bool fragment = made == TransformResult::Fragment;
    if (auto done = DomCheckArguments(call, fragment ? "oo" : "o", result)) return *done;
    if (!self->stylesheet_) return DomThrowInternal(*self, InternalExceptionIndex::ResourceUnavailable, result);
    DomNode* owner_node = fragment ? DomNodeArgument(call, 1) : nullptr;
    if (fragment && (!owner_node || owner_node->GetNodeType() != DomNodeType::Document))
      return DomThrowInternal(*self, InternalExceptionIndex::WrongArguments, result);
    DomNode* source = DomNodeArgument(call, 0);
    if (!source) return DomThrowInternal(*self, InternalExceptionIndex::WrongArguments, result);
    HtmlElement* element = ElementOf(*source);
    if (!element) return DomThrow(*self, DomExceptionCode::NotSupported, result);
    FramesDocument* frames = self->environment_.GetFramesDocument();
    LogicalDocument* logical = frames ? frames->GetLogicalDocument() : nullptr;
    if (!logical) return DomThrowInternal(*self, InternalExceptionIndex::ResourceUnavailable, result);

    run = BindPlain(std::make_unique<Run>(*self, *source, static_cast<DomDocument*>(owner_node), fragment),
                    *self->GetDomRuntime());
    if (!run) return EsCallResult::NoMemory;
    run->transformation = self->stylesheet_->CreateTransformation(*logical, *element, *self);
    if (!run->transformation) return EsCallResult::NoMemory;
    for (const Parameter& parameter : self->parameters_) {
      if (IsNullOrUndefined(parameter.value)) continue;
      const XmlExpandedName name{parameter.uri.value_or(u""), parameter.name};
      // A node goes as a node-set of itself; a document as its root.
      DomObject* object = DomObject::FromEngineObject(AsObject(parameter.value));
      DomNode* node = object && object->Is(DomKind::Node) ? static_cast<DomNode*>(object) : nullptr;
      HtmlElement* element = !node                                          ? nullptr
                             : node->GetNodeType() == DomNodeType::Document ? node->GetChildContainer()
                                                                            : node->GetTreeElement();
      if (!element || !run->transformation->SetNodeParameter(name, *element))
        run->transformation->SetParameter(name, ParameterValue(parameter.value));
    }
    run->transformation->SetTextOutput(*run, XsltOutputMethod::Undecided);
  }

  using enum XsltTransformation::Step;
  XsltTransformation::Step step = run->transformation->Transform();
  while (step == More) step = run->transformation->Transform();
  if (step == Waiting) return self->Wait(call, *run->GetEngineObject(), result);
  const XsltOutputMethod method = run->transformation->GetDecidedMethod();
  run->transformation.reset();
  if (step != Finished) return DomThrowInternal(*self, InternalExceptionIndex::XsltProcessingFailed, result);
  return MakeResult(*self, self->environment_, run->source_, run->owner_, run->fragment_, method, run->output_, result);
}

DomPrototypeMethods DomXsltProcessorPrototypeMethods() { return {kMethods, kSelectorMethods}; }

}  // namespace torvi
