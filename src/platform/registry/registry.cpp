/*
 * Keeps the registry as a text file that is read whole for a query and rewritten whole for a
 * change. Queries call Load, which parses the file into sorted maps. Changes go through Update,
 * which holds a named mutex across load, change and save, so that two processes do not overwrite
 * each other's work. Queries take no mutex; Save fills a separate file first, so they do not meet
 * a half-written one. A RegistryKey holds just its path and caches nothing between calls.
 */
#include "platform/registry/registry.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "platform/kernel/named_objects.h"

namespace torvi::platform {
namespace {

// The file holds "[key]" lines, each followed by its `name=123` and `name="text"` lines. Characters that would
// disturb this are written as "%3D".
constexpr std::string_view kNewRegistry = R"([HKLM\Software\Torvi\Defaults]
DefaultURI="file://localhost/Application%2520Data/Torvi9/home/index.html"
HomePageURI="file://localhost/Application%2520Data/Torvi9/home/index.html"

[HKLM\Software\Torvi\MemoryLimits]
AllocLimit=268435456
HeapLimit=268435456
)";

// Orders both maps, so names that differ only in case are one entry, which keeps the spelling it
// was first inserted with.
struct LessIgnoringCase {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
using Values = std::map<std::string, RegistryValue, LessIgnoringCase>;
using Keys = std::map<std::string, Values, LessIgnoringCase>;

// Escaping '%' itself is what makes this reversible: the text "%20" is stored as "%2520" and comes
// back as "%20". For '=', 0x3D, the high half gives '3' and the low half, 13, gives 'D'. The
// unsigned char keeps bytes above 0x7F from looking like control characters.
std::string Escape(std::string_view text, std::string_view special = "") {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string escaped;
  for (const unsigned char c : text) {
    if (c < ' ' || c == '%' || special.find(static_cast<char>(c)) != special.npos)
      escaped += {'%', kHexDigits[c >> 4], kHexDigits[c & 15]};
    else
      escaped += static_cast<char>(c);
  }
  return escaped;
}

std::string Unescape(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it stays as it is, so "100%" reads as "100%".
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      plain += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// The length check keeps a lone quote from serving as both ends. Only the outer pair is stripped,
// so quotes inside a string need no escape.
std::optional<std::string> Enclosed(std::string_view text, char open, char close) {
  if (text.size() < 2 || text.front() != open || text.back() != close) return std::nullopt;
  return Unescape(text.substr(1, text.size() - 2));
}

RegistryValue ParseValue(std::string_view text) {
  if (auto string = Enclosed(text, '"', '"')) return *string;
  // Base 0 also accepts hexadecimal, so 0x10 reads as 16. Text that does not start with a number
  // gives 0.
  return static_cast<uint32_t>(std::strtoul(std::string(text).c_str(), nullptr, 0));
}

Keys Parse(std::string_view text) {
  Keys keys;
  // Points at the values of the latest "[key]" line. Later insertions do not move a map's entries,
  // so it stays valid; lines before the first key are skipped.
  Values* values = nullptr;
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find('\n'));
    // The last line may lack its newline, and the minimum then keeps the step within the text.
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    if (const auto key = Enclosed(line, '[', ']'))
      values = &keys[*key];
    else if (const size_t equals = line.find('='); values && equals != line.npos)
      (*values)[Unescape(line.substr(0, equals))] = ParseValue(line.substr(equals + 1));
  }
  return keys;
}

std::string RegistryPath() { return DeviceRoot() + "/registry.txt"; }

Keys Load() {
  File file;
  // When the file cannot be opened, the defaults stand in for it, and the first real change saves
  // them along with itself.
  if (IsError(file.Open(RegistryPath(), {.read = true}))) return Parse(kNewRegistry);
  std::string text(file.Length(), 0);
  size_t count = 0;
  IgnoreStatus(file.Read({reinterpret_cast<uint8_t*>(text.data()), text.size()}, count));
  return Parse({text.data(), count});
}

Status Save(const Keys& keys) {
  std::string text;
  for (const auto& [key, values] : keys) {
    text += '[' + Escape(key) + "]\n";
    for (const auto& [name, value] : values) {
      const auto* string = std::get_if<std::string>(&value);
      // The quotes carry the type: 5 reads back as a number and "5" as a string. A name's '=' is
      // escaped because Parse splits at the first one; a string may hold it plainly.
      text += Escape(name, "=[") + '=' +
              (string ? '"' + Escape(*string) + '"' : std::to_string(std::get<uint32_t>(value))) + '\n';
    }
    text += '\n';
  }
  // A failure before the last step returns with the old file untouched. One fixed name for the new
  // file is enough, because Save runs only under Update's mutex.
  const std::string partial = RegistryPath() + ".new";
  File file;
  RETURN_IF_ERROR(file.Open(partial, {.write = true, .create = true, .truncate = true}));
  RETURN_IF_ERROR(file.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
  RETURN_IF_ERROR(file.Close());
  return ReplaceHostFile(partial, RegistryPath());
}

// `change` edits a copy, and an equal result skips the write. Creating a key that is already
// listed, for instance, leaves the file alone.
template <class Change>
Status Update(Change change) {
  NamedMutex mutex("registry");
  if (!mutex.Acquire()) return STATUS_ACCESS_DENIED;
  const Keys before = Load();
  Keys keys = before;
  change(keys);
  return keys == before ? STATUS_OK : Save(keys);
}

// The character after the shared prefix must be a backslash, so "HKLM\Software" is not below
// "HKLM\Soft". The prefix match comes first because it shows that the key is long enough to index
// there.
bool IsAtOrBelow(const std::string& key, const std::string& ancestor) {
  return strncasecmp(key.c_str(), ancestor.c_str(), ancestor.size()) == 0 &&
         (key.size() == ancestor.size() || key[ancestor.size()] == '\\');
}

template <class T>
std::optional<T> ValueAs(const std::optional<RegistryValue>& value) {
  return value && std::holds_alternative<T>(*value) ? std::optional(std::get<T>(*value)) : std::nullopt;
}

}  // namespace

RegistryKey::RegistryKey(RegistryHive hive, std::string_view path) {
  // The order must match RegistryHive, whose value is the index.
  constexpr const char* kHiveNames[] = {"HKLM", "HKCU", "HKCR"};
  path_ = kHiveNames[static_cast<int>(hive)];
  // "Software\Torvi\" and "\Software\Torvi" both become "HKLM\Software\Torvi", and an empty path
  // leaves just "HKLM". The comparisons rely on this form without a trailing backslash.
  if (!path.starts_with('\\')) path_ += '\\';
  path_ += path;
  if (path_.ends_with('\\')) path_.pop_back();
}

bool RegistryKey::Exists() const {
  // A key also exists when only something below it is listed, as "HKLM\Software" does through
  // "HKLM\Software\Torvi\Defaults".
  return std::ranges::any_of(Load(), [this](const auto& key) { return IsAtOrBelow(key.first, path_); });
}

std::vector<std::string> RegistryKey::SubkeyNames() const {
  std::set<std::string, LessIgnoringCase> names;
  const size_t start = path_.size() + 1;
  for (const auto& [key, values] : Load()) {
    // Takes the one path component after this key. For "HKLM\Software", start is 14, and
    // "HKLM\Software\Torvi\Defaults" has its next backslash at 19, which gives the five characters
    // "Torvi". Without a further backslash the rest of the key is taken. The set merges siblings
    // that share a component.
    if (key.size() > start && IsAtOrBelow(key, path_)) names.insert(key.substr(start, key.find('\\', start) - start));
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> RegistryKey::ValueNames() const {
  Keys keys = Load();
  std::vector<std::string> names;
  // Indexing adds an empty entry when the key is missing, but only to this call's copy, so the
  // answer is empty and the file is unchanged.
  for (const auto& [name, value] : keys[path_]) names.push_back(name);
  return names;
}

std::optional<RegistryValue> RegistryKey::Read(std::string_view name) const {
  Keys keys = Load();
  Values& values = keys[path_];
  const auto found = values.find(std::string(name));
  if (found == values.end()) return std::nullopt;
  // The keys are this call's own copy, so the value moves out: copying it could run out of memory halfway through
  // building the variant, which leaves it with no alternative to destroy.
  return std::optional(std::move(found->second));
}

std::optional<uint32_t> RegistryKey::ReadDword(std::string_view name) const { return ValueAs<uint32_t>(Read(name)); }

std::optional<std::string> RegistryKey::ReadString(std::string_view name) const {
  return ValueAs<std::string>(Read(name));
}

Status RegistryKey::Create() const {
  return Update([this](Keys& keys) { keys.try_emplace(path_); });
}

Status RegistryKey::Write(std::string_view name, const RegistryValue& value) const {
  return Update([&](Keys& keys) { keys[path_][std::string(name)] = value; });
}

Status RegistryKey::DeleteValue(std::string_view name) const {
  return Update([&](Keys& keys) {
    // Without the check, indexing would create the missing key and Update would save it. A missing
    // key or value is a success.
    if (keys.contains(path_)) keys[path_].erase(std::string(name));
  });
}

Status RegistryKey::Delete() const {
  return Update(
      [this](Keys& keys) { std::erase_if(keys, [this](const auto& key) { return IsAtOrBelow(key.first, path_); }); });
}

}  // namespace torvi::platform
