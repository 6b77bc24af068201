#pragma once

#include <cstdint>

#include "document/link_target.h"
#include "foundation/strings/wide_string.h"
#include "prefs/input/pointer_event.h"

namespace torvi {

class EsThread;
class HtmlElement;
class Url;
enum class DomEventType : uint8_t;

/// How the engine raises DOM events in one document, and moves the focus to it. Scripts see each event first; unless
/// one takes it, the target's default action runs. The focus, pointer and forms code hold this, and the document
/// implements it.
class DocumentEvents {
 public:
  /// Whether any script of the document may hear the event, so that the script environment is worth making for it.
  virtual bool HasEventHandler(HtmlElement* target, HtmlElement* related, DomEventType type) = 0;
  /// True when a script took the event.
  virtual bool HandleEvent(DomEventType type, HtmlElement& target, HtmlElement* related = nullptr,
                           KeyModifiers modifiers = {}, EsThread* thread = nullptr) = 0;
  /// `map_image` is the image whose map holds the target. For Submit, `related` is the control that submits.
  virtual void HandleMouseEvent(DomEventType type, HtmlElement& target, const PointerEvent& event,
                                HtmlElement* related = nullptr, HtmlElement* map_image = nullptr,
                                EsThread* thread = nullptr) = 0;
  /// An event of the document as a whole, sent to its body or root.
  virtual void HandleDocumentEvent(DomEventType type, EsThread* thread = nullptr) = 0;
  /// The document itself gets the focus event, unless the focus is only moving between its elements.
  virtual void OnFocus() = 0;
  /// Gives the document's view the keyboard focus.
  virtual void FocusView() = 0;
  /// The frame that shows the document becomes the active frame of the top document; the top document itself drops
  /// its active frame.
  virtual void ActivateFrame() = 0;
  /// The tab's top document is a frameset, whose frames a right press makes active.
  virtual bool IsInFrameset() = 0;

  /// A click or submit follows the link; a mouseover shows it in the status line.
  virtual void HandleLinkEvent(const Url& url, WideView target, DomEventType type, LinkDisposition disposition = {},
                               EsThread* thread = nullptr, HtmlElement* element = nullptr) = 0;
  /// The default action of a press: a selection of text may begin at `position`, in document units.
  virtual void StartTextSelection(Point position) = 0;
  /// The last release ended a selecting drag, so it is no click.
  virtual bool IsClickAfterDrag() const = 0;

  /// Pointer actions of the view. `event.position` is relative to the view here, in document units.
  virtual PointerResult OnMouseDown(PointerEvent event) = 0;
  virtual PointerResult OnMouseMove(PointerEvent event, bool button_down) = 0;
  virtual PointerResult OnMouseUp(PointerEvent event) = 0;
  virtual PointerResult OnMouseWheel(PointerEvent event, bool horizontal) = 0;
  /// The view has scrolled by itself, to `position`.
  virtual void OnViewScrolled(Point position) = 0;
  /// Asks the embedder for the context menu of what lies at `position`, in the document; `view_point` is where the
  /// press was, in pixels of the view.
  virtual void RequestContextMenu(Point position, Point view_point) = 0;

  /// While the focus moves between elements, the document itself gets no focus event.
  bool IsFocusChanging() const { return focus_changing_; }
  void SetFocusChanging(bool changing) { focus_changing_ = changing; }

  /// While a script moves the focus, the events that the move raises without a thread of their own stand in front of
  /// that script's thread, so that their handlers run before the script goes on.
  EsThread* GetFocusingThread() const { return focusing_thread_; }
  void SetFocusingThread(EsThread* thread) { focusing_thread_ = thread; }

 protected:
  ~DocumentEvents() = default;

 private:
  bool focus_changing_ = false;
  EsThread* focusing_thread_ = nullptr;
};

}  // namespace torvi
