#include "browsing/documents/interface_sound.h"

#include "browsing/tab.h"
#include "display/paint_device.h"
#include "prefs/collections/doc_prefs.h"

namespace torvi {

void PlayInterfaceSound(Tab& window, DocStringPref sound, WideView host) {
  const WideString& path = DocPrefs::Get().String(sound, host);
  if (path.empty() || path == u"None" || !DocPrefs::Get().Boolean(DocPref::SoundsEnabled, host)) return;
  if (PaintDevice* device = window.GetVisualDevice()) device->PlayWaveSound(path);
}

}  // namespace torvi
