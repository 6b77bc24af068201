// Device paths, as the shell makes them.
#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

// Named apart from the engine's own constant of the same folder, which ends in a separator: one name with two
// values in one program would be one variable.
inline constexpr WideView kProgramDataFolder = u"\\Application Data\\Torvi9";
inline constexpr WideView kSavedPagesFolder = u"\\Application Data\\Torvi9\\saved pages";

/// Works out "." and "..", never climbing above the root. An empty path gives the root.
WideString CanonicalizePath(WideView path);
/// A `file` that starts with a backslash stands for itself.
WideString CombinePath(WideView folder, WideView file);
/// What follows the last separator of either kind.
WideView FileNameOf(WideView path);
/// A name from outside as one harmless component of a path, or `fallback` when nothing is left of it.
WideString SafeFileName(WideView name, WideView fallback);
/// `path` itself when nothing has that name; otherwise the first free one of "a(1).txt", "a(2).txt" and so on.
WideString MakeUniqueFileName(WideView path);
/// The "file:" address of an absolute path.
WideString FileAddress(WideView path);
/// A free path among the saved pages for a page that suggests this name. Makes their folder.
WideString MakeSavedPagePath(WideView suggested_name);

}  // namespace torvi
