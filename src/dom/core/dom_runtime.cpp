/*
 * Builds the script side of a DOM runtime, makes its prototypes on first use and ties its lifetime
 * to the garbage collector. Create runs InitRuntime, which makes the global object and a protected
 * reaper; until that has succeeded, ready_ is false and the prototype getters and compile calls do
 * no work. The reaper holds the global and the prototypes in private slots, and Register makes a
 * host object hold the reaper, so the runtime lasts while such an object can be reached. Close and
 * MarkClosed remove the reaper's protection, after which a collection may free the reaper and with
 * it the runtime.
 */
#include "dom/core/dom_runtime.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/environment/script_engine_module.h"
#include "dom/threads/script_scheduler.h"
#include "script/bytecode/es_instruction.h"
#include "script/es_engine.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {

/// Holds the global object and the prototypes of a runtime, and is held by every host object bound to it; when
/// the collector frees it, nothing of the runtime can be reached any more, and the runtime goes with it.
class DomRuntimeReaper final : public EsHostObject {
 public:
  explicit DomRuntimeReaper(DomRuntime& runtime) : runtime_(&runtime) {}
  /// The runtime goes once the collector has freed the rest of what it frees with the reaper, whose destructors
  /// may still ask their runtime.
  ~DomRuntimeReaper() override {
    // Null after Release: the runtime is then being deleted by someone else, or was never handed
    // over.
    if (!runtime_) return;
    // Cleared before the deletion is queued, because the runtime's destructor calls Release on a
    // reaper it still knows, and this one will be gone by then.
    runtime_->reaper_ = nullptr;
    // The pointer is captured by value, since the callback runs after this object has ended.
    EsHeap::Get().RunWhenSwept([runtime = runtime_] { delete runtime; });
  }

  /// For a runtime whose creation failed, which its maker deletes itself.
  void Release() { runtime_ = nullptr; }
  /// Takes the runtime over once the reaper is bound to its engine object.
  void Adopt(DomRuntime& runtime) { runtime_ = &runtime; }

 private:
  // The reaper deletes this runtime when it is collected; null disarms it.
  DomRuntime* runtime_;
};

namespace {

// Runtimes counted from the start of InitRuntime until their destructor, including those whose
// creation fails.
size_t g_live_runtimes = 0;

/// The global object's host when a runtime has no window: it answers nothing, and links the global to the reaper.
class DomPlainGlobal final : public DomObject {};

/// Scripts read an exception's class from its "name", as they do for the engine's own errors.
Status NameExceptionPrototype(EsObject& prototype, std::string_view class_name) {
  // Widens char by char, so the class name must be plain ASCII.
  return prototype.PutName(u"name", WideString(class_name.begin(), class_name.end()), kEsHidden);
}

// Negative, so that neither value can be mistaken for a prototype number, which also serves as an
// array index.
constexpr int kObjectPrototype = -1;
constexpr int kErrorPrototype = -2;

/// The parent of each prototype: another prototype's number, or one of the two above.
constexpr std::array<int8_t, kDomPrototypeCount> kPrototypeParents = [] {
  // Entries are int8_t, so a prototype can be a parent only while its number is at most 127.
  std::array<int8_t, kDomPrototypeCount> parents{};
  // Whatever is not set below derives from Object.prototype. The table must stay free of cycles,
  // because GetPrototype recurses along it: a first request for CdataSection makes Node,
  // CharacterData and Text before CdataSection itself.
  parents.fill(kObjectPrototype);
  using enum DomPrototype;
  const auto set = [&parents](DomPrototype child, int parent) { parents[static_cast<size_t>(child)] = parent; };
  const auto of = [](DomPrototype prototype) { return static_cast<int>(prototype); };
  for (DomPrototype child : {Document, DocumentFragment, CharacterData, Attr, Element, DocumentType, Notation, Entity,
                             EntityReference, ProcessingInstruction, XPathNamespace})
    set(child, of(Node));
  set(Text, of(CharacterData));
  set(Comment, of(CharacterData));
  set(CdataSection, of(Text));
  set(XmlDocument, of(Document));
  set(DomException, kErrorPrototype);
  set(RangeException, kErrorPrototype);
  // MouseEvent is left out because it hangs below UiEvent, and so reaches Event in two steps.
  for (DomPrototype child : {UiEvent, MutationEvent, RepetitionEvent, CrossDocumentMessageEvent, TimeEvent})
    set(child, of(Event));
  set(MouseEvent, of(UiEvent));
  set(HtmlOptionsCollection, of(HtmlCollection));
  set(HtmlDocument, of(Document));
  set(HtmlElement, of(Element));
  set(SvgDocument, of(Document));
  set(SvgElement, of(Element));
  return parents;
}();

// The position in this list is the index into script_counts_, which GetScriptCount reads by
// DomScriptSource number, so the order must match that enumeration.
constexpr std::array<std::string_view, 3> kNumberedDescriptions = {"inline", "linked", "generated"};

}  // namespace

