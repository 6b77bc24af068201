// A script file of the user's, which runs in the pages it applies to before their own scripts.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "script/es_native_regexp.h"

namespace torvi {

class UserJsScript {
 public:
  /// From the file's bytes: UTF-16 with a byte order mark, the charset that an "@encoding" line of the header names,
  /// or UTF-8. Nothing for a script without text, or with a pattern that does not compile.
  static std::unique_ptr<UserJsScript> FromBytes(std::string_view bytes, WideView path, bool greasemonkey);

  /// The scripts of the "User JavaScript File" preference's text: paths separated by ",", each followed by options
  /// that begin with ";". A folder, or a path ending in "\", stands for its "*.js" files; ";greasemonkey", or a name
  /// ending in ".user.js" unless ";torvi" says otherwise, makes a Greasemonkey script. Files that cannot be read or
  /// used are passed over; STATUS_NO_MEMORY ends the list.
  static Status LoadList(WideView text, std::vector<std::unique_ptr<UserJsScript>>& scripts);

  /// The address matches no exclude pattern, and an include pattern or there is none.
  bool AppliesTo(WideView address) const;

  const WideString& GetText() const { return text_; }
  const WideString& GetPath() const { return path_; }
  /// Runs once the document has loaded, rather than before its scripts.
  bool IsGreasemonkey() const { return greasemonkey_; }
  const std::optional<WideString>& GetName() const { return name_; }
  const std::optional<WideString>& GetNamespace() const { return namespace_; }
  const std::optional<WideString>& GetDescription() const { return description_; }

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
};

}  // namespace torvi
