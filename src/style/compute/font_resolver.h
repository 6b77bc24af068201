#pragma once

#include <cstdint>
#include <unordered_map>

#include "style/css_value.h"

namespace torvi {

struct InheritedProperties;
struct StyleSettings;

/// Chooses and measures the fonts of one document, remembering the answers.
class FontResolver {
 public:
  /// Sets the face, the drawn size and the metrics from the family, the specified size, the weight and the style.
  void Resolve(InheritedProperties& properties, const StyleSettings& settings);
  void Clear();

 private:
  struct Metrics {
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int average_char_width = 0;
    int x_height = 0;
  };
  struct ValueHash {
    size_t operator()(const CssValue& value) const { return value.Hash(); }
  };

  int GetFontNumber(const CssValue& families, int fallback);
  const Metrics& GetMetrics(const InheritedProperties& properties, int size);

  std::unordered_map<CssValue, int, ValueHash> font_numbers_;
  std::unordered_map<uint64_t, Metrics> metrics_;
};

}  // namespace torvi