// Takes over the global and, on success only, the environment. The runtime handed out belongs to
// its reaper: the caller ends it through Close or MarkClosed and does not delete it.
Status DomRuntime::Create(DomEnvironment* environment, std::unique_ptr<DomObject> global,
                          std::string_view global_class_name, DomRuntime*& runtime) {
  runtime = nullptr;
  // A global and its class name come together or not at all. A global with an empty name compares
  // true with true and is refused, as is a name without a global, false with false.
  if (static_cast<bool>(global) == global_class_name.empty()) return STATUS_ERROR;
  if (EsEngineManager* manager = EsEngineManager::TryGet())
    RETURN_IF_ERROR(manager->EnsureEngineStarted());
  else if (!EsEngine::TryGet())
    RETURN_IF_ERROR(EsEngine::Startup());
  std::unique_ptr<DomRuntime> made(new DomRuntime);
  RETURN_IF_ERROR(made->InitRuntime(std::move(global), global_class_name.empty() ? "Global" : global_class_name));
  // Set only after initialization succeeded: the destructor deletes environment_, and a failed
  // creation must leave the caller's environment alone.
  made->environment_ = environment;
  runtime = made.release();
  return STATUS_OK;
}

// The steps run inside a trap frame, so that an allocation failure raised halfway comes back as a
// status and the half-built runtime can be taken apart below.
Status DomRuntime::InitRuntime(std::unique_ptr<DomObject> global, std::string_view global_class_name) {
  // Before the first return, because the destructor counts down even for a runtime that failed
  // here.
  ++g_live_runtimes;
  EsRuntime::Handle engine = EsRuntime::Create(global_class_name);
  if (!engine) return STATUS_NO_MEMORY;
  // The handle lasts only for this function; afterwards the global stays alive through the
  // GlobalObject slot of the protected reaper.
  engine_runtime_ = engine.get();
  if (!global) global = std::make_unique<DomPlainGlobal>();
  // Taken now, since the pointer is moved away before Register needs the object.
  DomObject& global_host = *global;
  const Status status = TrapFrame::Run([&] {
    // Not armed until it is bound: a reaper that the engine drops when it cannot bind it must not take this
    // runtime with it.
    auto reaper = std::make_unique<DomRuntimeReaper>(*this);
    reaper->Release();
    DomRuntimeReaper& bound = *reaper;
    EsObject& object = engine_runtime_->CreateHostObject(
        std::move(reaper), *this, engine_runtime_->GetPrototype(EsStandardClass::Object), "reaper");
    bound.Adopt(*this);
    reaper_ = &bound;
    // Makes the reaper a root of the collector. Exactly one Unprotect answers it, in MarkClosed or
    // in the failure path below.
    EsHeap::Get().Protect(object);
    reaper_->PutPrivate(static_cast<int>(DomPrivateSlot::GlobalObject), engine_runtime_);
    engine_runtime_->SetHostObject(std::move(global), *this);
    // Has to follow SetHostObject: Register does nothing for an object that has no engine object
    // yet.
    RaiseIfError(Register(global_host));
  });
  if (IsError(status)) {
    // The maker deletes the runtime; the collector frees what was made of it.
    if (reaper_) {
      // Otherwise the collector would delete, through the reaper, a runtime that Create has
      // already deleted.
      reaper_->Release();
      EsHeap::Get().Unprotect(*reaper_->GetEngineObject());
      reaper_ = nullptr;
    }
    engine_runtime_ = nullptr;
    closed_ = true;
    return status == STATUS_NO_MEMORY ? status : STATUS_ERROR;
  }
  // Last, because this opens the prototype getters and the compile calls.
  ready_ = true;
  return STATUS_OK;
}

// Reached from the reaper's sweep callback, with reaper_ already null, or from Create when
// initialization failed. The environment is deleted along with the runtime unless Close detached
// it before.
DomRuntime::~DomRuntime() {
  --g_live_runtimes;
  if (reaper_) reaper_->Release();
  delete environment_;
}

