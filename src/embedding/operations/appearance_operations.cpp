/*
 * Answers the user interface's questions about skin and language, and applies its colours and
 * scrollbar size. Questions wait for the engine, and all but the integer option go through a cache
 * of their own. Changes are posted to the core thread, where they update shared records and then
 * invalidate every screen. ZupoColor arguments carry red in the top byte and a fourth channel in
 * the lowest.
 */
#include <map>
#include <mutex>

#include "display/skin/skin_manager.h"
#include "embedding/api/appearance.h"
#include "embedding/core/platform_state.h"
#include "embedding/overlays/image_copy.h"
#include "foundation/services/ui_info.h"
#include "foundation/strings/ascii.h"
#include "images/platform_overlay_hook.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

/// Remembers the answers of one kind of question to the engine. One that finds nothing is asked again.
template <class Key, class Value>
class LookupCache {
 public:
  // Callers on several threads may share a cache; the lock guards only the map, not the question.
  template <class Question>
  std::optional<Value> Find(Awaited operation, const Key& key, Question ask) {
    std::unique_lock lock(lock_);
    if (const auto found = answers_.find(key); found != answers_.end()) return found->second;
    // Released while waiting for the core thread: held, it would stall every other lookup, and
    // deadlock if the work being waited for needed this cache.
    lock.unlock();
    const std::optional<Value> answer = CallEngine(operation, ask);
    lock.lock();
    // Two threads may have asked for the same key at once; emplace keeps the first answer and
    // drops the second. With no engine the answer is empty and nothing is stored.
    if (answer) answers_.emplace(key, *answer);
    return answer;
  }

 private:
  std::mutex lock_;
  std::map<Key, Value> answers_;
};

// Drops the lowest byte: 0x11223380 becomes 0x112233.
constexpr uint32_t Rgb(ZupoColor color) { return color >> 8; }

void InvalidateAllScreens() {
  for (const auto& [handle, screen] : PlatformState::Get().screens)
    screen->Display().Invalidate(screen->Display().Bounds());
}

template <class Change>
void ChangeColors(Posted operation, Change change) {
  // `change` is copied, since the work may run after the caller has returned; the setters below
  // capture their colours by value for the same reason.
  PostToEngine(operation, [change] {
    UiColorRecord& colors = UiInfo::Get().Colors();
    // Must come before the preferences are read, or it would overwrite the user's colours. A
    // preference of 0 counts as not set.
    change(colors);
    // The user's highlight colours, where there are any, beat the user interface's.
    if (const int color = DisplayPrefs::Get().Integer(DisplayPref::TextHighlightBg)) colors.selected_background = color;
    if (const int color = DisplayPrefs::Get().Integer(DisplayPref::TextHighlightFg)) colors.selected_text = color;
    InvalidateAllScreens();
  });
}

}  // namespace

WideString ZupoGetLocalizedString(uint32_t id) {
  static LookupCache<uint32_t, WideString> cache;
  const auto ask = [&] {
    const WideString text = GetLanguageString(StringId{id});
    // An empty string is reported as nothing found, which keeps it out of the cache.
    return text.empty() ? std::nullopt : std::optional(text);
  };
  return cache.Find(Awaited::GetLocalizedString, id, ask).value_or(u"");
}

ZupoBitmap ZupoSkinGetImage(WideView element) {
  static LookupCache<WideString, ZupoBitmap> cache;
  const auto ask = [&] {
    SkinManager* const skin = SkinManager::TryGet();
    const SkinElement* const found = skin ? skin->GetSkinElement(ToLatin1(element), SkinLayer::Foreground) : nullptr;
    const ZupoBitmap image = found ? CopyImage(found->GetImage()) : ZupoBitmap();
    return image ? std::optional(image) : std::nullopt;
  };
  // The key is lower-cased, so "Button" and "button" share one entry, while the skin is asked with
  // the spelling of the first caller.
  return cache.Find(Awaited::SkinGetImage, ToLowerAscii(element), ask).value_or(ZupoBitmap());
}

ZupoBitmap ZupoSkinGetBitmap(WideView element) { return ZupoBitmap::FromPixels(ZupoSkinGetImage(element).Pixels()); }

