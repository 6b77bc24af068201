/*
 * Parses XML for scripts, from an address, a text or an HTTP request's stream, into a new document
 * or a place in an existing tree. StartParse picks source and target, StartLoad parses a given
 * text or starts a loader, and ParseText moves the result over whole or hands it to a tree builder
 * when a filter or a context is involved. BuildFinished and ReportError both pass through
 * Finished, which keeps the result until Collect or Cleanup takes it. A script that waits is
 * suspended and comes back through ResumeParse.
 */
#include "dom/ls/ls_parser.h"

#include <array>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/xml_logical_tree_walker.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/event_natives.h"
#include "dom/events/event_thread.h"
#include "dom/ls/dom_configuration.h"
#include "dom/ls/dom_http_request.h"
#include "dom/ls/ls_input.h"
#include "dom/ls/ls_objects.h"
#include "dom/nodes/dom_implementation.h"
#include "dom/nodes/node_values.h"
#include "dom/origin/security_manager.h"
#include "dom/threads/es_async_interface.h"
#include "dom/window/dom_window.h"
#include "foundation/numbers/double_conversion.h"
#include "script/heap/es_heap.h"
#include "url/url_api.h"

namespace torvi {
namespace {

// Null when the call has no calling context; callers must then manage without a thread to block.
EsThread* CurrentThread(const DomCall& call) { return call.Caller() ? call.Caller()->GetCurrentThread() : nullptr; }

bool IsKind(const DomNode& node, DomNodeType type) { return node.GetNodeType() == type; }

/// A global object that only carries constants.
class DomConstantsObject final : public DomObject {};

/// The constructor object, which scripts cannot call: parsers come from the DOM implementation.
class DomLSParserConstructor final : public DomObject {
 public:
  void Initialize(EsHostRuntime& runtime) override {
    if (EsObject* prototype = DomRuntime::From(&runtime)->GetPrototype(DomPrototype::LsParser))
      DomAddConstant(*this, "prototype", prototype, kEsConstant);
  }
};

}  // namespace

// Null covers both failures, so no parser is handed out without its configuration. Between Bind
// and the assignment config_ is null, and code that reads it, GCTrace included, tests it first.
DomLSParser* DomLSParser::Make(DomEnvironment& environment, bool asynchronous) {
  DomRuntime& runtime = environment.GetRuntime();
  DomLSParser* parser = Bind(std::unique_ptr<DomLSParser>(new DomLSParser(environment, asynchronous)), runtime,
                             runtime.GetPrototype(DomPrototype::LsParser), "LSParser");
  if (!parser) return nullptr;
  parser->config_ = DomDOMConfiguration::Make(runtime);
  return parser->config_ ? parser : nullptr;
}

// Builder and loader both hold this parser as their client, so they go first, while its other
// members still exist.
DomLSParser::~DomLSParser() {
  builder_.reset();
  loader_.reset();
}

void DomLSParser::InstallGlobals(DomObject& window) {
  auto constructor = std::make_unique<DomLSParserConstructor>();
  // The reference is taken before ownership moves to the window; the object itself does not move,
  // so constants can still be added. The two objects below are handled the same way.
  DomLSParserConstructor& parser = *constructor;
  DomAddObject(window, "LSParser", std::move(constructor), "LSParser", false, kEsHidden);
  DomAddIntegerConstant(parser, "ACTION_APPEND_AS_CHILDREN", static_cast<int>(LSParserAction::AppendAsChildren));
  DomAddIntegerConstant(parser, "ACTION_REPLACE_CHILDREN", static_cast<int>(LSParserAction::ReplaceChildren));
  DomAddIntegerConstant(parser, "ACTION_INSERT_BEFORE", static_cast<int>(LSParserAction::InsertBefore));
  DomAddIntegerConstant(parser, "ACTION_INSERT_AFTER", static_cast<int>(LSParserAction::InsertAfter));
  DomAddIntegerConstant(parser, "ACTION_REPLACE", static_cast<int>(LSParserAction::Replace));

  auto modes = std::make_unique<DomConstantsObject>();
  DomConstantsObject& implementation = *modes;
  DomAddObject(window, "DOMImplementationLS", std::move(modes), "DOMImplementationLS", false, kEsHidden);
  DomAddIntegerConstant(implementation, "MODE_SYNCHRONOUS", static_cast<int>(LSParserMode::Synchronous));
  DomAddIntegerConstant(implementation, "MODE_ASYNCHRONOUS", static_cast<int>(LSParserMode::Asynchronous));

  auto answers = std::make_unique<DomConstantsObject>();
  DomConstantsObject& filter = *answers;
  DomAddObject(window, "LSParserFilter", std::move(answers), "LSParserFilter", false, kEsHidden);
  DomAddIntegerConstant(filter, "FILTER_ACCEPT", static_cast<int>(LSFilterAnswer::Accept));
  DomAddIntegerConstant(filter, "FILTER_REJECT", static_cast<int>(LSFilterAnswer::Reject));
  DomAddIntegerConstant(filter, "FILTER_SKIP", static_cast<int>(LSFilterAnswer::Skip));
  DomAddIntegerConstant(filter, "FILTER_INTERRUPT", static_cast<int>(LSFilterAnswer::Interrupt));
}

// Made on first need; a second call keeps the existing target and its listeners.
Status DomLSParser::CreateEventTarget() {
  if (!event_target_) event_target_ = std::make_unique<DomEventTarget>(*this);
  return STATUS_OK;
}

// The parser refers to these script objects by bare pointers, which do not keep them alive. A new
// member that points to a script object must be marked here too, or it may be collected during a
// parse.
void DomLSParser::GCTrace(EsHeap& heap) {
  if (event_target_) event_target_->GCTrace(heap);
  if (builder_) builder_->GCTrace(heap);
  if (config_) heap.Mark(config_->GetEngineObject());
  heap.Mark(filter_.object);
  heap.Mark(input_);
  // The cast gives the list one element type, as result_document_ is of a derived class.
  for (DomNode* node : {static_cast<DomNode*>(result_document_), first_node_, context_, target_, reference_})
    if (node) heap.Mark(node->GetEngineObject());
}

// Properties.

EsGetResult DomLSParser::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // An asynchronous parse has no caller to collect it, so its finished state stays until the
  // parser is next used. Clearing it here makes `busy` read false after the end, since Finished
  // leaves busy_ set.
  if (finished_) Cleanup();
  switch (atom) {
    case DomAtom::Async: return FoundBool(value, async_);
    case DomAtom::Busy: return FoundBool(value, busy_);
    case DomAtom::DomConfig: return FoundObject(value, config_ ? config_->GetEngineObject() : nullptr);
    case DomAtom::Filter: return FoundObject(value, filter_.object);
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomLSParser::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (finished_) Cleanup();
  switch (atom) {
    case DomAtom::Async:
    case DomAtom::Busy:
    case DomAtom::DomConfig: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    // Allowed during a parse as well: ParseText reads the filter when the text is complete, so one
    // written while the load still runs takes effect.
    case DomAtom::Filter: return filter_.Put(*this, value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

// Parsing.

DomResult<EsExportedValue> DomLSParser::ResumeParse(const DomCall& call, DomLSParser& self) {
  // Aborted while the script waited.
  if (!self.busy_) return EsExportedValue(nullptr);
  // The call was restarted before the parse ended, so it blocks the current thread again and
  // records it as the one that Finished must release.
  if (!self.finished_) {
    if (EsThread* thread = CurrentThread(call)) {
      self.waiting_ = thread;
      if (self.builder_) self.builder_->SetWaitingThread(thread);
      thread->Block(EsThread::BlockType::ExternalOperation);
    }
    return DomFailure::Suspend(*self.GetEngineObject());
  }
  return self.Collect();
}

// The method table runs this ahead of the three parse methods, and LoadIntoDocument calls it
// directly. Finished leftovers are cleared first, so only a parse still under way counts as busy.
DomResult<void> DomLSParser::CheckIdle() {
  if (finished_) Cleanup();
  // A parser whose document has gone has nowhere to take its base address or to make its result from.
  if (busy_ || !DomEnvironment::DocumentPartsOf(*this)) return DomExceptionCode::InvalidState;
  return {};
}

DomResult<EsExportedValue> DomLSParser::parse(const DomCall& call, EsObject& input) {
  return StartParse(call, ParseKind::Parse, &input, {}, nullptr, 0);
}

DomResult<EsExportedValue> DomLSParser::parseURI(const DomCall& call, WideView uri) {
  return StartParse(call, ParseKind::ParseUri, nullptr, uri, nullptr, 0);
}

DomResult<EsExportedValue> DomLSParser::parseWithContext(const DomCall& call, EsObject& input, EsObject& context,
                                                         double action) {
  return StartParse(call, ParseKind::ParseWithContext, &input, {}, &context, action);
}

// The shared path of all parse calls. Its order matters: source, target, permission, removal of
// replaced nodes, and only then busy_ and the load. A refusal before the removal therefore leaves
// the context's tree unchanged.
DomResult<EsExportedValue> DomLSParser::StartParse(const DomCall& call, ParseKind kind, EsObject* input, WideView uri,
                                                   EsObject* context, double action) {
  // Cleanup does not reset these two, so each parse has to, or an earlier failure would be
  // reported for this one.
  error_ = false;
  error_handler_started_ = false;

  Source source;
  const Url& base = environment_.GetOriginUrl();
  if (kind == ParseKind::ParseUri) {
    system_id_ = WideString(uri);
  } else {
    DomResult<std::optional<Source>> chosen = SourceOfInput(*input);
    if (!chosen.ok()) return chosen.failure();
    // The request had no usable address: the call answers undefined and no parse begins.
    if (!chosen.value()) return EsExportedValue();
    source = std::move(*chosen.value());
  }
  if (source.url.IsEmpty() && !source.text) {
    source.url = UrlApi::GetRelativeUrl(base, system_id_);
    if (source.url.IsEmpty()) return DomFailure::Failed();
  }

  DOM_RETURN_IF_FAILED(kind == ParseKind::ParseWithContext ? TakeContext(call, *context, action)
                                                           : MakeResultDocument());
  // The address must be allowed before the context's tree loses anything.
  if (!AllowSource(source, base)) {
    Cleanup();
    return DomFailure::Failed();
  }
  if (kind == ParseKind::ParseWithContext && IsError(RemoveReplacedNodes(call))) {
    Cleanup();
    return DomFailure::NoMemory();
  }

  // Null marks a parse that nobody waits for, which StartLoad uses to put off parsing a text. A
  // parse with a context records its thread even when the parser is asynchronous.
  waiting_ = (async_ && kind != ParseKind::ParseWithContext) ? nullptr : CurrentThread(call);
  // Set before StartLoad, because a given text can be parsed to its end inside that call, and
  // Finished must then find the state complete.
  busy_ = true;
  UpdateKeepAlive();
  if (const Status status = StartLoad(std::move(source)); IsError(status)) {
    finished_ = true;
    error_ = true;
    if (status == STATUS_NO_MEMORY) {
      Cleanup();
      return DomFailure::NoMemory();
    }
  }
  return Answer(call);
}

DomResult<void> DomLSParser::TakeContext(const DomCall& call, EsObject& context_object, double action_number) {
  DomObject* context = DomObject::FromEngineObject(&context_object);
  if (!context || !context->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  // The context's tree must be the caller's to change, before anything in it changes.
  if (!DomObject::CheckRuntimeAccess(*context, call.Caller())) return DomFailure::Failed();
  // Another number leaves the action as it was.
  const int action = SaturateCast<int>(action_number);
  // The action belongs to the parser and survives Cleanup, so a number out of range repeats the
  // action last chosen on this parser.
  if (action >= static_cast<int>(LSParserAction::AppendAsChildren) &&
      action <= static_cast<int>(LSParserAction::Replace))
    action_ = static_cast<LSParserAction>(action);
  if (auto code = AimAtContext(static_cast<DomNode&>(*context))) return *code;
  return {};
}

// Aims the parse at an empty new document: no reference node, and no context, which is how the
// later steps tell this case from parseWithContext.
DomResult<void> DomLSParser::MakeResultDocument() {
  if (IsError(environment_.EnsureDocument())) return DomFailure::Failed();
  DomDocument* shown = environment_.GetDocument();
  DomXMLDocument* document = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(
      DomXMLDocument::Make(environment_.GetRuntime(), shown ? shown->GetImplementation() : nullptr, true, document)));
  result_document_ = document;
  target_ = document;
  reference_ = nullptr;
  context_ = nullptr;
  return {};
}

// A text needs no permission, since nothing is loaded for it.
bool DomLSParser::AllowSource(Source& source, const Url& base) const {
  if (source.text || source.url.IsEmpty()) return true;
  if (CheckSecurity(SecurityCheck::Load, {.url = base, .environment = &environment_},
                    SecurityCheckContext::FromUrl(source.url)))
    return true;
  // One file asking for another that it may not load is not refused outright: the address stays,
  // but an empty text takes the place of the load, so StartLoad parses that and never reads the
  // file.
  if (source.url.GetScheme() != SchemeType::File || base.GetScheme() != SchemeType::File) return false;
  source = Source{.url = source.url, .text = WideString()};
  return true;
}

// Tries byte stream, string data and system id in that order; the first usable one wins, and an
// input with none is NotSupported. An empty optional is not an error but means that there is
// nothing to parse.
DomResult<std::optional<DomLSParser::Source>> DomLSParser::SourceOfInput(EsObject& input) {
  input_ = &input;
  PutPrivate(DomPrivateSlot::Input, EsExportedValue(&input));
  Source source;
  if (EsObject* stream = DomLSInput::GetByteStream(input)) {
    DomObject* object = DomObject::FromEngineObject(stream);
    // Only the stream of an HTTP request is accepted, and it serves for its address: the parser
    // loads that URL itself and does not read from the stream object.
    if (!object || !object->IsA(DomHTTPInputStream::kKind)) return DomExceptionCode::NotSupported;
    const Status prepared = static_cast<DomHTTPInputStream*>(object)->request().PrepareUrl(
        source.url, DomHTTPRequest::BaseUrlOf(environment_));
    // A request whose address makes no URL parses nothing.
    DOM_RETURN_IF_FAILED(DomOnlyMemory(prepared, DomPassOver::NothingToDo));
    if (IsError(prepared)) return std::optional<Source>();
    return std::optional<Source>(std::move(source));
  }
  if (std::optional<WideString> text = DomLSInput::GetStringData(input)) {
    source.text = std::move(*text);
    return std::optional<Source>(std::move(source));
  }
  if (std::optional<WideString> id = DomLSInput::GetSystemId(input)) {
    // source.url stays empty on purpose, which tells StartParse to resolve the id.
    system_id_ = std::move(*id);
    return std::optional<Source>(std::move(source));
  }
  return DomExceptionCode::NotSupported;
}

// Turns the action into a parent and the node to insert before. With children A, B, C of P and
// context B, InsertBefore gives P and B, while InsertAfter and Replace give P and C. If B were
// last, the reference would be null.
std::optional<DomExceptionCode> DomLSParser::AimAtContext(DomNode& context) {
  context_ = &context;
  insert_mode_ = true;
  DomNode* parent = nullptr;
  DomNode* next = nullptr;
  if (IsError(context.GetParentNode(parent)) || IsError(context.GetNextSibling(next)))
    return DomExceptionCode::HierarchyRequest;
  switch (action_) {
    case LSParserAction::AppendAsChildren:
    case LSParserAction::ReplaceChildren:
      target_ = &context;
      reference_ = nullptr;
      break;
    case LSParserAction::InsertBefore:
      target_ = parent;
      reference_ = &context;
      break;
    case LSParserAction::InsertAfter:
    case LSParserAction::Replace:
      target_ = parent;
      reference_ = next;
      break;
  }
  // A context without a parent leaves no target for the sibling actions and is refused. A document
  // is accepted only for ReplaceChildren, so inserting beside its root element fails too.
  const bool allowed =
      target_ && (IsKind(*target_, DomNodeType::Element) || IsKind(*target_, DomNodeType::DocumentFragment) ||
                  (IsKind(*target_, DomNodeType::Document) && action_ == LSParserAction::ReplaceChildren));
  // The parser never became busy, so the aim is taken back here rather than left for a later parse
  // to find.
  if (!allowed) {
    target_ = reference_ = context_ = nullptr;
    insert_mode_ = false;
    return DomExceptionCode::HierarchyRequest;
  }
  // Replacing all of a document means parsing a whole document, so ParseText must not treat the
  // text as a fragment.
  if (IsKind(*target_, DomNodeType::Document)) insert_mode_ = false;
  return std::nullopt;
}

// For Replace only the context goes; reference_, its former next sibling, stays in the tree and
// marks the gap.
Status DomLSParser::RemoveReplacedNodes(const DomCall& call) {
  if (action_ == LSParserAction::Replace) return target_->RemoveFromTree(*context_, call.Caller());
  if (action_ != LSParserAction::ReplaceChildren) return STATUS_OK;
  // The first child is fetched anew each round because every removal changes the list. An error
  // ends the loop, and children already removed stay out.
  for (;;) {
    DomNode* child = nullptr;
    RETURN_IF_ERROR(context_->GetFirstChild(child));
    if (!child) return STATUS_OK;
    RETURN_IF_ERROR(context_->RemoveFromTree(*child, call.Caller()));
  }
}

// A failed parse or a refused load still returns STATUS_OK: such failures go through ReportError
// into error_ and finished_, which Answer reads afterwards.
Status DomLSParser::StartLoad(Source source) {
  url_ = source.url;
  if (source.text) {
    // A call that answers at once leaves the parse to run after it, so that the parser is busy meanwhile.
    if (async_ && !waiting_) {
      deferred_text_ = std::move(source.text);
      deferred_parse_.Start(0);
      return STATUS_OK;
    }
    // A text without an address of its own takes the document's address as its base.
    ParseText(*source.text, url_.IsEmpty() ? environment_.GetOriginUrl() : url_);
    return STATUS_OK;
  }
  loader_ = std::make_unique<LSLoader>(static_cast<LSLoaderClient&>(*this), environment_);
  loaded_text_.clear();
  if (IsError(loader_->Start(url_, environment_.GetOriginUrl()))) {
    loader_.reset();
    ReportError(0, 0);
  }
  return STATUS_OK;
}

// Nothing is parsed until the load has ended; the pieces only gather here.
void DomLSParser::OnResponseText(const Url&, WideView text) { loaded_text_.append(text); }

void DomLSParser::OnLoadEnded(const Url& url, LoadEnd end) {
  const int code = url.HttpResponseCode();
  // An error page that arrived in full, such as one with status 404, is a failure and is not
  // parsed.
  if (end != LoadEnd::Completed || (code >= 400)) {
    // The swap gives the memory back at once, where clear() could keep the buffer.
    WideString().swap(loaded_text_);
    ReportError(0, 0);
    return;
  }
  if (result_document_) result_document_->SetUrl(url);
  // Moved into a local because ParseText only views its text, and a Cleanup during the parse would
  // clear the member under that view.
  const WideString text = std::move(loaded_text_);
  loaded_text_.clear();
  ParseText(text, url);
}

void DomLSParser::ParseText(WideView text, const Url& url) {
  LogicalDocument* logical = environment_.GetLogicalDocument();
  DomDocument* owner = TargetDocument();
  // The document or the target may have gone while the load ran.
  if (!logical || !owner || !target_) return ReportError(0, 0);

  // Inside a tree, the text is a fragment in which the context's namespace prefixes hold.
  XmlNamespaceChain namespaces;
  const bool fragment = insert_mode_;
  if (fragment && target_->GetTreeElement())
    IgnoreStatus(XmlNamespaceDeclarationsOfElement(namespaces, *target_->GetTreeElement()));
  LSParsedText parsed = LSParseText(*logical, text, url, fragment, namespaces);
  if (parsed.failed) return ReportError(parsed.error_line, parsed.error_column);

  // With a fresh document and no filter there is nothing to ask about single nodes, so the whole
  // tree is moved over at once and no builder is needed.
  if (result_document_ && !filter_.object) {
    if (IsError(LSMoveIntoDocument(parsed, *result_document_))) return ReportError(0, 0);
    return BuildFinished(nullptr);
  }
  // A new document, or one whose children the parse replaces, takes the text's declaration and DOCTYPE.
  if (DomDocument* whole = result_document_                          ? result_document_
                           : IsKind(*target_, DomNodeType::Document) ? static_cast<DomDocument*>(target_)
                                                                     : nullptr) {
    IgnoreStatus(whole->SetXmlDocumentInfo(parsed.info));
    if (!url_.IsEmpty()) whole->SetUrl(url);
  }
  builder_ = std::make_unique<LSTreeBuilder>(static_cast<LSTreeBuilderClient&>(*this), environment_, *owner,
                                             filter_.object, filter_.what_to_show);
  builder_->SetWaitingThread(waiting_.get());
  // If the builder has already ended the parse, a second report would call the error handler
  // twice.
  if (IsError(builder_->Start(std::move(parsed), *target_, reference_)) && !finished_) ReportError(0, 0);
}

// The new document comes first, then a target that is itself a document, then the target's owner.
DomDocument* DomLSParser::TargetDocument() const {
  if (result_document_) return result_document_;
  if (!target_) return nullptr;
  if (IsKind(*target_, DomNodeType::Document)) return static_cast<DomDocument*>(target_);
  return target_->GetOwnerDocument();
}

// `first` is the answer of a parse with a context and null for a whole document. Three endings
// follow: an asynchronous document load fires a load event at the document, any other parse with a
// context or a synchronous one fires nothing, and an asynchronous parse fires the parser's own
// load event.
void DomLSParser::BuildFinished(DomNode* first) {
  first_node_ = first;
  if (result_document_) result_document_->DoctypeChanged();
  // Comes before the events, so that a listener finds the parser finished and CheckIdle lets it
  // start another parse.
  Finished();
  if (async_ && load_event_ && context_) {
    // A document's own load tells the document.
    if (DomEvent* event = DomEvent::Make<DomEvent>(environment_.GetRuntime(), DomPrototype::Event, "Event")) {
      event->InitType(DomEventType::Load, context_);
      if (!context_->GetEventTarget()) IgnoreStatus(context_->CreateEventTarget());
      IgnoreStatus(SendEvent(environment_, *event, nullptr));
    }
  }
  if (!async_ || context_) return;
  // An asynchronous parse tells its listeners of the document it made.
  if (DomLSLoadEvent* event =
          DomLSLoadEvent::Make(*this, result_document_ ? result_document_->GetEngineObject() : nullptr, input_)) {
    if (!event_target_) IgnoreStatus(CreateEventTarget());
    IgnoreStatus(SendEvent(environment_, *event, nullptr));
  }
}

// Ends the work but keeps busy_, the nodes and error_, since Collect still needs them. It is
// UpdateKeepAlive that treats a finished parser as idle.
void DomLSParser::Finished() {
  finished_ = true;
  loader_.reset();
  ReleaseWaiter();
  UpdateKeepAlive();
}

void DomLSParser::ReportError(int line, int column) {
  error_ = true;
  // Read before Finished clears it, as the handler's call below is given this thread.
  EsThread* waiting = waiting_.get();
  Finished();
  const std::optional<EsExportedValue> handler_value = config_ ? config_->GetValue("error-handler") : std::nullopt;
  EsObject* handler = handler_value ? AsObject(*handler_value) : nullptr;
  // Without a handler the failure is still kept in error_, and a waiting call throws it through
  // Collect.
  if (!handler) return;
  DomRuntime& runtime = environment_.GetRuntime();
  EsObject* locator = nullptr;
  EsObject* error = nullptr;
  if (IsError(DomDOMLocator::Make(locator, runtime, line, column, 0, 0, nullptr, system_id_))) return;
  if (IsError(DomDOMError::Make(error, runtime, DomErrorSeverity::FatalError, u"Parsing failed.", u"parse-error",
                                nullptr, nullptr, locator)))
    return;
  const std::array<EsExportedValue, 1> arguments{EsExportedValue(error)};
  EsAsyncInterface& scripts = environment_.GetAsyncInterface();
  // A function is called directly with the window as its object; any other object must offer a
  // handleError method.
  const Status started =
      handler->GetClassName() == "Function"
          ? scripts.CallFunction(*handler, environment_.GetWindow().GetEngineObject(), arguments, nullptr, waiting)
          : scripts.CallMethod(*handler, u"handleError", arguments, nullptr, waiting);
  // Tells Answer that a handler is pending, so that the call is suspended and throws only when it
  // is restarted.
  error_handler_started_ = IsOk(started);
}

void DomLSParser::ReleaseWaiter() {
  EsThread* thread = waiting_.get();
  waiting_ = nullptr;
  // The thread may never have been blocked, as when a text was parsed within the call itself, so
  // only this parser's kind of block is lifted.
  if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
    IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
}

// Decides what the starting call returns. An asynchronous parse or parseURI answers null at once;
// a synchronous parse of a string is already finished here and returns its document; a synchronous
// load blocks the thread and suspends.
DomResult<EsExportedValue> DomLSParser::Answer(const DomCall& call) {
  EsThread* thread = CurrentThread(call);
  // parseWithContext waits even on an asynchronous parser, except when the parse serves a
  // document's own load.
  const bool waits = !async_ || (context_ && !load_event_);
  if (!waits) return EsExportedValue(nullptr);
  if (finished_ && !error_handler_started_) return Collect();
  if (!thread) {
    // Without a script thread to hold there is no waiting: what is done so far is the answer.
    return finished_ ? Collect() : EsExportedValue(nullptr);
  }
  if (!finished_) {
    waiting_ = thread;
    if (builder_) builder_->SetWaitingThread(thread);
    thread->Block(EsThread::BlockType::ExternalOperation);
  }
  // The error handler, or the load and the filter, run before the call gives its answer.
  return DomFailure::Suspend(*GetEngineObject());
}

// Takes result and error flag out before Cleanup wipes the nodes. A failure throws an LSException
// even if some nodes were already built.
DomResult<EsExportedValue> DomLSParser::Collect() {
  const bool failed = error_;
  DomNode* answer = result_document_ ? result_document_ : first_node_;
  const EsExportedValue result = answer ? EsExportedValue(answer->GetEngineObject()) : EsExportedValue(nullptr);
  Cleanup();
  if (failed) return DomLSException::Failure(*this, LsExceptionCode::Parse);
  return result;
}

// Runs a document's load as a parse by a new parser that replaces all the document's children,
// with an input made from `url`.
DomResult<EsExportedValue> DomLSParser::LoadIntoDocument(DomXMLDocument& document, const DomCall& call, WideView url) {
  DomEnvironment* environment = document.GetEnvironment();
  DomRuntime* runtime = document.GetDomRuntime();
  if (!environment || !runtime) return DomFailure::Failed();
  DomLSParser* parser = Make(*environment, document.async());
  EsObject* input = nullptr;
  if (!parser || IsError(DomLSInput::Make(input, *runtime, std::nullopt, url))) return DomFailure::NoMemory();
  // Must be set before the parse starts, since Answer and BuildFinished both consult it.
  parser->load_event_ = true;
  // The parse is the new parser's own call, whose restart goes to it.
  const EsHostCall parse_call{call.EngineCaller(), *parser->GetEngineObject(), {}, nullptr};
  const DomCall forwarded(parser, parse_call);
  DOM_RETURN_IF_FAILED(parser->CheckIdle());
  DomResult<EsExportedValue> answer =
      parser->StartParse(forwarded, ParseKind::ParseWithContext, input, {}, document.GetEngineObject(),
                         static_cast<double>(LSParserAction::ReplaceChildren));
  // An asynchronous load answers at once; the script hears of the end through the document's load event.
  if (answer.ok() && parser->async_) return EsExportedValue();
  return answer;
}

// Drops whatever the parse had made. The waiter is released before Cleanup; once its call
// restarts, ResumeParse sees busy_ false and answers null.
DomResult<void> DomLSParser::abort() {
  finished_ = true;
  ReleaseWaiter();
  Cleanup();
  return {};
}

void DomLSParser::ParseDeferredText() {
  if (!deferred_text_ || finished_) return;
  // Taken out of the member first, so that a Cleanup during the parse cannot clear the text being
  // read.
  const WideString text = std::move(*std::exchange(deferred_text_, std::nullopt));
  ParseText(text, url_.IsEmpty() ? environment_.GetOriginUrl() : url_);
}

// Returns the parser to idle from any state. Filter, configuration, action and listeners stay for
// the next parse, and error_ stays until StartParse resets it.
void DomLSParser::Cleanup() {
  deferred_parse_.Stop();
  deferred_text_.reset();
  loader_.reset();
  builder_.reset();
  busy_ = false;
  finished_ = false;
  insert_mode_ = false;
  result_document_ = nullptr;
  first_node_ = nullptr;
  context_ = nullptr;
  target_ = nullptr;
  reference_ = nullptr;
  input_ = nullptr;
  system_id_.clear();
  loaded_text_.clear();
  UpdateKeepAlive();
}

// Keeps the parser registered with the window while it works, as a script may hold no reference to
// it during an asynchronous parse. It acts only on a change, so repeated calls are harmless; if
// registering fails, the slot stays empty and the next call tries again.
void DomLSParser::UpdateKeepAlive() {
  const bool busy = busy_ && !finished_;
  DomObject& window = environment_.GetWindow();
  if (!window.Is(DomKind::Window)) return;
  auto& dom_window = static_cast<DomWindow&>(window);
  if (busy && !keep_alive_slot_) {
    int slot = 0;
    if (IsOk(dom_window.KeepAlive(*GetEngineObject(), slot))) keep_alive_slot_ = slot;
  } else if (!busy && keep_alive_slot_) {
    // Emptied in the same step, so that a slot is not released twice.
    dom_window.ReleaseKeepAlive(*std::exchange(keep_alive_slot_, std::nullopt));
  }
}

// Parses a text straight into a new document, without a parser object, events or a filter.
// `document` is set before the parse, so it is non-null even when bad text makes the status an
// error; callers must go by the status.
Status LSParseDocument(DomEnvironment& environment, WideView text, const Url& url, DomXMLDocument*& document) {
  document = nullptr;
  if (IsError(environment.EnsureDocument())) return STATUS_ERROR;
  DomDocument* shown = environment.GetDocument();
  RETURN_IF_ERROR(
      DomXMLDocument::Make(environment.GetRuntime(), shown ? shown->GetImplementation() : nullptr, true, document));
  document->SetUrl(url);
  LogicalDocument* logical = environment.GetLogicalDocument();
  if (!logical) return STATUS_ERROR;
  LSParsedText parsed = LSParseText(*logical, text, url, false, {});
  if (parsed.failed) return STATUS_ERROR;
  return LSMoveIntoDocument(parsed, *document);
}

namespace {

// In the order in which scripts have always found them.
constexpr DomMethod kMethods[] = {
    DomBind<&DomLSParser::abort, "", "">("abort"),
    kDomEventTargetMethods[0],
    DomBind<&DomLSParser::parse, "", "o", DomOrigin::Checked, &DomLSParser::ResumeParse, nullptr, DomCheckRule{},
            &DomLSParser::CheckIdle>("parse"),
    DomBind<&DomLSParser::parseURI, "s-", "s", DomOrigin::Checked, &DomLSParser::ResumeParse, nullptr, DomCheckRule{},
            &DomLSParser::CheckIdle>("parseURI"),
    DomBind<&DomLSParser::parseWithContext, "--n-", "oon", DomOrigin::Checked, &DomLSParser::ResumeParse, nullptr,
            DomCheckRule{}, &DomLSParser::CheckIdle>("parseWithContext"),
    kDomEventTargetMethods[1],
    kDomEventTargetMethods[2],
};
// Suspending names the new parser, so ResumeParse receives that parser and not the document on
// which load was called.
constexpr DomMethod kXmlDocumentMethods[] = {
    DomBind<&DomLSParser::LoadIntoDocument, "s-", "s", DomOrigin::Checked, &DomLSParser::ResumeParse>("load")};

}  // namespace

DomPrototypeMethods DomXmlDocumentPrototypeMethods() { return {.methods = kXmlDocumentMethods}; }

DomPrototypeMethods DomLSParserPrototypeMethods() { return {.methods = kMethods}; }

}  // namespace torvi
