#pragma once

#include <optional>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// One entry of "search.ini".
struct SearchEngine {
  WideString name;
  WideString key;
  /// "%s" stands for the query.
  WideString address;

  /// None for an empty query.
  std::optional<WideString> MakeSearchAddress(WideView query) const;
};

/// The search engines, read from "search.ini" on first use.
class SearchEngineManager : public Singleton<SearchEngineManager> {
 public:
  /// The first is the default one.
  const std::vector<SearchEngine>& Engines();
  const SearchEngine* FindByKey(char16_t key);

 private:
  std::optional<std::vector<SearchEngine>> engines_;
};

}  // namespace torvi
