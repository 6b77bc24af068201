/*
 * Parses XML text into a detached element tree and brings that tree into a document, either in one
 * move or node by node with script having a say. LSParseText yields the tree or an error position;
 * LSMoveIntoDocument then splices it in whole, while LSTreeBuilder::Start flattens it into a queue
 * of entries that Run works off in order. A step that has to wait for script leaves Run, and the
 * relay handed to the engine comes back through TakeAnswer or EndHold, which call Run again.
 * Progress therefore lives in members, not on the call stack.
 */
#include "dom/ls/ls_tree_builder.h"

#include <algorithm>
#include <array>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/parser/xml_source_token_handler.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "script/heap/es_heap.h"
#include "xml/xml_parser.h"

namespace torvi {
namespace {

/// Collects the tree that the token handler builds; nothing arrives when the text is malformed.
class FragmentReceiver final : public XmlFragmentListener {
 public:
  void Done(std::unique_ptr<HtmlElement> root) override { root_ = std::move(root); }
  void NotFound() override {}
  std::unique_ptr<HtmlElement> Take() { return std::move(root_); }

 private:
  std::unique_ptr<HtmlElement> root_;
};

/// NodeFilter's SHOW_ bit for a node type.
uint32_t ShowBit(DomNodeType type) { return 1u << (static_cast<unsigned>(type) - 1); }

}  // namespace

LSParsedText LSParseText(LogicalDocument& document, WideView text, const Url& url, bool fragment,
                         const XmlNamespaceChain& namespaces) {
  LSParsedText parsed;
  FragmentReceiver receiver;
  XmlSourceTokenHandler handler(document, receiver, WideView());
  if (fragment) handler.KeepTopLevelText();
  XmlParserConfig config;
  config.external_entities = XmlParserConfig::ExternalEntities::Never;
  config.keep_internal_subset = true;
  config.fragment = fragment;
  config.namespaces = namespaces;
  config.token_budget = 0;
  XmlParser parser(nullptr, static_cast<MessageHandler*>(nullptr), handler, url, config);
  const Status status = parser.Parse(text, false);
  parsed.fragment = receiver.Take();
  parsed.info = parser.GetDocumentInfo();
  // Success takes three things: no error, a parser that reached its end, and a tree handed to the
  // receiver. Otherwise a tree that did arrive is dropped, though info stays filled.
  if (IsOk(status) && parser.IsFinished() && parsed.fragment) return parsed;
  parsed.failed = true;
  parsed.fragment.reset();
  if (parser.GetError()) {
    const XmlRange position = parser.GetErrorPosition();
    // The parser counts lines from 0 and error_line from 1, so the first line gives 0 + 1 = 1.
    // Without error details error_line keeps its 0.
    parsed.error_line = position.start.line + 1;
    parsed.error_column = position.start.column;
  }
  return parsed;
}

Status LSMoveIntoDocument(LSParsedText& parsed, DomDocument& document) {
  HtmlElement* root = document.GetRootElement();
  if (!root || !parsed.fragment) return STATUS_ERROR;
  while (HtmlElement* child = parsed.fragment->first_child()) {
    // Unlinking comes before the raw pointer gets its new owner, and it makes the next sibling the
    // first child, which moves the loop on.
    child->Unlink();
    root->AppendChild(std::unique_ptr<HtmlElement>(child));
  }
  parsed.fragment.reset();
  RETURN_IF_ERROR(document.SetXmlDocumentInfo(parsed.info));
  document.DoctypeChanged();
  return STATUS_OK;
}

/// Carries one filter answer back; it outlives a builder that goes first, and then drops the answer.
class LSTreeBuilder::AnswerRelay final : public EsAsyncResultCallback {
 public:
  /// A relay that `ends_hold` tells the builder that the handlers before it have run, and carries no answer.
  explicit AnswerRelay(LSTreeBuilder& builder, bool ends_hold = false) : builder_(&builder), ends_hold_(ends_hold) {}
  void Forget() { builder_ = nullptr; }

  Status HandleResult(Source, Outcome outcome, const EsExportedValue& value) override {
    LSTreeBuilder* builder = builder_;
    // The engine is done with the relay once this returns.
    std::unique_ptr<AnswerRelay> self(this);
    // The relay is deleted on return even when no builder is left. The builder clears its relay_
    // before it runs on, so this same call may set up the next relay.
    if (builder && ends_hold_) builder->EndHold();
    if (builder && !ends_hold_) builder->TakeAnswer(outcome, value);
    return STATUS_OK;
  }

