/*
 * Keeps the list of OLE controls that may be used, and for which purposes, as read from a text
 * file of bracketed sections. Load replaces the whole list: Parse gathers the lines of a section
 * and turns them into an entry when the next section or the end of the text is reached. A section
 * whose class id is "*" makes no entry but sets the rights of classes that are not listed.
 * IsAllowed asks the entries first and those default rights second. The same entries supply
 * plug-in viewers and an information page, which also looks up whether each class is installed.
 */
#include "plugins/activex/allowed_objects.h"

#include <algorithm>

#include "foundation/files/file_object.h"
#include "foundation/strings/ascii.h"
#include "platform/com/com_runtime.h"
#include "platform/registry/registry.h"
#include "url/pages/internal_page_writer.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

// Contains the carriage return, so that lines ending in CR LF lose it when Parse trims them after
// splitting at the line feed.
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Returns a view into `text`, which must outlive the result; text of nothing but white space gives
// an empty view.
std::string_view Trim(std::string_view text) {
  const size_t start = text.find_first_not_of(kWhiteSpace);
  if (start == text.npos) return {};
  return text.substr(start, text.find_last_not_of(kWhiteSpace) - start + 1);
}

/// Each byte one character: the file is 8-bit text.
WideString Widen(std::string_view text) { return WideString(text.begin(), text.end()); }

// Empty pieces are kept, since MIME types and extensions are matched by position: "a||b" gives
// "a", "" and "b". An empty value gives one empty piece, so the result is never empty.
std::vector<WideString> SplitAtBars(std::string_view value) {
  std::vector<WideString> pieces;
  for (size_t start = 0;;) {
    const size_t bar = value.find('|', start);
    pieces.push_back(Widen(value.substr(start, bar == value.npos ? value.npos : bar - start)));
    if (bar == value.npos) return pieces;
    start = bar + 1;
  }
}

/// What the file says of the section being read.
struct PendingSection {
  WideString name;
  // Absent when the section has no CLSID line, which is not the same as an empty id.
  std::optional<WideString> class_id;
  std::optional<WideString> description;
  // Grows by one with each ALIAS line, while the lists below are replaced when their key is
  // repeated.
  std::vector<WideString> aliases;
  std::vector<WideString> extensions;
  std::vector<WideString> mime_types;
  std::vector<WideString> open_names;
  // Stays zero without an ALLOW line, so a section grants nothing unless it says so.
  AllowFlags allow = 0;
  AllowFlags signed_flags = 0;
};

std::optional<WideString> TrimmedWide(const std::optional<WideString>& text) {
  // A missing value stays missing and does not become an empty text, so that FindById can skip it.
  if (!text) return std::nullopt;
  return Widen(Trim(ToUtf8(*text)));
}

}  // namespace

AllowFlags ParseAllowFlags(std::string_view value) {
  constexpr NamedValue<AllowFlags> kTokens[] = {
      {"URL", Bits(AllowFlag::Url)},
      {"EMBED", Bits(AllowFlag::Embed)},
      {"OBJECT", Bits(AllowFlag::Object)},
      {"AXO", Bits(AllowFlag::ScriptCreate) | Bits(AllowFlag::Scripting)},
      {"ACTIVEXOBJECT", Bits(AllowFlag::ScriptCreate) | Bits(AllowFlag::Scripting)},
      {"SCRIPTS", Bits(AllowFlag::Scripting)},
  };
  AllowFlags flags = 0;
  for (size_t start = 0;;) {
    const size_t bar = value.find('|', start);
    const std::string_view token = value.substr(start, bar == value.npos ? value.npos : bar - start);
    // Unknown words add nothing and do not spoil the others: "URL|FOO" gives the same flags as
    // "URL".
    flags |= FindNamedValue<AllowFlags>(kTokens, token).value_or(0);
    if (bar == value.npos) return flags;
    start = bar + 1;
  }
}

