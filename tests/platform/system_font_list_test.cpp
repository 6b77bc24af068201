#include "platform/gdi/system_font_list.h"

#include <gtest/gtest.h>

#include "support/temporary_device.h"

namespace torvi::platform {
namespace {

// A file that is no font cannot be installed, so only one that is passed over as a system font is taken.
TEST(SystemFontList, PassesOverFilesOfTheSystemFolder) {
  TemporaryDevice device;
  device.WriteFile(u"\\Windows\\broken.ttf", "no font");
  device.WriteFile(u"\\Windows\\Extra\\broken.ttf", "no font");
  device.WriteFile(u"\\My Documents\\broken.ttf", "no font");
  SystemFontList& fonts = SystemFontList::Get();
  const size_t count = fonts.CountFonts();
  EXPECT_TRUE(fonts.AddFontFile("\\Windows\\broken.ttf"));
  EXPECT_TRUE(fonts.AddFontFile("\\windows\\BROKEN.TTF"));
  EXPECT_FALSE(fonts.AddFontFile("\\Windows\\Extra\\broken.ttf"));
  EXPECT_FALSE(fonts.AddFontFile("\\My Documents\\broken.ttf"));
  EXPECT_EQ(fonts.CountFonts(), count);
}

}  // namespace
}  // namespace torvi::platform
