#pragma once

namespace torvi {

class Window;
struct InputAction;

/// Moves the highlight of a window between its links and controls, by direction.
class SpatialNavigationHandler {
 public:
  explicit SpatialNavigationHandler(Window& window);

  /// Takes the four "Navigate" actions.
  bool OnInputAction(InputAction& action);
  bool EnterFormControl();
  bool LeaveFormControl();
};

}  // namespace torvi
