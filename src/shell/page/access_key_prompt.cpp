#include "shell/page/access_key_prompt.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "embedding/api/screens.h"
#include "embedding/api/windows.h"
#include "platform/controls/notification.h"
#include "platform/gdi/text_layout.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/action_menu.h"
#include "shell/framework/localized_string.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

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

/// The bubble's lines are as wide as the narrower side of the screen allows, so that turning the device leaves every
/// label whole on its line.
int BubbleLineWidth() {
  const Rect area = platform::WindowManager::Get().WorkArea();
  return std::max(platform::NotificationBubble::TextWidth(std::min(area.width, area.height)), 1);
}

/// In the bubble's list a line breaks between keys, never within what one says: a label longer than a line, with
/// the comma that follows it, ends at the last whole word that fits, before an ellipsis.
std::u16string UnbrokenLabel(const ZupoAccessKey& key, int width) {
  constexpr std::u16string_view kEllipsis = u"\u2026";
  const platform::UiFont font = platform::theme::BodyFont();
  const auto fits = [&](std::u16string_view text) { return font.Width(std::u16string(text) + u",") <= width; };
  std::u16string label = Label(key);
  if (!fits(label)) {
    // What the page says begins after the key and its two spaces.
    constexpr size_t kWhatFrom = 3;
    std::u16string shortened;
    for (size_t end = label.rfind(u' '); end != label.npos && end > kWhatFrom; end = label.rfind(u' ', end - 1)) {
      const size_t word_end = label.find_last_not_of(u" ,;:", end);
      if (word_end == label.npos || word_end < kWhatFrom) break;
      std::u16string candidate = label.substr(0, word_end + 1).append(kEllipsis);
      if (fits(candidate)) {
        shortened = std::move(candidate);
        break;
      }
    }
    // A first word longer than the line is cut where the line ends.
    label = shortened.empty() ? font.Ellipsize(label, width - font.Width(u",")) : std::move(shortened);
  }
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
  const int width = BubbleLineWidth();
  for (size_t i = 0; i < keys.size(); ++i) text.append(i == 0 ? u"\n" : u", ").append(UnbrokenLabel(keys[i], width));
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
