#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "embedding/api/zupo_bitmap.h"

namespace torvi {

/// A node of the tree from which the user interface draws its bars and overlays: a position, perhaps an image, and
/// children above it. The tree only borrows its nodes, and belongs to the user interface's thread.
class ZupoWindowObject {
 public:
  enum class Kind { Plain = 0, Group = 1, Image = 2 };
  enum class DrawMode { Normal = 0, Disabled = 1, Pressed = 2 };
  enum class Queue { Work = 0, Display = 2 };
  static constexpr uint8_t kOpaque = 255;

  struct Message {
    int id = 0;
    intptr_t first = 0;
    intptr_t second = 0;
    /// The thread the message is meant for, kept as posted whichever queue it went to.
    Queue kind = Queue::Work;
  };

  /// Moves an object with time, and may hide it. Times are in milliseconds.
  class Animator {
   public:
    virtual ~Animator() = default;
    /// How far the object is displaced at `time`.
    virtual Point Apply(uint32_t time) = 0;
    /// False while the object is not to be drawn.
    virtual bool Step(uint32_t time) = 0;
  };
  using InputCallback = std::function<void(ZupoWindowObject& object, int event)>;

  explicit ZupoWindowObject(Kind kind, WideView name = {});
  ZupoWindowObject(const ZupoWindowObject&) = delete;
  ZupoWindowObject& operator=(const ZupoWindowObject&) = delete;
  /// Leaves its parent and lets go of its children.
  virtual ~ZupoWindowObject();

  Kind GetKind() const { return kind_; }
  const WideString& GetName() const { return name_; }

  ZupoWindowObject* GetParent() const { return parent_; }
  /// The lowest first.
  const std::vector<ZupoWindowObject*>& GetChildren() const { return children_; }
  /// On top, unless it is a child already; answers its index.
  size_t AddChild(ZupoWindowObject& child);
  void SendChildToBack(ZupoWindowObject& child);
  /// False when it is not a child.
  bool RemoveChild(ZupoWindowObject& child);
  void RemoveAllChildren();

  /// Relative to the parent.
  void SetPosition(Point position) { position_ = position; }
  Point GetPosition() const { return position_; }
  /// On the target that the tree is rendered to.
  Point GetPlacementPosition() const;
  /// The image is scaled to it. Only an Image object has a size; the others answer (-1, -1).
  void SetSize(Size size);
  Size GetSize() const;
  /// Moves the object sideways until it lies within the screen, with a small margin.
  void KeepInsideScreen(int screen_width);

  /// Shows all of the image, at `size` or else at its own. False for an object that is not of the Image kind.
  bool SetImage(ZupoBitmap image, Size size = {});
  const ZupoBitmap& GetImage() const { return image_; }
  /// The part of the image to show.
  void SetImageRect(const Rect& rect) { image_rect_ = rect; }
  void SetDrawMode(DrawMode mode) { draw_mode_ = mode; }
  DrawMode GetDrawMode() const { return draw_mode_; }
  /// An object that is not enabled is neither drawn nor hit, and neither are its children.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }
  void SetOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t GetOpacity() const { return opacity_; }
  void SetOpacityCallback(std::function<uint8_t(uint32_t time)> callback) { opacity_callback_ = std::move(callback); }
  /// Its displacement applies to the subtree; while it stops an Image object, the object's children are not drawn.
  void SetFirstAnimator(std::unique_ptr<Animator> animator) { first_animator_ = std::move(animator); }
  /// Its displacement adds to the first one's; while it stops an Image object, nothing of the subtree is drawn.
  void SetSecondAnimator(std::unique_ptr<Animator> animator) { second_animator_ = std::move(animator); }

  /// Brings the subtree's opacities and animations up to `time`, and handles its Display messages.
  void DisplayPass(uint32_t time, uint8_t parent_opacity = kOpaque);
  /// Handles the subtree's Work messages. The first pass enables the object.
  void WorkPass();
  /// Draws the subtree as of the last display pass, within `clip` if there is one.
  void Render(const ZupoPixels& target, std::optional<Rect> clip = {}) const;

  /// Only an Image object can be hit; its far edges count.
  bool HitTest(Point point) const;
  /// Gives the event to the input callback, with the topmost object of the subtree that the point hits.
  bool HandleInput(int event, Point point);
  static void SetInputCallback(InputCallback callback);

  /// Each post and each take reports the queue's length on the standard output.
  void PostMessage(const Message& message, Queue queue);
  /// The newest first.
  std::optional<Message> GetMessage(Queue queue);

 protected:
  /// Names the handler on the standard output; nothing else consumes the messages.
  virtual void HandleMessage(const Message& message, Queue queue);

 private:
  std::vector<Message>& Messages(Queue queue) { return queue == Queue::Display ? display_messages_ : work_messages_; }
  void HandleMessages(Queue queue);

  const Kind kind_;
  const WideString name_;
  ZupoWindowObject* parent_ = nullptr;
  std::vector<ZupoWindowObject*> children_;
  Point position_;
  Size size_;
  ZupoBitmap image_;
  Rect image_rect_;
  DrawMode draw_mode_ = DrawMode::Normal;
  bool enabled_ = true;
  uint8_t opacity_ = kOpaque;
  std::function<uint8_t(uint32_t)> opacity_callback_;
  std::unique_ptr<Animator> first_animator_;
  std::unique_ptr<Animator> second_animator_;
  Point displacement_;
  uint32_t pass_time_ = 0;
  bool work_pass_started_ = false;
  std::vector<Message> work_messages_;
  std::vector<Message> display_messages_;
};

}  // namespace torvi
