// The skin, the language, and the colours with which the engine draws controls. The first three lookups keep their
// answers, so each question waits for the core thread only once.
#pragma once

#include <cstdint>
#include <optional>

#include "embedding/api/types.h"
#include "embedding/api/zupo_bitmap.h"

namespace torvi {

/// Empty when the language file has no such text.
WideString ZupoGetLocalizedString(uint32_t id);
/// The name is matched without regard to case. Without pixels when the skin has no such image. Shared: do not draw
/// into it.
ZupoBitmap ZupoSkinGetImage(WideView element);
/// 0x00BBGGRR, as the device's own colours are; a property that is a number instead gives that number.
std::optional<uint32_t> ZupoGetSkinColor(WideView element, WideView property);
/// A copy of the image that is the caller's own.
ZupoBitmap ZupoSkinGetBitmap(WideView element);
int ZupoSkinGetInt(WideView property, int fallback);

void ZupoSetSelectionColors(ZupoColor background, ZupoColor text);
void ZupoSetFocusColors(ZupoColor scrollbar);
void ZupoSetWindowColors(ZupoColor background, ZupoColor selected_background, ZupoColor text, ZupoColor selected_text);
void ZupoSetControlColors(ZupoColor disabled_background, ZupoColor unfocused_background, ZupoColor disabled_text,
                          ZupoColor unfocused_text);
void ZupoSetButtonColors(ZupoColor face, ZupoColor text);
void ZupoSetScrollbarSize(int size);
/// The key colour through which the device's video overlay shows, as 0xBBGGRRAA.
void ZupoCallColorCallback(uint32_t color);

}  // namespace torvi
