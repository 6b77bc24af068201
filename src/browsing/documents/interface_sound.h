#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class Window;
enum class DocStringPref;

/// Plays the file that a preference of the "Sounds" section names, if any, and if sounds are on.
void PlayInterfaceSound(Window& window, DocStringPref sound, WideView host = {});

}  // namespace torvi
