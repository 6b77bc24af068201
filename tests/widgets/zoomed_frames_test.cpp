#include <algorithm>
#include <climits>
#include <vector>

#include "support/engine/page_test.h"
#include "widgets/painters/widget_info.h"

namespace torvi {
namespace {

using ZoomedFramesTest = PageTest;

/// Whether a pixel darker than the white page lies in the rows `first` to `last` between the two columns.
bool HasInk(const DibDisplayScreen& screen, int first, int last, int from_x, int to_x) {
  for (int y = first; y <= last; ++y)
    for (int x = from_x; x < to_x; ++x)
      if ((screen.Surface().GetPixel({x, y}) & 0xFF) < 0xE0) return true;
  return false;
}

// Zoomed out, the skin's images of a field's frame are scaled down with the page, and an edge of a pixel or two would
// be sampled away: the frame must stay on all four sides.
TEST_F(ZoomedFramesTest, AFieldZoomedOutKeepsEveryEdgeOfItsFrame) {
  LoadHtml("<body style='margin: 0; background: white'><input id=f style='margin: 20px 20px'>");
  const Rect field = RectOf("f");
  for (const int percent : {25, 31, 45, 70, 100}) {
    Commander().SetScale(percent);
    Settle();
    // An edge may round to either neighbouring pixel.
    const auto at = [percent](int length) { return length * percent / 100; };
    const int top = at(field.y), bottom = at(field.Bottom()), left = at(field.x), right = at(field.Right());
    const DibDisplayScreen& screen = Tab().Screen();
    EXPECT_TRUE(HasInk(screen, top - 1, top + 1, left + 3, right - 3)) << "top, " << percent << " %";
    EXPECT_TRUE(HasInk(screen, bottom - 2, bottom, left + 3, right - 3)) << "bottom, " << percent << " %";
    EXPECT_TRUE(HasInk(screen, top + 3, bottom - 3, left - 1, left + 2)) << "left, " << percent << " %";
  }
}

/// The pixels between the corners, inclusive, that `pick` takes, as points.
template <typename Pick>
std::vector<Point> PixelsWhere(const DibDisplayScreen& screen, Point from, Point to, Pick pick) {
  std::vector<Point> found;
  for (int y = from.y; y <= to.y; ++y)
    for (int x = from.x; x <= to.x; ++x)
      if (pick(screen.Surface().GetPixel({x, y}))) found.push_back({x, y});
  return found;
}

bool IsInk(uint32_t pixel) { return (pixel & 0xFF) < 0xE0 || ((pixel >> 8) & 0xFF) < 0xE0; }
/// The blue of a set mark, which the frame's grey and the white field are not.
bool IsBlue(uint32_t pixel) { return (pixel & 0xFF) > ((pixel >> 16) & 0xFF) + 0x40; }
bool IsDark(uint32_t pixel) { return ((pixel >> 8) & 0xFF) < 0x80; }

// Zoomed out, a check box or radio button a few pixels wide must keep a frame all round, show whether it is set,
// and stay inside its zoomed box; a disabled one that is set is filled in grey, not in the colour of an enabled one.
TEST_F(ZoomedFramesTest, MarksZoomedOutKeepTheirFrameAndShowWhetherTheyAreSet) {
  LoadHtml(
      "<body style='margin: 0; background: white'><input type=checkbox id=c checked style='margin: 20px'>"
      "<input type=checkbox id=u style='margin: 20px'><input type=radio id=r checked style='margin: 20px'>"
      "<input type=radio id=o style='margin: 20px'><input type=checkbox id=dc checked disabled style='margin: 20px'>"
      "<input type=radio id=dr name=d checked disabled style='margin: 20px'>");
  struct Case {
    const char* id;
    bool set;
    bool blue;
  };
  for (const int percent : {25, 31, 45, 70}) {
    Commander().SetScale(percent);
    Settle();
    const auto at = [percent](int length) { return length * percent / 100; };
    for (const Case& mark : {Case{"c", true, true},
                             {"u", false, false},
                             {"r", true, true},
                             {"o", false, false},
                             {"dc", true, false},
                             {"dr", true, false}}) {
      const Rect box = RectOf(mark.id);
      const Point from{at(box.x), at(box.y)}, to{at(box.Right()), at(box.Bottom())};
      const Rect around = Rect::FromEdges(from.x - 3, from.y - 3, to.x + 4, to.y + 4);
      const DibDisplayScreen& screen = Tab().Screen();
      const auto ink = PixelsWhere(screen, around.Origin(), {around.Right() - 1, around.Bottom() - 1}, IsInk);
      EXPECT_FALSE(ink.empty()) << mark.id << ", " << percent << " %";
      // A mark drawn from a picture sampled down kept only its corners: the frame is at least a ring round it.
      const int side = at(box.width) - 1;
      EXPECT_GE(ink.size(), static_cast<size_t>(2 * side)) << mark.id << ", " << percent << " %";
      for (const Point& point : ink)
        EXPECT_TRUE(point.x >= from.x - 1 && point.x <= to.x && point.y >= from.y - 1 && point.y <= to.y)
            << mark.id << " has ink outside at " << point.x << "," << point.y << ", " << percent << " %";
      EXPECT_EQ(!PixelsWhere(screen, from, to, IsBlue).empty(), mark.blue) << mark.id << ", " << percent << " %";
      // Set, grey or not, it is filled.
      const Point middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
      EXPECT_TRUE(!mark.set || IsInk(screen.Surface().GetPixel(middle))) << mark.id << ", " << percent << " %";
    }
  }
}

// Zoomed out, a list's drop-down arrow must shrink into its button, still pointing down, rather than be cut off.
TEST_F(ZoomedFramesTest, TheDropDownArrowZoomedOutFitsItsButton) {
  LoadHtml("<body style='margin: 0; background: white'><select id=s style='margin: 20px'><option>A</select>");
  const Rect list = RectOf("s");
  for (const int percent : {25, 31, 45, 70, 100}) {
    Commander().SetScale(percent);
    Settle();
    const auto at = [percent](int length) { return length * percent / 100; };
    // The button is the right end of the list; the option's text is far to its left.
    const Point from{at(list.Right() - 20), at(list.y) + 1}, to{at(list.Right()) - 2, at(list.Bottom()) - 2};
    const auto dark = PixelsWhere(Tab().Screen(), from, to, IsDark);
    ASSERT_FALSE(dark.empty()) << percent << " %";
    const auto row_span = [&dark](int y) {
      int least = INT_MAX, most = INT_MIN;
      for (const Point& point : dark)
        if (point.y == y) least = std::min(least, point.x), most = std::max(most, point.x);
      return most - least;
    };
    // Pointing down, the arrow is wider at its top than at its tip.
    EXPECT_GT(row_span(dark.front().y), row_span(dark.back().y)) << percent << " %";
  }
}

// The controls below are styled by the page, so the built-in painter draws them whether or not there is a skin.

/// A grey of the controls' frames: neither the white page nor a field's tinted background.
bool IsFrameGrey(uint32_t pixel) {
  const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  return std::max({red, green, blue}) < 0xF0 && std::max({red, green, blue}) - std::min({red, green, blue}) < 0x10;
}

/// The screen rectangle of a document rectangle at `percent`, for a page that is not scrolled.
Rect Zoomed(const Rect& rect, int percent) {
  const auto at = [percent](int length) { return length * percent / 100; };
  return Rect::FromEdges(at(rect.x), at(rect.y), at(rect.Right()), at(rect.Bottom()));
}

// Zoomed out, a bevel's edges of one unit rounded away or onto each other, and a drop-down's button covered the
// field's frame: each side of a control's frame must be a whole line of frame grey.
TEST_F(ZoomedFramesTest, BuiltInFramesZoomedOutKeepAllFourSides) {
  LoadHtml(
      "<body style='margin: 0; background: white'>"
      "<input id=field style='background: #eef; margin: 20px'>"
      "<input id=button type=button value=Go style='background: #ccd; margin: 20px'>"
      "<select id=list style='background: #eef; margin: 20px'><option>One</select>"
      "<textarea id=area style='background: #eef; margin: 20px'>Text</textarea>");
  for (const int percent : {25, 31, 45, 70, 100}) {
    Commander().SetScale(percent);
    Settle();
    for (const char* id : {"field", "button", "list", "area"}) {
      const Rect box = Zoomed(RectOf(id), percent);
      const auto line_of_grey = [&](Point from, Point step, int length) {
        for (int i = 0; i < length; ++i)
          if (!IsFrameGrey(PixelAt({from.x + i * step.x, from.y + i * step.y}))) return false;
        return true;
      };
      const int across = box.width - 2, down = box.height - 2;
      EXPECT_TRUE(line_of_grey({box.x + 1, box.y}, {1, 0}, across)) << id << " top, " << percent << " %";
      EXPECT_TRUE(line_of_grey({box.x + 1, box.Bottom() - 1}, {1, 0}, across)) << id << " bottom, " << percent << " %";
      EXPECT_TRUE(line_of_grey({box.x, box.y + 1}, {0, 1}, down)) << id << " left, " << percent << " %";
      EXPECT_TRUE(line_of_grey({box.Right() - 1, box.y + 1}, {0, 1}, down)) << id << " right, " << percent << " %";
    }
  }
}

// Zoomed out, and zoomed in too, the built-in drop-down arrow (in black, where the list's text is red) must lie in the
// middle of its button within the list's frame and point down; a check box or radio button must still show whether it
// is set.
TEST_F(ZoomedFramesTest, BuiltInArrowsAndMarksZoomedOutStayInsideAndReadable) {
  LoadHtml(
      "<body style='margin: 0; background: white'>"
      "<select id=list style='background: #eef; color: #800; margin: 20px'><option>A</select>"
      "<input type=checkbox id=c checked style='background: #ff0; margin: 20px'>"
      "<input type=checkbox id=u style='background: #ff0; margin: 20px'>"
      "<input type=radio id=r checked style='background: #0ff; margin: 20px'>"
      "<input type=radio id=o style='background: #0ff; margin: 20px'>");
  for (const int percent : {25, 31, 45, 70, 100, 200}) {
    Commander().SetScale(percent);
    Settle();
    const Rect list = Zoomed(RectOf("list"), percent);
    const DibDisplayScreen& screen = Tab().Screen();
    const auto black = PixelsWhere(screen, list.Origin(), {list.Right() - 1, list.Bottom() - 1},
                                   [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; });
    ASSERT_GE(black.size(), 4u) << percent << " %";
    std::vector<int> rows;
    for (const Point& point : black) {
      EXPECT_TRUE(list.Inset(1).Contains(point)) << point.x << "," << point.y << ", " << percent << " %";
      if (std::ranges::find(rows, point.y) == rows.end()) rows.push_back(point.y);
    }
    const auto width_of = [&black](int y) { return std::ranges::count(black, y, &Point::y); };
    EXPECT_GT(width_of(rows.front()), width_of(rows.back())) << percent << " %";
    // In the middle of its button, which takes the right end of the list, or a pixel before it, where a plain
    // arrow stands.
    const auto [left, right] = std::ranges::minmax(black, {}, &Point::x);
    const int button = WidgetInfo::GetVerticalScrollbarWidth() * percent / 100;
    EXPECT_NEAR((left.x + right.x) / 2, list.Right() - 2 - button / 2, 3) << percent << " %";

    // The text colour marks a set box or button, which the clear ones do not show.
    for (const char* id : {"c", "u", "r", "o"}) {
      const Rect mark = Zoomed(RectOf(id), percent);
      const bool set = id[0] == 'c' || id[0] == 'r';
      EXPECT_EQ(!PixelsWhere(screen, mark.Origin(), {mark.Right() - 1, mark.Bottom() - 1}, IsDark).empty(), set)
          << id << ", " << percent << " %";
    }
  }
}

// Zoomed out, a border of the page thinner than a pixel shares its pixel with the control inside, whose face covered
// the top and left sides.
TEST_F(ZoomedFramesTest, APagesThinBorderZoomedOutKeepsAllFourSides) {
  LoadHtml(
      "<body style='margin: 0; background: white'>"
      "<input id=button type=submit value=Go style='border: 1px solid blue; margin: 21px'>"
      "<select id=list style='border: 2px solid blue; margin: 23px'><option>One</select>");
  for (const int percent : {25, 31, 45, 70}) {
    Commander().SetScale(percent);
    Settle();
    for (const char* id : {"button", "list"}) {
      const Rect box = Zoomed(RectOf(id), percent);
      const auto blue_at = [&](int x0, int y0, int x1, int y1) {
        return !PixelsWhere(Tab().Screen(), {x0, y0}, {x1, y1}, [](uint32_t pixel) {
                  return (pixel & 0xFFFFFF) == 0x0000FF;
                }).empty();
      };
      const int middle_x = box.Center().x, middle_y = box.Center().y;
      EXPECT_TRUE(blue_at(middle_x, box.y - 1, middle_x, box.y + 1)) << id << " top, " << percent << " %";
      EXPECT_TRUE(blue_at(middle_x, box.Bottom() - 2, middle_x, box.Bottom())) << id << " bottom, " << percent << " %";
      EXPECT_TRUE(blue_at(box.x - 1, middle_y, box.x + 1, middle_y)) << id << " left, " << percent << " %";
      EXPECT_TRUE(blue_at(box.Right() - 2, middle_y, box.Right(), middle_y)) << id << " right, " << percent << " %";
    }
  }
}

// Zoomed out, the envelope of an empty e-mail field ran together into a dark blot of a few pixels: it must be left out,
// or be wide enough to make out and keep to lines of a pixel, with no dark square of three by three.
TEST_F(ZoomedFramesTest, AFieldsIconZoomedOutIsNoBlot) {
  LoadHtml("<body style='margin: 0; background: white'><input id=f type=email style='margin: 20px; width: 200px'>");
  for (const int percent : {25, 31, 45, 70}) {
    Commander().SetScale(percent);
    Settle();
    const Rect field = Zoomed(RectOf("f"), percent);
    const auto dark = PixelsWhere(Tab().Screen(), field.Origin(), {field.Right() - 1, field.Bottom() - 1}, IsDark);
    if (dark.empty()) continue;
    const auto [left, right] = std::ranges::minmax(dark, {}, &Point::x);
    EXPECT_GE(right.x - left.x + 1, 7) << percent << " %";
    const auto is_dark = [&dark](int x, int y) { return std::ranges::find(dark, Point{x, y}) != dark.end(); };
    for (const Point& corner : dark) {
      bool square = true;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) square &= is_dark(corner.x + dx, corner.y + dy);
      EXPECT_FALSE(square) << "a blot at " << corner.x << "," << corner.y << ", " << percent << " %";
    }
  }
}

}  // namespace
}  // namespace torvi