void AllowedObjectList::Load(WideView file_name) {
  file_name_ = WideString(file_name);
  // The status can be dropped because Read clears the entries and the default rights first. A file
  // that cannot be read therefore leaves a list that allows nothing.
  IgnoreStatus(Read());
}

Status AllowedObjectList::Read() {
  entries_.clear();
  // A grant that the file no longer makes must not outlive it.
  default_flags_ = 0;
  FileObject file(file_name_, Folder::UserPrefs);
  NarrowString text;
  RETURN_IF_ERROR(file.ReadAll(text));
  return Parse(text);
}

Status AllowedObjectList::Parse(std::string_view text) {
  std::optional<PendingSection> section;
  // Taken over at the end of the parse; if several sections have the class id "*", the last one
  // counts.
  AllowFlags pending_default = 0;
  // Turns the gathered section into an entry. It does not reset `section`, so it may run only
  // right before a new section replaces it or when the text has ended.
  const auto commit = [&] {
    if (!section) return;
    if (section->class_id == u"*") {
      pending_default = section->allow;
      return;
    }
    AllowedObjectEntry entry;
    entry.allow = section->allow;
    entry.name = Widen(Trim(ToUtf8(section->name)));
    entry.description = TrimmedWide(section->description);
    // The class id goes first even when it is missing, because AddViewers takes the first
    // identifier for the class id. Aliases follow in file order.
    entry.identifiers.push_back(TrimmedWide(section->class_id));
    for (const WideString& alias : section->aliases) entry.identifiers.push_back(TrimmedWide(alias));
    // The MIME types decide the number of pairs. With types "a/x|a/y" and extensions "x", the
    // pairs are a/x with x and a/y with none; surplus extensions are dropped.
    for (size_t i = 0; i < section->mime_types.size(); ++i) {
      std::optional<WideString> extension;
      if (i < section->extensions.size()) extension = TrimmedWide(section->extensions[i]);
      entry.mime_types.emplace_back(*TrimmedWide(section->mime_types[i]), std::move(extension));
    }
    entries_.push_back(std::move(entry));
  };

  bool first_line = true;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack a line feed. For the text "ab", `end` is 2 and the removal is held to
    // 2 characters instead of 3.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Only the first line can carry the byte order mark. Left in place, it would hide the "[" of a
    // section header there.
    if (std::exchange(first_line, false) && line.size() > 2 && line.starts_with(kByteOrderMark))
      line.remove_prefix(kByteOrderMark.size());
    // A "#" begins a comment anywhere in a line, within a value too: "ALLOW=URL # note" is read as
    // "ALLOW=URL".
    line = Trim(line.substr(0, line.find('#')));
    if (line.starts_with('[')) {
      // The header of a new section is what closes the previous one; before the first section this
      // does nothing.
      commit();
      line.remove_prefix(1);
      if (line.ends_with(']')) line.remove_suffix(1);
      section = PendingSection{.name = Widen(line)};
      continue;
    }
    const size_t equals = line.find('=');
    // Splits at the first "=". With nothing after it, as in "ALLOW=", the whole line is taken as
    // the key, matches no keyword and changes nothing. A bare "ALLOW" does match, with an empty
    // value.
    const bool has_value = equals != line.npos && equals + 1 < line.size();
    const std::string_view key = has_value ? Trim(line.substr(0, equals)) : line;
    const std::string_view value = has_value ? Trim(line.substr(equals + 1)) : std::string_view();
    // Lines ahead of the first section header belong to no section and are skipped.
    if (key.empty() || !section) continue;
    if (EqualsIgnoreCase(key, std::string_view("CLSID")))
      section->class_id = Widen(value);
    else if (EqualsIgnoreCase(key, std::string_view("ALIAS")))
      section->aliases.push_back(Widen(value));
    else if (EqualsIgnoreCase(key, std::string_view("DESCRIPTION")))
      section->description = Widen(value);
    else if (EqualsIgnoreCase(key, std::string_view("FILEEXTENTS")))
      section->extensions = SplitAtBars(value);
    else if (EqualsIgnoreCase(key, std::string_view("MIMETYPE")))
      section->mime_types = SplitAtBars(value);
    else if (EqualsIgnoreCase(key, std::string_view("FILEOPENNAME")))
      section->open_names = SplitAtBars(value);
    else if (EqualsIgnoreCase(key, std::string_view("ALLOW")))
      section->allow = ParseAllowFlags(value);
    else if (EqualsIgnoreCase(key, std::string_view("SIGNED")))
      section->signed_flags = ParseAllowFlags(value);
  }
  // No header follows the last section, so it is committed here.
  commit();
  default_flags_ = pending_default;
  return STATUS_OK;
}

