#include "widgets/skin/widget_skin_info.h"

#include "display/skin/skin_manager.h"

namespace torvi {

const SkinElement* WidgetSkinInfo::GetElement() const { return SkinManager::Get().GetSkinElement(name_, layer_); }

}  // namespace torvi
