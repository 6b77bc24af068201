#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The local copies of external entities that "xmlentities.ini" lists.
class XmlEntityFileList : public Singleton<XmlEntityFileList> {
 public:
  struct Entry {
    WideString public_id;
    WideString system_id;
    WideString path;
    bool always_use_file = false;
  };

  /// The first entry with either identifier. The list is read again when its file has changed.
  const Entry* Find(WideView public_id, WideView system_url);

 private:
  void Refresh();

  std::vector<Entry> entries_;
  std::optional<int64_t> modified_;
};

}  // namespace torvi
