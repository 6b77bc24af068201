/*
 * Runs XSLT for scripts: a stylesheet is imported from a DOM tree, parameters are kept by name,
 * and a source node is transformed into a new document or fragment. The import feeds the tree to a
 * stylesheet parser, which yields the stylesheet that later transformations are created from. The
 * processor is also the host of the parser and of the transformations, loading the resources they
 * ask for. Work that must wait blocks the calling script thread and returns a restart object; the
 * host callbacks unblock the thread, and the matching resume function goes on from that object. A
 * stylesheet has to be imported before a transformation, and a second import takes effect only
 * after a reset.
 */
#include "dom/xslt/dom_xslt_processor.h"

#include "document/document_parts.h"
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

// A Document node has no owner document in the DOM, so it has to answer for itself here.
DomDocument* DocumentOf(DomNode& node) {
  return node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
}

/// A parameter as the engine takes it: strings, numbers and booleans as such, anything else as its text.
XsltParameterValue ParameterValue(const EsExportedValue& value) {
  if (const WideString* text = AsString(value)) return *text;
  if (const double* number = std::get_if<double>(&value)) return *number;
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  // Only nodes have a text here. An object of another kind, like null or undefined, becomes the
  // empty string.
  DomObject* object = DomObject::FromEngineObject(AsObject(value));
  if (object && object->Is(DomKind::Node)) return static_cast<DomNode&>(*object).GetTextContent();
  return WideString();
}

/// The text without an XML declaration in front, nor the white space that the serializer puts around the result.
WideView WithoutDeclaration(WideView text) {
  // The declaration counts only at the very start, and a text with no closing "?>" keeps it. For
  // example, a declaration, a line break, "<p/>" and a line break come out as "<p/>".
  if (text.starts_with(u"<?xml")) {
    const size_t end = text.find(u"?>");
    if (end != WideView::npos) text.remove_prefix(end + 2);
  }
  while (!text.empty() && XmlIsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && XmlIsSpace(text.back())) text.remove_suffix(1);
  return text;
}

class ProcessorConstructor final : public DomObject {
 public:
  explicit ProcessorConstructor(DomEnvironment& environment) : environment_(environment) {}
  // Calling the constructor as a plain function makes a new processor just as "new" does.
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

}  // namespace

/// The object that stands for an import while the script waits for it.
class DomXSLTProcessor::ImportWait final : public DomObject {
 public:
  // The wait holds the processor weakly, so it does not keep it alive; ResumeImport fails when the
  // processor is gone.
  explicit ImportWait(DomXSLTProcessor& processor) : processor_(&processor) {}
  Weak<DomXSLTProcessor>& processor() { return processor_; }

 private:
  Weak<DomXSLTProcessor> processor_;
};

/// One transformation between its first call and its result: the restart object of a call that waits.
class DomXSLTProcessor::Run final : public DomObject, public XsltTextReceiver {
 public:
  Run(DomXSLTProcessor& processor, DomNode& source, DomDocument* owner, bool fragment)
      : processor_(&processor), source_(source), owner_(owner), fragment_(fragment) {
    // The processor's list holds plain pointers, through which Stop and ReleaseAll reach the
    // transformations that wait. The destructor must therefore take the run off the list, unless
    // the processor went first and the weak pointer is null.
    processor.runs_.push_back(this);
  }
  ~Run() override {
    if (DomXSLTProcessor* processor = processor_.get()) std::erase(processor->runs_, this);
  }
  void GCTrace(EsHeap& heap) override {
    // The source and the owner are held by reference and pointer only, and a script may drop its
    // own references while the run waits. Marking them keeps them valid until MakeResult reads
    // them.
    heap.Mark(source_.GetEngineObject());
    if (owner_) heap.Mark(owner_->GetEngineObject());
  }
  // The output may come in pieces over several steps and waits. It is gathered whole, because Step
  // parses it only once the transformation has finished.
  void ReceiveText(WideView text, bool) override { output_ += text; }

