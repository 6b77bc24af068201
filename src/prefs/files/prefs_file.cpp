/*
 * Answers look-ups from three layered files and holds edits in memory until Commit writes them.
 * Each level has the file as it was read (`content`) and the values set since (`pending`);
 * look-ups prefer `pending`, while deletions act on both and mark the level dirty if the file's
 * part changed. Content loads a file on first use, so even a plain query may read from disk.
 * Commit lays `pending` over a copy of the content and writes the whole file anew.
 */
#include "prefs/files/prefs_file.h"

#include "foundation/files/safe_write_file.h"
#include "foundation/numbers/integer_text.h"

namespace torvi {
namespace {

Status WritePrefsFile(WideView path, const PrefsSectionMap& sections) {
  if (!FileObject(path).IsWritable()) return STATUS_ACCESS_DENIED;
  SafeWriteFile file(path);
  RETURN_IF_ERROR(file.Open(FILE_WRITE | FILE_TEXT));
  RETURN_IF_ERROR(file.WriteText(FormatPrefsFile(sections)));
  return file.CommitAndClose();
}

}  // namespace

// Replaces the whole level, so uncommitted changes, the cached content and the remembered
// writability of the old path go with it. Call Commit first if the changes matter.
void PrefsFile::Level::Attach(WideView new_path) { *this = {.path = WideString(new_path)}; }

PrefsFile::PrefsFile(WideView user_path, PrefsFileFormat format) : format_(format) { user_.Attach(user_path); }

PrefsSectionMap& PrefsFile::Content(Level& level) {
  if (level.content) return *level.content;
  NarrowString bytes;
  const Status status = level.path.empty() ? STATUS_OK : FileObject(level.path).ReadAll(bytes);
  // Raised before anything is cached, so that the next call reads the file again instead of
  // finding an empty level.
  if (status == STATUS_NO_MEMORY) RaiseError(status);
  // Other read errors are remembered beside an empty map: look-ups go on as if the file were
  // empty, but CommitLevel sees the status and does not overwrite the file.
  level.load_status = status == STATUS_NOT_FOUND ? STATUS_OK : status;
  return level.content.emplace(IsOk(status) ? ParsePrefsFile(bytes, format_) : PrefsSectionMap());
}

Status PrefsFile::LoadAll() {
  for (Level* level : {&fixed_, &downloaded_, &user_}) Content(*level);
  // Only the user's file decides the result; failures of the other two stay in their own
  // `load_status`.
  return user_.load_status;
}

void PrefsFile::Flush() {
  for (Level* level : {&downloaded_, &user_}) {
    // Deletions exist only in `content`, so a dirty level must keep it. `pending` is separate and
    // survives in either case.
    if (!level->dirty) level->content.reset();
  }
}

Status PrefsFile::Commit() {
  // The downloaded level goes first because committing the user's level may compare with its new
  // content. Its failure does not stop the user's commit, and is returned only if that one
  // succeeds.
  const Status downloaded = CommitLevel(downloaded_);
  RETURN_IF_ERROR(CommitLevel(user_));
  return downloaded;
}

Status PrefsFile::CommitLevel(Level& level) {
  if (level.pending.Empty() && !level.dirty) return STATUS_OK;
  // A file that is there but could not be read must not be replaced by the little that is known of it.
  if (IsError(level.load_status)) level.content.reset();
  // Working on a copy leaves `content`, `pending` and `dirty` untouched when reading or writing
  // fails, so Commit can be called again.
  PrefsSectionMap merged = Content(level);
  RETURN_IF_ERROR(level.load_status);

  PrefsSectionMap changes = level.pending;
  // What remains are real changes. If the file has a=1 and a=1 is pending, nothing remains, and
  // without deletions the file is not written.
  changes.RemoveMatching(merged);
  if (!changes.Empty() || level.dirty) {
    // Done before the pending values are merged, so that a value the user has just set is written
    // even if it equals the downloaded one.
    if (&level == &user_ && drops_repeated_values_) merged.RemoveMatching(Content(downloaded_));
    merged.Merge(level.pending);
    RETURN_IF_ERROR(WritePrefsFile(level.path, merged));
  }
  level.content = std::move(merged);
  level.pending = {};
  level.dirty = false;
  return STATUS_OK;
}

const PrefsEntry* PrefsFile::FindEntry(Level& level, WideView section, WideView key) {
  const PrefsEntry* pending = level.pending.FindEntry(section, key);
  return pending ? pending : Content(level).FindEntry(section, key);
}

std::optional<WideView> PrefsFile::FindValue(WideView section, WideView key) {
  for (Level* level : {&fixed_, &user_, &downloaded_}) {
    // An entry without a value does not end the search: a bare key in the fixed file lets the
    // user's value through.
    if (const PrefsEntry* entry = FindEntry(*level, section, key); entry && entry->value) return *entry->value;
  }
  return std::nullopt;
}

WideString PrefsFile::ReadString(WideView section, WideView key, WideView default_value) {
  return WideString(FindValue(section, key).value_or(default_value));
}

int PrefsFile::ReadInt(WideView section, WideView key, int default_value) {
  const std::optional<WideView> text = FindValue(section, key);
  return text ? UniStrToL(*text, 0).value : default_value;
}

PrefsSection PrefsFile::GetSection(WideView section) {
  PrefsSection merged(section);
  // Runs from the weakest level to the strongest, with `pending` after `content`, because each
  // Merge overwrites what came before. Merge also copies entries without a value, which FindValue
  // passes over.
  for (Level* level : {&downloaded_, &user_, &fixed_}) {
    for (const PrefsSectionMap* map : {&Content(*level), &level->pending}) {
      if (const PrefsSection* found = map->FindSection(section)) merged.Merge(*found);
    }
  }
  return merged;
}

std::vector<WideString> PrefsFile::GetSectionNames() {
  // Serves as a set that ignores case. A name found in several levels appears once, in the
  // spelling and place of its first appearance.
  PrefsSectionMap seen;
  for (Level* level : {&downloaded_, &fixed_, &user_}) {
    for (const PrefsSectionMap* map : {&Content(*level), &level->pending}) {
      for (const PrefsSection& section : map->Sections()) seen.FindOrAddSection(section.Name());
    }
  }
  std::vector<WideString> names;
  for (const PrefsSection& section : seen.Sections()) names.push_back(section.Name());
  return names;
}

bool PrefsFile::HasSection(WideView section) {
  // The fixed level needs no look at `pending`, as no method writes to it.
  return HasUserSection(section) || Content(fixed_).FindSection(section) || Content(downloaded_).FindSection(section) ||
         downloaded_.pending.FindSection(section);
}

bool PrefsFile::HasUserSection(WideView section) {
  return user_.pending.FindSection(section) || Content(user_).FindSection(section);
}

bool PrefsFile::HasKey(WideView section, WideView key) {
  return HasUserKey(section, key) || FindEntry(fixed_, section, key) || FindEntry(downloaded_, section, key);
}

bool PrefsFile::HasUserKey(WideView section, WideView key) { return FindEntry(user_, section, key); }

bool PrefsFile::IsLocked(WideView section, WideView key) {
  const PrefsEntry* entry = FindEntry(fixed_, section, key);
  return entry && entry->value;
}

bool PrefsFile::IsWritable(WideView section, WideView key) {
  // Asked once for each path and then remembered until SetFile. WritePrefsFile asks the file
  // system again at commit time.
  if (!user_.writable) user_.writable = FileObject(user_.path).IsWritable();
  return *user_.writable && !IsLocked(section, key);
}

Status PrefsFile::WriteStringUser(WideView section, WideView key, WideView text) {
  if (!IsStorableEntry(section, key, text)) return STATUS_BAD_ARGUMENT;
  if (!IsWritable(section, key)) return STATUS_ACCESS_DENIED;
  // Later reads see the value at once, since FindEntry looks in `pending` before `content`.
  user_.pending.FindOrAddSection(section).SetEntry(key, text);
  return STATUS_OK;
}

Status PrefsFile::WriteIntUser(WideView section, WideView key, int value) {
  return WriteStringUser(section, key, ToWideString(value));
}

Status PrefsFile::WriteStringDownloaded(WideView section, WideView key, WideView text) {
  if (!IsStorableEntry(section, key, text)) return STATUS_BAD_ARGUMENT;
  if (downloaded_.path.empty()) return STATUS_NULL_POINTER;
  downloaded_.pending.FindOrAddSection(section).SetEntry(key, text);
  return STATUS_OK;
}

Status PrefsFile::WriteIntDownloaded(WideView section, WideView key, int value) {
  return WriteStringDownloaded(section, key, ToWideString(value));
}

bool PrefsFile::DeleteKey(Level& level, WideView section, WideView key) {
  const bool stored = Content(level).DeleteKey(section, key);
  level.dirty |= stored;
  // The pending entry must go as well, or it would hide the deletion and return with the next
  // Commit. Its call stands before `|| stored` so that it is not skipped when the file had the
  // key.
  return level.pending.DeleteKey(section, key) || stored;
}

bool PrefsFile::DeleteSection(Level& level, WideView section) {
  const bool stored = Content(level).DeleteSection(section);
  level.dirty |= stored;
  return level.pending.DeleteSection(section) || stored;
}

bool PrefsFile::DeleteKeyUser(WideView section, WideView key) {
  return IsWritable(section, key) && DeleteKey(user_, section, key);
}

bool PrefsFile::DeleteKeyDownloaded(WideView section, WideView key) { return DeleteKey(downloaded_, section, key); }

bool PrefsFile::DeleteSectionUser(WideView section) { return DeleteSection(user_, section); }

bool PrefsFile::DeleteSectionDownloaded(WideView section) { return DeleteSection(downloaded_, section); }

bool PrefsFile::ClearSectionUser(WideView section) {
  if (!DeleteSection(user_, section)) return false;
  // Puts the section back without entries, so that HasUserSection still finds it.
  Content(user_).FindOrAddSection(section);
  return true;
}

void PrefsFile::DeleteAllUser() {
  user_.content.emplace();
  user_.pending = {};
  // With an earlier read error left here, CommitLevel would discard the empty content and read the
  // old file again. The dirty flag makes it write even though nothing is pending.
  user_.load_status = STATUS_OK;
  user_.dirty = true;
}

}  // namespace torvi
