#include "support/prefs_test.h"
#include "support/versioned_library.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

using PluginScan = PrefsTest;

TEST_F(PluginScan, RegistersEachAnnouncedTypeWithItsOwnExtensions) {
  device_.WriteFile(u"plugins\\player.dll",
                    VersionedLibraryFile(TORVI_VERSION_STRING("ProductName", "Player, Deluxe") TORVI_VERSION_STRING(
                        "MIMEType", "video/x-one|video/x-two") TORVI_VERSION_STRING("FileExtents", "one|two")),
                    Folder::Resources);
  const ViewerManager viewers;
  ASSERT_EQ(viewers.Plugins().size(), 1u);
  EXPECT_EQ(viewers.Plugins().front()->name, u"Player Deluxe");
  EXPECT_EQ(viewers.GetMimeTypeForExtension("one"), "video/x-one");
  EXPECT_EQ(viewers.GetMimeTypeForExtension("two"), "video/x-two");
}

// A library is read for what it says of itself: one without a resource, without types in it, or whose texts lie in
// another section, is passed over.
TEST_F(PluginScan, PassesOverLibrariesThatAnnounceNoTypes) {
  EXPECT_TRUE(ViewerManager().Plugins().empty());

  device_.WriteFile(u"plugins\\silent.dll", "", Folder::Resources);
  device_.WriteFile(u"plugins\\nameless.dll", VersionedLibraryFile(TORVI_VERSION_STRING("ProductName", "Nameless")),
                    Folder::Resources);
  device_.WriteFile(u"plugins\\elsewhere.dll",
                    VersionedLibraryFile(TORVI_VERSION_STRING("MIMEType", "video/x-three"), ".data"),
                    Folder::Resources);
  const ViewerManager viewers;
  EXPECT_TRUE(viewers.Plugins().empty());
}

}  // namespace
}  // namespace torvi