size_t DomRuntime::LiveCount() { return g_live_runtimes; }

// Hands global variables with watched names to the window once a program's variables are declared,
// so that a script's variable of such a name acts as a write to the window's property.
Status DomRuntime::EngineNotify(int kind) {
  if (kind != static_cast<int>(EsCheckpoint::VariablesDeclared) || !ready_) return STATUS_OK;
  // The window is the global object's host.
  DomObject* window = DomObject::FromEngineObject(engine_runtime_);
  // A runtime without a window has a DomPlainGlobal here; it watches no names, so the loop does
  // nothing.
  if (!window) return STATUS_OK;
  EsObject& global = *engine_runtime_;
  for (const WideView name : window->GetWatchedGlobalNames()) {
    std::optional<EsExportedValue> value = global.GetName(name);
    // A name that is absent or holds no value yet gives the window nothing to take over.
    if (!value || std::holds_alternative<std::monostate>(*value)) continue;
    // The runtime itself is named as the caller, so the write counts as one from the object's own
    // runtime.
    const EsHostAccess access{*this, global};
    if (window->PutName(name, *value, access) == EsPutResult::NoMemory) return STATUS_NO_MEMORY;
    // Only after the window has been offered the value, as this drops the global's own variable.
    RETURN_IF_ERROR(TrapFrame::Run([&] { global.RemoveOwnName(name); }));
  }
  return STATUS_OK;
}

// May be called again: the closed_ test keeps the protection from being removed twice, and a
// repeated call only schedules another collection.
void DomRuntime::MarkClosed() {
  if (engine_runtime_ && !closed_) {
    IgnoreStatus(engine_runtime_->PutName(u"closed", true));
    // From here on the runtime lives only as long as something reachable still leads to the
    // reaper.
    EsHeap::Get().Unprotect(*reaper_->GetEngineObject());
  }
  closed_ = true;
  // Not at once: the collection may free this runtime and its environment, which is closing it right now.
  if (EsEngineManager* manager = EsEngineManager::TryGet()) manager->ScheduleCollection(0);
}

// Detaches the environment, which therefore outlives the runtime; MarkClosed alone leaves it to be
// deleted with the runtime.
void DomRuntime::Close() {
  // First: the collection that MarkClosed may run can free this runtime, which would delete the environment too.
  environment_ = nullptr;
  MarkClosed();
}

// Accepts a null parent, so callers can pass on the result of a failed parent request untested.
// The slot is filled only at the end, so a failure leaves it empty and the next request tries
// again.
EsObject* DomRuntime::MakePrototype(DomObject*& slot, std::unique_ptr<DomObject> made, EsObject* parent) {
  if (!parent) return nullptr;
  DomObject* prototype = DomObject::Bind(std::move(made), *this, parent, "Object");
  // The slot is a plain pointer that the collector does not see; without the reaper's hold the
  // prototype could be freed while the slot still points to it.
  if (!prototype || IsError(KeepAlive(*prototype))) return nullptr;
  slot = prototype;
  return prototype->GetEngineObject();
}

// Makes the prototype on first request, its missing ancestors first, and answers from the cache
// later. Null means that the runtime is not ready or that making it failed.
EsObject* DomRuntime::GetPrototype(DomPrototype number) {
  const auto index = static_cast<size_t>(number);
  if (prototypes_[index]) return prototypes_[index]->GetEngineObject();
  if (!ready_) return nullptr;
  const int parent_number = kPrototypeParents[index];
  EsObject* parent = parent_number == kObjectPrototype  ? engine_runtime_->GetPrototype(EsStandardClass::Object)
                     : parent_number == kErrorPrototype ? engine_runtime_->GetPrototype(EsStandardClass::Error)
                                                        : GetPrototype(static_cast<DomPrototype>(parent_number));
  auto made = std::make_unique<DomPrototypeObject>(DomGetPrototypeMethods(number));
  // Keeps access to the object after ownership has moved into MakePrototype.
  DomObject& prototype = *made;
  EsObject* object = MakePrototype(prototypes_[index], std::move(made), parent);
  if (!object) return nullptr;
  // After binding, since constants are stored as properties of the engine object.
  Status status = TrapFrame::Run([&] { DomAddPrototypeConstants(number, prototype); });
  if (number == DomPrototype::DomException && status != STATUS_NO_MEMORY)
    status = NameExceptionPrototype(*object, "DOMException");
  if (number == DomPrototype::RangeException && status != STATUS_NO_MEMORY)
    status = NameExceptionPrototype(*object, "RangeException");
  // Only lack of memory undoes the prototype; after another failure it stays in use with what it
  // has. Emptying the slot makes the next request start afresh, while the abandoned object stays
  // in its keep-alive slot.
  if (RanOutOfMemory(status)) {
    prototypes_[index] = nullptr;
    return nullptr;
  }
  return object;
}

