// A script file of the user's, which runs in the pages it applies to before their own scripts.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "script/bytecode/es_function_code.h"
#include "script/es_native_regexp.h"

namespace torvi {

class DomRuntime;
class EsProgram;

class UserJsScript {
 public:
  /// From the file's bytes: UTF-16 with a byte order mark, the charset that an "@encoding" line of the header names,
  /// or UTF-8. Nothing for a script without text, or with a pattern that does not compile.
  static std::unique_ptr<UserJsScript> FromBytes(std::string_view bytes, WideView path, bool greasemonkey);

  /// The scripts of the "User JavaScript File" preference's text: paths separated by ",", each followed by options
  /// that begin with ";". A folder, or a path ending in "\", stands for its "*.js" files; ";greasemonkey", or a name
  /// ending in ".user.js" unless ";torvi" says otherwise, makes a Greasemonkey script. Files that cannot be read or
  /// used are passed over; a file of 2 GB or more ends the list, and STATUS_NO_MEMORY ends it and is returned.
  /// Makes the script of a file's bytes and compiles it in the user scripts' runtime. STATUS_ERROR for a script
  /// without text, with a bad pattern or with a compile error.
  static Status Load(std::string_view bytes, WideView path, std::optional<int64_t> file_time, bool greasemonkey,
                     std::shared_ptr<UserJsScript>& script);

  /// A script already loaded from the same path, as the same kind, is shared rather than read again.
  static Status LoadList(WideView text, std::vector<std::shared_ptr<UserJsScript>>& scripts);
  ~UserJsScript();

  /// The address matches no exclude pattern, and an include pattern or there is none.
  bool AppliesTo(WideView address) const;

  const WideString& GetText() const { return text_; }
  const WideString& GetPath() const { return path_; }
  /// Runs once the document has loaded, rather than before its scripts.
  bool IsGreasemonkey() const { return greasemonkey_; }
  const std::optional<WideString>& GetName() const { return name_; }
  const std::optional<WideString>& GetNamespace() const { return namespace_; }
  const std::optional<WideString>& GetDescription() const { return description_; }
  /// Compiled once in the user scripts' own runtime; each document runs it in its own. Null until compiled.
  const EsProgram* GetProgram() const { return program_.get(); }
  /// Whether the file is gone, or changed since it was read.
  bool HasFileChanged() const;
  /// Set once the user let user scripts run on secure pages while this one applied there.
  bool IsAllowedOnSecurePages() const { return allowed_on_secure_pages_; }
  void AllowOnSecurePages() { allowed_on_secure_pages_ = true; }

  /// "*" matches any text and "?" one character; the whole address must match, case ignored.
  static WideString PatternToRegExp(WideView pattern);

 private:
  UserJsScript(WideString text, WideView path, bool greasemonkey)
      : text_(std::move(text)), path_(path), greasemonkey_(greasemonkey) {}
  /// False when a pattern does not compile.
  bool ParseHeaderBlock();
  bool AddPattern(WideView pattern, std::vector<EsNativeRegExp>& list);

  WideString text_;
  WideString path_;
  bool greasemonkey_;
  std::optional<WideString> name_;
  std::optional<WideString> namespace_;
  std::optional<WideString> description_;
  std::vector<EsNativeRegExp> includes_;
  std::vector<EsNativeRegExp> excludes_;
  std::unique_ptr<EsProgram> program_;
  std::optional<int64_t> file_time_;
  bool allowed_on_secure_pages_ = false;
};

/// The user scripts loaded for any document so far, each read and compiled once and shared by every document that
/// it was loaded for. Documents keep their references when a script leaves the list.
class UserJsScriptList {
 public:
  static size_t Count();
  /// Empty for an index past the end.
  static WideString GetPath(size_t index);
  /// Lets go of the scripts whose file has gone or changed, so that the next document reads them afresh.
  static void DropChanged();
  static std::shared_ptr<UserJsScript> FindLoaded(WideView path, bool greasemonkey);
  static void Add(std::shared_ptr<UserJsScript> script);
  /// The runtime of no document that the scripts are compiled in, made on first use; null when it cannot be.
  static DomRuntime* GetRuntime();
  /// Before the engine stops.
  static void DeleteAll();
};

}  // namespace torvi
