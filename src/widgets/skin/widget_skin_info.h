#pragma once

#include <string_view>

#include "display/skin/skin_state.h"

namespace torvi {

class SkinElement;

/// Names the look of a part of a widget. The skin is not touched until the element is asked for.
class WidgetSkinInfo {
 public:
  explicit WidgetSkinInfo(SkinLayer layer) : layer_(layer) {}

  /// The name must be a literal; an empty one is no look.
  void SetSkin(std::string_view name) { name_ = name; }
  /// Null when there is no name, or no skin has the element. Not to be kept.
  const SkinElement* GetElement() const;

 private:
  std::string_view name_;
  SkinLayer layer_;
};

}  // namespace torvi
