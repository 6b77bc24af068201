#pragma once

#include <string_view>

#include "foundation/singleton.h"
#include "platform/geometry.h"

namespace torvi {

class Image;
class PaintDevice;

/// The margins or the padding of a skin element.
struct SkinEdges {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

/// One named look of the skin.
class SkinElement {
 public:
  SkinEdges GetMargin() const;
  Image GetImage();
  void Draw(PaintDevice& device, const Rect& rect);
};

/// The current skin, and the standard one behind it.
class SkinManager : public Singleton<SkinManager> {
 public:
  /// Null when neither skin has the element.
  SkinElement* GetSkinElement(std::string_view name);
};

}  // namespace torvi
