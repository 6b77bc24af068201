#include "layout/text/font_fallback.h"

#include "browsing/frames_document.h"
#include "document/document_profile.h"
#include "text/fonts/font_manager.h"

namespace torvi {

FontScript GetFontScript(const FramesDocument* frames_doc) {
  const DocumentProfile* profile = frames_doc ? frames_doc->GetProfile() : nullptr;
  return profile ? FontScriptForCharset(profile->charset()) : FontScript::None;
}

size_t FindFontFallbackForRun(WideView text, const FramesDocument* frames_doc, int& font_number) {
  const FontRun run = FontManager::Get().NextFontRun(text, font_number, GetFontScript(frames_doc));
  font_number = run.font_number;
  return run.length;
}

}  // namespace torvi
