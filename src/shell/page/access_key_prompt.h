#pragma once

#include "embedding/api/types.h"
#include "platform/geometry.h"

namespace torvi {

/// Access-key mode as the user sees it: the next key that is one of the page's access keys acts on its element, and
/// while the mode lasts a bubble says which keys there are.
class AccessKeyPrompt {
 public:
  /// A page without any access key is said to have none, and the mode stays off. Asked again while the bubble
  /// shows, it turns to the next keys of a list too long for the bubble.
  void Begin(ZupoWindow window);
  /// After a key went to the page, or the page changed: the bubble goes once the mode has ended.
  void FollowMode(ZupoWindow window);
  /// Leaves the mode without using a key.
  void Leave(ZupoWindow window);

 private:
  void Withdraw();

  int bubble_ = 0;  ///< While it shows.
};

/// Lists the page's access keys in a menu; the one chosen acts as if its key had been pressed in access-key mode.
void ShowAccessKeyMenu(ZupoWindow window, const Rect& anchor);

/// Whether the page has any access key, so that a menu can offer them.
bool HasAccessKeys(ZupoWindow window);

}  // namespace torvi
