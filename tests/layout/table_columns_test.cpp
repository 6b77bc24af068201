#include <gtest/gtest.h>

#include "layout/tables/column_distribution.h"
#include "layout/tables/row_heights.h"

namespace torvi {
namespace {

using Widths = std::vector<int>;

TableColumn Auto(int minimum, int maximum) { return {.widths = {minimum, minimum, maximum}}; }
TableColumn Fixed(int minimum, int fixed) { return {.widths = MinMaxWidths::Exactly(minimum), .fixed = fixed}; }
TableColumn Percent(int minimum, int percent) {
  return {.widths = MinMaxWidths::Exactly(minimum), .percent = percent * kHundredPercent / 100};
}

Widths Distribute(const std::vector<TableColumn>& columns, int width) {
  Widths widths;
  for (const ColumnShare& share : DistributeColumnWidths(columns, width, DistributionStart::Minimum, {})) {
    widths.push_back(share.width);
  }
  return widths;
}

Widths Heights(std::vector<RowHeight> rows, int height, int spacing = 0, size_t first_group_rows = SIZE_MAX) {
  const std::span<RowHeight> all(rows);
  DistributeTableHeight(all, height, spacing, all.first(std::min(first_group_rows, rows.size())));
  Widths heights;
  for (const RowHeight& row : rows) heights.push_back(row.height);
  return heights;
}

TEST(TableColumnsTest, ServesPercentagesThenPixelsThenContent) {
  EXPECT_EQ(Distribute({Auto(10, 10), Auto(10, 10), Auto(10, 10)}, 130), (Widths{43, 43, 44}));
  EXPECT_EQ(Distribute({Auto(10, 110), Auto(10, 310)}, 120), (Widths{35, 85}));
  EXPECT_EQ(Distribute({Fixed(10, 100), Auto(10, 20)}, 300), (Widths{100, 200}));
  EXPECT_EQ(Distribute({Fixed(10, 100), Fixed(10, 50)}, 300), (Widths{200, 100}));
  EXPECT_EQ(Distribute({Percent(10, 50), Fixed(10, 200), Auto(10, 500)}, 200), (Widths{100, 90, 10}));
  EXPECT_EQ(Distribute({Percent(1, 60), Percent(1, 60)}, 100), (Widths{60, 40}));
  EXPECT_EQ(Distribute({Percent(50, 10), Percent(1, 45), Percent(1, 45)}, 100), (Widths{50, 25, 25}));
  EXPECT_EQ(Distribute({Percent(1, 100), Percent(0, 0), Auto(30, 90)}, 100), (Widths{70, 0, 30}));
  EXPECT_EQ(Distribute({Auto(0, 0), Auto(0, 0)}, 101), (Widths{50, 51}));
  EXPECT_EQ(Distribute({Auto(80, 90), Percent(80, 50)}, 100), (Widths{80, 80}));
}

TEST(TableColumnsTest, WrapsColumnsThatDoNotFit) {
  const TableColumn column{.widths = {100, 150, 200}};
  EXPECT_EQ(WrapColumnWidths(std::vector(3, column), 226, 2), (Widths{110, 110, 150}));
  EXPECT_EQ(WrapColumnWidths(std::vector{Auto(300, 300), Auto(20, 20)}, 100, 0), (Widths{300, 20}));
  // A full line's columns take their share of what is still free one after the other, the last what is left over.
  const TableColumn narrow{.widths = {100, 110, 200}};
  EXPECT_EQ(WrapColumnWidths(std::vector{narrow, narrow, narrow, Auto(150, 150)}, 400, 0),
            (Widths{133, 122, 145, 150}));
}

TEST(TableRowsTest, ShareTheTablesHeight) {
  EXPECT_EQ(Heights({{20}, {20}}, 200), (Widths{100, 100}));
  EXPECT_EQ(Heights({{20, 0, true}, {20}}, 200), (Widths{20, 180}));
  EXPECT_EQ(Heights({{0, 30}, {0, 50}, {5}}, 100), (Widths{30, 50, 20}));
  EXPECT_EQ(Heights({{60, 10}, {0, 90}}, 100), (Widths{60, 40}));
  EXPECT_EQ(Heights({{0, 0, true}, {0, 0, true}}, 10), (Widths{5, 5}));
  EXPECT_EQ(Heights({{70}, {70}}, 100), (Widths{70, 70}));
  // Percentages that the other rows leave no room for are scaled down together; the flexible row keeps its content
  // and what the scaled shares leave.
  EXPECT_EQ(Heights({{22, 30}, {22, 70}, {22}}, 100), (Widths{23, 54, 23}));
  // Percentages are of the room with the spacing between the rows, each share less one spacing.
  EXPECT_EQ(Heights({{0, 50}, {0, 50}}, 96, 4), (Widths{48, 48}));
  // With no row free to grow, what is left goes to the first group's rows, by their part of all the rows' heights, and
  // the group's last row takes the rest.
  EXPECT_EQ(Heights({{10, 0, true}, {30, 0, true}, {20, 0, true}}, 120, 0, 2), (Widths{20, 80, 20}));
}

}  // namespace
}  // namespace torvi