 private:
  LSTreeBuilder* builder_;
  bool ends_hold_;
};

LSTreeBuilder::LSTreeBuilder(LSTreeBuilderClient& client, DomEnvironment& environment, DomDocument& owner,
                             EsObject* filter, uint32_t what_to_show)
    : client_(client), environment_(environment), owner_(owner), filter_(filter), what_to_show_(what_to_show) {}

LSTreeBuilder::~LSTreeBuilder() {
  // The engine still holds the relay and will call it, so it is only cut loose here; HandleResult
  // deletes it.
  if (relay_) relay_->Forget();
}

void LSTreeBuilder::GCTrace(EsHeap& heap) const {
  auto mark = [&heap](DomNode* node) {
    if (node) heap.Mark(node->GetEngineObject());
  };
  mark(target_);
  mark(first_);
  mark(current_.parent);
  mark(current_.reference);
  mark(moving_from_);
  mark(moving_level_.parent);
  mark(moving_level_.reference);
  for (const Level& level : saved_) {
    mark(level.parent);
    mark(level.reference);
  }
  // Entries before next_ have been taken: their nodes are in a tree, covered by the marks above,
  // or dropped.
  for (size_t index = next_; index < entries_.size(); ++index) mark(entries_[index].node);
  heap.Mark(filter_);
}

Status LSTreeBuilder::Start(LSParsedText parsed, DomNode& target, DomNode* reference) {
  target_ = &target;
  current_ = {.parent = &target, .reference = reference};
  if (parsed.fragment) Flatten(*parsed.fragment);
  Run();
  // failed_ is read after Run, so the client must not destroy the builder from a BuildFinished
  // that comes during this call.
  return failed_ ? STATUS_ERROR : STATUS_OK;
}

// An element a holding text x and an empty element b gives the entries a, x, b, end of b, end of
// a. Each element is emptied on the way, so its children can be put back one by one.
void LSTreeBuilder::Flatten(HtmlElement& parent) {
  // The parser limits how deep elements nest, which bounds this recursion.
  while (HtmlElement* child = parent.first_child()) {
    child->Unlink();
    entries_.push_back({.element = std::unique_ptr<HtmlElement>(child)});
    if (!child->IsElement()) continue;
    Flatten(*child);
    entries_.push_back({.end = true});
  }
}

void LSTreeBuilder::Run() {
  if (running_ || finished_ || holding_) return;
  running_ = true;
  while (moving_from_ || next_ < entries_.size()) {
    // Noted before the step, because a step on an entry may itself set moving_from_. That entry
    // still counts as taken, while a resumed move belongs to an entry already counted.
    const bool takes_entry = !moving_from_;
    Step step = Step::Continue;
    if (!takes_entry) {
      step = MoveChildren();
    } else {
      Entry& entry = entries_[next_];
      // A null parent marks a level inside a rejected element: there is no node to finish, only a
      // level to close.
      step = entry.end ? (current_.parent ? FinishNode(*current_.parent, true) : (PopLevel(), Step::Continue))
                       : StartElement(entry);
    }
    // next_ stays put, so the same entry is visited again with answer_ set.
    if (step == Step::Wait) {
      running_ = false;
      return;
    }
    if (step == Step::Fail) {
      failed_ = true;
      break;
    }
    // Counted before a hold returns, or the entry would be worked on a second time afterwards.
    if (takes_entry) ++next_;
    if (step == Step::Hold) {
      running_ = false;
      return;
    }
  }
  running_ = false;
  Finish();
}

void LSTreeBuilder::Finish() {
  // Set before the client is called, so that a late EndHold finds Run closed. Clearing entries_
  // deletes the elements that never became nodes. The client comes last, and nothing here touches
  // the builder after it.
  finished_ = true;
  entries_.clear();
  saved_.clear();
  client_.BuildFinished(first_);
}

Status LSTreeBuilder::MakeNode(Entry& entry) {
  if (entry.node) return STATUS_OK;
  RETURN_IF_ERROR(environment_.GetNodeObjectWithOwner(*entry.element, &owner_, entry.node));
  // Given up only after success: on an error the entry still owns the element.
  static_cast<void>(entry.element.release());
  entry.node->SetKeepAlive();
  return STATUS_OK;
}

bool LSTreeBuilder::Shows(const DomNode& node) const {
  if (node.GetNodeType() == DomNodeType::DocumentType) return false;
  return (what_to_show_ & ShowBit(node.GetNodeType())) != 0;
}

LSTreeBuilder::Step LSTreeBuilder::StartElement(Entry& entry) {
  if (IsError(MakeNode(entry))) return Step::Fail;
  DomNode& node = *entry.node;
  const bool element = node.GetNodeType() == DomNodeType::Element;
  // An answer in hand means a second visit. For an element it is startElement's; for another node
  // it is acceptNode's, and FinishNode uses it up.
  if (answer_) {
    if (!element) return FinishNode(node, false);
    // startElement has answered for the element, whose own level is the current one.
    const LSFilterAnswer answer = *std::exchange(answer_, std::nullopt);
    if (answer == LSFilterAnswer::Reject) current_.reject = true;
    if (answer == LSFilterAnswer::Skip) current_.skip = true;
    return Step::Continue;
  }
  if (current_.reject) {
    // Nothing inside a rejected element is kept; its elements still get a level for their ends to close.
    if (element) PushLevel(nullptr, nullptr);
    return Step::Continue;
  }
  if (!element) return FinishNode(node, false);
  // The level is pushed before the filter is asked; the second visit takes the answer branch above
  // and so does not push it again.
  PushLevel(&node, nullptr);
  bool failed = false;
  if (filter_ && Shows(node) && CallFilter(u"startElement", node, failed)) return Step::Wait;
  return failed ? Step::Fail : Step::Continue;
}

LSTreeBuilder::Step LSTreeBuilder::FinishNode(DomNode& node, bool at_end) {
  LSFilterAnswer decision = LSFilterAnswer::Accept;
  if (answer_) {
    decision = *std::exchange(answer_, std::nullopt);
  } else {
    // startElement has already decided: a skipped element's children have gone to an outer level
    // and a rejected one's were dropped, so only the level is left to close.
    if (at_end && (current_.skip || current_.reject)) {
      PopLevel();
      return Step::Continue;
    }
    // Only nodes whose enclosing level is neither skipped nor rejected are offered.
    const Level* above = saved_.empty() ? nullptr : &saved_.back();
    bool failed = false;
    if (filter_ && (!above || (!above->skip && !above->reject)) && Shows(node) &&
        CallFilter(u"acceptNode", node, failed))
      return Step::Wait;
    if (failed) return Step::Fail;
  }
  // Closed before inserting, so that the insertion level is the one around the element; otherwise
  // it would be inserted into itself.
  if (at_end) PopLevel();
  switch (decision) {
    // The node is still detached, so leaving it out also drops what was inserted into it.
    case LSFilterAnswer::Reject: return Step::Continue;
    case LSFilterAnswer::Skip: return InsertChildrenOf(node);
    default: return Insert(node);
  }
}

// With b inside a, and b skipped, a child c of b goes into a; if a is skipped too, c goes into the
// target. skip is set only on an element's own level, so the target's level, at the bottom of
// saved_, ends the search.
const LSTreeBuilder::Level& LSTreeBuilder::InsertionLevel() const {
  if (!current_.skip) return current_;
  // The children of a skipped element go where it would have gone, past any skipped levels around it.
  for (auto level = saved_.rbegin(); level != saved_.rend(); ++level)
    if (!level->skip) return *level;
  return current_;
}

LSTreeBuilder::Step LSTreeBuilder::InsertAt(const Level& level, DomNode& node) {
  if (!level.parent) return Step::Continue;
  if (level.parent == target_ && !first_) first_ = &node;
  const Status status = level.parent->InsertIntoTree(node, level.reference, &environment_.GetRuntime());
  // Only a lack of memory ends the build; after another error the node is passed over and the
  // build goes on.
  if (status == STATUS_NO_MEMORY) return Step::Fail;
  if (IsError(status) || level.parent != target_) return Step::Continue;
  // The handlers of an insertion into the target see the tree as it stands after that insertion alone.
  EsThread* const hold = StartHold();
  if (RanOutOfMemory(DomNode::FireInsertEvents(node, hold ? hold : waiting_.get()))) return Step::Fail;
  return hold ? Step::Hold : Step::Continue;
}

EsThread* LSTreeBuilder::StartHold() {
  constexpr DomEventType kInsertEvents[] = {DomEventType::DomNodeInserted, DomEventType::DomNodeInsertedIntoDocument,
                                            DomEventType::DomSubtreeModified};
  if (!environment_.IsEnabled() ||
      std::ranges::none_of(kInsertEvents, [&](DomEventType type) { return environment_.HasHandlers(type); }))
    return nullptr;
  auto relay = std::make_unique<AnswerRelay>(*this, true);
  EsAsyncInterface& scripts = environment_.GetAsyncInterface();
  // On an error the unique_ptr still owns the relay and frees it. Once the thread has started,
  // HandleResult deletes it, hence the release.
  if (IsError(scripts.Evaluate(u"", relay.get(), waiting_.get()))) return nullptr;
  relay_ = relay.release();
  holding_ = true;
  return scripts.GetLastStartedThread();
}

void LSTreeBuilder::EndHold() {
  // Both are reset before Run, which returns at once while holding_ is set and may begin a new
  // hold with a new relay.
  relay_ = nullptr;
  holding_ = false;
  Run();
}

LSTreeBuilder::Step LSTreeBuilder::Insert(DomNode& node) { return InsertAt(InsertionLevel(), node); }

LSTreeBuilder::Step LSTreeBuilder::InsertChildrenOf(DomNode& node) {
  moving_from_ = &node;
  // A copy, since holds can interrupt the move and later runs have to go on with the same place.
  moving_level_ = InsertionLevel();
  return MoveChildren();
}

LSTreeBuilder::Step LSTreeBuilder::MoveChildren() {
  for (;;) {
    DomNode* child = nullptr;
    if (IsError(moving_from_->GetFirstChild(child))) break;
    if (!child) {
      moving_from_ = nullptr;
      return Step::Continue;
    }
    if (IsError(moving_from_->RemoveFromTree(*child, nullptr))) break;
    // Each child goes before the same reference, which keeps their order: 1 and 2 moved before R
    // give 1, 2, R.
    const Step step = InsertAt(moving_level_, *child);
    if (step == Step::Fail) break;
    // moving_from_ stays set, so the next Run comes back here for the child that is then first.
    if (step == Step::Hold) return step;
  }
  moving_from_ = nullptr;
  return Step::Fail;
}

void LSTreeBuilder::PushLevel(DomNode* parent, DomNode* reference) {
  saved_.push_back(current_);
  // reject passes down to inner levels. skip does not, so an element inside a skipped one still
  // takes its own children.
  current_ = {.parent = parent, .reference = reference, .reject = current_.reject};
}

void LSTreeBuilder::PopLevel() {
  if (saved_.empty()) return;
  current_ = saved_.back();
  saved_.pop_back();
}

bool LSTreeBuilder::CallFilter(const char16_t* method, DomNode& node, bool& failed) {
  auto relay = std::make_unique<AnswerRelay>(*this);
  const std::array<EsExportedValue, 1> arguments{EsExportedValue(node.GetEngineObject())};
  const Status status =
      environment_.GetAsyncInterface().CallMethod(*filter_, method, arguments, relay.get(), waiting_.get());
  if (status == STATUS_NO_MEMORY) failed = true;
  if (IsError(status)) return false;
  // The engine owns the relay from here. relay_ is set after the call, which relies on the answer
  // not arriving inside CallMethod.
  relay_ = relay.release();
  waiting_for_answer_ = true;
  return true;
}

void LSTreeBuilder::TakeAnswer(EsAsyncResultCallback::Outcome outcome, const EsExportedValue& value) {
  relay_ = nullptr;
  waiting_for_answer_ = false;
  LSFilterAnswer answer = LSFilterAnswer::Interrupt;
  if (outcome == EsAsyncResultCallback::Outcome::Finished) {
    // After a normal finish only the exact numbers 2 and 3 reject and skip; 1, 2.5 or a string
    // accepts.
    const double* number = std::get_if<double>(&value);
    if (number && *number == static_cast<double>(LSFilterAnswer::Reject)) answer = LSFilterAnswer::Reject;
    if (number && *number == static_cast<double>(LSFilterAnswer::Skip)) answer = LSFilterAnswer::Skip;
    if (answer == LSFilterAnswer::Interrupt) answer = LSFilterAnswer::Accept;
  }
  answer_ = answer;
  Run();
}

}  // namespace torvi
