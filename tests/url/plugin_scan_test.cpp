#include "support/prefs_test.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

using PluginScan = PrefsTest;

TEST_F(PluginScan, RegistersEachAnnouncedTypeWithItsOwnExtensions) {
  device_.WriteFile(u"plugins\\silent.dll", "", Folder::Resources);
  device_.WriteFile(u"plugins\\player.dll", "", Folder::Resources);
  device_.WriteFile(u"plugins\\player.manifest",
                    "[Version]\nProductName=Player, Deluxe\nMIMEType=video/x-one|video/x-two\nFileExtents=one|two\n",
                    Folder::Resources);
  const ViewerManager viewers;
  ASSERT_EQ(viewers.Plugins().size(), 1u);
  EXPECT_EQ(viewers.Plugins().front()->name, u"Player Deluxe");
  EXPECT_EQ(viewers.GetMimeTypeForExtension("two"), "video/x-two");
}

}  // namespace
}  // namespace torvi
