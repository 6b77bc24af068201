#include "svg/render/svg_traversal.h"

#include <algorithm>
#include <new>
#include <utility>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "foundation/time/clock.h"
#include "layout/layout_cascade_entry.h"
#include "layout/layout_workplace.h"
#include "style/cascade.h"
#include "style/layout_properties.h"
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
  return Walk(time_sliced);
}

Status SvgTraversal::Walk(bool time_sliced) {
  std::unique_ptr<SvgTraversalStack> local;
  SvgTraversalStack* stack = kept_.get();
  const bool resuming = stack != nullptr;
  if (!stack) {
    local.reset(new (std::nothrow) SvgTraversalStack);
    if (!local) return STATUS_NO_MEMORY;
    stack = local.get();
    SvgTraversalEntry* root = stack->Push();
    if (!root) return STATUS_NO_MEMORY;
    root->visit = root_visit_;
  } else {
    // Styles are not kept between slices: compute them again from the top down.
    for (int i = 0; i < stack->depth(); ++i) {
      SvgTraversalEntry& entry = stack->at(i);
      const LayoutProperties* parent = entry.parent < 0 ? root_visit_.style : stack->at(entry.parent).visit.style;
      if (entry.step < Step::Draw) continue;
      if (entry.parent < 0 || !entry.needs_own_style) {
        entry.visit.style = entry.parent < 0 ? root_visit_.style : parent;
      } else if (const Status status = ComputeStyle(entry, *parent); IsError(status)) {
        kept_.reset();
        return status;
      }
    }
  }
  const double started = GetRuntimeMS();
  Status walk_result = STATUS_OK;
  int open_text_roots = 0;
  if (resuming) {
    for (int i = 0; i < stack->depth(); ++i)
      if (stack->at(i).open_text_root) ++open_text_roots;
  }

  while (stack->depth() > 0) {
    SvgTraversalEntry& entry = stack->top();
    SvgVisitInfo& visit = entry.visit;
    bool finished_element = false;
    switch (entry.step) {
      case Step::Test: {
        entry.needs_own_style = true;
        const Status status = visitor_->Test(visit, entry.needs_own_style);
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
        break;
      }
      case Step::Enter: {
        if (entry.parent < 0) {
          visit.style = root_visit_.style;
        } else if (!entry.needs_own_style) {
          visit.style = stack->at(entry.parent).visit.style;
        } else if (const Status status = ComputeStyle(entry, *stack->at(entry.parent).visit.style); IsError(status)) {
          entry.result = status;
          entry.step = Step::Pop;
          break;
        }
        const Status status = visitor_->Enter(visit);
        entry.result = status;
        entry.step = IsError(status) ? Step::Leave : Step::Draw;
        visit.entered = IsOk(status);
        if (IsOk(status) && (IsTextRoot(*visit.node) || visit.filtered)) {
          entry.open_text_root = true;
          ++open_text_roots;
        }
        break;
      }
      case Step::Draw: {
        Status status = visitor_->Draw(visit);
        entry.filter = {};
        if (IsOk(status) && visitor_->GetChildFilter(visit, entry.filter)) {
          entry.step = Step::FirstChild;
        } else {
          entry.result = status;
          entry.step = Step::Leave;
        }
        break;
      }
      case Step::FirstChild:
      case Step::AfterChild: {
        if (entry.step == Step::AfterChild) {
          if (entry.result == SVG_STATUS_STOP_SIBLINGS) {
            entry.result = STATUS_OK;
            entry.step = Step::Leave;
            break;
          }
          if (IsError(entry.result)) {
            entry.step = Step::Leave;
            break;
          }
        }
        HtmlElement* next = entry.step == Step::FirstChild ? visit.node->first_child() : entry.child->next();
        entry.child = next;
        entry.child_accepted = false;
        entry.step = Step::Child;
        if (!next) break;
        // A child that the filter does not allow ends the children; one that is neither SVG nor text is passed over.
        if (!entry.filter.empty() && next->IsElement() &&
            std::find(entry.filter.begin(), entry.filter.end(), static_cast<SvgElementType>(next->type())) ==
                entry.filter.end()) {
          entry.child = nullptr;
          break;
        }
        if (!next->IsSvg() && !next->IsText()) break;
        // A use draws its instance and nothing else that it holds.
        if (visit.element->IsMatchingType(SvgElementType::Use) && !SvgIsUseInstance(*next)) break;
        entry.child_visit = visit;
        entry.child_visit.node = next;
        entry.child_visit.element = &SvgGetSourceElement(*next);
        entry.child_visit.entered = false;
        entry.child_visit.clipped = false;
        entry.child_visit.saved_clip.reset();
        entry.child_visit.filtered = false;
        if (SvgIsUseInstance(*next)) {
          entry.child_visit.in_instance = true;
          if (!next->IsMatchingType(SvgInstanceCopy)) entry.child_visit.instance_root = next;
        }
        entry.child_visit.flags.Set(SvgVisitFlag::SwitchChild, visit.element->IsMatchingType(SvgElementType::Switch));
        entry.child_accepted = true;
        break;
      }
      case Step::Child: {
        if (!entry.child) {
          entry.step = Step::Leave;
          break;
        }
        entry.step = Step::AfterChild;
        if (!entry.child_accepted) {
          entry.result = STATUS_OK;
          break;
        }
        const int parent_index = stack->depth() - 1;
        SvgTraversalEntry* child = stack->Push();
        if (!child) {
          stack->at(parent_index).result = STATUS_NO_MEMORY;
          stack->at(parent_index).step = Step::Leave;
          break;
        }
        child->visit = stack->at(parent_index).child_visit;
        child->parent = parent_index;
        break;
      }
      case Step::Leave: {
        Status status = entry.result;
        const bool absorbed =
            status == SVG_STATUS_DONE || status == SVG_STATUS_SKIP || status == SVG_STATUS_NOT_RENDERED;
        if (absorbed && visit.entered) IgnoreStatus(visitor_->Leave(visit, status));
        if (status == SVG_STATUS_DONE || status == SVG_STATUS_SKIP) {
          status = STATUS_OK;
        } else if (status == SVG_STATUS_NOT_RENDERED) {
          status = visit.Has(SvgVisitFlag::SwitchChild) && !visit.node->IsText() ? SVG_STATUS_STOP_SIBLINGS : STATUS_OK;
        } else {
          const Status left = visitor_->Leave(visit, status);
          if (IsOk(status)) status = left;
        }
        if (std::exchange(entry.open_text_root, false)) --open_text_roots;
        entry.result = status;
        entry.step = Step::Pop;
        finished_element = true;
        break;
      }
      case Step::Pop: {
        const Status status = entry.result;
        stack->Pop();
        if (stack->depth() == 0) {
          walk_result = status;
        } else {
          stack->top().result = status;
        }
        break;
      }
    }
    if (finished_element && time_sliced && open_text_roots == 0 && GetRuntimeMS() - started > kSliceMs &&
        !(stack->depth() == 1 && stack->top().step == Step::Pop)) {
      if (local) kept_ = std::move(local);
      return SVG_STATUS_TIMEOUT;
    }
  }
  kept_.reset();
  return walk_result;
}

}  // namespace torvi
