/*
 * Lets a document's charset steer the choice of font: the charset gives a script, and the font
 * manager takes it together with the wanted font to find how far one font reaches into the text.
 */
#include "display/text/font_fallback.h"

#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "text/fonts/font_manager.h"

namespace torvi {

FontScript GetFontScript(const DocumentRendering* document) {
  const DocumentProfile* profile = document ? document->GetProfile() : nullptr;
  return profile ? FontScriptForCharset(profile->charset()) : FontScript::None;
}

size_t FindFontFallbackForRun(WideView text, const DocumentRendering* document, int& font_number) {
  const FontRun run = FontManager::Get().NextFontRun(text, font_number, GetFontScript(document));
  font_number = run.font_number;
  return run.length;
}

}  // namespace torvi
