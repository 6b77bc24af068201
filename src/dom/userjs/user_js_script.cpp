/*
 * Turns the text of a preference into compiled user scripts and decides which addresses each one
 * applies to. Loading runs from LoadList through LoadFile or LoadFolder to Load, which decodes the
 * bytes, reads the header block and compiles the text. A script that gets through all of this
 * joins one shared list, and later loads of the same path and kind take it from there without
 * reading the file. The list and the compiling runtime belong to the engine now running:
 * UserJsScriptList reaches both through Loaded(), which empties them once it finds another engine.
 */
#include "dom/userjs/user_js_script.h"

#include "dom/core/dom_object.h"
#include "dom/core/dom_runtime.h"
#include "foundation/console/message_console.h"
#include "foundation/files/file_object.h"
#include "foundation/files/folder_lister.h"
#include "foundation/strings/ascii.h"
#include "script/bytecode/es_function_code.h"
#include "script/es_engine.h"
#include "text/encodings/char_converter.h"

namespace torvi {
namespace {

constexpr std::u16string_view kHeaderStart = u"==UserScript==";
constexpr std::u16string_view kHeaderEnd = u"==/UserScript==";

bool IsHeaderSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

WideView TrimHeaderSpace(WideView text) {
  while (!text.empty() && IsHeaderSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsHeaderSpace(text.back())) text.remove_suffix(1);
  return text;
}

/// The comment lines of a header block: "//" and what follows it, without the white space around.
std::vector<WideView> CommentLines(WideView block) {
  std::vector<WideView> lines;
  while (!block.empty()) {
    const size_t end = block.find_first_of(u"\r\n");
    const WideView line = TrimHeaderSpace(block.substr(0, end));
    // A "\r\n" pair ends one line and then yields an empty one, which the length check below
    // discards.
    block = end == block.npos ? WideView() : block.substr(end + 1);
    // The line is already trimmed, so a third character means that text follows the "//". A bare
    // "//" is dropped, and no entry of the result is empty.
    if (line.size() >= 3 && line.starts_with(u"//")) lines.push_back(TrimHeaderSpace(line.substr(2)));
  }
  return lines;
}

/// The value of a line "key value"; nothing when the line is another key's or has no value.
std::optional<WideView> KeyValue(WideView line, WideView key) {
  // White space must follow the key: "@name" accepts "@name Foo" but not "@namespace Foo", where
  // the next character is "s".
  if (!line.starts_with(key) || line.size() <= key.size() || !IsHeaderSpace(line[key.size()])) return std::nullopt;
  const WideView value = TrimHeaderSpace(line.substr(key.size()));
  return value.empty() ? std::nullopt : std::optional(value);
}

/// The header lines of raw bytes, read before the charset is known: the charset that "@encoding" names, if any.
std::optional<NarrowString> DeclaredEncoding(std::string_view bytes) {
  // Widening byte by byte is enough to find the ASCII markers and the key while the charset is
  // still unknown.
  WideString latin1(bytes.begin(), bytes.end());
  const size_t start = latin1.find(kHeaderStart);
  const size_t end = start == latin1.npos ? latin1.npos : latin1.find(kHeaderEnd, start);
  if (end == latin1.npos) return std::nullopt;
  // The block begins at the marker itself, behind its "//", so the marker's own line does not
  // count as a comment line here. The first "@encoding" line with a value decides.
  for (const WideView line : CommentLines(WideView(latin1).substr(start, end - start)))
    if (const auto value = KeyValue(line, u"@encoding")) return ToUtf8(*value);
  return std::nullopt;
}

WideString Decode(std::string_view bytes) {
  // A byte order mark outranks "@encoding", which outranks the UTF-8 fallback.
  const bool little = bytes.starts_with("\xFF\xFE");
  if (little || bytes.starts_with("\xFE\xFF")) {
    WideString text;
    // Starts behind the two-byte mark and takes whole pairs, so an odd last byte is left out.
    // Little-endian 41 00 gives 0x41 | 0x00 << 8 = 0x0041, "A"; big-endian 00 41 gives the same.
    for (size_t index = 2; index + 1 < bytes.size(); index += 2) {
      const auto first = static_cast<uint8_t>(bytes[index]);
      const auto second = static_cast<uint8_t>(bytes[index + 1]);
      text.push_back(static_cast<char16_t>(little ? first | second << 8 : first << 8 | second));
    }
    return text;
  }
  // A charset name that yields no decoder falls through to UTF-8.
  if (const std::optional<NarrowString> charset = DeclaredEncoding(bytes)) {
    if (std::unique_ptr<CharDecoder> decoder = CreateCharsetDecoder(*charset)) return decoder->Decode(bytes);
  }
  return FromUtf8(bytes);
}

bool NamesGreasemonkeyScript(WideView path) {
  constexpr std::u16string_view kSuffix = u".user.js";
  // The suffix has eight characters and at least nine are required, so a folder entry named just
  // ".user.js" stays an ordinary script.
  return path.size() >= kSuffix.size() + 1 && EndsWithIgnoreCase(path, kSuffix);
}

/// Beyond this a file is no script that anyone wrote by hand.
constexpr uint64_t kLongestFile = 0x7FFFFFFF;

/// STATUS_NOT_FOUND when the path cannot be opened as a file; STATUS_ERROR, which ends the whole list, for a file of
/// 2 GB or more.
Status LoadFile(WideView path, bool greasemonkey, std::vector<std::shared_ptr<UserJsScript>>& scripts) {
  // A listed script is reused as it stands, even when its file has changed since; DropChanged has
  // to remove it before the file is read again.
  if (std::shared_ptr<UserJsScript> loaded = UserJsScriptList::FindLoaded(path, greasemonkey)) {
    scripts.push_back(std::move(loaded));
    return STATUS_OK;
  }
  FileObject file(path);
  if (!file.Exists() || file.IsFolder()) return STATUS_NOT_FOUND;
  // Taken before the read: a write that lands in between leaves the older time on record, so that
  // HasFileChanged can notice it.
  const std::optional<int64_t> file_time = file.GetModifiedTime();
  // An empty file is no script; one of gigabytes none that a user wrote, and reading on would only risk more.
  const uint64_t length = file.GetLength();
  if (length >= kLongestFile) return STATUS_ERROR;
  // The answer is not STATUS_NOT_FOUND, which would make LoadList try the path as a folder.
  if (length == 0) return STATUS_OK;
  NarrowString bytes;
  // Apart from lack of memory, a failed read counts as a missing file, which lets LoadFolder go on
  // to the next entry.
  if (const Status status = file.ReadAll(bytes); IsError(status))
    return status == STATUS_NO_MEMORY ? status : STATUS_NOT_FOUND;
  // A file that does not decode, has a pattern that does not compile or a syntax error is passed over.
  std::shared_ptr<UserJsScript> script;
  if (const Status status = UserJsScript::Load(bytes, path, file_time, greasemonkey, script); IsError(status))
    return OnlyMemoryMatters(status);
  // Add takes its own reference here; the move in the next line empties `script`, so the two
  // cannot change places.
  UserJsScriptList::Add(script);
  scripts.push_back(std::move(script));
  return STATUS_OK;
}

// Without an explicit kind each file's own name decides. Subfolders are not entered, and a missing
// file does not stop the rest, while another error does and is handed to LoadList.
Status LoadFolder(WideView path, std::optional<bool> greasemonkey,
                  std::vector<std::shared_ptr<UserJsScript>>& scripts) {
  for (const FolderEntry& entry : ListFolder(Folder::Absolute, u"*.js", path)) {
    if (entry.is_folder) continue;
    const Status status =
        LoadFile(entry.full_path, greasemonkey.value_or(NamesGreasemonkeyScript(entry.name)), scripts);
    if (IsError(status) && status != STATUS_NOT_FOUND) return status;
  }
  return STATUS_OK;
}

}  // namespace

// For "a.js;torvi, scripts/" the first entry loads a.js as an ordinary script; the second, once
// trimmed, ends in a slash and goes straight to LoadFolder, where the file names decide the kind.
Status UserJsScript::LoadList(WideView text, std::vector<std::shared_ptr<UserJsScript>>& scripts) {
  for (const WideView entry : Split(text, u',')) {
    const std::vector<WideView> parts = Split(entry, u';');
    const WideView path = TrimAsciiSpace(parts.front());
    if (path.empty()) continue;
    std::optional<bool> greasemonkey;
    // The last option that is recognised wins, and unknown ones are ignored. With none,
    // `greasemonkey` stays empty and the name decides.
    for (size_t index = 1; index < parts.size(); ++index) {
      const WideView option = TrimAsciiSpace(parts[index]);
      if (EqualsIgnoreCase(option, "greasemonkey")) greasemonkey = true;
      if (EqualsIgnoreCase(option, "torvi")) greasemonkey = false;
    }
    // This starting value sends a path that skips LoadFile on to LoadFolder, just as one that
    // LoadFile could not open.
    Status status = STATUS_NOT_FOUND;
    if (!path.ends_with(u'\\') && !path.ends_with(u'/') && !FileObject(path).IsFolder())
      status = LoadFile(path, greasemonkey.value_or(NamesGreasemonkeyScript(path)), scripts);
    if (status == STATUS_NOT_FOUND) status = LoadFolder(path, greasemonkey, scripts);
    // An error ends the list; the scripts loaded before it stay.
    if (status == STATUS_NO_MEMORY) return status;
    if (IsError(status) && status != STATUS_NOT_FOUND) break;
  }
  return STATUS_OK;
}

// Deleting `program_` needs EsProgram to be a complete type at this point.
UserJsScript::~UserJsScript() = default;

// `script` is assigned only after a successful compile, so on failure the caller's pointer is left
// as it was.
Status UserJsScript::Load(std::string_view bytes, WideView path, std::optional<int64_t> file_time, bool greasemonkey,
                          std::shared_ptr<UserJsScript>& script) {
  std::unique_ptr<UserJsScript> made = FromBytes(bytes, path, greasemonkey);
  if (!made) return STATUS_ERROR;
  DomRuntime* runtime = UserJsScriptList::GetRuntime();
  if (!runtime) return STATUS_NO_MEMORY;
  const WideView pieces[] = {made->text_};
  WideString error;
  int line = 0;
  const DomCompileRequest request{
      .source_pieces = pieces, .description = "User JS", .error_text = &error, .error_line = &line};
  const Status status = runtime->CompileProgram(request, made->program_);
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !made->program_) {
    // The user hears which of their files is passed over, and where it went wrong.
    PostConsoleMessage({.source = ConsoleSource::JavaScript,
                        .url = WideString(path),
                        .context = WideString(u"User JS"),
                        .message = Concat(error, u" at line ", ToWideString(line))});
    return STATUS_ERROR;
  }
  made->file_time_ = file_time;
  script = std::move(made);
  return STATUS_OK;
}

