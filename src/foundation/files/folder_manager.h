#pragma once

#include <array>
#include <cstdint>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The program's folders. A name given with `Absolute` or `Serialized` is a whole path.
enum class Folder : uint8_t {
  Absolute = 0,
  Serialized = 1,
  Temp = 2,
  Resources = 3,
  Ini = 4,
  Styles = 5,
  UserStyles = 6,
  LocalStyles = 7,
  Home = 8,
  UserPrefs = 9,
  GlobalPrefs = 10,
  FixedPrefs = 11,
  Cache = 12,
  Language = 13,
  Images = 14,
  Scripts = 15,
  Help = 16,
  Skin = 17,
  ButtonSet = 18,
  Open = 19,
  Save = 20,
  Download = 21,
  Feeds = 22,
  JsPlugins = 23,
  TempDownload = 24,
  Secure = 25,
};
inline constexpr size_t kFolderCount = 26;
using FolderPaths = std::array<WideString, kFolderCount>;

inline constexpr WideView kDataFolder = u"\\Application Data\\Torvi9\\";

/// Where every folder lies until a preference moves it.
FolderPaths DefaultFolderPaths();

/// The table of folder paths. A path that is not empty ends in a backslash, except that of `Home`.
class FolderManager : public Singleton<FolderManager> {
 public:
  explicit FolderManager(const FolderPaths& paths);

  const WideString& GetFolder(Folder folder) const { return paths_[static_cast<size_t>(folder)]; }
  void SetFolder(Folder folder, WideView path);

 private:
  FolderPaths paths_;
};

/// The whole path of `name` in `folder`; before the engine has started, in the folder's default place.
WideString ResolvePath(WideView name, Folder folder);

}  // namespace torvi
