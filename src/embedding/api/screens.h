// Screens, painting and input.
//
// The engine asks for a paint with ZUPO_EVENT_VIEW_NEEDS_PAINT. A screen's pixels change only between ZupoViewPaint
// and the ZUPO_EVENT_SCREEN_UPDATED that ends it, so with one paint in flight at a time they need no lock.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "embedding/api/types.h"
#include "foundation/containers/flags.h"

namespace torvi {

/// Over pixels that stay the caller's. None on failure.
ZupoScreen ZupoScreenCreate(const ZupoPixels& pixels);
/// The format stays. The old pixels are not used after this has returned true.
bool ZupoScreenResize(ZupoScreen screen, const ZupoPixels& pixels);

struct ZupoDibScreen {
  ZupoScreen screen{};  ///< None on failure.
  ZupoPixels pixels{};  ///< Valid until the screen is resized or destroyed.
};

/// A screen that owns its pixels.
ZupoDibScreen ZupoDibScreenCreate(Size size, ZupoPixelFormat format);
std::optional<ZupoPixels> ZupoDibScreenResize(ZupoScreen screen, Size size);
/// Does nothing while a tab or a view is on it.
void ZupoScreenDestroy(ZupoScreen screen);

/// `report` runs on the core thread after each ZupoViewPaint that changed something. ZupoScreenUpdate tells the same.
void ZupoScreenSetOwner(ZupoScreen screen, std::function<void(std::span<const Rect> changed)> report);
void ZupoScreenSetOpaque(ZupoScreen screen, bool opaque);
/// What shows where no tab is.
void ZupoScreenSetBackgroundColor(ZupoScreen screen, ZupoColor color);

void ZupoViewInvalidate(ZupoScreen screen, const Rect& rect);
/// Once the engine runs by itself, ZUPO_EVENT_SCREEN_UPDATED tells that the paint is done; before, the call returns
/// when it is, and no event follows.
void ZupoViewPaint(ZupoScreen screen);

/// Runs on the core thread. `rect` is the part of the view to paint, and `pixels` are that part.
using ZupoViewPainter = std::function<void(const Rect& rect, const ZupoPixels& pixels)>;
/// On top of what the screen shows.
ZupoView ZupoViewCreate(ZupoScreen screen, const Rect& rect, ZupoViewPainter painter);
void ZupoViewDestroy(ZupoView view);

// A pointer that the engine draws. Its size is fixed by the first image, or by showing it without one.
void ZupoScreenShowPointer(ZupoScreen screen);
void ZupoScreenHidePointer(ZupoScreen screen);
void ZupoScreenSetPointer(ZupoScreen screen, Point hot_spot, const ZupoPixels& image, bool transparent);
void ZupoScreenSetPointerImage(ZupoScreen screen, Point hot_spot, WideView image_path, bool transparent);

enum class ZupoPointerKind { Move = 0, Press = 1, Release = 2 };
enum class ZupoButton { Left = 1, Right = 2, Middle = 3 };

/// `point` is in buffer pixels. A move replaces one that is still waiting.
void ZupoPointerInput(ZupoScreen screen, ZupoPointerKind kind, Point point, ZupoButton button = ZupoButton::Left,
                      int clicks = 1);
/// Turns the wheel over a point.
void ZupoScreenWheelInput(ZupoScreen screen, Point point, int delta, bool vertical = true);

enum class ZupoScreenKeyKind { Down = 3, Up = 4 };
/// A key for the engine's views on a screen, which the view that has the pointer, or else the one under the point,
/// gets first. Keys for the page go through ZupoHandleKeyInput.
void ZupoScreenKeyInput(ZupoScreen screen, ZupoScreenKeyKind kind, Point point, int key);

/// Any value outside the private-use area is the character that the key types.
enum class ZupoKey : char16_t {
  // clang-format off
  None = 0xE000, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home = 0xE025, End, PageUp, PageDown, Up, Down, Left, Right,
  Escape, Divide, Multiply, Add, Subtract, Insert, Delete, Backspace, Tab, Space, Enter,
  Alt, Shift, Control, ContextMenu,
  MagicInput1 = 0xE055, MagicInput10 = MagicInput1 + 9,
  // clang-format on
};
enum class ZupoModifier : uint8_t { Ctrl = 1, Shift = 2, Alt = 4 };
enum class ZupoKeyDirection { Down = 0, Up = 1 };

/// Down again, without an Up between, is a repeat.
void ZupoHandleKeyInput(ZupoKeyDirection direction, ZupoKey key, Flags<ZupoModifier> modifiers = {});

// The input method's side of a ZUPO_EVENT_TEXT_INPUT_BEGIN.
void ZupoImeCommitText(WideView text);
void ZupoImeSetComposition(WideView text, int caret);

enum class ZupoInputType { Other = 0, TextField = 0x1000, Scrollbar = 0x400000 };
/// What has the keyboard focus.
ZupoInputType ZupoGetInputType();
/// Takes the focus from the text field that has it.
void ZupoFocusedInputAction();
/// Activates the focused element.
void ZupoInvokeAction();

enum class ZupoEditCommand { SelectAll = 0, Copy = 1, Paste = 2 };
/// Acts on the focused text field.
void ZupoEditFieldCommand(ZupoEditCommand command);

}  // namespace torvi
