#pragma once

#include "foundation/singleton.h"

namespace torvi {

class FramesDocument;

/// The password manager.
class VaspManager : public Singleton<VaspManager> {
 public:
  /// Whether the store holds a login for the document.
  bool HasData(FramesDocument& document);
};

}  // namespace torvi
