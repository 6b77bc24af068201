#pragma once

#include <string>
#include <string_view>

namespace torvi {

/// A script of a table of cases, and the text that running it must give.
struct ScriptCase {
  std::u16string_view script;
  std::string expected;
};

}  // namespace torvi
