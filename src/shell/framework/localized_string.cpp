#include "shell/framework/localized_string.h"

#include "embedding/api/appearance.h"

namespace torvi {

std::u16string GetLocalizedString(uint32_t id) {
  WideString text = ZupoGetLocalizedString(id);
  return text.empty() ? FromLatin1("< " + std::to_string(static_cast<int32_t>(id)) + " >") : text;
}

}  // namespace torvi
