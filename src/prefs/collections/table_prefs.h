#pragma once

#include <climits>
#include <span>
#include <vector>

#include "foundation/singleton.h"
#include "prefs/collections/prefs_collection.h"

namespace torvi {

/// The values that an integer preference accepts, and what becomes of the others.
struct IntegerRule {
  int minimum = INT_MIN;
  int maximum = INT_MAX;
  std::optional<int> replacement = std::nullopt;  ///< Without one, a value outside the range is clamped.
  int step = 1;
  PrefType type = PrefType::Integer;

  int Apply(int value) const;
};

namespace integer_rules {
constexpr IntegerRule AnyInteger() { return {}; }
constexpr IntegerRule Boolean() { return {.type = PrefType::Boolean}; }
constexpr IntegerRule AtLeast(int minimum) { return {.minimum = minimum}; }
constexpr IntegerRule AtMost(int maximum) { return {.maximum = maximum}; }
constexpr IntegerRule Clamped(int minimum, int maximum) { return {minimum, maximum}; }
constexpr IntegerRule RangeOr(int minimum, int maximum, int replacement) { return {minimum, maximum, replacement}; }
constexpr IntegerRule InStepsOf(int step, int minimum, int maximum) { return {minimum, maximum, std::nullopt, step}; }
}  // namespace integer_rules

struct IntegerRow {
  PrefName name;
  int default_value;
  IntegerRule rule;
};

struct StringRow {
  PrefName name;
  WideView default_value;
};

/// The rows of one collection, made from its .def file in prefs_tables.cpp.
struct PrefsTable {
  std::span<const IntegerRow> integers;
  std::span<const StringRow> strings;

  static PrefsTable Of(PrefsCollectionId collection);
};

/// A collection whose preferences are the integer and string rows of a table.
class RowPrefs : public PrefsCollection {
 public:
  void ReadAllPrefs(const PrefsInitInfo& info) override;
  void GetPreferenceList(std::vector<PrefsListEntry>& list) const override;
  std::optional<WideString> ReadPreferenceText(PrefName name, bool want_default, WideView host) const override;
  Status WritePreferenceText(PrefName name, WideView text) override;
  Status WriteOverrideText(WideView host, PrefName name, WideView text, OverrideSource source) override;

 protected:
  RowPrefs(PrefsCollectionId id, const PrefsContext& context);

  /// Returns what is stored in place of `text`.
  virtual WideString CheckStringPref(int /*index*/, WideView text) const { return WideString(text); }
  /// False for a collection that is the same for every host: host sections neither set nor write its rows.
  virtual bool TakesHostOverrides() const { return true; }
  bool AcceptOverride(PrefName name, WideView text, HostValues& values) const override;

  int IntegerAt(int index, WideView host) const;
  const WideString& StringAt(int index, WideView host) const;
  Status WriteIntegerAt(int index, int value);
  Status WriteStringAt(int index, WideView text);
  Status WriteIntegerOverrideAt(WideView host, int index, int value, OverrideSource source);

  // A computed default also becomes the value, unless the preference file holds one. Listeners are not told.
  void SetIntegerDefaultAt(int index, int value);
  void SetStringDefaultAt(int index, WideView text);

  template <typename Value>
  struct Slot {
    Value current;
    Value default_value;
  };
  std::vector<Slot<int>> integers_;
  std::vector<Slot<WideString>> strings_;

 private:
  const PrefsTable table_;
};

/// The typed face of a table of preferences: `DisplayPrefs::Get().Integer(DisplayPref::Scale, host)`.
/// An empty host asks for the value without overrides.
template <typename Self, typename IntegerPref, typename StringPref>
class TablePrefs : public RowPrefs, public Singleton<Self> {
 public:
  explicit TablePrefs(const PrefsContext& context) : RowPrefs(CollectionOf(IntegerPref{}), context) {}

  int Integer(IntegerPref pref, WideView host = {}) const { return IntegerAt(Index(pref), host); }
  bool Boolean(IntegerPref pref, WideView host = {}) const { return Integer(pref, host) != 0; }
  const WideString& String(StringPref pref, WideView host = {}) const { return StringAt(Index(pref), host); }
  /// The low byte of each character, for charset names and header values.
  NarrowString Latin1(StringPref pref, WideView host = {}) const { return ToLatin1(String(pref, host)); }

  bool IsOverridden(IntegerPref pref, WideView host) const { return IntegerOverride(Index(pref), host); }
  bool IsOverridden(StringPref pref, WideView host) const { return StringOverride(Index(pref), host); }

  /// Gives STATUS_ACCESS_DENIED for a preference that the fixed file locks.
  Status Write(IntegerPref pref, int value) { return WriteIntegerAt(Index(pref), value); }
  Status Write(StringPref pref, WideView text) { return WriteStringAt(Index(pref), text); }
  Status WriteIntegerOverride(WideView host, IntegerPref pref, int value, OverrideSource source) {
    return WriteIntegerOverrideAt(host, Index(pref), value, source);
  }

 protected:
  static int Index(IntegerPref pref) { return static_cast<int>(pref); }
  static int Index(StringPref pref) { return static_cast<int>(pref); }
  void SetDefault(IntegerPref pref, int value) { SetIntegerDefaultAt(Index(pref), value); }
  void SetDefault(StringPref pref, WideView text) { SetStringDefaultAt(Index(pref), text); }
};

}  // namespace torvi
