/*
 * Looks up interface text by id, making a visible placeholder when the text is empty.
 */
#include "shell/framework/localized_string.h"

#include <algorithm>

#include "embedding/api/appearance.h"

namespace torvi {

std::u16string GetLocalizedString(uint32_t id) {
  WideString text = ZupoGetLocalizedString(id);
  // The id is printed as a signed number, so 0x80000000 shows as "< -2147483648 >".
  return text.empty() ? FromLatin1("< " + std::to_string(static_cast<int32_t>(id)) + " >") : text;
}

std::u16string GetLocalizedString(uint32_t id, size_t capacity) {
  std::u16string text = GetLocalizedString(id);
  // A capacity of 0 is handled apart, because subtracting 1 from it would wrap round to a huge
  // size.
  text.resize(std::min(text.size(), capacity > 0 ? capacity - 1 : 0));
  return text;
}

}  // namespace torvi
