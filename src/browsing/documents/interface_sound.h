#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class Tab;
enum class DocStringPref;

/// Whether a file named by a preference of the "Sounds" section is to be played: sounds are on for `host`, and the
/// name is neither empty, "None" nor the language's word for no sound.
bool IsEventSoundWanted(WideView sound_file, WideView host = {});

/// Plays the file that a preference of the "Sounds" section names, if any, and if sounds are on.
void PlayInterfaceSound(Tab& window, DocStringPref sound, WideView host = {});

}  // namespace torvi
