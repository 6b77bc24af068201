#include "browsing/documents/interface_sound.h"

#include "browsing/documents/documents_string_ids.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "foundation/strings/string_utilities.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/language/language_manager.h"

namespace torvi {

bool IsEventSoundWanted(WideView sound_file, WideView host) {
  if (sound_file.empty() || sound_file == u"None" || !DocPrefs::Get().Boolean(DocPref::SoundsEnabled, host))
    return false;
  // The choice of no sound is stored in the words of the language that was in use when it was made.
  const WideString no_sound = GetLanguageString(kStringNoSound);
  return no_sound.empty() || !UniStrEqualNoCase(sound_file, no_sound);
}

void PlayInterfaceSound(Tab& window, DocStringPref sound, WideView host) {
  const WideString& path = DocPrefs::Get().String(sound, host);
  if (!IsEventSoundWanted(path, host)) return;
  if (PaintDevice* device = window.GetVisualDevice()) device->PlayWaveSound(path);
}

}  // namespace torvi
