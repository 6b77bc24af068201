#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class Tab;
enum class DocStringPref;

/// Plays the file that a preference of the "Sounds" section names, if any, and if sounds are on.
void PlayInterfaceSound(Tab& window, DocStringPref sound, WideView host = {});

}  // namespace torvi