std::optional<uint32_t> ZupoGetSkinColor(WideView element, WideView property) {
  static LookupCache<std::pair<WideString, WideString>, uint32_t> cache;
  return cache.Find(Awaited::GetSkinColor, {ToLowerAscii(element), ToLowerAscii(property)}, [&] {
    SkinManager* const skin = SkinManager::TryGet();
    const std::optional<CssColor> color = skin ? skin->ReadColor(element, property) : std::nullopt;
    // Colours are tried before numbers, and the fourth channel is 0, so red 0x11, green 0x22 and
    // blue 0x33 are passed as 0x33, 0x22, 0x11, 0.
    if (color) return std::optional(PackPixel(color->blue, color->green, color->red, 0));
    // A property that is a number, such as a channel of a gradient's vertex, is answered as it stands.
    const std::optional<int> number = skin ? skin->ReadDecimal(element, property) : std::nullopt;
    // The cast keeps the bits of a negative number: -1 is returned as 0xFFFFFFFF.
    return number ? std::optional(static_cast<uint32_t>(*number)) : std::nullopt;
  });
}

void ZupoSetSelectionColors(ZupoColor background, ZupoColor text) {
  ChangeColors(Posted::SetSelectionColors, [=](UiColorRecord& colors) {
    colors.selected_background = Rgb(background);
    colors.selected_text = Rgb(text);
  });
}

void ZupoSetFocusColors(ZupoColor scrollbar) {
  ChangeColors(Posted::SetFocusColors, [=](UiColorRecord& colors) { colors.scrollbar = Rgb(scrollbar); });
}

void ZupoSetWindowColors(ZupoColor background, ZupoColor selected_background, ZupoColor text, ZupoColor selected_text) {
  ChangeColors(Posted::SetWindowColors, [=](UiColorRecord& colors) {
    colors.background = Rgb(background);
    // The same two selection fields are written by ZupoSetSelectionColors, so whichever change
    // runs later wins, unless the user's preferences override both.
    colors.selected_background = Rgb(selected_background);
    colors.text = Rgb(text);
    colors.selected_text = Rgb(selected_text);
  });
}

void ZupoSetControlColors(ZupoColor disabled_background, ZupoColor unfocused_background, ZupoColor disabled_text,
                          ZupoColor unfocused_text) {
  ChangeColors(Posted::SetControlColors, [=](UiColorRecord& colors) {
    colors.disabled_background = Rgb(disabled_background);
    colors.unfocused_background = Rgb(unfocused_background);
    colors.disabled_text = Rgb(disabled_text);
    colors.unfocused_text = Rgb(unfocused_text);
  });
}

void ZupoSetButtonColors(ZupoColor face, ZupoColor text) {
  ChangeColors(Posted::SetButtonColors, [=](UiColorRecord& colors) {
    colors.button_face = Rgb(face);
    colors.button_text = Rgb(text);
  });
}

int ZupoSkinGetInt(WideView property, int fallback) {
  // Not cached, so each call waits for the core thread. `fallback` covers a missing engine as well
  // as a missing skin manager.
  return CallEngine(
      Awaited::SkinGetInt,
      [&] { return SkinManager::TryGet() ? SkinManager::Get().GetOptionInt(property, fallback) : fallback; }, fallback);
}

void ZupoSetScrollbarSize(int size) {
  PostToEngine(Posted::SetScrollbarSize, [=] {
    // An unchanged size stops here, which spares every tab a reformat.
    if (size < 0 || size == UiInfo::Get().GetScrollbarSize()) return;
    UiInfo::Get().SetScrollbarSize(size);
    InvalidateAllScreens();
    // A new scrollbar size changes the room left for the page, so repainting alone would keep the
    // old layout.
    ZupoInstance::Get().ReformatAllWindows();
  });
}

void ZupoCallColorCallback(uint32_t color) {
  PostToEngine(Posted::CallColorCallback, [=] {
    // For 0x11223380 the channels are blue 0x33, green 0x22, red 0x11 and 0x80 from the lowest
    // byte, which is kept here, unlike in Rgb.
    PlatformOverlayHook::Get().SetTransparentColor(
        PackPixel(color >> 8 & 0xFF, color >> 16 & 0xFF, color >> 24, color & 0xFF));
  });
}

}  // namespace torvi
