#pragma once

#include <string_view>

#include "prefs/files/prefs_section.h"

namespace torvi {

enum class PrefsFileFormat {
  Plain,     ///< UTF-8, no escapes.
  Language,  ///< The charset is declared in the file; values may hold backslash escapes.
};

/// Reads the bytes of an ini file. Lines that make no sense are skipped.
PrefsSectionMap ParsePrefsFile(std::string_view bytes, PrefsFileFormat format);
NarrowString FormatPrefsFile(const PrefsSectionMap& sections);

/// Whether an entry would read back as it was written, and so cannot smuggle in other lines or sections.
bool IsStorableEntry(WideView section, WideView key, WideView value);

}  // namespace torvi
