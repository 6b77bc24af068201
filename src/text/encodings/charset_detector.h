#pragma once

#include <memory>
#include <string_view>

#include "text/encodings/writing_system.h"

namespace torvi {

/// Guesses the charset of unlabelled bytes as they arrive, from marks, escapes and byte statistics.
class CharsetDetector {
 public:
  /// The writing system comes from `forced_setting` (the tab's forced encoding, or else the preference's),
  /// else from the language tag, else from the country of the host.
  explicit CharsetDetector(std::string_view host = {}, std::string_view forced_setting = {},
                           std::string_view language = {}, int utf8_threshold = 10);
  ~CharsetDetector();

  void PeekAtBuffer(std::string_view bytes);
  /// The verdict so far; empty when there is none.
  std::string_view GetDetectedCharset() const;

 private:
  struct Evidence;
  std::unique_ptr<Evidence> evidence_;
};

}  // namespace torvi
