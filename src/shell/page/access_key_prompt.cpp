#include "shell/page/access_key_prompt.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "embedding/api/screens.h"
#include "embedding/api/windows.h"
#include "platform/controls/notification.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/action_menu.h"
#include "shell/framework/localized_string.h"

namespace torvi {
namespace {

constexpr uint32_t kTextAccessKeys = 0x6C0A0030;
constexpr uint32_t kTextPressAccessKey = 0x6C0A0031;
constexpr uint32_t kTextNoAccessKeys = 0x6C0A0032;
constexpr uint32_t kTextMoreAccessKeys = 0x6C0A0033;
constexpr int kPromptShownMs = 6000;
constexpr int kNoneShownMs = 2000;

/// "B  Beta page": the key, then what the page calls the element, or where it leads when the page says nothing.
std::u16string Label(const ZupoAccessKey& key) {
  const WideString& what = key.description.empty() ? key.address : key.description;
  std::u16string label(1, key.key);
  if (!what.empty()) label.append(u"  ").append(what);
  return label;
}

/// In the bubble's list a line breaks between keys rather than within what one says, where that fits.
std::u16string UnbrokenLabel(const ZupoAccessKey& key) {
  std::u16string label = Label(key);
  std::ranges::replace(label, u' ', u'\u00A0');
  return label;
}

void ReportNoAccessKeys() {
  platform::WindowManager::Get().ShowNotification({.title = GetLocalizedString(kTextAccessKeys),
                                                   .text = GetLocalizedString(kTextNoAccessKeys),
                                                   .duration_ms = kNoneShownMs});
}

/// The key goes the way a typed one does, so the page's own rules for it (an area of an image not shown, a drawing's
/// animations) hold alike.
void PressAccessKey(ZupoWindow window, char16_t key) {
  ZupoWindowSetAccessKeyMode(window, true);
  ZupoHandleKeyInput(ZupoKeyDirection::Down, static_cast<ZupoKey>(key));
  ZupoHandleKeyInput(ZupoKeyDirection::Up, static_cast<ZupoKey>(key));
}

}  // namespace

bool HasAccessKeys(ZupoWindow window) { return !ZupoWindowGetAccessKeys(window).empty(); }

void AccessKeyPrompt::Begin(ZupoWindow window) {
  platform::WindowManager& windows = platform::WindowManager::Get();
  if (bubble_ && ZupoWindowIsInAccessKeyMode(window) && windows.TurnNotificationPage(bubble_)) return;
  const std::vector<ZupoAccessKey> keys = ZupoWindowGetAccessKeys(window);
  if (keys.empty()) return ReportNoAccessKeys();
  ZupoWindowSetAccessKeyMode(window, true);
  std::u16string text = GetLocalizedString(kTextPressAccessKey);
  for (size_t i = 0; i < keys.size(); ++i) text.append(i == 0 ? u"\n" : u", ").append(UnbrokenLabel(keys[i]));
  bubble_ = windows.ShowNotification({.title = GetLocalizedString(kTextAccessKeys),
                                      .text = std::move(text),
                                      .duration_ms = kPromptShownMs,
                                      .more = GetLocalizedString(kTextMoreAccessKeys)});
}

void AccessKeyPrompt::FollowMode(ZupoWindow window) {
  if (bubble_ && !ZupoWindowIsInAccessKeyMode(window)) Withdraw();
}

void AccessKeyPrompt::Leave(ZupoWindow window) {
  Withdraw();
  ZupoWindowSetAccessKeyMode(window, false);
}

void AccessKeyPrompt::Withdraw() {
  if (bubble_) platform::WindowManager::Get().HideNotification(std::exchange(bubble_, 0));
}

void ShowAccessKeyMenu(ZupoWindow window, const Rect& anchor) {
  const std::vector<ZupoAccessKey> keys = ZupoWindowGetAccessKeys(window);
  if (keys.empty()) return ReportNoAccessKeys();
  ActionMenu menu;
  for (const ZupoAccessKey& key : keys)
    menu.Add(Label(key), [window, code = key.key] { PressAccessKey(window, code); });
  menu.Track(anchor);
}

}  // namespace torvi
