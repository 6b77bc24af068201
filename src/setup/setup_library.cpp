/*
 * Provides the four entry points that run before and after installing and uninstalling the
 * browser. Before an install, the registry tells whether a carrier build sits in ROM; if so, the
 * user must agree to replace it, and only then is a running browser closed. Uninstalling closes
 * the browser first and afterwards hands web file types and schemes back to Pocket IE, provided
 * the launcher still handles http. Registry work goes through RegKey, whose results are numeric
 * codes; most restoring steps ignore them, so one failure does not stop the rest.
 */
#include "setup/setup_library.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/named_objects.h"
#include "platform/registry/registry.h"
#include "platform/services/device_clock.h"
#include "platform/services/user_locale.h"
#include "platform/windows/copy_data.h"

namespace torvi::setup {
namespace {

using platform::RegistryHive;

// The results of registry calls, as the installer's platform numbers them.
constexpr uint32_t kErrorSuccess = 0;
// Stands for every failure to open a key, a failed creation included, and for a value that cannot
// be read.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidData = 13;
constexpr uint32_t kErrorInvalidParameter = 87;

// The answers of the entry points. Only Install_Init can give kCancel, when the user declines.
constexpr uint32_t kContinue = 0;
constexpr uint32_t kCancel = 1;

constexpr std::string_view kInfoKey = "Software\\Torvi\\Info";
// Finding a running browser rests on this name: if no mutex of this name exists,
// CloseRunningBrowser does nothing.
constexpr std::string_view kExistMutex = "_TORVI9_EXIST_MUTEX_";
constexpr std::string_view kMainWindowClass = "Torvi_MainWndClass";
constexpr std::string_view kHttpCommandKey = "\\http\\Shell\\Open\\Command";
constexpr std::string_view kLauncher = "TorviL.exe";
constexpr std::string_view kDefaultBrowserKey = "Software\\Microsoft\\Shell\\Rai\\:DEFBROWSER";
constexpr std::string_view kFallbackIcon = "iexplore.exe,-1003";
/// The project number of the carrier build that is preinstalled in the device's ROM.
constexpr uint32_t kCarrierProject = 1048;
constexpr int kCloseWaitMs = 5000;
/// Room for the texts that the installer's platform formats and reads, in characters.
constexpr size_t kTextRoom = 260;

/// German (Germany); every other language, other German variants too, gets the English text.
constexpr uint16_t kLanguageGermanGermany = 1031;
constexpr std::u16string_view kPromptTitle = u"Torvi 9";
// The order matters, as Install_Init picks by index: 0 is English, 1 is German.
constexpr std::array<std::u16string_view, 2> kPromptTexts = {
    u"This Torvi version will replace your preinstalled browser on your device. You will only be able to restore it "
    u"by resetting your device to factory defaults. Would you like to continue?",
    u"Diese Torvi Version \u00FCberschreibt den auf Ihrem Ger\u00E4t installiertem Browser. Wenn Sie wieder den "
    u"vorinstallierten Browser nutzen m\u00F6chten m\u00FCssen Ihr Ger\u00E4t auf Werkseinstellungen (Hard-reset) "
    u"zur\u00FCcksetzen. M\u00F6chten Sie die Installation fortsetzen?",
};

enum class OpenMode { Open = 0, OpenOrCreate = 1 };

/// One registry key, opened for one operation; the last result is kept as the installer's platform would.
class RegKey {
 public:
  // The old key is dropped first, so after a failed Open the object has no key and later reads and
  // writes give kErrorInvalidParameter instead of reaching the earlier key.
  uint32_t Open(RegistryHive root, std::string_view path, OpenMode mode) {
    key_.reset();
    if (mode != OpenMode::Open && mode != OpenMode::OpenOrCreate) return last_error_ = kErrorInvalidParameter;
    platform::RegistryKey key(root, path);
    // Only OpenOrCreate may make the key; Open merely tests that it exists and leaves the registry
    // as it was.
    if (mode == OpenMode::OpenOrCreate ? !IsOk(key.Create()) : !key.Exists()) return last_error_ = kErrorFileNotFound;
    key_ = key;
    return last_error_ = kErrorSuccess;
  }

  uint32_t SetString(std::string_view name, std::string_view text) { return Store(name, std::string(text)); }
  uint32_t SetDword(std::string_view name, uint32_t value) { return Store(name, value); }

  // Leaves `text` untouched unless it succeeds. A value of another type counts as invalid data,
  // not as missing.
  uint32_t GetString(std::string_view name, std::string& text) {
    const std::optional<platform::RegistryValue> value = Query(name);
    if (!value) return last_error_;
    const std::string* found = std::get_if<std::string>(&*value);
    if (!found) return last_error_ = kErrorInvalidData;
    // The limit leaves room for a terminator: 259 characters are accepted, 260 are refused.
    if (found->size() >= kTextRoom) return last_error_ = kErrorInvalidData;
    text = *found;
    return last_error_;
  }

