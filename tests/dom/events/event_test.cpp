#include "dom/events/event_test.h"

#include "document/html_element.h"
#include "document/tree/attribute_access.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_factory.h"
#include "foundation/core/message_loop.h"
#include "script/es_context.h"

namespace torvi {
namespace {

WideView TextOf(const EsExportedValue& value) {
  const WideString* text = std::get_if<WideString>(&value);
  return text ? WideView(*text) : WideView();
}

EsCallResult Log(const DomCall& call, EsExportedValue&) {
  TestGlobal::log->push_back(ToUtf8(TextOf(call.Argument(0))));
  return EsCallResult::Value;
}

EsCallResult CreateEvent(const DomCall& call, EsExportedValue& result) {
  DomEvent* event = nullptr;
  if (IsError(DomCreateEvent(*call.Caller(), TextOf(call.Argument(0)), event))) return EsCallResult::Error;
  result = event->GetEngineObject();
  return EsCallResult::Value;
}

}  // namespace

std::vector<std::string>* TestGlobal::log = nullptr;

void TestGlobal::Initialize(EsHostRuntime&) {
  DomAddFunction(*this, Log, "log", "s");
  DomAddFunction(*this, CreateEvent, "createEvent", "s");
  for (const DomSelectorMethod& method : kDomEventTargetSelectorMethods)
    DomAddFunctionWithData(*this, method.routine, method.selector, method.name, method.signature);
  for (const DomMethod& method : kDomEventTargetMethods)
    DomAddFunction(*this, method.routine, method.name, method.signature);
}

TestEnvironment::TestEnvironment() {
  auto window = std::make_unique<TestGlobal>();
  window_ = window.get();
  RaiseIfError(DomRuntime::Create(this, std::move(window), "Window", runtime_));
  scheduler_ = std::make_unique<ScriptScheduler>(runtime_, nullptr);
}

TestEnvironment::~TestEnvironment() {
  scheduler_->RemoveThreads(true, true);
  scheduler_.reset();
  runtime_->Close();
}

Status TestEnvironment::GetNodeObject(HtmlElement& element, DomNode*& node) {
  node = element.dom_node();
  if (node) return STATUS_OK;
  RETURN_IF_ERROR(DomMakeNodeObject(element, nullptr, *runtime_, node));
  RegisterEventHandlers(element, *this);
  return STATUS_OK;
}

EventTest::EventTest() {
  TestGlobal::log = &log_;
  environment_ = std::make_unique<TestEnvironment>();
}

EventTest::~EventTest() {
  environment_.reset();
  TestGlobal::log = nullptr;
}

void EventTest::Expose(WideView name, HtmlElement& element) {
  DomNode* node = nullptr;
  RaiseIfError(environment_->GetNodeObject(element, node));
  RaiseIfError(environment_->GetRuntime().GetEngineRuntime().PutName(name, node->GetEngineObject()));
}

void EventTest::ReleaseNodes(HtmlElement& tree) {
  for (HtmlElement* element = &tree; element && (element == &tree || tree.IsAncestorOf(element));
       element = element->Next()) {
    if (DomNode* node = element->dom_node()) node->SetTreeElement(nullptr);
    element->set_dom_node(nullptr);
  }
}

std::string EventTest::Run(WideView source) {
  log_.clear();
  DomRuntime& runtime = environment_->GetRuntime();
  const WideView pieces[] = {source};
  std::unique_ptr<EsProgram> program;
  WideString error;
  if (IsError(runtime.CompileProgram({.source_pieces = pieces, .error_text = &error}, program))) return ToUtf8(error);
  ScriptScheduler& scheduler = environment_->GetScheduler();
  if (scheduler.AddRunnable(std::make_unique<EsInlineScriptThread>(runtime.CreateContext(nullptr),
                                                                   std::move(program))) != STATUS_SCRIPT_QUEUED)
    return "not queued";
  EXPECT_TRUE(RunMessagesUntil([&] { return !scheduler.HasRunnable(); }));
  std::string joined;
  for (const std::string& entry : log_) joined += (joined.empty() ? "" : " ") + entry;
  return joined;
}

}  // namespace torvi
