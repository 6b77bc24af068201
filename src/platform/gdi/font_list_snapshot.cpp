/*
 * Turns a FontListSnapshot into lines of tab-separated text and back, and rejects the text once it
 * may no longer describe the fonts. ReadCurrent takes the lines in turn: the heading must come
 * first, environment and stamp lines are compared with the present state, and family and face
 * lines are parsed by ReadFamily and ReadFace. The first line that fails rejects the whole list.
 * Write produces the same lines through FamilyLine and FaceLine and swaps them in through a
 * partial file. Writers and readers come in pairs, so a change to the form of a field needs both
 * sides and a different heading.
 */
#include "platform/gdi/font_list_snapshot.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/files/file_system.h"

namespace torvi::platform {
namespace {

// ReadCurrent compares the first line with this text exactly, so changing it makes lists with the
// former heading count as unreadable.
constexpr std::string_view kHeading = "torvi9 font list 3";
constexpr char kSeparator = '\t';

/// The variables that the font configuration reads to find its files.
constexpr const char* kVariables[] = {"HOME",
                                      "XDG_CONFIG_HOME",
                                      "XDG_DATA_HOME",
                                      "XDG_CACHE_HOME",
                                      "FONTCONFIG_FILE",
                                      "FONTCONFIG_PATH",
                                      "FONTCONFIG_SYSROOT"};

/// Control characters and '%' become %XX, so that a field never holds a separator or a line end.
std::string Escape(std::string_view text) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    // Unsigned, because a negative char would compare below 0x20. Bytes from 0x80 up, as in UTF-8
    // paths, therefore pass unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && c != '%') {
      escaped += c;
      continue;
    }
    escaped += '%';
    // A tab, 0x09, becomes "%09", and '%' itself "%25".
    escaped += kDigits[byte >> 4];
    escaped += kDigits[byte & 0xF];
  }
  return escaped;
}

// Reverses Escape by copying each run up to the next '%' and decoding the two digits after it. The
// result is empty when a '%' lacks two hexadecimal digits.
std::optional<std::string> Unescape(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t escape = std::min(text.find('%', at), text.size());
    plain.append(text, at, escape - at);
    if (escape == text.size()) break;
    unsigned byte = 0;
    // The second digit stands at escape + 2, which must lie inside the text: "a%0" has its '%' at
    // 1 and a size of 3, so it fails.
    if (escape + 2 >= text.size()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data() + escape + 1, text.data() + escape + 3, byte, 16);
    // from_chars stops quietly at the first character that is no digit, so "%1g" would pass as 1
    // without the check of `end`.
    if (error != std::errc() || end != text.data() + escape + 3) return std::nullopt;
    plain += static_cast<char>(byte);
    at = escape + 3;
  }
  return plain;
}

/// The fields of `line`, into `fields`, which one list reuses for every line.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
  // A line with n separators gives n + 1 fields, so even an empty line has a fields[0]. The views
  // point into the caller's text, which must outlive them.
  fields.clear();
  for (size_t start = 0;;) {
    const size_t end = line.find(kSeparator, start);
    // For the last field `end` is npos, and substr cuts the oversized length down to what is left.
    fields.push_back(line.substr(start, end - start));
    if (end == line.npos) return;
    start = end + 1;
  }
}

// The whole text has to be the number: "", "12x" and a value too large for Number all give an
// empty result.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text, int base = 10) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

/// The columns as ranges of hexadecimal column numbers: "20-7f,a0-ff".
std::string ColumnsText(const FontFamily& family) {
  std::string text;
  const size_t count = family.columns.size();
  for (size_t column = 0; column < count; ++column) {
    if (!family.columns[column]) continue;
    // Finds the end of the run that starts here. With 0x20 to 0x7f set, this writes "20-7f" and
    // the outer loop goes on at 0x80; a lone column 0x41 becomes "41-41".
    size_t last = column;
    while (last + 1 < count && family.columns[last + 1]) ++last;
    char buffer[16];
    if (!text.empty()) text += ',';
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, column, 16).ptr);
    text += '-';
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, last, 16).ptr);
    column = last;
  }
  return text;
}

// An empty text is valid and sets no column. Ranges before a bad one stay set on failure, which
// does no harm because ReadFamily then drops the family.
bool ReadColumns(std::string_view text, FontFamily& family) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view range = text.substr(0, comma);
    text = comma == text.npos ? std::string_view() : text.substr(comma + 1);
    const size_t dash = range.find('-');
    if (dash == range.npos) return false;
    const auto first = NumberOf<size_t>(range.substr(0, dash), 16);
    const auto last = NumberOf<size_t>(range.substr(dash + 1), 16);
    // The upper bound is checked before the loop, so a damaged number can neither reach past the
    // columns nor make the loop run on.
    if (!first || !last || *first > *last || *last >= family.columns.size()) return false;
    for (size_t column = *first; column <= *last; ++column) family.columns.set(column);
  }
  return true;
}

