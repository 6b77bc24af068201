#pragma once

#include "foundation/singleton.h"

namespace torvi {

class FramesDocument;

/// The password manager.
class VaspManager : public Singleton<VaspManager> {
 public:
  /// Whether the store holds a login for the document.
  bool HasData(FramesDocument& document);
  /// Fills the document's form from the stored login, or offers the user names when several match.
  void UseOnDocument(FramesDocument& document);
  /// Fills in a page that has just loaded, where the preferences allow it. Never submits.
  void PrefillDocument(FramesDocument& document);
};

}  // namespace torvi
