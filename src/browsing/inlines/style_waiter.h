#pragma once

#include "foundation/containers/list.h"

namespace torvi {

/// Waits until no style sheet holds a document's layout back. It is told once, and detached first.
class StyleWaiter : public ListElement<StyleWaiter> {
 public:
  virtual ~StyleWaiter() = default;
  virtual void OnStylesArrived() = 0;
};

}  // namespace torvi
