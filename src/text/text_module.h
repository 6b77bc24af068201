#pragma once

#include <optional>

#include "foundation/core/engine_module.h"
#include "text/encodings/charset_names.h"
#include "text/encodings/encoding_table_manager.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_manager.h"

namespace torvi {

/// Owns the charset tables and names. Without "encoding.bin", the Unicode forms and ISO 8859-1 still work.
class CharsetModule final : public EngineModule {
 public:
  CharsetModule();
  bool FreeCachedData(bool top_level) override;

 private:
  EncodingTableManager tables_;
  std::optional<CharsetManager> names_;
};

/// Owns the list and the cache of fonts. It starts after the charsets and before the preferences.
class FontModule final : public EngineModule {
 public:
  FontModule();
  bool FreeCachedData(bool top_level) override;

 private:
  FontManager manager_;
  FontCache cache_;
};

}  // namespace torvi
