/*
 * Checks which text stands for a page entry, when two entries count as the same login, and how
 * server addresses are cut and compared. Both tests work on values in memory, with no manager and
 * no file. The first builds its entries through one helper that fixes the page address and form
 * number, then changes one property at a time.
 */
#include <gtest/gtest.h>

#include "forms/vasp/vasp_manager.h"

namespace torvi {
namespace {

VaspPageEntry Login(std::initializer_list<VaspField> fields, VaspEntryFlags flags = {}) {
  return {.fields = fields, .page_url = u"http://site.example/login", .form_number = 1, .flags = flags};
}

TEST(VaspPageEntry, IsShownByItsUserNameAndIsTheSameOnlyForTheSameUser) {
  const VaspField password{.name = u"pass", .is_password = true};
  const VaspField prefilled{.name = u"site", .value = u"main"};
  const VaspField anna{.name = u"user", .value = u"anna", .typed = true};
  const VaspField ben{.name = u"user", .value = u"ben", .typed = true};
  struct Case {
    VaspPageEntry entry;
    WideView shown;
  };
  const Case cases[] = {
      {Login({prefilled, anna, password}), u"anna"},  // a typed name wins over one that was there already
      {Login({prefilled, password}), u"main"},
      {Login({password}), u"<no username found>"},
      {Login({}, VaspEntryFlag::NeverStore), u"<never on this page>"},
      {Login({}, {VaspEntryFlag::NeverStore, VaspEntryFlag::EntireServer}), u"<never on entire server>"},
  };
  for (const Case& each : cases) EXPECT_EQ(each.entry.GetDisplayName(), each.shown);

  // The prefilled field and the absent password make no difference, because the typed name is anna
  // on both sides.
  EXPECT_TRUE(Login({anna, password}).Equals(Login({prefilled, anna})));
  EXPECT_FALSE(Login({anna, password}).Equals(Login({ben, password}))) << "another user's login is not replaced";
  VaspPageEntry other_form = Login({anna, password});
  other_form.form_number = 2;
  EXPECT_FALSE(other_form.Equals(Login({anna, password})));
  VaspPageEntry framed = Login({anna, password});
  framed.top_server = u"http://portal.example";
  EXPECT_FALSE(framed.Equals(Login({anna, password})));
}

TEST(VaspServers, AreCutToTheirHostAndAStarMatchesTheWholeServer) {
  EXPECT_EQ(VaspCutUrlToServer(u"https://bank.example/a/b?c"), u"https://bank.example");
  EXPECT_EQ(VaspCutUrlToServer(u"https://bank.example"), u"https://bank.example");
  EXPECT_TRUE(VaspServerPatternsEqual(u"*http://bank.example/login", u"http://bank.example/other"));
  EXPECT_FALSE(VaspServerPatternsEqual(u"http://bank.example/login", u"http://bank.example/other"));
  // A star frees the path, not the host. The pattern's whole text is a prefix of the second
  // address, so a plain prefix comparison would match here.
  EXPECT_FALSE(VaspServerPatternsEqual(u"*http://bank.example", u"http://bank.example.evil/"));
}

}  // namespace
}  // namespace torvi
