#pragma once

#include <optional>

#include "foundation/containers/weak.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

struct InputAction;

/// Why the focus moves.
enum class FocusReason { Mouse = 0, Keyboard = 1, Script = 2, Activate = 3, Release = 4, Other = 5 };

/// The embedder sees these numbers. Classes that are not listed answer with codes of their own.
enum class InputContextType {
  Unknown = 0,
  PaintDevice = 11,
  Widget = 12,
  Button = 13,
  RadioButton = 14,
  Checkbox = 15,
  Listbox = 16,
  Dropdown = 18,
  Edit = 19,
  MultilineEdit = 20,
  RadioGroup = 27,
  Scrollbar = 42,
};

/// The text that an input method is composing.
struct ImeString {
  WideString text;
  int caret = 0;
  int candidate_start = 0;
  int candidate_length = 0;
};

/// What the composition stands for: text inserted at the caret, or the field's whole text.
enum class ImeComposition { Insert = 0, ReplaceAll = 2 };

/// Where the input method may show itself, in screen coordinates.
struct InputMethodRequest {
  Rect caret;
  Rect field;
  int mode = 0;
};

/// Anything that can hold the keyboard focus or receive input actions. Contexts form a tree of their own;
/// actions are offered to the focused one and then to its ancestors.
class InputContext {
 public:
  InputContext() = default;
  InputContext(const InputContext&) = delete;
  InputContext& operator=(const InputContext&) = delete;
  virtual ~InputContext();

  virtual InputContextType GetType() const { return InputContextType::Unknown; }
  /// The section of "input.ini" that holds this context's key bindings.
  virtual WideView GetInputContextName() const { return {}; }
  virtual std::optional<Rect> GetBoundingRect() const { return std::nullopt; }

  /// Returns whether the action was handled. The context may destroy itself meanwhile.
  virtual bool OnInputAction(InputAction& /*action*/) { return false; }
  /// Whether unhandled actions stop here.
  virtual bool BlocksInputActions() const { return false; }

  virtual InputMethodRequest BeginInputMethod(ImeString&, ImeComposition) { return GetInputMethodRequest(); }
  virtual InputMethodRequest InputMethodTextChanged() { return GetInputMethodRequest(); }
  virtual void InputMethodCommitted() {}
  virtual void StopInputMethod(bool /*cancelled*/) {}
  virtual void OnInputContextHidden(bool /*hidden*/) {}
  virtual InputMethodRequest GetInputMethodRequest() { return {}; }

  // Every context on the old and on the new path to the root is told.
  virtual void OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason reason);
  virtual void OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason);
  virtual void OnMouseInputGained(InputContext* /*new_context*/, InputContext* /*old_context*/) {}
  virtual void OnMouseInputLost(InputContext* /*new_context*/, InputContext* /*old_context*/) {}
  /// This very context gained or lost the focus.
  virtual void OnFocus(bool /*focused*/, FocusReason) {}

  virtual bool IsInputContextAvailable(FocusReason) { return true; }
  /// Whether an unavailable parent keeps this context from taking the focus.
  virtual bool ChecksParentAvailability() const { return true; }

  virtual void SetFocus(FocusReason reason);
  /// Focuses the descendant that had the focus last, or else this context.
  virtual void RestoreFocus(FocusReason reason);
  virtual void ReleaseFocus(FocusReason reason = FocusReason::Release);
  bool IsFocused() const;
  bool HasFocusedDescendant() const;

  /// A context that moves loses the focus first.
  void SetParentInputContext(InputContext* parent);
  InputContext* GetParentInputContext() const { return Resolve(parent_); }
  bool IsParentOf(const InputContext* context) const;
  bool IsChildOf(const InputContext* context) const { return context && context->IsParentOf(this); }

  void SetRecentInputContext(InputContext* context) { recent_ = HandleOf(context); }
  InputContext* GetRecentInputContext() const { return Resolve(recent_); }

 private:
  friend class InputManager;

  /// The target of weak pointers to a context. It is a member so that subclasses are free to be weak targets too.
  struct Anchor : WeakTarget {
    explicit Anchor(InputContext* owner) : context(owner) {}
    InputContext* context;
  };
  using Handle = Weak<Anchor>;

  static Handle HandleOf(InputContext* context) { return Handle(context ? &context->anchor_ : nullptr); }
  static InputContext* Resolve(const Handle& handle) { return handle ? handle->context : nullptr; }

  Anchor anchor_{this};
  Handle parent_;
  Handle recent_;
};

}  // namespace torvi
