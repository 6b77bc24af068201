#include "shell/files/page_icons.h"

#include <gtest/gtest.h>

#include "support/temporary_device.h"

namespace torvi {
namespace {

TEST(PageIcons, AnIconBelongsToItsPageAloneNotToEveryPageOfTheHost) {
  const TemporaryDevice device;
  const ZupoPageIcon icon{.size = {2, 1}, .pixels = {0xFF112233, 0xFF445566}};
  SavePageIcon(u"http://example.com/docs/a.html", icon);

  EXPECT_EQ(LoadPageIcon(u"http://example.com/docs/a.html").GetSize(), Size(2, 1));
  EXPECT_EQ(LoadPageIcon(u"http://example.com/docs/a.html#part").GetSize(), Size(2, 1)) << "a fragment is the page";
  for (const WideView other : {u"http://example.com/", u"http://example.com/docs/b.html", u"http://example.com/docs"})
    EXPECT_FALSE(LoadPageIcon(other)) << ToUtf8(other);
}

TEST(PageIcons, AnAddressTooLongForAFileNameHasNoIconRatherThanAnotherPagesIcon) {
  const TemporaryDevice device;
  const WideString base = u"http://example.com/" + WideString(300, u'a');
  SavePageIcon(base + u"1", {.size = {1, 1}, .pixels = {0xFF000000}});
  EXPECT_TRUE(PageIconPath(base + u"1").empty());
  EXPECT_FALSE(LoadPageIcon(base + u"2"));
}

}  // namespace
}  // namespace torvi
