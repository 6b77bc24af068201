#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Hashes and compares names without regard to case, so that a look-up needs no lower-case copy of its name.
struct NoCaseNameHash {
  using is_transparent = void;
  size_t operator()(WideView name) const;
};
struct NoCaseNameEqual {
  using is_transparent = void;
  bool operator()(WideView a, WideView b) const;
};
using NoCaseNameIndex = std::unordered_map<WideString, size_t, NoCaseNameHash, NoCaseNameEqual>;

/// One line of a section. A key without "=" has no value.
struct PrefsEntry {
  WideString key;
  std::optional<WideString> value;
};

/// A section of an ini file: entries in file order, found by key without regard to case.
class PrefsSection {
 public:
  PrefsSection() = default;
  explicit PrefsSection(WideView name) : name_(name) {}

  const WideString& Name() const { return name_; }
  const std::vector<PrefsEntry>& Entries() const { return entries_; }

  const PrefsEntry* FindEntry(WideView key) const;
  std::optional<WideView> GetValue(WideView key) const;
  void SetEntry(WideView key, std::optional<WideView> value);
  bool RemoveEntry(WideView key);
  /// Sets every entry of `other` here.
  void Merge(const PrefsSection& other);
  void Clear();

 private:
  WideString name_;
  std::vector<PrefsEntry> entries_;
  NoCaseNameIndex index_;  // By lower-case key.
};

/// The sections of one ini file, in order of first appearance.
class PrefsSectionMap {
 public:
  const std::vector<PrefsSection>& Sections() const { return sections_; }
  bool Empty() const { return sections_.empty(); }

  PrefsSection* FindSection(WideView name);
  const PrefsSection* FindSection(WideView name) const;
  /// The reference holds until the next section is added or deleted.
  PrefsSection& FindOrAddSection(WideView name);
  const PrefsEntry* FindEntry(WideView section, WideView key) const;

  bool DeleteKey(WideView section, WideView key);
  bool DeleteSection(WideView name);
  void Merge(const PrefsSectionMap& other);
  /// Removes the entries that `other` has with the same value, and the sections that this empties.
  void RemoveMatching(const PrefsSectionMap& other);

 private:
  std::vector<PrefsSection> sections_;
  NoCaseNameIndex index_;  // By lower-case name.
};

}  // namespace torvi
