#pragma once

#include <optional>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class ContentViewWindow;
class DisplayWindow;

/// What the user interface needs to open its text-input window over a field.
struct InputMethodSession {
  Rect field;
  WideView text;
  int mode = 0;
  bool password = false;
  std::optional<int> max_length;
  WideView typed_text;   ///< What the user typed to start the composition.
  WideView input_style;  ///< The kind of text the field wants, as its page names it, so that a fitting keypad opens.
};

/// Links the one running composition to the user interface's text-input window. The embedder derives from it.
class InputMethodBridge : public Singleton<InputMethodBridge> {
 public:
  virtual ~InputMethodBridge() = default;

  /// False when another composition runs or the user interface refuses.
  bool Start(ContentViewWindow& window, const InputMethodSession& session);
  void Update(const Rect& field);
  /// The user interface may still deliver its text during this call.
  void End(bool commit);
  bool IsRunningFor(const ContentViewWindow& window) const { return window_ == &window; }

  // The user interface's answers, which are ignored when no composition runs.

  /// The finished text; none when the user cancelled.
  void DeliverText(std::optional<WideView> text);
  void SetText(WideView text, int caret);

 protected:
  virtual bool OpenInputWindow(DisplayWindow& window, const InputMethodSession& session) = 0;
  virtual void MoveInputWindow(DisplayWindow& window, const Rect& field) = 0;
  virtual void CloseInputWindow(DisplayWindow& window, bool commit) = 0;

 private:
  ContentViewWindow* window_ = nullptr;
};

}  // namespace torvi