// The index picks both the cache slot and the method table and is not checked, so it must be
// within range. All these prototypes share HtmlElement as their parent.
EsObject* DomRuntime::GetHtmlElementPrototype(size_t index) {
  if (html_element_prototypes_[index]) return html_element_prototypes_[index]->GetEngineObject();
  if (!ready_) return nullptr;
  EsObject* parent = GetPrototype(DomPrototype::HtmlElement);
  return MakePrototype(html_element_prototypes_[index],
                       std::make_unique<DomPrototypeObject>(DomGetHtmlElementPrototypeMethods(index)), parent);
}

EsObject* DomRuntime::GetExceptionPrototype(DomExceptionClass exception_class) {
  DomObject*& slot = exception_prototypes_[static_cast<size_t>(exception_class)];
  if (slot) return slot->GetEngineObject();
  if (!ready_) return nullptr;
  EsObject* parent = engine_runtime_->GetPrototype(EsStandardClass::Error);
  EsObject* prototype = MakePrototype(slot, std::make_unique<DomPrototypeObject>(DomPrototypeMethods{}), parent);
  // Unlike in GetPrototype, any failure to set the name discards the prototype.
  if (prototype && IsError(NameExceptionPrototype(*prototype, DomExceptionClassName(exception_class)))) {
    slot = nullptr;
    return nullptr;
  }
  return prototype;
}

EsObject* DomRuntime::GetSvgElementPrototype(size_t index) {
  if (svg_element_prototypes_[index]) return svg_element_prototypes_[index]->GetEngineObject();
  if (!ready_) return nullptr;
  EsObject* parent = GetPrototype(DomPrototype::SvgElement);
  return MakePrototype(svg_element_prototypes_[index],
                       std::make_unique<DomPrototypeObject>(DomGetSvgElementPrototypeMethods(index)), parent);
}

// SVG values are no nodes, so their prototypes derive directly from Object.prototype and not from
// SvgElement.
EsObject* DomRuntime::GetSvgValuePrototype(size_t index) {
  if (svg_value_prototypes_[index]) return svg_value_prototypes_[index]->GetEngineObject();
  if (!ready_) return nullptr;
  EsObject* parent = engine_runtime_->GetPrototype(EsStandardClass::Object);
  return MakePrototype(svg_value_prototypes_[index],
                       std::make_unique<DomPrototypeObject>(DomGetSvgValuePrototypeMethods(index)), parent);
}

// Null also once Close has detached the environment.
EsThread* DomRuntime::GetCurrentThread() const {
  return environment_ ? environment_->GetScheduler().GetCurrentThread() : nullptr;
}

// Before the runtime is ready this answers STATUS_OK with a null program, so callers must test the
// program as well as the status.
Status DomRuntime::CompileProgram(const DomCompileRequest& request, std::unique_ptr<EsProgram>& program) {
  program.reset();
  if (!ready_) return STATUS_OK;
  // Counted before compiling, so scripts with syntax errors count too. A description outside the
  // list is not counted.
  for (size_t i = 0; i < kNumberedDescriptions.size(); ++i)
    if (request.description == kNumberedDescriptions[i]) ++script_counts_[i];
  const EsCompileRequest compile{
      .source_pieces = {request.source_pieces.begin(), request.source_pieces.end()},
      .keep_completion_value = request.options.keep_completion_value,
      .mark_code = request.options.mark_code,
      .privilege_level = request.options.privilege_level,
  };
  EsSyntaxError error{};
  const Status status = EsRuntime::CompileProgram(compile, program, &error);
  // Returned before the error outputs are touched, so that lack of memory is not reported as a
  // syntax error.
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !program) {
    if (request.error_text) *request.error_text = u"Syntax error";
    if (request.error_line) *request.error_line = error.line;
    program.reset();
    return STATUS_ERROR;
  }
  return STATUS_OK;
}

