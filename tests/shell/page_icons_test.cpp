#include "shell/files/page_icons.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/temporary_device.h"

namespace torvi {
namespace {

// A site's pages share the icon file of their host, which a bare host name names too.
TEST(PageIcons, TheIconFileIsNamedByTheHost) {
  const TemporaryDevice device;
  const struct {
    WideView address;
    WideView name;
  } cases[] = {
      {u"ftp://intranet/x", u"intranet.ico"},
      {u"ftp://a.b.c.d/", u"a.b.c.d.ico"},
      {u"ftp://a.b.c.d", u"a.b.c.d.ico"},
      {u"http://example.com/docs/a.html#part", u"example.com.ico"},
      {u"example.com", u"example.com.ico"},
      // Without "://" the whole text is the host.
      {u"mailto:someone", u"mailto_someone.ico"},
  };
  for (const auto& [address, name] : cases) {
    const WideString path = PageIconPath(address);
    EXPECT_TRUE(WideView(path).ends_with(Concat(u"\\images\\", name))) << ToUtf8(address) << " " << ToUtf8(path);
  }

  SavePageIcon(u"http://example.com/docs/a.html", {.size = {2, 1}, .pixels = {0xFF112233, 0xFF445566}});
  for (const WideView page : {u"http://example.com/", u"http://example.com/docs/b.html", u"example.com"})
    EXPECT_EQ(LoadPageIcon(page).GetSize(), Size(2, 1)) << ToUtf8(page);
  EXPECT_FALSE(LoadPageIcon(u"http://www.example.com/docs/a.html"));
  // A host too long for a file name has no icon.
  EXPECT_TRUE(PageIconPath(u"http://" + WideString(300, u'a') + u".com/").empty());
}

TEST(PageIcons, AListShowsTheIconCentredInAFrameWithAMargin) {
  const TemporaryDevice device;
  constexpr uint32_t kRed = 0xFFFF0000;
  SavePageIcon(u"http://example.com/", {.size = {32, 32}, .pixels = std::vector<uint32_t>(32 * 32, kRed)});

  const platform::Picture wide = LoadPageIconFramed(u"http://example.com/", {48, 48});
  ASSERT_EQ(wide.GetSize(), Size(48, 48));
  for (const auto& [x, y] : {std::pair{8, 8}, {39, 39}}) EXPECT_EQ(wide.Row(y)[x], kRed) << x << "," << y;
  for (const auto& [x, y] : {std::pair{7, 8}, {8, 7}, {40, 39}, {39, 40}})
    EXPECT_EQ(wide.Row(y)[x], 0u) << x << "," << y;

  const platform::Picture small = LoadPageIconFramed(u"http://example.com/", {16, 16});
  ASSERT_EQ(small.GetSize(), Size(16, 16));
  EXPECT_EQ(small.Row(3)[3], 0u);
  EXPECT_EQ(small.Row(4)[4] >> 24, 0xFFu * 4 / 9) << "the scaled icon's corner averages four of nine places";
  EXPECT_EQ(small.Row(6)[6], kRed);
  EXPECT_EQ(small.Row(12)[12], 0u);

  EXPECT_FALSE(LoadPageIconFramed(u"http://example.com/", {8, 8})) << "no room for the margin";
  EXPECT_FALSE(LoadPageIconFramed(u"http://example.org/", {48, 48}));
}

TEST(PageIcons, TheBoxFilterAveragesNinePixelsAroundEachStep) {
  // Blue counts the column and green the row, ten a step.
  std::vector<uint32_t> source(16 * 16);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) source[y * 16 + x] = 0xFF000000 | y * 10 << 8 | x * 10;
  std::vector<uint32_t> scaled(8 * 8);
  BoxFilterScale(scaled, {8, 8}, source, {16, 16});

  // Pixel (1, 1) averages columns and rows 0, 2 and 4 of the source.
  EXPECT_EQ(scaled[1 * 8 + 1], 0xFF000000u | 20 << 8 | 20);
  EXPECT_EQ(scaled[2 * 8 + 3], 0xFF000000u | 40 << 8 | 60);
  // The corner has four of its nine places in the source, and the sum is still divided by 9.
  EXPECT_EQ(scaled[0], (255u * 4 / 9) << 24 | (20u * 2 / 9) << 8 | 20u * 2 / 9);
}

}  // namespace
}  // namespace torvi