bool UserJsScript::HasFileChanged() const {
  const FileObject file(path_);
  // Any difference in time counts, an older one too. Two unknown times compare as equal, so such a
  // script is dropped only when its path no longer leads to a file.
  return !file.Exists() || file.IsFolder() || file.GetModifiedTime() != file_time_;
}

std::unique_ptr<UserJsScript> UserJsScript::FromBytes(std::string_view bytes, WideView path, bool greasemonkey) {
  WideString text = Decode(bytes);
  if (text.empty()) return nullptr;
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<UserJsScript> script(new UserJsScript(std::move(text), path, greasemonkey));
  if (!script->ParseHeaderBlock()) return nullptr;
  return script;
}

bool UserJsScript::ParseHeaderBlock() {
  const WideView text = text_;
  const size_t first = text.find(kHeaderStart);
  const size_t last = first == text.npos ? text.npos : text.find(kHeaderEnd, first);
  // A script without a complete header is still valid. It has no patterns, so AppliesTo accepts
  // every address for it.
  if (last == text.npos) return true;
  // The block is widened back to the start of the marker's line, because CommentLines keeps only
  // lines with their "//". In "x\n// ==UserScript==" the marker is at 5 and the line break at 1,
  // so the block begins at 2.
  const size_t line_start = text.find_last_of(u"\r\n", first);
  const size_t begin = line_start == text.npos ? 0 : line_start + 1;
  const size_t line_end = text.find_first_of(u"\r\n", last);
  const WideView block = text.substr(begin, line_end == text.npos ? text.npos : line_end - begin);

  bool open = false;
  for (const WideView line : CommentLines(block)) {
    if (!open) {
      // Only a comment line that is exactly the marker opens the block; with other text on that
      // line no key is read.
      open = line == kHeaderStart;
      continue;
    }
    if (line == kHeaderEnd) break;
    // A repeated name, namespace or description replaces the earlier one, while include and
    // exclude patterns add up.
    if (const auto value = KeyValue(line, u"@name")) name_ = WideString(*value);
    if (const auto value = KeyValue(line, u"@namespace")) namespace_ = WideString(*value);
    if (const auto value = KeyValue(line, u"@description")) description_ = WideString(*value);
    if (const auto value = KeyValue(line, u"@include"); value && !AddPattern(*value, includes_)) return false;
    if (const auto value = KeyValue(line, u"@exclude"); value && !AddPattern(*value, excludes_)) return false;
  }
  return true;
}

