// Which ActiveX controls may run, and for what: the file "axobjects.ini" of the browser's data folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class InternalPageWriter;
class ViewerManager;

/// The usages a control may be granted, as the bits that the file's ALLOW tokens set.
enum class AllowFlag : uint32_t {
  Url = 1,           ///< "URL": shows content opened as a document
  Embed = 2,         ///< "EMBED"
  Object = 4,        ///< "OBJECT"
  ScriptCreate = 8,  ///< "AXO" and "ACTIVEXOBJECT" set this and Scripting
  Scripting = 16,    ///< "SCRIPTS"
};
using AllowFlags = uint32_t;
constexpr AllowFlags Bits(AllowFlag flag) { return static_cast<AllowFlags>(flag); }

/// One named section of the file.
struct AllowedObjectEntry {
  AllowFlags allow = 0;
  WideString name;
  std::optional<WideString> description;
  /// MIME type and its file extension, when the file gives one at the same place.
  std::vector<std::pair<WideString, std::optional<WideString>>> mime_types;
  /// The section's CLSID first (missing when it has none, which never matches), then its aliases in file order.
  std::vector<std::optional<WideString>> identifiers;
};

class AllowedObjectList {
 public:
  /// Reads the file; a missing or broken one leaves the list as the read left it.
  void Load(WideView file_name);
  /// Empties the list and parses the file again. A file that cannot be read grants nothing afterwards: neither its
  /// entries nor the grant for unnamed classes survive from an earlier read.
  Status Read();
  /// Parses the text of a file.
  Status Parse(std::string_view text);

  /// By CLSID or alias, case ignored.
  const AllowedObjectEntry* FindById(WideView id) const;
  const AllowedObjectEntry* FindByMimeType(WideView mime_type) const;
  /// A named class is allowed the usages of its entry; an unnamed one only OBJECT, ActiveXObject and scripting, as
  /// far as the section whose CLSID is "*" grants them.
  bool IsAllowed(WideView class_id, AllowFlags usage) const;
  AllowFlags DefaultFlags() const { return default_flags_; }
  /// Whether any of the entry's identifiers names a class with a server on the device.
  static bool IsInstalled(const AllowedObjectEntry& entry);
  /// Makes each entry's control the plug-in of the entry's MIME types; a type without a viewer gets one that gives
  /// its content to the control.
  void AddViewers(ViewerManager& viewers) const;
  /// The body of the internal page "activex": what the file grants, entry by entry.
  void WriteInfoPage(InternalPageWriter& page) const;
  const std::vector<AllowedObjectEntry>& Entries() const { return entries_; }

 private:
  AllowFlags default_flags_ = 0;
  WideString file_name_;
  std::vector<AllowedObjectEntry> entries_;
};

/// The bits of an ALLOW value: tokens split at "|", case ignored, not trimmed.
AllowFlags ParseAllowFlags(std::string_view value);

}  // namespace torvi