  Weak<DomXSLTProcessor> processor_;
  DomNode& source_;
  DomDocument* owner_;
  // True when the result goes into a fragment of the owner. Transform sets it exactly when an
  // owner was given, so MakeResult may dereference the owner whenever this is true.
  bool fragment_;
  // Null once the transformation has ended or was dropped by Stop or ReleaseAll. The run object
  // itself can outlive it, so ResumeTransform has to test it.
  std::unique_ptr<XsltTransformation> transformation;
  WideString output_;
};

DomXSLTProcessor::DomXSLTProcessor(DomEnvironment& environment) : environment_(environment) {
  environment_.AddXsltProcessor(*this);
}

DomXSLTProcessor::~DomXSLTProcessor() {
  // Runs may outlive the processor. Their transformations use it as their host, so they are
  // dropped here, and a later resume finds the weak pointer null.
  ReleaseAll();
  if (listed_) environment_.RemoveXsltProcessor(*this);
}

DomXSLTProcessor* DomXSLTProcessor::Make(DomEnvironment& environment) {
  DomRuntime& runtime = environment.GetRuntime();
  return Bind(std::unique_ptr<DomXSLTProcessor>(new DomXSLTProcessor(environment)), runtime,
              runtime.GetPrototype(DomPrototype::XsltProcessor), "XSLTProcessor");
}

void DomXSLTProcessor::GCTrace(EsHeap& heap) {
  // Parameter values may be script objects, such as nodes, that nothing else refers to; without
  // the mark they could be collected while still set.
  for (const Parameter& parameter : parameters_)
    if (EsObject* object = AsObject(parameter.value)) heap.Mark(object);
}

void DomXSLTProcessor::InstallConstructor(DomObject& window, DomEnvironment& environment) {
  DomAddFunctionObject(window, "XSLTProcessor", std::make_unique<ProcessorConstructor>(environment), "XSLTProcessor",
                       "", false);
}

void DomXSLTProcessor::ReleaseAll() {
  // The blocked thread is let go first, since the loads it waits for are about to be dropped and
  // would no longer wake it.
  Unblock();
  // A transformation that waits reads the stylesheet and loads through this processor: it goes first.
  for (Run* run : runs_) run->transformation.reset();
  // The feeder writes into the content handler of the parser, so it goes before the parser does.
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
  DocumentParts* document = environment_.GetDocumentParts();
  // Data that a transformation reads and parts of a stylesheet are checked under different rules,
  // so the kind of resource picks the check. A refusal is reported to the caller as false, and no
  // load is listed.
  const SecurityCheck check =
      kind == XsltResource::Document ? SecurityCheck::DocumentLoad : SecurityCheck::StylesheetLoad;
  if (!document ||
      !CheckSecurity(check, SecurityCheckContext::FromEnvironment(environment_), SecurityCheckContext::FromUrl(url)))
    return false;
  const LoadRequester requester{.origin = document->GetUrl(), .kind = OriginBoundLoad::Transformation};
  // The load is listed before it starts, so that its parser has an owner and CancelLoad can find
  // it by its handler. The handler is not owned. The entry stays, even after a failed start, until
  // CancelLoad or a clearing of the whole list.
  loads_.push_back({&handler, std::make_unique<XmlParser>(nullptr, *document, handler, url,
                                                          XmlParserConfig{.requester = requester})});
  return IsOk(loads_.back().parser->Load(environment_.GetOriginUrl()));
}

void DomXSLTProcessor::Stop() {
  Unblock();
  for (Run* run : runs_) run->transformation.reset();
  // An import that is complete keeps its stylesheet, unlike in ReleaseAll; only one still under
  // way is given up. Transformations that wait are dropped in both cases.
  if (parsed_ || !parser_) return;
  // The waiting import finds the feed failed.
  feeder_.reset();
  stylesheet_.reset();
  parser_.reset();
  loads_.clear();
  // Set last, as the mark that ResumeImport looks for: with neither flag set it would block the
  // script again. FinishImport then skips the parser, which is already gone.
  feed_failed_ = true;
}