/// The name as four hexadecimal digits a unit, as the list holds it.
std::string NameText(std::u16string_view name) {
  std::string text;
  for (const char16_t unit : name) {
    char buffer[8];
    // The extra 0x10000 forces five digits, so leading zeros survive once the first digit is
    // skipped: 0x0041 gives "10041", of which "0041" is kept.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned>(unit) | 0x10000u, 16).ptr;
    text.append(buffer + 1, end);
  }
  return text;
}

// Reverses NameText and takes digits of either case. An empty text gives an empty name, and a
// length that is no multiple of four fails.
std::optional<std::u16string> ReadName(std::string_view text) {
  constexpr size_t kUnitDigits = 4;
  if (text.size() % kUnitDigits != 0) return std::nullopt;
  std::u16string name(text.size() / kUnitDigits, u'\0');
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const char lower = static_cast<char>(c | 0x20);
    const int digit = c >= '0' && c <= '9' ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    char16_t& unit = name[at / kUnitDigits];
    // Four digits shift through each unit, the highest first: "0041" makes it 0, 0, 4 and then
    // 0x41.
    unit = static_cast<char16_t>(unit << 4 | digit);
  }
  return name;
}

// The order of the flags is the order in which ReadFamily indexes them. The name needs no Escape,
// as hexadecimal digits hold no separator. A line may read "family", "1", "1100", "20-7f", "0041"
// between tabs.
std::string FamilyLine(const FontFamily& family) {
  std::string flags;
  for (const bool flag : {family.fixed_pitch, family.has_regular, family.has_bold, family.has_italic})
    flags += flag ? '1' : '0';
  return "family\t" + std::to_string(static_cast<int>(family.family_class)) + kSeparator + flags + kSeparator +
         ColumnsText(family) + kSeparator + NameText(family.name);
}

std::optional<FontFamily> ReadFamily(std::span<const std::string_view> fields) {
  constexpr size_t kFlagCount = 4;
  // The class is one digit from 0 to 2, so a class with a higher number would need this bound
  // raised as well.
  if (fields.size() != 5 || fields[1].size() != 1 || fields[1][0] < '0' || fields[1][0] > '2' ||
      fields[2].size() != kFlagCount || fields[2].find_first_not_of("01") != fields[2].npos)
    return std::nullopt;
  FontFamily family;
  family.family_class = static_cast<FamilyClass>(fields[1][0] - '0');
  family.fixed_pitch = fields[2][0] == '1';
  family.has_regular = fields[2][1] == '1';
  family.has_bold = fields[2][2] == '1';
  family.has_italic = fields[2][3] == '1';
  auto name = ReadName(fields[4]);
  if (!name || !ReadColumns(fields[3], family)) return std::nullopt;
  family.name = std::move(*name);
  return family;
}

std::string FaceLine(const FontListSnapshot::Face& face) {
  return "face\t" + Escape(face.path) + kSeparator + std::to_string(face.family) + kSeparator +
         std::to_string(face.index) + kSeparator + std::to_string(face.weight) + kSeparator +
         std::to_string(face.slant) + kSeparator + std::to_string(face.width);
}

// `family_count` is the number of families read so far, so a face can only refer to a family on an
// earlier line: after two families, 0 and 1 pass and 2 fails.
std::optional<FontListSnapshot::Face> ReadFace(std::span<const std::string_view> fields, size_t family_count) {
  if (fields.size() != 7) return std::nullopt;
  auto path = Unescape(fields[1]);
  const auto family = NumberOf<size_t>(fields[2]);
  const auto index = NumberOf<int>(fields[3]);
  const auto weight = NumberOf<int>(fields[4]);
  const auto slant = NumberOf<int>(fields[5]);
  const auto width = NumberOf<int>(fields[6]);
  if (!path || !family || *family >= family_count || !index || !weight || !slant || !width) return std::nullopt;
  return FontListSnapshot::Face{.family = *family,
                                .path = std::move(*path),
                                .index = *index,
                                .weight = *weight,
                                .slant = *slant,
                                .width = *width};
}

std::optional<std::string> ReadWholeFile(const std::string& host_path) {
  File file;
  if (file.Open(host_path, {.read = true}) != STATUS_OK) return std::nullopt;
  std::string bytes(file.Length(), '\0');
  size_t count = 0;
  if (file.Read({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, count) != STATUS_OK) return std::nullopt;
  // Keeps only the bytes that were really read. If that cuts a line, ReadCurrent notices the
  // missing line end.
  bytes.resize(count);
  return bytes;
}

}  // namespace

