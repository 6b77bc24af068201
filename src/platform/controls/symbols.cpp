#include "platform/controls/symbols.h"

#include "platform/windows/theme.h"

namespace torvi::platform {

void DrawSymbol(const DeviceContext& context, Symbol symbol, Point center, Color color) {
  const auto at = [center](int x, int y) { return center + Point{theme::Units(x), theme::Units(y)}; };
  const float pen = theme::Units(15) / 10.0f;
  const float thin = pen * 0.8f;
  switch (symbol) {
    case Symbol::Check: return context.DrawLines({at(-4, 0), at(-1, 3), at(4, -3)}, pen, color);
    case Symbol::ChevronDown: return context.DrawLines({at(-4, -2), at(0, 2), at(4, -2)}, pen, color);
    case Symbol::ChevronRight: return context.DrawLines({at(-2, -4), at(2, 0), at(-2, 4)}, pen, color);
    case Symbol::Shift:
      return context.DrawLines({at(0, -6), at(6, 0), at(3, 0), at(3, 5), at(-3, 5), at(-3, 0), at(-6, 0), at(0, -6)},
                               thin, color);
    case Symbol::Backspace:
      context.DrawLines({at(-8, 0), at(-4, -5), at(7, -5), at(7, 5), at(-4, 5), at(-8, 0)}, thin, color);
      context.DrawLines({at(-1, -2), at(3, 2)}, thin, color);
      return context.DrawLines({at(3, -2), at(-1, 2)}, thin, color);
    case Symbol::Return:
      context.DrawLines({at(6, -4), at(6, 1), at(-6, 1)}, pen, color);
      return context.DrawLines({at(-2, -3), at(-6, 1), at(-2, 5)}, pen, color);
  }
}

}  // namespace torvi::platform