// Differs from CompileProgram in answering STATUS_ERROR when the runtime is not ready, and in
// leaving error_line unset on a syntax error.
Status DomRuntime::CompileFunction(const DomCompileRequest& request, std::span<const WideView> parameter_names,
                                   std::span<EsObject* const> scope_objects, EsObject*& function) {
  function = nullptr;
  if (!ready_) return STATUS_ERROR;
  const EsCompileRequest compile{
      .source_pieces = {request.source_pieces.begin(), request.source_pieces.end()},
      .parameter_names = parameter_names,
      .keep_completion_value = request.options.keep_completion_value,
      .mark_code = request.options.mark_code,
      .privilege_level = request.options.privilege_level,
  };
  const Status status = engine_runtime_->CompileFunction(compile, scope_objects, function);
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !function) {
    if (request.error_text) *request.error_text = u"Syntax error";
    function = nullptr;
    return STATUS_ERROR;
  }
  return STATUS_OK;
}

Status DomRuntime::CreateWrapperObject(EsStandardClass standard_class, const EsExportedValue& value,
                                       EsObject*& object) {
  object = nullptr;
  if (!ready_) return STATUS_ERROR;
  // The value must already have the type of the wrapper, as nothing is converted: a Number asked
  // for with the string "5" is refused, while a Date takes its time as a double.
  const bool fits = (standard_class == EsStandardClass::Number && std::holds_alternative<double>(value)) ||
                    (standard_class == EsStandardClass::Date && std::holds_alternative<double>(value)) ||
                    (standard_class == EsStandardClass::String && std::holds_alternative<WideString>(value)) ||
                    (standard_class == EsStandardClass::Boolean && std::holds_alternative<bool>(value));
  if (!fits) return STATUS_ERROR;
  return TrapFrame::Run([&] { object = engine_runtime_->CreateWrapperObject(standard_class, EsValueImport(value)); });
}

std::unique_ptr<EsContext> DomRuntime::CreateContext(EsObject* this_object) {
  if (!ready_) return nullptr;
  std::unique_ptr<EsContext> context;
  if (IsError(TrapFrame::Run([&] { context = std::make_unique<EsContext>(*engine_runtime_, this_object, this); })))
    return nullptr;
  return context;
}

// Other has no counter, so it must be caught before its number is used as an index.
int DomRuntime::GetScriptCount(DomScriptSource source) const {
  return source == DomScriptSource::Other ? 0 : script_counts_[static_cast<size_t>(source)];
}

// The domain can differ from the URL's host after SetDomain, whereas scheme and port still come
// from the origin URL.
DomOriginInfo DomRuntime::GetOriginInfo() const {
  const Url final = origin_url_.Final();
  return {.domain = GetDomain(), .url_type = static_cast<int>(final.GetScheme()), .port = final.ExplicitPort()};
}

// Without a document the origin URL stays as it was and only the domain goes back to its host.
void DomRuntime::SetOrigin(FramesDocument* document) {
  if (!document) {
    IgnoreStatus(SetDomain(std::nullopt));
    return;
  }
  Url origin = document->GetUrl().Final();
  // A javascript URL names no host, so the origin is taken from the address that the document
  // manager currently shows, if there is one.
  if (origin.GetScheme() == SchemeType::Javascript) {
    const Url& shown = document->GetDocManager()->GetCurrentUrl();
    if (!shown.IsEmpty()) origin = shown;
  }
  origin_url_ = origin;
  IgnoreStatus(SetDomain(origin_url_.UniHostName()));
}

// No value and an empty value differ: nullopt restores the host of the origin URL, while an empty
// text clears the domain.
Status DomRuntime::SetDomain(std::optional<WideView> domain) {
  if (!domain) domain = origin_url_.UniHostName();
  return TrapFrame::Run([&] {
    if (domain->empty())
      domain_.reset();
    else
      domain_ = WideString(*domain);
  });
}

// Makes the object hold the reaper, so that the runtime cannot be freed while the object is
// reachable. An object not yet bound is passed over with STATUS_OK.
Status DomRuntime::Register(EsHostObject& object) {
  if (!object.GetEngineObject() || !reaper_) return STATUS_OK;
  return TrapFrame::Run(
      [&] { object.PutPrivate(static_cast<int>(DomPrivateSlot::RuntimeReaper), reaper_->GetEngineObject()); });
}

// The opposite direction to Register: the reaper holds the object. Each call uses a new slot that
// is not released here, so the object stays alive as long as the reaper does.
Status DomRuntime::KeepAlive(EsHostObject& object) {
  if (!object.GetEngineObject() || !reaper_) return STATUS_OK;
  return TrapFrame::Run([&] { reaper_->PutPrivate(next_keep_alive_slot_++, object.GetEngineObject()); });
}

}  // namespace torvi
