// The texts of the language file that several parts of the shell show. Any other is named in the file that uses it.
#pragma once

#include <cstdint>

#include "shell/framework/localized_string.h"

namespace torvi {

// The ids are plain numbers, so the compiler takes any uint32_t in their place and can't tell a
// wrong one. The first five are also defined in src/shell/string_ids.h under the same names and
// values. Inline constants of one name are a single entity across the program, so a value that
// changes here must change there too. One source file can't include both headers, since that would
// define the five twice.
inline constexpr uint32_t kTextProductName = 0x10EAE4D2;
inline constexpr uint32_t kTextErrorCaption = 0xFDA341EF;
inline constexpr uint32_t kTextFindInPage = 0x676FD537;
inline constexpr uint32_t kTextYes = 0x6932BD9E;
inline constexpr uint32_t kTextNo = 0x60FB28F6;
inline constexpr uint32_t kTextBookmarks = 0x8D825B74;
inline constexpr uint32_t kTextCancelButton = 0x3FF7B951;
inline constexpr uint32_t kTextCopy = 0x1AB94EB3;
inline constexpr uint32_t kTextDeleteEntry = 0xED652648;
inline constexpr uint32_t kTextDeleteItem = 0x704188DA;
inline constexpr uint32_t kTextDownloads = 0x1F1599C5;
inline constexpr uint32_t kTextEditItem = 0x7EFFB33F;
inline constexpr uint32_t kTextPasswords = 0x6C0A0017;
inline constexpr uint32_t kTextMore = 0x5C158CD5;
inline constexpr uint32_t kTextPaste = 0x72C6C2B5;
inline constexpr uint32_t kTextSave = 0xC453A8EE;
inline constexpr uint32_t kTextSavedPages = 0xF877D040;
inline constexpr uint32_t kTextSelectAll = 0xF9D5AE71;
inline constexpr uint32_t kTextServerField = 0xAFB90D93;
inline constexpr uint32_t kTextStop = 0x08163F31;
inline constexpr uint32_t kTextBack = 0x080C9A5C;
inline constexpr uint32_t kTextForward = 0x46D91C20;
inline constexpr uint32_t kTextReload = 0x633C9682;
inline constexpr uint32_t kTextAccessKeys = 0x6C0A0030;
inline constexpr uint32_t kTextExit = 0x080EA225;

}  // namespace torvi