// Characters special to regular expressions are escaped to stand for themselves: "a*b.c?" becomes
// "^a.*b\.c.$".
WideString UserJsScript::PatternToRegExp(WideView pattern) {
  constexpr std::u16string_view kSpecial = u"$()+.[\\]^{|}";
  WideString expression = u"^";
  for (const char16_t c : pattern) {
    if (c == u'*') {
      expression += u".*";
    } else if (c == u'?') {
      expression += u'.';
    } else {
      if (kSpecial.find(c) != kSpecial.npos) expression += u'\\';
      expression += c;
    }
  }
  return expression + u"$";
}

bool UserJsScript::AddPattern(WideView pattern, std::vector<EsNativeRegExp>& list) {
  EsNativeRegExp expression;
  if (expression.Compile(PatternToRegExp(pattern), {.ignore_case = true}) != STATUS_OK) return false;
  // The newest pattern comes first, as any of them decides alike.
  list.insert(list.begin(), std::move(expression));
  return true;
}

bool UserJsScript::AppliesTo(WideView address) const {
  const auto matches = [address](const EsNativeRegExp& expression) {
    EsRegExpMatch match;
    return expression.Match(address, match) == STATUS_OK && !match.empty() && match[0];
  };
  // Excludes are checked first, so an address that matches both lists is turned down.
  if (std::ranges::any_of(excludes_, matches)) return false;
  return includes_.empty() || std::ranges::any_of(includes_, matches);
}