// Aliases count like the class id, and the first match in file order wins. The pointer refers into
// the list and must not be kept across another Load.
const AllowedObjectEntry* AllowedObjectList::FindById(WideView id) const {
  for (const AllowedObjectEntry& entry : entries_)
    for (const std::optional<WideString>& identifier : entry.identifiers)
      if (identifier && EqualsIgnoreCase(*identifier, id)) return &entry;
  return nullptr;
}

const AllowedObjectEntry* AllowedObjectList::FindByMimeType(WideView mime_type) const {
  for (const AllowedObjectEntry& entry : entries_)
    for (const auto& [type, extension] : entry.mime_types)
      if (EqualsIgnoreCase(type, mime_type)) return &entry;
  return nullptr;
}

bool AllowedObjectList::IsAllowed(WideView class_id, AllowFlags usage) const {
  // A listed class is judged by its entry alone, so an entry without rights refuses even what the
  // default would allow. One shared bit is enough: a usage of Object and Scripting passes when
  // only Object is allowed.
  if (const AllowedObjectEntry* entry = FindById(class_id)) return (usage & entry->allow) != 0;
  // The uses open to classes that are not listed. A usage of Url alone is refused even when the
  // "*" section says ALLOW=URL.
  constexpr AllowFlags kForUnnamed =
      Bits(AllowFlag::Object) | Bits(AllowFlag::ScriptCreate) | Bits(AllowFlag::Scripting);
  return (usage & kForUnnamed) != 0 && (usage & default_flags_) != 0;
}

// The information page.

namespace {

/// The path of the class's server, from the device's class table; a class that the browser serves itself, such as
/// the XMLHTTP control, has no library there and is served by the browser's own program.
std::optional<WideString> ServerPath(WideView identifier) {
  const platform::RegistryKey key(platform::RegistryHive::ClassesRoot,
                                  "CLSID\\" + ToUtf8(identifier) + "\\InprocServer32");
  if (std::optional<std::string> path = key.ReadString(""); path && !path->empty()) return FromUtf8(*path);
  platform::Guid class_id;
  const WideString braced(identifier);
  // Identifiers that are not a braced class id, such as a program name, end here. The copy in
  // `braced` supplies the terminating zero that a view does not guarantee.
  if (!identifier.starts_with(u'{') || platform::Failed(platform::CLSIDFromString(braced.c_str(), &class_id)))
    return std::nullopt;
  std::optional<std::string> program = platform::ProcessServerPath(class_id);
  if (!program) return std::nullopt;
  return FromUtf8(*program);
}

// `installed` affects only the line about the Plugins page; the rights themselves are listed
// either way.
void WriteAccessList(InternalPageWriter& page, AllowFlags flags, bool installed) {
  const auto has = [&](AllowFlag flag) { return (flags & Bits(flag)) != 0; };
  page.Write(u"<tr><td colspan='2'>Access:\r\n<ul>\r\n");
  if (flags == 0) page.Write(u"  <li>No rights granted</li>\r\n");
  if ((has(AllowFlag::Url) || has(AllowFlag::Embed)) && installed)
    page.Write(u"  <li>Shows up on <a href=\"torvi:plugins\">Plugins</a> page.</li>\r\n");
  if (has(AllowFlag::Url)) page.Write(u"  <li>Will be used in an address bar.</li>\r\n");
  if (has(AllowFlag::Embed)) page.Write(u"  <li>Will be used in an EMBED element.</li>\r\n");
  if (has(AllowFlag::Object)) page.Write(u"  <li>Will be used in an OBJECT element.</li>\r\n");
  if (has(AllowFlag::ScriptCreate) || has(AllowFlag::Scripting))
    page.Write(u"  <li>Can be created with ActiveXObject().</li>\r\n");
  if (has(AllowFlag::Scripting)) page.Write(u"  <li>Scritping on the object is allowed.</li>\r\n");
  page.Write(u"</ul></td></tr>\r\n");
}

}  // namespace

