#pragma once

#include "widgets/widget.h"

namespace torvi {

/// A push button. While its value is set it looks pressed.
class ButtonWidget : public Widget {
 public:
  ButtonWidget();
};

}  // namespace torvi
