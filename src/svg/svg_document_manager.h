#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/messages/message_object.h"
#include "foundation/messages/timer.h"
#include "foundation/status.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class SvgDependencyTable;
class SvgImage;

/// Where the SVG of one document meets: the pictures that it shows, a timer that gathers their repaints, work that
/// waits for the message loop (removals that animation asks for, restyles, a reflow), and who refers to whom.
class SvgDocumentManager final : private MessageObject, private TimerListener {
 public:
  explicit SvgDocumentManager(FramesDocument* frames_document);
  SvgDocumentManager(const SvgDocumentManager&) = delete;
  SvgDocumentManager& operator=(const SvgDocumentManager&) = delete;
  ~SvgDocumentManager() override;

  FramesDocument* frames_document() const { return frames_document_; }

  void AddImage(SvgImage& image);
  void RemoveImage(SvgImage& image);
  /// The pictures of the document, leaving out those whose root lies inside another svg element.
  std::vector<SvgImage*> GetOutermostImages() const;

  /// Repaints the pictures after `delay_ms`, unless an earlier repaint is due already.
  void ScheduleRepaint(uint32_t delay_ms);
  void CancelRepaint();
  bool IsRepaintPending() const { return repaint_timer_.IsRunning(); }

  /// At the next turn of the message loop.
  [[nodiscard]] Status RequestReflow();
  /// Takes the element out of the tree at the next turn of the message loop; until then it is not drawn.
  [[nodiscard]] Status AddPendingRemoval(HtmlElement& element);
  /// Has the element's style computed again at the next turn of the message loop.
  [[nodiscard]] Status AddPendingRestyle(HtmlElement& element);
  /// The subtree leaves the document: nothing waits for any of its nodes.
  void ForgetSubtree(const HtmlElement& root);

  /// Made on first use.
  SvgDependencyTable& dependencies();
  /// Null until something was recorded.
  SvgDependencyTable* FindDependencies() const { return dependencies_.get(); }

 private:
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void OnTimeOut(Timer* timer) override;
  [[nodiscard]] Status PostWork();
  void RemovePending(HtmlElement& element);

  FramesDocument* frames_document_;
  std::vector<SvgImage*> images_;
  std::vector<HtmlElement*> pending_removals_;
  std::vector<HtmlElement*> pending_restyles_;
  bool message_posted_ = false;
  bool reflow_requested_ = false;
  bool repainting_ = false;
  Timer repaint_timer_{this};
  double due_time_ = 0;
  std::unique_ptr<SvgDependencyTable> dependencies_;
};

}  // namespace torvi