void DomXSLTProcessor::CancelLoad(XmlTokenHandler& handler) {
  // Dropping the entry destroys its parser. A handler without a load is no error.
  std::erase_if(loads_, [&](const Load& load) { return load.handler == &handler; });
}

void DomXSLTProcessor::OnStylesheetParsed() {
  // This is the only place that tells success. The end of the feed does not, because imported or
  // included stylesheets may still be loading then.
  parsed_ = true;
  Unblock();
}

void DomXSLTProcessor::ContinueLater() { Unblock(); }

void DomXSLTProcessor::Unblock() {
  EsThread* thread = blocked_.get();
  // Cleared before the thread is woken, so that one wait is ended only once. The block type is
  // tested because the thread may by now be blocked for another reason, which must not be lifted
  // from here.
  blocked_ = nullptr;
  if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
    IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
}

DomFailure DomXSLTProcessor::Wait(const DomCall& call, EsObject& state) {
  EsThread* thread = CurrentThread(call);
  // Without a running script thread there is nothing to suspend, so an operation that would have
  // to wait fails instead.
  if (!thread) return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  blocked_ = thread;
  thread->Block(EsThread::BlockType::ExternalOperation);
  // The state object comes back as the argument of the resume function: an ImportWait for an
  // import, a Run for a transformation.
  return DomFailure::Suspend(state);
}

// importStylesheet.

DomResult<void> DomXSLTProcessor::ResumeImport(const DomCall& call, ImportWait& wait) {
  DomXSLTProcessor* self = wait.processor().get();
  if (!self) return DomFailure::Failed();
  // A thread can be woken before the import is decided, for instance by ContinueLater. It then
  // waits again with the same restart object.
  if (!self->parsed_ && !self->feed_failed_) return self->Wait(call, *wait.GetEngineObject());
  return self->FinishImport();
}

