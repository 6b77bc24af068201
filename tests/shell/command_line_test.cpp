#include "shell/app/command_line.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

using Kind = StartRequest::Kind;

TEST(CommandLine, AStartAndAHandOverReadTheSwitchesAndTheAddress) {
  struct Case {
    std::u16string_view line;
    bool handed_over;
    StartRequest expected;
  };
  const Case cases[] = {
      {u"/la /LA http://a.test/", true, {Kind::Address, u"http://a.test/", true}},
      {u"/LA ", true, {}},
      {u"/HOME", true, {Kind::HomePage}},
      // A running browser reads the switch from the start of the line; a start needs it alone.
      {u"/Homepage now", true, {Kind::HomePage}},
      {u"/homepage", false, {Kind::Address, u"/homepage"}},
      {u"/bookmarks", true, {Kind::Address, u"/bookmarks"}},
      {u"/Bookmarks", false, {Kind::Bookmarks}},
      {u"/Bookmarks now", true, {Kind::Bookmarks}},
      {u"/ExistingPage http://a.test/x y", true, {Kind::Address, u"http://a.test/x y", true}},
      {u"http://a.test/\r\n", true, {Kind::Address, u"http://a.test/"}},
      // A later start hands over its arguments, of which the first is opened.
      {u"http://a.test/ http://b.test/", true, {Kind::Address, u"http://a.test/"}},
      {u"\"http://a.test/a b\" c", true, {Kind::Address, u"http://a.test/a b"}},
      {u"http://a.test/\u00e9t\u00e9 c", true, {Kind::Address, u"http://a.test/\u00e9t\u00e9"}},
      {u"\"http://a.test/a b\"", false, {Kind::Address, u"http://a.test/a b"}},
      // A start opens its whole line, without a quote at each end; a lone quote leaves the empty address.
      {u"\"http://a.test/a b\" c", false, {Kind::Address, u"\"http://a.test/a b\" c"}},
      {u"\"", false, {Kind::Address, u""}},
      {u"\"\"", false, {Kind::Address, u""}},
      {u"\"", true, {}},
      // A widget opens whole, unsplit, in a new tab; only the small letters of its extension name one.
      {u"\\My Documents\\a b.wgt", true, {Kind::Widget, u"\\My Documents\\a b.wgt"}},
      {u"\"\\My Documents\\a b.wgt\"", true, {Kind::Widget, u"\\My Documents\\a b.wgt"}},
      {u"/la a.wgt", true, {Kind::Widget, u"a.wgt"}},
      {u"wgtman", true, {Kind::Widget, u"wgtman"}},
      {u"a.WGT b", true, {Kind::Address, u"a.WGT"}},
      {u"a.wgt.html b", true, {Kind::Address, u"a.wgt.html"}},
      {u"wgtman.html", true, {Kind::Address, u"wgtman.html"}},
  };
  for (const Case& test : cases)
    EXPECT_EQ(ParseCommandLine(test.line, test.handed_over), test.expected) << ToUtf8(test.line);
}

TEST(CommandLine, SplittingFollowsTheQuotesAndTheBackslashesBeforeThem) {
  struct Case {
    std::u16string_view line;
    std::vector<WideString> arguments;
  };
  const Case cases[] = {
      {u"\"\\Program Files\\b.exe\" a \"b c\" d\\\"e", {u"\\Program Files\\b.exe", u"a", u"b c", u"d\"e"}},
      {u"", {u""}},
      // Backslashes count only before a quote; in the program's name they never do.
      {u"\"a\\\" b\\c \\\\\"x y\" \\\\\\\"z", {u"a\\", u"b\\c", u"\\x y", u"\\\"z"}},
      // A doubled quote inside quotes gives one and ends them; tabs part arguments as blanks do.
      {u"p \"a\"\"b c\td", {u"p", u"a\"b", u"c", u"d"}},
      {u"p\u00e9t\u00e9 \"open", {u"p\u00e9t\u00e9", u"open"}},
      {u"p  a\\", {u"p", u"a\\"}},
  };
  for (const Case& test : cases) EXPECT_EQ(SplitCommandLine(test.line), test.arguments) << ToUtf8(test.line);
}

TEST(CommandLine, AnArgumentWithABlankStaysOneWhenItIsHandedOver) {
  const std::string arguments[] = {"http://a.test/a b", "c"};
  const WideString line = JoinCommandLine(arguments);
  EXPECT_EQ(line, u"\"http://a.test/a b\" c");
  EXPECT_EQ(ParseCommandLine(line, true).address, u"http://a.test/a b");
}

// Of the lines handed over while the browser starts only the first is opened, once, when the main window is up.
TEST(CommandLine, OnlyTheFirstLineHandedOverDuringTheStartIsKeptForLater) {
  EarlyHandOver early;
  EXPECT_FALSE(early.Offer(u"http://a.test/"));
  EXPECT_FALSE(early.Offer(u"http://b.test/"));
  EXPECT_EQ(early.Open(), u"http://a.test/");
  EXPECT_TRUE(early.Offer(u"http://c.test/"));
  EXPECT_EQ(early.Open(), std::nullopt);
  for (const auto& [line, replaces] : {std::pair<std::u16string_view, bool>{u"http://a.test/", true},
                                       {u"/home", true},
                                       {u"/LA ", false},
                                       {u"", false}})
    EXPECT_EQ(EarlyHandOver::ReplacesStartPage(line), replaces) << ToUtf8(line);
}

}  // namespace
}  // namespace torvi
