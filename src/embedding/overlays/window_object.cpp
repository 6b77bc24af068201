/*
 * Implements a tree of overlay objects that are placed relative to their parents, animated, drawn
 * and hit-tested. Parents and children point to each other without owning one another. DisplayPass
 * must come before Render, since it stores the time, opacity and displacement that drawing uses,
 * and it passes its opacity down to the children. WorkPass serves the other message queue, and its
 * first run enables the object. A disabled object skips passes, drawing and input together with
 * its children.
 */
#include "embedding/api/window_object.h"

#include <algorithm>
#include <cstdio>
#include <ranges>

#include "display/compositing/composite_surface.h"
#include "embedding/screens/screen_entry.h"

namespace torvi {
namespace {

constexpr int kScreenMargin = 5;

// One callback serves all objects; until it is set, HandleInput takes no input.
ZupoWindowObject::InputCallback input_callback;

}  // namespace

ZupoWindowObject::ZupoWindowObject(Kind kind, WideView name) : kind_(kind), name_(name) {}

// Unlinks both ways, so neither the parent nor a child keeps a pointer to a destroyed object.
ZupoWindowObject::~ZupoWindowObject() {
  if (parent_) parent_->RemoveChild(*this);
  RemoveAllChildren();
}

// A child already here keeps its place and its index is returned; one with another parent is
// moved.
size_t ZupoWindowObject::AddChild(ZupoWindowObject& child) {
  if (child.parent_ == this) return static_cast<size_t>(std::ranges::find(children_, &child) - children_.begin());
  if (child.parent_) child.parent_->RemoveChild(child);
  children_.push_back(&child);
  child.parent_ = this;
  return children_.size() - 1;
}

void ZupoWindowObject::SendChildToBack(ZupoWindowObject& child) {
  const auto found = std::ranges::find(children_, &child);
  if (found != children_.end()) std::rotate(children_.begin(), found, found + 1);
}

bool ZupoWindowObject::RemoveChild(ZupoWindowObject& child) {
  if (std::erase(children_, &child) == 0) return false;
  child.parent_ = nullptr;
  return true;
}

void ZupoWindowObject::RemoveAllChildren() {
  for (ZupoWindowObject* child : std::exchange(children_, {})) child->parent_ = nullptr;
}

Point ZupoWindowObject::GetPlacementPosition() const {
  return (parent_ ? parent_->GetPlacementPosition() : Point{}) + position_ + displacement_;
}

void ZupoWindowObject::SetSize(Size size) {
  if (kind_ == Kind::Image) size_ = size;
}

Size ZupoWindowObject::GetSize() const { return kind_ == Kind::Image ? size_ : Size{-1, -1}; }

// Leaves a margin of 5 when it has to move: on a screen 100 wide, an object 30 wide at 80 goes to
// 65, and one at -10 goes to 5.
void ZupoWindowObject::KeepInsideScreen(int screen_width) {
  const int left = GetPlacementPosition().x;
  if (left < 0)
    position_.x += kScreenMargin - left;
  else if (left + size_.width > screen_width)
    position_.x += screen_width - kScreenMargin - size_.width - left;
}

bool ZupoWindowObject::SetImage(ZupoBitmap image, Size size) {
  if (kind_ != Kind::Image) return false;
  image_ = std::move(image);
  image_rect_ = Rect::At({}, image_.GetSize());
  size_ = size.IsEmpty() ? image_.GetSize() : size;
  return true;
}

void ZupoWindowObject::DisplayPass(uint32_t time, uint8_t parent_opacity) {
  if (!enabled_) return;
  pass_time_ = time;
  displacement_ = (first_animator_ ? first_animator_->Apply(time) : Point{}) +
                  (second_animator_ ? second_animator_->Apply(time) : Point{});
  // Multiplies before dividing, as dividing first would round a partial opacity down to zero.
  opacity_ = static_cast<uint8_t>(parent_opacity * (opacity_callback_ ? opacity_callback_(time) : kOpaque) / kOpaque);
  for (ZupoWindowObject* child : children_) child->DisplayPass(time, opacity_);
  HandleMessages(Queue::Display);
}

void ZupoWindowObject::WorkPass() {
  // Only the first pass switches the object on, so disabling it later lasts.
  if (!std::exchange(work_pass_started_, true)) enabled_ = true;
  if (!enabled_) return;
  for (ZupoWindowObject* child : children_) child->WorkPass();
  HandleMessages(Queue::Work);
}

void ZupoWindowObject::Render(const ZupoPixels& target, std::optional<Rect> clip) const {
  if (!enabled_ || !AreUsable(target)) return;
  const bool animated_image = kind_ == Kind::Image;
  // A false Step from the second animator hides picture and children; one from the first, asked
  // after drawing, hides only the children.
  if (animated_image && second_animator_ && !second_animator_->Step(pass_time_)) return;
  if (image_) {
    SoftwareBitmapData surface = ToSurface(target);
    if (clip) surface.SetClip(*clip);
    CompositeSurface picture;
    picture.AttachBitmap(ToSurface(image_.Pixels()));
    picture.SetSourceRect(image_rect_);
    picture.SetDestinationSize(size_);
    picture.Draw(surface, {.offset = GetPlacementPosition()}, opacity_, static_cast<CompositeMode>(draw_mode_));
  }
  if (animated_image && first_animator_ && !first_animator_->Step(pass_time_)) return;
  for (const ZupoWindowObject* child : children_) child->Render(target, clip);
}

bool ZupoWindowObject::HitTest(Point point) const {
  return enabled_ && kind_ == Kind::Image &&
         Rect::At(GetPlacementPosition(), {size_.width + 1, size_.height + 1}).Contains(point);
}

bool ZupoWindowObject::HandleInput(int event, Point point) {
  if (!enabled_ || !input_callback) return false;
  // Children are drawn in list order, so the last is on top and gets the input first.
  for (ZupoWindowObject* child : children_ | std::views::reverse) {
    if (child->HandleInput(event, point)) return true;
  }
  if (!HitTest(point)) return false;
  input_callback(*this, event);
  return true;
}

void ZupoWindowObject::SetInputCallback(InputCallback callback) { input_callback = std::move(callback); }

void ZupoWindowObject::PostMessage(const Message& message, Queue queue) {
  std::vector<Message>& messages = Messages(queue);
  messages.push_back(message);
  std::printf("PostMessage sucessful. Messages in queue (including this): %zu\n", messages.size());
}

// Takes the newest message first: after posting A and then B, B is handled before A.
std::optional<ZupoWindowObject::Message> ZupoWindowObject::GetMessage(Queue queue) {
  std::vector<Message>& messages = Messages(queue);
  if (messages.empty()) return std::nullopt;
  std::printf("GetMessage() successful. Messages in queue (including this): %zu\n", messages.size());
  const Message newest = messages.back();
  messages.pop_back();
  return newest;
}

void ZupoWindowObject::HandleMessage(const Message&, Queue queue) {
  std::fputs(queue == Queue::Display ? "DisplayThreadMessageHandler\n" : "WorkThreadMessageHandler\n", stdout);
}

// Runs until the queue is empty, including messages that a handler posts to it meanwhile.
void ZupoWindowObject::HandleMessages(Queue queue) {
  while (const auto message = GetMessage(queue)) HandleMessage(*message, queue);
}

}  // namespace torvi
