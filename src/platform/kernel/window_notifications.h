// What a window tells its parent of the controls inside it: commands, notifications and requests to draw or measure
// an item. A parent may send such a message back to the control it concerns, its number moved by
// kReflectedMessageOffset, so that the control handles it itself.
#pragma once

#include <cstdint>

#include "platform/kernel/message_window.h"

namespace torvi::platform {

inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr uint32_t WM_DELETEITEM = 0x002D;
inline constexpr uint32_t WM_VKEYTOITEM = 0x002E;
inline constexpr uint32_t WM_CHARTOITEM = 0x002F;
inline constexpr uint32_t WM_COMPAREITEM = 0x0039;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_HSCROLL = 0x0114;
inline constexpr uint32_t WM_VSCROLL = 0x0115;
/// The requests for a control's colours, from a message box's to a static text's.
inline constexpr uint32_t WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;
inline constexpr uint32_t kReflectedMessageOffset = 0x2000;

/// The kind of control an item belongs to; a menu's items are not windows of their own.
inline constexpr uint32_t ODT_MENU = 1;

/// What every WM_NOTIFY's lParam begins with.
struct NotifyHeader {
  WindowHandle from = WindowHandle::None;
  uintptr_t id = 0;
  uint32_t code = 0;
};

struct DrawItemRecord {
  uint32_t control_type = 0;
  uint32_t control_id = 0;
  uint32_t item_id = 0;
  uint32_t action = 0;
  uint32_t state = 0;
  WindowHandle item_window = WindowHandle::None;
};

struct MeasureItemRecord {
  uint32_t control_type = 0;
  uint32_t control_id = 0;
  uint32_t item_id = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uintptr_t data = 0;
};

struct DeleteItemRecord {
  uint32_t control_type = 0;
  uint32_t control_id = 0;
  uint32_t item_id = 0;
  WindowHandle item_window = WindowHandle::None;
  uintptr_t data = 0;
};

struct CompareItemRecord {
  uint32_t control_type = 0;
  uint32_t control_id = 0;
  WindowHandle item_window = WindowHandle::None;
  uint32_t first_id = 0;
  uintptr_t first_data = 0;
  uint32_t second_id = 0;
  uintptr_t second_data = 0;
};

}  // namespace torvi::platform
