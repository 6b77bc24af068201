#include "prefs/collections/table_prefs.h"

#include <algorithm>

#include "foundation/numbers/integer_text.h"

namespace torvi {
namespace {

template <typename Row>
std::optional<int> FindRow(std::span<const Row> rows, PrefName name) {
  const Row* row = FindNamedRow(rows, name);
  return row ? std::optional(static_cast<int>(row - rows.data())) : std::nullopt;
}

std::optional<int> WholeInteger(WideView text) {
  const ParsedInteger<int32_t> parsed = UniStrToL(text, 0);
  return !text.empty() && parsed.length == text.size() ? std::optional(parsed.value) : std::nullopt;
}

}  // namespace

int IntegerRule::Apply(int value) const {
  value -= value % step;
  const int clamped = std::clamp(value, minimum, maximum);
  return clamped == value ? value : replacement.value_or(clamped);
}

RowPrefs::RowPrefs(PrefsCollectionId id, const PrefsContext& context)
    : PrefsCollection(id, context), table_(PrefsTable::Of(id)) {
  for (const IntegerRow& row : table_.integers) integers_.push_back({row.default_value, row.default_value});
  for (const StringRow& row : table_.strings)
    strings_.push_back({WideString(row.default_value), WideString(row.default_value)});
}

void RowPrefs::ReadAllPrefs(const PrefsInitInfo& /*info*/) {
  for (size_t index = 0; index < strings_.size(); ++index) {
    if (const auto text = ReadFromFile(table_.strings[index].name))
      strings_[index].current = CheckStringPref(static_cast<int>(index), *text);
  }
  for (size_t index = 0; index < integers_.size(); ++index) {
    const IntegerRow& row = table_.integers[index];
    if (const auto text = ReadFromFile(row.name)) integers_[index].current = row.rule.Apply(UniStrToL(*text, 0).value);
  }
}

void RowPrefs::SetIntegerDefaultAt(int index, int value) {
  integers_[index].default_value = value;
  if (!ReadFromFile(table_.integers[index].name)) integers_[index].current = value;
}

void RowPrefs::SetStringDefaultAt(int index, WideView text) {
  strings_[index].default_value = text;
  if (!ReadFromFile(table_.strings[index].name)) strings_[index].current = text;
}

int RowPrefs::IntegerAt(int index, WideView host) const {
  const int* value = host.empty() ? nullptr : IntegerOverride(index, host);
  return value ? *value : integers_[index].current;
}

const WideString& RowPrefs::StringAt(int index, WideView host) const {
  const WideString* text = StringOverride(index, host);
  return text ? *text : strings_[index].current;
}

Status RowPrefs::WriteIntegerAt(int index, int value) {
  const IntegerRow& row = table_.integers[index];
  value = row.rule.Apply(value);
  RETURN_IF_ERROR(WriteToFile(row.name, ToWideString(value)));
  integers_[index].current = value;
  BroadcastIntegerChange(index, value);
  return STATUS_OK;
}

Status RowPrefs::WriteStringAt(int index, WideView text) {
  const WideString checked = CheckStringPref(index, text);
  RETURN_IF_ERROR(WriteToFile(table_.strings[index].name, checked));
  strings_[index].current = checked;
  BroadcastStringChange(index, checked);
  return STATUS_OK;
}

Status RowPrefs::WriteIntegerOverrideAt(WideView host, int index, int value, OverrideSource source) {
  const IntegerRow& row = table_.integers[index];
  return WriteOverride(host, row.name, ToWideString(row.rule.Apply(value)), source);
}

bool RowPrefs::AcceptOverride(PrefName name, WideView text, HostValues& values) const {
  if (!TakesHostOverrides()) return false;
  if (const auto index = FindRow(table_.integers, name)) {
    values.integers[*index] = table_.integers[*index].rule.Apply(UniAtoi(text));
    return true;
  }
  const auto index = FindRow(table_.strings, name);
  if (index) values.strings[*index] = CheckStringPref(*index, text);
  return index.has_value();
}

void RowPrefs::GetPreferenceList(std::vector<PrefsListEntry>& list) const {
  for (size_t index = 0; index < strings_.size(); ++index) {
    const PrefName name = table_.strings[index].name;
    list.push_back({PrefsSectionName(name.section), name.key, strings_[index].current, PrefType::Text});
  }
  for (size_t index = 0; index < integers_.size(); ++index) {
    const IntegerRow& row = table_.integers[index];
    list.push_back(
        {PrefsSectionName(row.name.section), row.name.key, ToWideString(integers_[index].current), row.rule.type});
  }
}

std::optional<WideString> RowPrefs::ReadPreferenceText(PrefName name, bool want_default, WideView host) const {
  if (const auto index = FindRow(table_.strings, name))
    return want_default ? strings_[*index].default_value : StringAt(*index, host);
  if (const auto index = FindRow(table_.integers, name))
    return ToWideString(want_default ? integers_[*index].default_value : IntegerAt(*index, host));
  return std::nullopt;
}

Status RowPrefs::WritePreferenceText(PrefName name, WideView text) {
  if (const auto index = FindRow(table_.strings, name)) return WriteStringAt(*index, text);
  const auto index = FindRow(table_.integers, name);
  if (!index) return STATUS_NOT_FOUND;
  const std::optional<int> value = WholeInteger(text);
  return value ? WriteIntegerAt(*index, *value) : STATUS_BAD_ARGUMENT;
}

Status RowPrefs::WriteOverrideText(WideView host, PrefName name, WideView text, OverrideSource source) {
  if (!TakesHostOverrides()) return STATUS_NOT_FOUND;
  if (const auto index = FindRow(table_.strings, name))
    return WriteOverride(host, table_.strings[*index].name, CheckStringPref(*index, text), source);
  const auto index = FindRow(table_.integers, name);
  if (!index) return STATUS_NOT_FOUND;
  const std::optional<int> value = WholeInteger(text);
  return value ? WriteIntegerOverrideAt(host, *index, *value, source) : STATUS_BAD_ARGUMENT;
}

}  // namespace torvi
