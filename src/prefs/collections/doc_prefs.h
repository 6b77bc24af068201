#pragma once

#include <vector>

#include "prefs/collections/table_prefs.h"

namespace torvi {

enum class DocPref {
#define INTEGER_PREF(name, ...) name,
#include "prefs/collections/doc_prefs.def"
};

enum class DocStringPref {
#define STRING_PREF(name, ...) name,
#include "prefs/collections/doc_prefs.def"
};

constexpr PrefsCollectionId CollectionOf(DocPref) { return PrefsCollectionId::Doc; }
constexpr PrefsCollectionId CollectionOf(DocStringPref) { return PrefsCollectionId::Doc; }

/// What to do with links of a scheme that the browser does not load itself.
struct TrustedProtocol {
  enum class Mode { HandToDevice = 1, HandToApplication = 2, Keep = 3 };

  WideString protocol;
  WideString application;
  Mode mode = Mode::HandToApplication;
  bool option = false;
};

/// How documents behave: images, sounds, tabs, history navigation, saving and XML loading.
class DocPrefs final : public TablePrefs<DocPrefs, DocPref, DocStringPref> {
 public:
  using TablePrefs::TablePrefs;

  void ReadAllPrefs(const PrefsInitInfo& info) override;

  const TrustedProtocol* FindTrustedProtocol(WideView protocol) const;

 private:
  std::vector<TrustedProtocol> trusted_protocols_;
};

}  // namespace torvi
