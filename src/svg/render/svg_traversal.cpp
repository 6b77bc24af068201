#include "svg/render/svg_traversal.h"

#include <algorithm>
#include <new>
#include <utility>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "foundation/time/clock.h"
#include "layout/layout_workplace.h"
#include "style/cascade.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_element_context.h"
#include "svg/render/svg_use_instance.h"
#include "svg/values/svg_status.h"

namespace torvi {

namespace {

/// Where an entry stands in the walk.
enum class Step : uint8_t { Test, Enter, Draw, FirstChild, Child, AfterChild, Leave, Pop };

bool IsTextRoot(const HtmlElement& element) { return element.IsAnyOf(SvgElementType::Text, SvgElementType::TextArea); }

}  // namespace

/// One element on the walk's stack.
struct SvgTraversalEntry {
  SvgVisitInfo visit;
  Step step = Step::Test;
  int parent = -1;
  Status result = STATUS_OK;
  std::span<const SvgElementType> filter;
  HtmlElement* child = nullptr;
  bool child_accepted = false;
  bool needs_own_style = true;
  /// A text root entered and not yet left: the walk is not cut inside it.
  bool open_text_root = false;
  /// The node's style when it has its own; kept allocated while the entry is reused.
  std::unique_ptr<LayoutProperties> own_style;
  SvgVisitInfo child_visit;
};

/// The entries of a walk. They are reused by depth, so a walk allocates only when it goes deeper than before.
class SvgTraversalStack {
 public:
  int depth() const { return depth_; }
  SvgTraversalEntry& at(int index) { return *entries_[static_cast<size_t>(index)]; }
  SvgTraversalEntry& top() { return at(depth_ - 1); }
  /// Null when memory is short.
  SvgTraversalEntry* Push() {
    if (depth_ == static_cast<int>(entries_.size())) {
      auto entry = std::unique_ptr<SvgTraversalEntry>(new (std::nothrow) SvgTraversalEntry);
      if (!entry) return nullptr;
      try {
        entries_.push_back(std::move(entry));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    }
    SvgTraversalEntry& entry = at(depth_++);
    std::unique_ptr<LayoutProperties> style = std::move(entry.own_style);
    entry = SvgTraversalEntry{};
    entry.own_style = std::move(style);
    return &entry;
  }
  void Pop() { --depth_; }

 private:
  std::vector<std::unique_ptr<SvgTraversalEntry>> entries_;
  int depth_ = 0;
};

bool SvgPassesChildList(std::span<const SvgElementType> list, const HtmlElement& child) {
  if (!child.IsSvg() || child.type() <= ElementType::Unknown) return true;
  return std::find(list.begin(), list.end(), static_cast<SvgElementType>(child.type())) != list.end();
}

SvgTraversal::SvgTraversal() = default;
SvgTraversal::~SvgTraversal() = default;

void SvgTraversal::Reset() {
  visitor_.reset();
  kept_.reset();
  root_style_.reset();
  root_ = nullptr;
}

void SvgTraversal::SetUp(HtmlElement& root, std::unique_ptr<SvgVisitor> visitor, const SvgVisitInfo& root_visit) {
  Reset();
  visitor_ = std::move(visitor);
  root_ = &root;
  root_visit_ = root_visit;
  root_visit_.node = &root;
  if (!root_visit_.element) root_visit_.element = &root;
}

namespace {

/// Computes a node's style from its parent's: SVG elements and text only.
Status ComputeStyle(SvgTraversalEntry& entry, const LayoutProperties& parent) {
  HtmlElement& node = *entry.visit.node;
  if (!node.IsSvg() && !node.IsText()) return STATUS_ERROR;
  LogicalDocument* document = node.GetRootDocument();
  if (!entry.own_style) {
    entry.own_style.reset(new (std::nothrow) LayoutProperties);
    if (!entry.own_style) return STATUS_NO_MEMORY;
  }
  if (node.IsText() || !document) {
    entry.own_style->InheritFrom(parent);
  } else {
    // An element whose attributes changed since its last walk is cascaded again, and so is all below it.
    SvgElementContext* context = SvgElementContext::Get(*entry.visit.element);
    if (entry.visit.restyle || (context && context->HasState(SvgContextState::NeedsRestyle))) {
      if (context) context->SetState(SvgContextState::NeedsRestyle, false);
      DocumentProfile& profile = document->profile();
      if (LayoutWorkplace* workplace = profile.GetLayoutRoot()) {
        workplace->ApplyStyle(*entry.visit.element);
      } else {
        static_cast<void>(CascadeElement(*entry.visit.element, profile, MediaType::Screen));
      }
      entry.visit.restyle = true;
    }
    // A use instance is styled as a child of its use element: `element` inherits from the entry's parent.
    entry.own_style->Compute(*entry.visit.element, parent, document->profile());
  }
  entry.visit.style = entry.own_style.get();
  return STATUS_OK;
}

}  // namespace

Status SvgTraversal::Run(bool time_sliced, const LayoutProperties* root_style) {
  if (!visitor_) return STATUS_ERROR;
  if (root_style) {
    root_visit_.style = root_style;
  } else if (!root_visit_.style) {
    LogicalDocument* document = root_->GetRootDocument();
    if (!document) return STATUS_ERROR;
    root_style_.reset(new (std::nothrow) LayoutProperties);
    if (!root_style_) return STATUS_NO_MEMORY;
    LayoutCascadeChain chain;
    *root_style_ = LayoutCascadeInit(*root_, chain, document->profile()).props();
    root_visit_.style = root_style_.get();
  }
  if (!root_ && !kept_) return STATUS_OK;
  const SvgDocumentContext::WalkScope walking(root_visit_.document);
  return Walk(time_sliced);
}

namespace {

/// Styles are not kept between slices: a resumed walk computes those of its open entries again, from the top down.
Status RestoreStyles(SvgTraversalStack& stack, const LayoutProperties* root_style) {
  for (int i = 0; i < stack.depth(); ++i) {
    SvgTraversalEntry& entry = stack.at(i);
    if (entry.step < Step::Draw) continue;
    const LayoutProperties* parent = entry.parent < 0 ? root_style : stack.at(entry.parent).visit.style;
    if (entry.parent < 0 || !entry.needs_own_style) {
      entry.visit.style = parent;
    } else {
      RETURN_IF_ERROR(ComputeStyle(entry, *parent));
    }
  }
  return STATUS_OK;
}

/// One run of a walk over its stack. Each step moves the top entry on by one stage: test, enter, draw, the
/// children one by one, leave, and pop, which hands the entry's status to its parent.
class WalkRun {
 public:
  WalkRun(SvgVisitor& visitor, SvgTraversalStack& stack, const LayoutProperties* root_style)
      : visitor_(visitor), stack_(stack), root_style_(root_style) {
    for (int i = 0; i < stack_.depth(); ++i)
      if (stack_.at(i).open_text_root) ++open_text_roots_;
  }