bool AllowedObjectList::IsInstalled(const AllowedObjectEntry& entry) {
  // One identifier with a server is enough, be it the class id or an alias. The answer is not
  // stored, so each call looks it up again.
  return std::any_of(entry.identifiers.begin(), entry.identifiers.end(),
                     [](const std::optional<WideString>& identifier) { return identifier && ServerPath(*identifier); });
}

void AllowedObjectList::AddViewers(ViewerManager& viewers) const {
  for (const AllowedObjectEntry& entry : entries_) {
    // A viewer is registered under the class id and for MIME types, so an entry that lacks either
    // is passed over, even if it has aliases.
    if (entry.identifiers.empty() || !entry.identifiers.front() || entry.mime_types.empty()) continue;
    std::vector<PluginType> types;
    for (const auto& [mime_type, extension] : entry.mime_types)
      types.push_back({ToLatin1(mime_type), ToLatin1(extension.value_or(u"")), entry.description.value_or(u"")});
    viewers.AddPluginViewer({*entry.identifiers.front(), entry.name, entry.description.value_or(u"")}, types, false);
  }
}

void AllowedObjectList::WriteInfoPage(InternalPageWriter& page) const {
  page.Write(u"<h2>Unknown OLE objects</h2>\r\n<table>\r\n");
  // The default rights belong to no particular class, hence `installed` is false and the Plugins
  // line is left out.
  WriteAccessList(page, default_flags_, false);
  page.Write(u"</table>\r\n\r\n");
  if (entries_.empty()) return page.Write(u"<h2>There are no known OLE objects</h2>\r\n");
  for (const AllowedObjectEntry& entry : entries_) {
    page.WriteFormat(u"<h2>%s</h2>\r\n<table>\r\n", {entry.name});
    bool first_found = true;
    for (const std::optional<WideString>& identifier : entry.identifiers) {
      if (!identifier) continue;
      if (const std::optional<WideString> path = ServerPath(*identifier)) {
        // The first identifier found to have a server is set in bold and later ones in plain type.
        // Missing ones do not use up the bold: if the class id has no server but an alias does,
        // the alias is bold.
        page.WriteFormat(
            first_found ? u"<tr><td><b>%s</b></td><td><b>%s</b></td></tr>\r\n" : u"<tr><td>%s</td><td>%s</td></tr>\r\n",
            {*identifier, *path});
        first_found = false;
      } else {
        page.WriteFormat(u"<tr><td>%s</td><td><i>%s</i></td></tr>\r\n", {*identifier, u"Not installed"});
      }
    }
    WriteAccessList(page, entry.allow, IsInstalled(entry));
    page.Write(u"</table>\r\n<table>\r\n");
    for (const auto& [mime_type, extension] : entry.mime_types)
      page.WriteFormat(u"<tr><td>%s</td><td>%s</td></tr>\r\n", {mime_type, extension.value_or(u"")});
    page.Write(u"</table>\r\n\r\n");
  }
}

}  // namespace torvi
