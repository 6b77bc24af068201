/*
 * Converts a font request to and from the comma-separated text of the preferences. small_caps and
 * no_platform_font have no field there, so reading leaves them as they were and writing drops
 * them.
 */
#include "text/fonts/font_attributes.h"

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "text/fonts/font_manager.h"

namespace torvi {

bool FontAttributesFromText(FontAttributes& attributes, WideView text) {
  constexpr size_t kMaxLength = 256;
  // Cutting first bounds the work on long input, and may shorten the face. A comma within the face
  // makes an eighth field and fails the check below.
  const std::vector<WideView> fields = Split(text.substr(0, kMaxLength), u',');
  if (fields.size() != 7) return false;
  attributes.size = UniAtoi(fields[0]);
  attributes.weight = UniAtoi(fields[1]);
  attributes.italic = UniAtoi(fields[2]) != 0;
  attributes.carried = {UniAtoi(fields[3]), UniAtoi(fields[4]), UniAtoi(fields[5])};
  if (const int number = FontManager::Get().GetFontNumber(fields[6]); number != FontManager::kNoFont)
    attributes.font_number = number;
  return true;
}

WideString FontAttributesToText(const FontAttributes& attributes) {
  return Format(u"%d,%d,%d,%d,%d,%d,%s", attributes.size, attributes.weight, int{attributes.italic},
                attributes.carried[0], attributes.carried[1], attributes.carried[2],
                FontManager::Get().GetFontFaceName(attributes.font_number));
}

}  // namespace torvi
