#include "shell/files/address_parts.h"

#include <gtest/gtest.h>

#include <optional>

#include "shell/chrome/address_completion.h"
#include "support/temporary_device.h"

namespace torvi {
namespace {

TEST(ShortenAddress, LeavesOutTheMiddleOfTheFoldersBeforeThePageName) {
  struct Case {
    WideString address;
    size_t limit;
    std::optional<WideView> shown;
  };
  const Case cases[] = {
      {u"http://example.com/a/b.html", 30, u"example.com/a/b.html"},
      {u"ftp://intranet", 30, u"intranet"},
      {u"http://" + WideString(28, u'h') + u"/", 30, std::nullopt},
      // The page's name stays whole while the folders before it can give up the characters.
      {u"http://example.com/" + WideString(28, u'a') + u"/a-very-long-page-name-here.html", 60,
       u"example.com/aaaaaa...aaaaa/a-very-long-page-name-here.html"},
      {u"http://example.com/folder/another/deeper/page.html", 30, u"example.com/fo...r/page.html"},
      // Folders too short for that: the middle of the whole path goes.
      {u"http://example.com/abc/a-long-page-name.html", 30, u"example.com/abc/a-...me.html"},
      // Fewer than four characters of the path would be left.
      {u"http://abc/abcdefghijkl", 11, std::nullopt},
      {u"http://abc/abcdefghijkl", 12, u"abc/a...kl"},
      {u"http://a.b/c", 9, std::nullopt},
  };
  for (const Case& test : cases) {
    const std::optional<WideString> shown = ShortenAddress(test.address, test.limit);
    ASSERT_EQ(shown.has_value(), test.shown.has_value()) << ToUtf8(test.address);
    if (shown) {
      EXPECT_EQ(ToUtf8(*shown), ToUtf8(*test.shown)) << ToUtf8(test.address);
      EXPECT_LE(shown->size(), test.limit - 2);
    }
  }
}

// The list under the address field shows an address in 30 characters, and one that cannot be shortened cut after 31.
TEST(ShortenAddress, TheAddressListShowsAddressesInThirtyCharacters) {
  const TemporaryDevice device;
  const struct {
    WideString address;
    WideString shown;
  } cases[] = {
      {u"http://example.com/folder/another/deeper/page.html", u"example.com/fo...r/page.html"},
      {u"http://" + WideString(40, u'h') + u"/", u"http://" + WideString(24, u'h')},
  };
  for (const auto& [address, shown] : cases) {
    const platform::ListItem item = Completion{address, u"Title"}.ToListItem(Completion::kDropdownAddressLength);
    EXPECT_EQ(ToUtf8(item.detail), ToUtf8(shown));
  }
  EXPECT_EQ(ToUtf8(Completion{cases[0].address, {}}.ToListItem(Completion::kDialogAddressLength).text),
            "example.com/folder/another/deeper/page.html");
}

}  // namespace
}  // namespace torvi
