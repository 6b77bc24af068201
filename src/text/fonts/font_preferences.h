#pragma once

#include "foundation/services/generic_family.h"
#include "foundation/strings/wide_string.h"
#include "text/fonts/font_attributes.h"

namespace torvi {

/// The user's font choices that the font manager follows. The preferences implement it, and tell the manager through
/// FontManager::SetGenericFamilyFont when the face of a generic family changes.
class FontPreferences {
 public:
  virtual WideView GenericFamilyFace(GenericFamily family) const = 0;
  /// The font of normal text.
  virtual FontAttributes NormalFont() const = 0;
  /// The pixel sizes that the sizes of HTML are kept between.
  virtual int MinimumFontSize() const = 0;
  virtual int MaximumFontSize() const = 0;

 protected:
  ~FontPreferences() = default;
};

}  // namespace torvi
