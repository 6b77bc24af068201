#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "display/skin/skin_element.h"
#include "foundation/singleton.h"
#include "foundation/status.h"

namespace torvi {

class SkinFile;
enum class SystemColor;

/// The user's skin, and the standard one behind it. Nothing is read before the first question.
class SkinManager : public Singleton<SkinManager> {
 public:
  SkinManager();
  ~SkinManager();

  /// Without one, widgets are drawn as plain shapes.
  bool HasSkin() { return MainSkin() != nullptr; }
  /// On failure the skin stays. On success, the elements of the former one are gone.
  Status SetCurrentSkin(WideView path);

  /// Null when neither skin has the element. Case is ignored.
  SkinElement* GetSkinElement(std::string_view name, SkinLayer layer = SkinLayer::Background, SkinVariant variant = {});
  /// False when there is no such element.
  bool DrawElement(PaintDevice& device, std::string_view name, const Rect& rect, SkinStates state = {});
  /// Empty when there is no such element.
  Size GetSize(std::string_view name);

  /// A key of the section "Options".
  int GetOptionInt(WideView key, int fallback);
  /// Any colour of the skin's ini file.
  std::optional<CssColor> ReadColor(WideView section, WideView key);
  /// Any value of the skin's ini file that is all decimal digits.
  std::optional<int> ReadDecimal(WideView section, WideView key);
  /// The system's colour, but for the selection colours that the skin gives.
  CssColor GetUiColor(SystemColor id);
  CssColor GetFieldsetBorderColor();
  bool DrawsFocusRect();

 private:
  void EnsureLoaded();
  SkinFile* MainSkin();

  bool loaded_ = false;
  std::unique_ptr<SkinFile> current_;
  std::unique_ptr<SkinFile> fallback_;
};

}  // namespace torvi