// When the path cannot be examined, the stamp keeps kMissing and length 0, so it equals a later
// stamp only while that stays so.
FontListSnapshot::Stamp FontListSnapshot::Stamp::Of(std::string path) {
  Stamp stamp{.path = std::move(path)};
  if (const auto info = StatHostPath(stamp.path, WriteCheck::ModeBitsOnly)) {
    stamp.modified_ns = info->modified_ns;
    // A folder is judged by its modification time alone.
    stamp.length = info->is_folder ? 0 : info->length;
  }
  return stamp;
}

std::string FontListSnapshot::CurrentEnvironment() {
  std::string environment;
  for (const char* variable : kVariables) {
    const char* value = std::getenv(variable);
    if (!environment.empty()) environment += ';';
    // An unset variable leaves its bare name and an empty one a name with '=', so the two states
    // differ: "HOME" against "HOME=".
    environment.append(variable).append(value ? "=" : "").append(value ? value : "");
  }
  return Escape(environment);
}

std::optional<FontListSnapshot> FontListSnapshot::ReadCurrent(const std::string& host_path) {
  const std::optional<std::string> bytes = ReadWholeFile(host_path);
  if (!bytes) return std::nullopt;
  // The member initialiser fills in the present environment, which the environment line is
  // compared with below.
  FontListSnapshot snapshot;
  std::string_view text = *bytes;
  bool headed = false;
  bool environment_holds = false;
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == text.npos) return std::nullopt;  // Cut short.
    SplitFields(text.substr(0, end), fields);
    text.remove_prefix(end + 1);
    if (!headed) {
      if (fields.size() != 1 || fields[0] != kHeading) return std::nullopt;
      headed = true;
    } else if (fields[0] == "environment" && fields.size() == 2) {
      // Both sides are in escaped form, so the field is compared without Unescape.
      if (fields[1] != snapshot.environment) return std::nullopt;
      environment_holds = true;
    } else if (fields[0] == "stamp" && fields.size() == 4) {
      const auto modified = NumberOf<int64_t>(fields[1]);
      const auto length = NumberOf<uint64_t>(fields[2]);
      auto path = Unescape(fields[3]);
      if (!modified || !length || !path) return std::nullopt;
      const Stamp recorded{.path = std::move(*path), .modified_ns = *modified, .length = *length};
      // Examines the path again now. A path that was missing and still is compares equal; a new
      // time or length rejects the list.
      if (Stamp::Of(recorded.path) != recorded) return std::nullopt;
      snapshot.stamps.push_back(recorded);
    } else if (fields[0] == "family") {
      auto family = ReadFamily(fields);
      if (!family) return std::nullopt;
      snapshot.families.push_back(std::move(*family));
    } else if (fields[0] == "face") {
      auto face = ReadFace(fields, snapshot.families.size());
      if (!face) return std::nullopt;
      snapshot.faces.push_back(std::move(*face));
    } else {
      return std::nullopt;
    }
  }
  // A list without an environment line or a stamp has nothing to show that it still holds, so it
  // is refused even when each line was well formed.
  if (!environment_holds || snapshot.stamps.empty()) return std::nullopt;
  return snapshot;
}

void FontListSnapshot::Write(const std::string& host_path) const {
  std::string text = std::string(kHeading) + "\nenvironment\t" + environment + '\n';
  for (const Stamp& stamp : stamps) {
    text += "stamp\t" + std::to_string(stamp.modified_ns) + kSeparator + std::to_string(stamp.length) + kSeparator +
            Escape(stamp.path) + '\n';
  }
  // One iterator serves all families, so `faces` has to be sorted by family, as in 0, 0, 1. The
  // loop below stops at the first face of another family and resumes there for the next.
  auto face = faces.begin();
  for (size_t family = 0; family < families.size(); ++family) {
    text += FamilyLine(families[family]) + '\n';
    for (; face != faces.end() && face->family == family; ++face) text += FaceLine(*face) + '\n';
  }

  // The text goes to a file of its own beside the final one, so writers running at once do not mix
  // their lines.
  std::string partial = host_path;
  if (MakeUniqueHostFile(partial) != STATUS_OK) return;
  File file;
  // The order matters: the old list is replaced only after the new one has been written in full
  // and closed. A failed step skips those after it.
  const bool written = file.Open(partial, {.write = true, .truncate = true}) == STATUS_OK &&
                       file.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}) == STATUS_OK &&
                       file.Close() == STATUS_OK && ReplaceHostFile(partial, host_path) == STATUS_OK;
  // Failure is not reported to the caller; only the partial file is cleared away.
  if (!written) IgnoreStatus(DeleteHostPath(partial));
}

}  // namespace torvi::platform