  uint32_t GetDword(std::string_view name, uint32_t& number) {
    const std::optional<platform::RegistryValue> value = Query(name);
    if (!value) return last_error_;
    const uint32_t* found = std::get_if<uint32_t>(&*value);
    if (!found) return last_error_ = kErrorInvalidData;
    number = *found;
    return last_error_;
  }

  uint32_t last_error() const { return last_error_; }

 private:
  uint32_t Store(std::string_view name, const platform::RegistryValue& value) {
    if (!key_) return last_error_ = kErrorInvalidParameter;
    return last_error_ = IsOk(key_->Write(name, value)) ? kErrorSuccess : kErrorInvalidData;
  }

  // Sets last_error_ on every path, which is why the getters can return it directly after a query.
  std::optional<platform::RegistryValue> Query(std::string_view name) {
    if (!key_) {
      last_error_ = kErrorInvalidParameter;
      return std::nullopt;
    }
    std::optional<platform::RegistryValue> value = key_->Read(name);
    last_error_ = value ? kErrorSuccess : kErrorFileNotFound;
    return value;
  }

  // Empty until an Open succeeds; Store and Query check it before use.
  std::optional<platform::RegistryKey> key_;
  uint32_t last_error_ = kErrorSuccess;
};

struct InstalledInfo {
  uint32_t version = 0;
  uint32_t build = 0;
  uint32_t project = 0;
  bool in_rom = false;
};

// None when the key cannot be opened. A key without values gives all zeros, and as project 0 is
// not the carrier's, no question follows.
std::optional<InstalledInfo> ReadInstalledInfo() {
  RegKey key;
  if (key.Open(RegistryHive::LocalMachine, kInfoKey, OpenMode::Open) != kErrorSuccess) return std::nullopt;
  InstalledInfo info;
  uint32_t rom = 0;
  // A value that is missing or of another type reads as 0.
  const auto read = [&](std::string_view name, uint32_t& number) {
    if (key.GetDword(name, number) != kErrorSuccess) number = 0;
  };
  read("Ver", info.version);
  read("Bld", info.build);
  read("Prj", info.project);
  read("ROM", rom);
  info.in_rom = rom != 0;
  return info;
}

/// The installer's language as the platform numbers languages: the primary language in the low ten bits, the
/// country above them. Only the numbers that the prompt tells apart are spelled out.
uint16_t GetUserDefaultUILanguage() {
  struct Language {
    std::string_view language;
    std::string_view country;
    uint16_t id;
  };
  // Germany's 0x0407 is 1031, the one number that selects the German text. Austria's 0x0C07 is
  // 3079 and so leads to English.
  constexpr Language kLanguages[] = {
      {"de", "DE", 0x0407}, {"de", "CH", 0x0807}, {"de", "AT", 0x0C07}, {"de", "LU", 0x1007},
      {"de", "LI", 0x1407}, {"en", "US", 0x0409}, {"en", "GB", 0x0809},
  };
  const platform::UserLocale locale = platform::GetUserLocale();
  for (const Language& known : kLanguages)
    if (locale.language == known.language && locale.country == known.country) return known.id;
  // A locale that is not in the table counts as English (United States).
  return 0x0409;
}

// Converts the prompt for the console, one code point at a time, into one to four bytes.
std::string ToUtf8(std::u16string_view text) {
  std::string utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // Joins a surrogate pair and steps past its second half: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example, the u with umlaut in the German text, 0xFC, becomes the bytes C3 BC.
      utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      utf8 += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
               static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return utf8;
}

/// The device's message box for a program without windows, which the installer is: the question goes to its
/// console, and only an answer that starts with "y" is a yes. With nobody to answer, the answer is no.
bool AskYesNo(SetupWindow, std::u16string_view text, std::u16string_view title) {
  std::fprintf(stderr, "%s\n%s [y/n] ", ToUtf8(title).c_str(), ToUtf8(text).c_str());
  // The question ends without a line break, so it is flushed before the program waits for the
  // answer.
  std::fflush(stderr);
  char answer[16] = {};
  // End of input or a read error means that nobody answered.
  if (!std::fgets(answer, sizeof answer, stdin)) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

// The mutex is opened only to learn whether it was there before, which means a browser is running.
// The pause after the close request gives that browser time to end.
void CloseRunningBrowser() {
  const platform::NamedMutex mutex(kExistMutex);
  if (!mutex.AlreadyExisted()) return;
  // The browser answers for its main window; when it has none, nothing is sent and nothing waited for.
  if (platform::SendCloseRequest(kMainWindowClass)) platform::GetClock().Sleep(kCloseWaitMs);
}

bool IsLauncherDefaultHttpHandler() {
  RegKey key;
  std::string command;
  // The checks stop at the first failure, so a missing key or unreadable command counts as not
  // ours. The launcher's name may stand anywhere in the command, which allows for a path before it
  // and arguments after it.
  return key.Open(RegistryHive::ClassesRoot, kHttpCommandKey, OpenMode::Open) == kErrorSuccess &&
         key.GetString({}, command) == kErrorSuccess && command.find(kLauncher) != std::string::npos;
}

bool SetExtensionClass(std::string_view extension, std::string_view class_name) {
  RegKey key;
  return key.Open(RegistryHive::ClassesRoot, extension, OpenMode::OpenOrCreate) == kErrorSuccess &&
         key.SetString({}, class_name) == kErrorSuccess;
}

// Joins the parts into a path below the classes root: "http" with "\Shell\Open\Command" gives the
// same path as kHttpCommandKey. Missing keys are created.
uint32_t SetClassValue(std::string_view class_name, std::string_view below, std::string_view text) {
  RegKey key;
  const std::string path = "\\" + std::string(class_name) + std::string(below);
  if (key.Open(RegistryHive::ClassesRoot, path, OpenMode::OpenOrCreate) != kErrorSuccess) return key.last_error();
  return key.SetString({}, text);
}

uint32_t SetShellOpenCommand(std::string_view class_name, std::string_view command) {
  return SetClassValue(class_name, "\\Shell\\Open\\Command", command);
}

uint32_t SetDefaultIcon(std::string_view class_name, std::string_view icon) {
  return SetClassValue(class_name, "\\DefaultIcon", icon);
}

// Opens without creating, so asking for an icon does not leave an empty key behind.
uint32_t GetDefaultIcon(std::string_view class_name, std::string& icon) {
  RegKey key;
  const std::string path = "\\" + std::string(class_name) + "\\DefaultIcon";
  if (key.Open(RegistryHive::ClassesRoot, path, OpenMode::Open) != kErrorSuccess) return key.last_error();
  return key.GetString({}, icon);
}

// File classes get the "file:" prefix before the argument, while the plain form passes it on
// unchanged.
void RestoreFileClass(std::string_view class_name, std::string_view icon, bool is_file) {
  SetShellOpenCommand(class_name, is_file ? "iexplore.exe file:%1" : "iexplore.exe %1");
  SetDefaultIcon(class_name, icon);
}

// The key must already exist; without it nothing is written and the result is false. True means
// only that the key was opened, not that the values were stored.
bool SetDefaultBrowserEntry(std::string_view name, std::string_view command, bool quote) {
  RegKey key;
  if (key.Open(RegistryHive::LocalMachine, kDefaultBrowserKey, OpenMode::Open) != kErrorSuccess) return false;
  // A failed write does not keep the later ones from being tried.
  key.SetString("0", name);
  // The command is cut to 257 characters so that two quotes and a terminator still fit into 260.
  // Without quotes it is stored uncut.
  key.SetString("1", quote ? "\"" + std::string(command).substr(0, kTextRoom - 3) + "\"" : std::string(command));
  key.SetDword("2", 1);
  key.SetDword("3", 0);
  return true;
}

// Takes the icon of "htmlfile" as the model for the other classes and schemes, so they match what
// the device shows for web pages; the fallback serves when none can be read. The command and icon
// of "htmlfile" itself are left alone, and the extensions are only pointed at it.
void RestorePocketIeAssociations() {
  std::string icon;
  if (GetDefaultIcon("htmlfile", icon) != kErrorSuccess) icon = kFallbackIcon;
  for (std::string_view extension : {".htm", ".html", ".xml", ".wml", ".mht", ".mhtml", ".xsl", ".wmlc"})
    SetExtensionClass(extension, "htmlfile");
  for (std::string_view file_class : {"wbmpfile", "xslfile", "xhtmlfile", "icoimage"})
    RestoreFileClass(file_class, icon, true);
  for (std::string_view scheme : {"http", "https", "ftp", "file", "wsp"}) {
    SetShellOpenCommand(scheme, "iexplore.exe %1");
    SetDefaultIcon(scheme, icon);
  }
  SetDefaultBrowserEntry("Pocket IE", ":MSPIE", false);
}

}  // namespace
}  // namespace torvi::setup

using namespace torvi::setup;

// Zero in `first_call` skips everything, so the question is not put again on later calls. The
// browser is closed only after a yes, so a cancelled install leaves it running.
uint32_t Install_Init(SetupWindow parent, int32_t first_call, int32_t, const char16_t*) {
  if (first_call == 0) return kContinue;
  const std::optional<InstalledInfo> installed = ReadInstalledInfo();
  // All three conditions must hold for the question: project 1048 with a ROM value of 0, for
  // example, installs without asking and without closing the browser.
  if (!installed || installed->project != kCarrierProject || !installed->in_rom) return kContinue;
  const bool german = (GetUserDefaultUILanguage() & 0xFFFF) == kLanguageGermanGermany;
  if (!AskYesNo(parent, kPromptTexts[german ? 1 : 0], kPromptTitle)) return kCancel;
  CloseRunningBrowser();
  return kContinue;
}

uint32_t Install_Exit(SetupWindow, const char16_t*, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
  return kContinue;
}

uint32_t Uninstall_Init(SetupWindow, const char16_t*) {
  CloseRunningBrowser();
  return kContinue;
}

// The check comes first so that associations the user has since given to another browser are kept:
// if the http command does not name the launcher, nothing is changed.
uint32_t Uninstall_Exit(SetupWindow) {
  if (IsLauncherDefaultHttpHandler()) RestorePocketIeAssociations();
  return kContinue;
}
