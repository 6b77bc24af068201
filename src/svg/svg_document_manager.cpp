#include "svg/svg_document_manager.h"

#include <algorithm>

#include "browsing/frames_document.h"
#include "document/document_context.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "document/tree/element_range.h"
#include "foundation/messages/message_handler.h"
#include "foundation/time/clock.h"
#include "svg/animation/svg_document_timeline.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_document_image.h"
#include "svg/render/svg_element_context.h"
#include "svg/svg_dependency_table.h"
#include "svg/svg_messages.h"

namespace torvi {
namespace {

bool IsInsideAnotherSvg(const HtmlElement& root) {
  for (const HtmlElement* ancestor = root.parent(); ancestor; ancestor = ancestor->parent())
    if (ancestor->IsMatchingType(SvgElementType::Svg)) return true;
  return false;
}

bool IsAttached(const HtmlElement& element) {
  const HtmlElement* top = element.GetTop();
  return top && top->IsRoot();
}

}  // namespace

SvgDocumentManager::SvgDocumentManager(FramesDocument* frames_document) : frames_document_(frames_document) {}

SvgDocumentManager::~SvgDocumentManager() {
  // A picture whose subtree a script still holds outlives the document.
  for (SvgImage* image : images_)
    if (auto* picture = dynamic_cast<SvgDocumentImage*>(image)) picture->ForgetManager();
  CancelRepaint();
  if (MessageHandler* handler = MainMessageHandler()) handler->UnsetCallBacks(this);
}

void SvgDocumentManager::AddImage(SvgImage& image) {
  if (std::ranges::find(images_, &image) == images_.end()) images_.push_back(&image);
  // The first frame starts the picture's animations.
  if (SvgHasAnimations(image.GetRootElement())) ScheduleRepaint(0);
}

void SvgDocumentManager::RemoveImage(SvgImage& image) { std::erase(images_, &image); }

std::vector<SvgImage*> SvgDocumentManager::GetOutermostImages() const {
  std::vector<SvgImage*> outermost;
  for (SvgImage* image : images_)
    if (!IsInsideAnotherSvg(image->GetRootElement())) outermost.push_back(image);
  return outermost;
}

void SvgDocumentManager::ScheduleRepaint(uint32_t delay_ms) {
  // What the repaint itself invalidates is drawn by it: only animations that go on ask for another.
  if (repainting_) return;
  const double due = GetRuntimeMS() + delay_ms;
  if (repaint_timer_.IsRunning() && due > due_time_) return;
  repaint_timer_.Start(delay_ms);
  due_time_ = due;
}

void SvgDocumentManager::CancelRepaint() { repaint_timer_.Stop(); }

void SvgDocumentManager::OnTimeOut(Timer*) {
  repainting_ = true;
  bool animated = false;
  std::optional<SvgTime> wait;
  SvgTime frame_delay = SvgDocumentContext::kFramePeriodMs;
  for (SvgImage* image : GetOutermostImages()) {
    HtmlElement& root = image->GetRootElement();
    if (!IsAttached(root)) continue;
    if (SvgHasAnimations(root)) {
      animated = true;
      if (const std::optional<SvgTime> next = SvgTickAnimations(root)) wait = std::min(wait.value_or(*next), *next);
      // A picture that takes long to paint is stepped again sooner.
      if (const SvgDocumentContext* context = SvgDocumentContext::Find(root))
        frame_delay = std::min<SvgTime>(frame_delay, context->GetFrameDelay());
    }
    image->Repaint();
  }
  // Animated presentation attributes reach the pictures through style, which the reflow computes again.
  if (animated) IgnoreStatus(RequestReflow());
  repainting_ = false;
  // No sooner than the frame delay; a drawing at rest waits for its next change.
  constexpr SvgTime kLongestWait = 24 * 60 * 60 * 1000;
  if (wait) ScheduleRepaint(static_cast<uint32_t>(std::clamp<SvgTime>(*wait, frame_delay, kLongestWait)));
}

Status SvgDocumentManager::PostWork() {
  if (message_posted_) return STATUS_OK;
  MessageHandler* handler = MainMessageHandler();
  if (!handler) return STATUS_ERROR;
  handler->SetCallBack(this, MSG_SVG_DOCUMENT_WORK, ToMessageParam(this));
  if (!PostDelayedMessage(handler, MSG_SVG_DOCUMENT_WORK, ToMessageParam(this))) return STATUS_NO_MEMORY;
  message_posted_ = true;
  return STATUS_OK;
}

Status SvgDocumentManager::RequestReflow() {
  const Status status = PostWork();
  if (status == STATUS_OK) reflow_requested_ = true;
  return status;
}

Status SvgDocumentManager::AddPendingRemoval(HtmlElement& element) {
  // Until then it is left out as conditional processing would leave it out.
  if (SvgElementContext* context = SvgElementContext::Get(element)) {
    context->SetState(SvgContextState::Excluded);
    context->SetState(SvgContextState::ExclusionComputed);
  }
  const Status status = PostWork();
  if (status == STATUS_OK) pending_removals_.push_back(&element);
  return status;
}

Status SvgDocumentManager::AddPendingRestyle(HtmlElement& element) {
  const Status status = PostWork();
  if (status == STATUS_OK) pending_restyles_.push_back(&element);
  return status;
}

void SvgDocumentManager::ForgetSubtree(const HtmlElement& root) {
  const auto inside = [&](const HtmlElement* element) { return root.IsAncestorOf(element); };
  std::erase_if(pending_removals_, inside);
  std::erase_if(pending_restyles_, inside);
}

SvgDependencyTable& SvgDocumentManager::dependencies() {
  if (!dependencies_) dependencies_ = std::make_unique<SvgDependencyTable>();
  return *dependencies_;
}

void SvgDocumentManager::RemovePending(HtmlElement& element) {
  HtmlElement* parent = element.parent();
  if (!parent || parent->IsRoot()) return;
  if (!parent->IsMatchingType(SvgElementType::Svg)) parent->MarkDirty(frames_document_);
  if (dependencies_) {
    for (HtmlElement& node : Subtree(element)) dependencies_->RemoveNode(node);
  }
  // A drawing shown without a frames document still has its own document to tell, or its ids would name freed
  // elements.
  const DocumentContext context =
      frames_document_ ? DocumentContext(frames_document_) : DocumentContext(element.GetRootDocument());
  element.RemoveAndFree(context);
}

void SvgDocumentManager::HandleCallback(MessageId message, MessageParam par1, MessageParam) {
  if (message != MSG_SVG_DOCUMENT_WORK || par1 != ToMessageParam(this)) return;
  message_posted_ = false;
  // Removing an element may queue more work, which this same delivery does.
  while (!pending_removals_.empty()) {
    HtmlElement* element = pending_removals_.front();
    pending_removals_.erase(pending_removals_.begin());
    ForgetSubtree(*element);
    RemovePending(*element);
  }
  while (!pending_restyles_.empty()) {
    HtmlElement* element = pending_restyles_.front();
    pending_restyles_.erase(pending_restyles_.begin());
    element->MarkPropsDirty(frames_document_);
  }
  if (!std::exchange(reflow_requested_, false) || !frames_document_) return;
  LogicalDocument* document = frames_document_->GetLogicalDocument();
  if (HtmlElement* root = document ? document->document_element() : nullptr) root->MarkDirty(frames_document_);
  IgnoreStatus(frames_document_->Reflow());
}

}  // namespace torvi
