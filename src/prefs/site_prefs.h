#pragma once

#include <span>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The changes that a site-preference file asks for, gathered from its elements so that the user can be asked first.
class SitePrefs {
 public:
  struct Attribute {
    WideView name;
    WideView value;
  };

  void StartElement(WideView name, std::span<const Attribute> attributes);
  void EndElement(WideView name);

  /// What the user must agree to: the changes that hold for every site, and the hosts of the others.
  WideString Question() const;
  /// Makes the changes that the preferences accept, and commits them.
  Status Apply() const;

 private:
  struct Change {
    WideString host;  // Empty for every host.
    NarrowString section;
    NarrowString key;  // Empty to remove the host's downloaded overrides.
    WideString value;
  };

  void StartHost(std::span<const Attribute> attributes);
  void AddPreference(std::span<const Attribute> attributes);

  std::vector<Change> changes_;
  WideString host_list_;
  WideString host_;
  NarrowString section_;
};

}  // namespace torvi