namespace {

/// The list lives as long as the engine: scripts compiled by an engine that has since stopped are forgotten.
struct LoadedScripts {
  const EsEngine* engine = nullptr;
  std::vector<std::shared_ptr<UserJsScript>> scripts;
  DomRuntime* runtime = nullptr;
};

LoadedScripts& Loaded() {
  static LoadedScripts loaded;
  // Programs compiled under another engine must not be handed out, so the list is emptied before a
  // caller sees it. The old runtime is only forgotten here, not destroyed.
  if (loaded.engine != EsEngine::TryGet()) {
    loaded.scripts.clear();
    loaded.runtime = nullptr;
    loaded.engine = EsEngine::TryGet();
  }
  return loaded;
}

}  // namespace

size_t UserJsScriptList::Count() { return Loaded().scripts.size(); }

WideString UserJsScriptList::GetPath(size_t index) {
  const auto& scripts = Loaded().scripts;
  return index < scripts.size() ? scripts[index]->GetPath() : WideString();
}

void UserJsScriptList::DropChanged() {
  std::erase_if(Loaded().scripts, [](const std::shared_ptr<UserJsScript>& script) { return script->HasFileChanged(); });
}

std::shared_ptr<UserJsScript> UserJsScriptList::FindLoaded(WideView path, bool greasemonkey) {
  // Paths are compared exactly, so two spellings of one file give two scripts, as does one file
  // loaded as both kinds.
  for (const std::shared_ptr<UserJsScript>& script : Loaded().scripts)
    if (script->GetPath() == path && script->IsGreasemonkey() == greasemonkey) return script;
  return nullptr;
}

void UserJsScriptList::Add(std::shared_ptr<UserJsScript> script) { Loaded().scripts.push_back(std::move(script)); }

DomRuntime* UserJsScriptList::GetRuntime() {
  LoadedScripts& loaded = Loaded();
  // A failed attempt leaves the pointer null, and the next call tries again.
  if (!loaded.runtime && IsError(DomRuntime::Create(nullptr, nullptr, {}, loaded.runtime))) loaded.runtime = nullptr;
  return loaded.runtime;
}

void UserJsScriptList::DeleteAll() {
  LoadedScripts& loaded = Loaded();
  loaded.scripts.clear();
  // The engine stops next, and frees the runtime with the rest of its heap.
  loaded.runtime = nullptr;
}

}  // namespace torvi
