/*
 * Supplies widget colours and sizes from the skin, falling back to system or fixed values where it
 * gives no usable size or element.
 */
#include "widgets/painters/widget_info.h"

#include "display/skin/skin_manager.h"
#include "widgets/widget.h"

namespace torvi {
namespace {

int OrSystemSize(int size) { return size > 0 ? size : UiInfo::Get().GetScrollbarSize(); }

}  // namespace

CssColor WidgetInfo::GetSystemColor(SystemColor id) { return SkinManager::Get().GetUiColor(id); }

int WidgetInfo::GetVerticalScrollbarWidth() {
  return OrSystemSize(SkinManager::Get().GetSize("Scrollbar Vertical Skin").width);
}

int WidgetInfo::GetHorizontalScrollbarHeight() {
  return OrSystemSize(SkinManager::Get().GetSize("Scrollbar Horizontal Skin").height);
}

int WidgetInfo::GetDropdownButtonWidth(const Widget& widget) {
  // A widget drawn as plain shapes skips the dropdown element's width: the 0 leads to the
  // scrollbar's width, which may still come from the skin, and then from the system if that is not
  // positive.
  const int width = UseBuiltInPainter(widget) ? 0 : SkinManager::Get().GetSize("Dropdown Button Skin").width;
  return width > 0 ? width : GetVerticalScrollbarWidth();
}

WidgetEdges WidgetInfo::GetItemMargin() {
  const SkinElement* const item = SkinManager::Get().GetSkinElement("Listitem Skin");
  return item ? item->GetMargin() : WidgetEdges{2, 1, 2, 1};
}

bool UseBuiltInPainter(const Widget& widget) {
  return widget.IsStyled() || !SkinManager::Get().HasSkin() || widget.SkinDeclines();
}

}  // namespace torvi
