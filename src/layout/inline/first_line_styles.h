#pragma once

#include <utility>
#include <vector>

#include "layout/cascade/style_ref.h"

namespace torvi {

struct LayoutContext;

/// The styles that a container's ::first-line gives to the text and the inline elements on its first line.
class FirstLineStyles {
 public:
  FirstLineStyles(StyleRef container_style, StyleRef first_line_style);

  /// The style of the pseudo-element itself.
  const LayoutProperties& first_line() const { return *derived_.front().second; }

  /// What `style` becomes on the first line: the values that it inherited from the container are replaced.
  const LayoutProperties& Derive(LayoutContext& context, const StyleRef& style);
  /// The same for a style that layout has asked about; otherwise `style` itself.
  const LayoutProperties& Find(const StyleRef& style) const;

 private:
  /// Ordinary styles with their first-line forms, starting with the container's.
  std::vector<std::pair<StyleRef, StyleRef>> derived_;
};

}  // namespace torvi
