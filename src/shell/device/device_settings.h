// What the browser keeps in the device's registry, or learns from it.
#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Empty when there is none.
WideString ReadHomePageFromRegistry();
/// Without `use_given` the factory's home page is written instead, if there is one.
void WriteHomePageToRegistry(WideView address, bool use_given);
/// The title of the window while the page has none: the device's own for the browser, else the product's name as
/// the language file gives it.
WideString DefaultWindowTitle();
/// The name of the help folder for a language file: its name up to the first dot, at most 19 bytes of it in UTF-8,
/// or "en" when the setting names no file in a folder.
WideString HelpLanguageOf(WideView language_file);
/// Of the help page in the user's language.
WideString GetHelpAddress();
/// Hands the engine the parts of the User-Agent that the device provides.
void ReadUserAgentParts();
bool OemKeyboardSlidOut();
/// Leaves the version where the installer looks for it.
void WriteInstalledInfo();

}  // namespace torvi