  bool IsDone() const { return stack_.depth() == 0; }
  /// Runs the top entry's next stage; true when that finished an element.
  bool Advance();
  /// A slice may end here: outside every text root, and not with only the root's pop left.
  bool MayPause() const { return open_text_roots_ == 0 && !(stack_.depth() == 1 && stack_.top().step == Step::Pop); }
  /// The root's status, once the stack is empty.
  Status result() const { return result_; }

 private:
  void Test(SvgTraversalEntry& entry);
  void Enter(SvgTraversalEntry& entry);
  void Draw(SvgTraversalEntry& entry);
  void NextChild(SvgTraversalEntry& entry);
  void AcceptChild(SvgTraversalEntry& entry, HtmlElement& child);
  void PushChild(SvgTraversalEntry& entry);
  void Leave(SvgTraversalEntry& entry);
  void Pop(SvgTraversalEntry& entry);

  SvgVisitor& visitor_;
  SvgTraversalStack& stack_;
  const LayoutProperties* root_style_;
  int open_text_roots_ = 0;
  Status result_ = STATUS_OK;
};

bool WalkRun::Advance() {
  SvgTraversalEntry& entry = stack_.top();
  switch (entry.step) {
    case Step::Test: Test(entry); return false;
    case Step::Enter: Enter(entry); return false;
    case Step::Draw: Draw(entry); return false;
    case Step::FirstChild:
    case Step::AfterChild: NextChild(entry); return false;
    case Step::Child: PushChild(entry); return false;
    case Step::Leave: Leave(entry); return true;
    case Step::Pop: Pop(entry); return false;
  }
  return false;
}

void WalkRun::Test(SvgTraversalEntry& entry) {
  entry.needs_own_style = true;
  const Status status = visitor_.Test(entry.visit, entry.needs_own_style);
  if (status == STATUS_NO_MEMORY) {
    entry.result = status;
    entry.step = Step::Pop;
  } else if (IsError(status)) {
    entry.needs_own_style = false;
    entry.result = status;
    entry.step = Step::Leave;
  } else {
    entry.step = Step::Enter;
  }
}

void WalkRun::Enter(SvgTraversalEntry& entry) {
  SvgVisitInfo& visit = entry.visit;
  if (entry.parent < 0) {
    visit.style = root_style_;
  } else if (!entry.needs_own_style) {
    visit.style = stack_.at(entry.parent).visit.style;
  } else if (const Status status = ComputeStyle(entry, *stack_.at(entry.parent).visit.style); IsError(status)) {
    entry.result = status;
    entry.step = Step::Pop;
    return;
  }
  const Status status = visitor_.Enter(visit);
  entry.result = status;
  entry.step = IsError(status) ? Step::Leave : Step::Draw;
  visit.entered = IsOk(status);
  if (IsOk(status) && (IsTextRoot(*visit.node) || visit.filtered || visit.faded)) {
    entry.open_text_root = true;
    ++open_text_roots_;
  }
}

void WalkRun::Draw(SvgTraversalEntry& entry) {
  const Status status = visitor_.Draw(entry.visit);
  entry.filter = {};
  if (IsOk(status) && visitor_.GetChildFilter(entry.visit, entry.filter)) {
    entry.step = Step::FirstChild;
  } else {
    entry.result = status;
    entry.step = Step::Leave;
  }
}

void WalkRun::NextChild(SvgTraversalEntry& entry) {
  if (entry.step == Step::AfterChild) {
    if (entry.result == SVG_STATUS_STOP_SIBLINGS) {
      entry.result = STATUS_OK;
      entry.step = Step::Leave;
      return;
    }
    if (IsError(entry.result)) {
      entry.step = Step::Leave;
      return;
    }
  }
  const SvgVisitInfo& visit = entry.visit;
  HtmlElement* next = entry.step == Step::FirstChild ? visit.node->first_child() : entry.child->next();
  entry.child = next;
  entry.child_accepted = false;
  entry.step = Step::Child;
  if (!next) return;
  // A child that the filter does not allow ends the children; one that is neither SVG nor text is passed over.
  if (!entry.filter.empty() && !SvgPassesChildList(entry.filter, *next)) {
    entry.child = nullptr;
    return;
  }
  if (!next->IsSvg() && !next->IsText()) return;
  if (stack_.depth() >= SvgDocumentContext::kMaxDepth) return;
  // A use draws its instance and nothing else that it holds.
  if (visit.element->IsMatchingType(SvgElementType::Use) && !SvgIsUseInstance(*next)) return;
  AcceptChild(entry, *next);
}

/// The child's visit starts as a copy of its parent's.
void WalkRun::AcceptChild(SvgTraversalEntry& entry, HtmlElement& child) {
  const SvgVisitInfo& visit = entry.visit;
  SvgVisitInfo& child_visit = entry.child_visit;
  child_visit = visit;
  child_visit.node = &child;
  child_visit.element = &SvgGetSourceElement(child);
  child_visit.entered = false;
  child_visit.clipped = false;
  child_visit.saved_clip.reset();
  child_visit.filtered = false;
  child_visit.faded = false;
  if (SvgIsUseInstance(child)) {
    child_visit.in_instance = true;
    if (!child.IsMatchingType(SvgInstanceCopy)) child_visit.instance_root = &child;
  }
  child_visit.flags.Set(SvgVisitFlag::SwitchChild, visit.element->IsMatchingType(SvgElementType::Switch));
  entry.child_accepted = true;
}

void WalkRun::PushChild(SvgTraversalEntry& entry) {
  if (!entry.child) {
    entry.step = Step::Leave;
    return;
  }
  entry.step = Step::AfterChild;
  if (!entry.child_accepted) {
    entry.result = STATUS_OK;
    return;
  }
  const int parent_index = stack_.depth() - 1;
  SvgTraversalEntry* child = stack_.Push();
  if (!child) {
    entry.result = STATUS_NO_MEMORY;
    entry.step = Step::Leave;
    return;
  }
  child->visit = entry.child_visit;
  child->parent = parent_index;
}

/// The statuses that end an element without failing it are absorbed here; NOT_RENDERED under a switch ends the
/// switch's children.
void WalkRun::Leave(SvgTraversalEntry& entry) {
  SvgVisitInfo& visit = entry.visit;
  Status status = entry.result;
  const bool absorbed = status == SVG_STATUS_DONE || status == SVG_STATUS_SKIP || status == SVG_STATUS_NOT_RENDERED;
  if (absorbed && visit.entered) IgnoreStatus(visitor_.Leave(visit, status));
  if (status == SVG_STATUS_DONE || status == SVG_STATUS_SKIP) {
    status = STATUS_OK;
  } else if (status == SVG_STATUS_NOT_RENDERED) {
    status = visit.Has(SvgVisitFlag::SwitchChild) && !visit.node->IsText() ? SVG_STATUS_STOP_SIBLINGS : STATUS_OK;
  } else {
    const Status left = visitor_.Leave(visit, status);
    if (IsOk(status)) status = left;
  }
  if (std::exchange(entry.open_text_root, false)) --open_text_roots_;
  entry.result = status;
  entry.step = Step::Pop;
}

void WalkRun::Pop(SvgTraversalEntry& entry) {
  const Status status = entry.result;
  stack_.Pop();
  if (stack_.depth() == 0)
    result_ = status;
  else
    stack_.top().result = status;
}

}  // namespace

Status SvgTraversal::Walk(bool time_sliced) {
  std::unique_ptr<SvgTraversalStack> local;
  SvgTraversalStack* stack = kept_.get();
  if (stack) {
    if (const Status status = RestoreStyles(*stack, root_visit_.style); IsError(status)) {
      kept_.reset();
      return status;
    }
  } else {
    local.reset(new (std::nothrow) SvgTraversalStack);
    if (!local) return STATUS_NO_MEMORY;
    stack = local.get();
    SvgTraversalEntry* root = stack->Push();
    if (!root) return STATUS_NO_MEMORY;
    root->visit = root_visit_;
  }
  const double started = GetRuntimeMS();
  WalkRun run(*visitor_, *stack, root_visit_.style);
  while (!run.IsDone()) {
    const bool finished_element = run.Advance();
    if (finished_element && time_sliced && run.MayPause() && GetRuntimeMS() - started > kSliceMs) {
      if (local) kept_ = std::move(local);
      return SVG_STATUS_TIMEOUT;
    }
  }
  kept_.reset();
  return run.result();
}

}  // namespace torvi