DomResult<void> DomXSLTProcessor::importStylesheet(const DomCall& call, EsObject& node_object) {
  DomObject* object = DomObject::FromEngineObject(&node_object);
  if (!object || !object->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  DomNode& node = static_cast<DomNode&>(*object);
  // The parser exists exactly while an import is under way, so a second import started by another
  // thread in that time is refused rather than mixed into the first.
  if (parser_) return DomFailure::Internal(InternalExceptionIndex::ResourceBusy);
  HtmlElement* element = ElementOf(node);
  if (!element) return DomExceptionCode::NotSupported;
  // With a stylesheet already in place the call succeeds and changes nothing; reset has to come
  // first for another one to be imported.
  if (stylesheet_ || !environment_.GetLogicalDocument()) return {};

  parser_ = XsltStylesheetParser::Create(*this);
  parsed_ = feed_failed_ = false;
  DomDocument* document = DocumentOf(node);
  // The base address is that of the node's document, so that relative references in the stylesheet
  // resolve against where it came from; the page's address serves when there is no document.
  const Url base = document ? document->GetUrl() : environment_.GetOriginUrl();
  XmlContentHandler& handler = parser_->GetContentHandler();
  MessageHandler* messages = MainMessageHandler();
  if (!messages) return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  // The element alone is fed, so the document's start and end are told around it.
  if (IsError(handler.StartEntity(base, {}, false)))
    return DomFailure::Internal(InternalExceptionIndex::XsltParsingFailed);
  feeder_ = std::make_unique<XmlTreeFeeder>(handler, *messages);
  // The callback may run after this method has returned, when the processor may have been
  // collected. It therefore holds a weak pointer, and also tests the parser, which Stop or reset
  // may have dropped.
  Weak<DomXSLTProcessor> processor(this);
  const Status fed =
      feeder_->Feed(std::make_unique<XmlLogicalTreeWalker>(*element), base, [processor](XmlOutcome outcome) {
        DomXSLTProcessor* owner = processor.get();
        if (!owner || !owner->parser_) return;
        // A complete feed still has to close the entity opened above. Only failures are recorded
        // here; success is left to OnStylesheetParsed.
        if (outcome != XmlOutcome::Done || IsError(owner->parser_->GetContentHandler().EndEntity())) {
          owner->feed_failed_ = true;
          owner->Unblock();
        }
      });
  if (fed == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  if (IsError(fed)) feed_failed_ = true;
  // A stylesheet that needs no loads can be parsed completely within Feed. The call then finishes
  // at once and never blocks the thread.
  if (parsed_ || feed_failed_) return FinishImport();
  ImportWait* wait = BindPlain(std::make_unique<ImportWait>(*this), *GetDomRuntime());
  if (!wait) return DomFailure::NoMemory();
  return Wait(call, *wait->GetEngineObject());
}

DomResult<void> DomXSLTProcessor::FinishImport() {
  // The stylesheet must be taken before the parser is released. After a failure the parser may be
  // null already, as Stop leaves it, so it is not touched.
  if (!feed_failed_) stylesheet_ = parser_->GetStylesheet();
  feeder_.reset();
  parser_.reset();
  loads_.clear();
  if (!stylesheet_) return DomFailure::Internal(InternalExceptionIndex::XsltParsingFailed);
  return {};
}

// Parameters.

DomResult<void> DomXSLTProcessor::ParameterName(std::optional<WideView> given_uri, std::optional<WideView> given_name,
                                                std::optional<WideString>& uri, WideString& name) {
  // A null and an empty namespace are the same key, so a parameter set with "" is found with null.
  // The name must have no prefix: "a:b" is refused as an invalid character.
  if (given_uri && !given_uri->empty()) uri = WideString(*given_uri);
  if (!given_name || !XmlIsNCName(XmlVersion::Xml10, *given_name)) return DomExceptionCode::InvalidCharacter;
  name = WideString(*given_name);
  return {};
}

DomXSLTProcessor::Parameter* DomXSLTProcessor::FindParameter(const std::optional<WideString>& uri, WideView name) {
  for (Parameter& parameter : parameters_)
    if (parameter.uri == uri && parameter.name == name) return &parameter;
  return nullptr;
}

DomResult<EsExportedValue> DomXSLTProcessor::getParameter(std::optional<WideView> given_uri, WideView given_name) {
  std::optional<WideString> uri;
  WideString name;
  DOM_RETURN_IF_FAILED(ParameterName(given_uri, given_name, uri, name));
  const Parameter* found = FindParameter(uri, name);
  // A parameter that was never set reads as null, the same as one set to null.
  return found ? found->value : EsExportedValue(nullptr);
}

DomResult<void> DomXSLTProcessor::setParameter(std::optional<WideView> given_uri, WideView given_name,
                                               const EsExportedValue& value) {
  std::optional<WideString> uri;
  WideString name;
  DOM_RETURN_IF_FAILED(ParameterName(given_uri, given_name, uri, name));
  if (Parameter* found = FindParameter(uri, name)) {
    found->value = value;
  } else {
    // A new parameter goes to the front, while one set again keeps its place. Names stay unique
    // because FindParameter is asked first.
    parameters_.insert(parameters_.begin(), {std::move(uri), std::move(name), value});
  }
  return {};
}

DomResult<void> DomXSLTProcessor::removeParameter(std::optional<WideView> given_uri,
                                                  std::optional<WideView> given_name) {
  std::optional<WideString> uri;
  WideString name;
  DOM_RETURN_IF_FAILED(ParameterName(given_uri, given_name, uri, name));
  // Removing a parameter that is not set succeeds and does nothing.
  std::erase_if(parameters_, [&](const Parameter& each) { return each.uri == uri && each.name == name; });
  return {};
}

DomResult<void> DomXSLTProcessor::clearParameters() {
  parameters_.clear();
  return {};
}

DomResult<void> DomXSLTProcessor::reset() {
  ReleaseAll();
  parameters_.clear();
  return {};
}

// Transformations.

namespace {

/// The result of a finished transformation as a new document, or as a fragment of `owner`.
DomResult<EsExportedValue> MakeResult(DomObject& self, DomEnvironment& environment, DomNode& source, DomDocument* owner,
                                      bool fragment, XsltOutputMethod method, WideView output) {
  DomRuntime& runtime = *self.GetDomRuntime();
  // HTML output is parsed as HTML, and every other method goes through the XML parser below. In
  // both branches a fragment result relies on a non-null owner, which Transform has checked.
  if (method == XsltOutputMethod::Html) {
    std::unique_ptr<HtmlElement> container = CreateEmptyElement();
    // HTML is parsed with the page's profile: a document of the page's own.
    DomDocument* page = environment.GetDocument();
    DomNode& context = owner ? static_cast<DomNode&>(*owner) : page ? static_cast<DomNode&>(*page) : source;
    if (fragment) {
      // The div is only the context for parsing, so that the output is read as content inside a
      // body element; it does not become part of the fragment.
      std::unique_ptr<HtmlElement> div = DomCreateElement(context.GetDocumentContext(), u"div", NamespaceIndex::Html);
      if (IsError(ParseFragment(*container, context.GetDocumentContext(), WithoutDeclaration(output), div.get())))
        return DomFailure::Internal(InternalExceptionIndex::XsltProcessingFailed);
      DomDocumentFragment* made = nullptr;
      if (IsError(DomDocumentFragment::Make(*owner, std::move(container), made))) return DomFailure::NoMemory();
      return EsExportedValue(made->GetEngineObject());
    }
    DomDocument* source_document = DocumentOf(source);
    DomHTMLDocument* document = nullptr;
    if (IsError(DomHTMLDocument::Make(runtime, source_document ? source_document->GetImplementation() : nullptr,
                                      {.make_root = true}, document)))
      return DomFailure::NoMemory();
    // Parsed apart, then moved in node by node, so that the new document knows each of its nodes.
    if (IsError(ParseFragment(*container, context.GetDocumentContext(), WithoutDeclaration(output))))
      return DomFailure::Internal(InternalExceptionIndex::XsltProcessingFailed);
    DomDocumentFragment* parsed = nullptr;
    if (IsError(DomDocumentFragment::Make(*document, std::move(container), parsed))) return DomFailure::NoMemory();
    // Each removal makes the next child the first one, so asking for the first child until there
    // is none moves them all in order.
    for (DomNode* child = nullptr; IsOk(parsed->GetFirstChild(child)) && child;) {
      if (IsError(parsed->RemoveFromTree(*child, nullptr)) ||
          IsError(document->InsertIntoTree(*child, nullptr, nullptr)))
        return DomFailure::Internal(InternalExceptionIndex::XsltProcessingFailed);
    }
    return EsExportedValue(document->GetEngineObject());
  }
  // XML and text results are read as XML; a text result is the text of one "result" element.
  WideString markup;
  if (method == XsltOutputMethod::Text) {
    // The text is escaped so that it stays text: the output "a<b" becomes
    // "<result>a&lt;b</result>" and not the start of a tag.
    markup = u"<result>" + XmlEscapeText(output) + u"</result>";
  } else {
    // An XML declaration is allowed only at the very start of a document, so it is stripped before
    // the output is wrapped. A document result is parsed unwrapped and may keep it.
    markup = fragment ? u"<fragment>" + WideString(WithoutDeclaration(output)) + u"</fragment>" : WideString(output);
  }
  DomXMLDocument* document = nullptr;
  Status parsed = LSParseDocument(environment, markup, environment.GetOriginUrl(), document);
  // A tree of text only, or with text beside its root, is no document in XML syntax: the new document takes what
  // the transformation made as it stands, and its first element, if any, is its document element.
  const bool loose_tree = !fragment && method == XsltOutputMethod::Xml && parsed != STATUS_NO_MEMORY && IsError(parsed);
  // Any parse error of an XML document result leads to a second try, except lack of memory, which
  // wrapping cannot cure. The output "a<b/>" fails alone, but parses as
  // "<fragment>a<b/></fragment>"; its children "a" and "b" then replace the wrapper. Output that
  // is malformed in itself fails again and is reported.
  if (loose_tree) {
    markup = u"<fragment>" + WideString(WithoutDeclaration(output)) + u"</fragment>";
    parsed = LSParseDocument(environment, markup, environment.GetOriginUrl(), document);
  }
  if (parsed == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  if (IsError(parsed) || !document) return DomFailure::Internal(InternalExceptionIndex::XsltProcessingFailed);
  if (loose_tree) {
    HtmlElement* wrapper = document->GetDocumentElement();
    DomNode* wrapper_node = nullptr;
    // The wrapper leaves the document before its children enter, so that it does not stand as the
    // document element beside them.
    if (!wrapper || IsError(document->NodeForElement(*wrapper, wrapper_node)) ||
        IsError(document->RemoveFromTree(*wrapper_node, nullptr)))
      return DomFailure::NoMemory();
    for (DomNode* child = nullptr; IsOk(wrapper_node->GetFirstChild(child)) && child;) {
      if (IsError(wrapper_node->RemoveFromTree(*child, nullptr)) ||
          IsError(document->InsertIntoTree(*child, nullptr, nullptr)))
        return DomFailure::Internal(InternalExceptionIndex::XsltProcessingFailed);
    }
  }
  if (!fragment) {
    return EsExportedValue(document->GetEngineObject());
  }
  // A fragment takes the children of the wrapping element.
  DomDocumentFragment* made = nullptr;
  if (IsError(DomDocumentFragment::Make(*owner, nullptr, made))) return DomFailure::NoMemory();
  HtmlElement* wrapper = document->GetDocumentElement();
  DomNode* wrapper_node = nullptr;
  if (wrapper && IsError(document->NodeForElement(*wrapper, wrapper_node))) return DomFailure::NoMemory();
  // For the text method the wrapper is the "result" element, so the fragment gets the bare text.
  // Without a wrapper node the fragment stays empty.
  for (DomNode* child = nullptr; wrapper_node && IsOk(wrapper_node->GetFirstChild(child)) && child;) {
    if (IsError(wrapper_node->RemoveFromTree(*child, nullptr)) ||
        IsError(made->InsertIntoTree(*child, nullptr, nullptr)))
      return DomFailure::Internal(InternalExceptionIndex::XsltProcessingFailed);
  }
  return EsExportedValue(made->GetEngineObject());
}

}  // namespace

DomResult<EsExportedValue> DomXSLTProcessor::transformToDocument(const DomCall& call, EsObject& source) {
  return Transform(call, source, nullptr);
}

DomResult<EsExportedValue> DomXSLTProcessor::transformToFragment(const DomCall& call, EsObject& source,
                                                                 EsObject& owner) {
  return Transform(call, source, &owner);
}

DomResult<EsExportedValue> DomXSLTProcessor::Transform(const DomCall& call, EsObject& source_object,
                                                       EsObject* owner_object) {
  const bool fragment = owner_object != nullptr;
  if (!stylesheet_) return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  DomObject* owner = fragment ? DomObject::FromEngineObject(owner_object) : nullptr;
  // The owner must be a Document, not just a node of one, because it is cast to DomDocument below
  // and the fragment is made in it.
  if (fragment &&
      (!owner || !owner->Is(DomKind::Node) || static_cast<DomNode*>(owner)->GetNodeType() != DomNodeType::Document))
    return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  DomObject* source_dom = DomObject::FromEngineObject(&source_object);
  if (!source_dom || !source_dom->Is(DomKind::Node))
    return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  DomNode& source = static_cast<DomNode&>(*source_dom);
  HtmlElement* element = ElementOf(source);
  if (!element) return DomExceptionCode::NotSupported;
  LogicalDocument* logical = environment_.GetLogicalDocument();
  if (!logical) return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);

  // The run is made only after the arguments have passed their checks, so a refused call leaves
  // nothing in the processor's list.
  Run* run =
      BindPlain(std::make_unique<Run>(*this, source, static_cast<DomDocument*>(owner), fragment), *GetDomRuntime());
  if (!run) return DomFailure::NoMemory();
  run->transformation = stylesheet_->CreateTransformation(*logical, *element, *this);
  if (!run->transformation) return DomFailure::NoMemory();
  // Parameters are read only here. Setting or removing one while the transformation waits affects
  // later transformations, not this one. Null and undefined values are not passed on at all.
  for (const Parameter& parameter : parameters_) {
    if (IsNullOrUndefined(parameter.value)) continue;
    const XmlExpandedName name{parameter.uri.value_or(u""), parameter.name};
    // A node goes as a node-set of itself; a document as its root.
    DomObject* object = DomObject::FromEngineObject(AsObject(parameter.value));
    DomNode* node = object && object->Is(DomKind::Node) ? static_cast<DomNode*>(object) : nullptr;
    HtmlElement* element = !node                                          ? nullptr
                           : node->GetNodeType() == DomNodeType::Document ? node->GetChildContainer()
                                                                          : node->GetTreeElement();
    // A node without a tree element, such as an attribute, or one that the transformation does not
    // take as a node-set, is passed as its text content instead.
    if (!element || !run->transformation->SetNodeParameter(name, *element))
      run->transformation->SetParameter(name, ParameterValue(parameter.value));
  }
  // The output method is left open, since the stylesheet or the output itself may decide it; Step
  // asks for the decision at the end.
  run->transformation->SetTextOutput(*run, XsltOutputMethod::Undecided);
  return Step(call, *run);
}

DomResult<EsExportedValue> DomXSLTProcessor::ResumeTransform(const DomCall& call, Run& run) {
  DomXSLTProcessor* self = run.processor_.get();
  if (!self) return DomFailure::Failed();
  // A reset during the wait drops both the stylesheet and the transformation, and Stop drops the
  // transformation alone. In either case there is nothing left to go on with.
  if (!self->stylesheet_ || !run.transformation)
    return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  return self->Step(call, run);
}

DomResult<EsExportedValue> DomXSLTProcessor::Step(const DomCall& call, Run& run) {
  using enum XsltTransformation::Step;
  XsltTransformation::Step step = run.transformation->Transform();
  while (step == More) step = run.transformation->Transform();
  // The run is its own restart object and keeps the transformation and the output so far, so the
  // resumed call continues where this one stopped.
  if (step == Waiting) return Wait(call, *run.GetEngineObject());
  // The method has to be read before the transformation is released. The release comes before the
  // result is built, and also after a failure, so an ended run holds no transformation.
  const XsltOutputMethod method = run.transformation->GetDecidedMethod();
  run.transformation.reset();
  if (step != Finished) return DomFailure::Internal(InternalExceptionIndex::XsltProcessingFailed);
  return MakeResult(*this, environment_, run.source_, run.owner_, run.fragment_, method, run.output_);
}

namespace {

// The three methods that can suspend name the function that continues them, whose parameter must
// match the object given to Wait. Both transform methods share one, because the run remembers
// whether a fragment was asked for and for which owner.
constexpr DomMethod kMethods[] = {
    DomBind<&DomXSLTProcessor::importStylesheet, "", "o", DomOrigin::Checked, &DomXSLTProcessor::ResumeImport>(
        "importStylesheet"),
    DomBind<&DomXSLTProcessor::getParameter, "Ss-", "Ss">("getParameter"),
    DomBind<&DomXSLTProcessor::setParameter, "Ss-", "Ss-">("setParameter"),
    DomBind<&DomXSLTProcessor::removeParameter, "Ss-", "">("removeParameter"),
    DomBind<&DomXSLTProcessor::clearParameters, "", "">("clearParameters"),
    DomBind<&DomXSLTProcessor::reset, "", "">("reset"),
    DomBind<&DomXSLTProcessor::transformToDocument, "", "o", DomOrigin::Checked, &DomXSLTProcessor::ResumeTransform>(
        "transformToDocument"),
    DomBind<&DomXSLTProcessor::transformToFragment, "", "oo", DomOrigin::Checked, &DomXSLTProcessor::ResumeTransform>(
        "transformToFragment"),
};

}  // namespace

DomPrototypeMethods DomXsltProcessorPrototypeMethods() { return {kMethods, {}}; }

}  // namespace torvi
