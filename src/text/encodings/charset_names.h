#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The engine's lower-case name for a label in any spelling; empty for an unknown label.
std::string_view CanonicalCharsetName(std::string_view label);
/// Empty for an unknown number.
std::string_view CharsetNameFromMib(int mib);

/// A charset name in 16 bits; 0 is none.
using CharsetId = uint16_t;

/// Gives up to 200 charset names small ids. When it is full, the ids that nobody refers to are reused.
class CharsetManager : public Singleton<CharsetManager> {
 public:
  /// Starts with the charsets of the encoding-table file, which stay for good.
  CharsetManager();

  CharsetId GetCharsetId(std::string_view name);
  std::string_view GetCharsetName(CharsetId id) const;
  std::string_view GetCanonicalNameOfId(CharsetId id) const { return CanonicalCharsetName(GetCharsetName(id)); }
  void IncrementCharsetReference(CharsetId id);
  void DecrementCharsetReference(CharsetId id);

 private:
  struct Entry {
    NarrowString name;
    int references = 0;
    bool permanent = false;
  };

  std::vector<Entry> entries_;
};

}  // namespace torvi
