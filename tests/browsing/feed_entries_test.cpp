/*
 * Checks how a feed orders its entries, tells duplicates, dates the undated and trims by count and
 * age. Tests offer hand-built entries through one helper, which hands back the answer of AddEntry,
 * then walk the list from its first entry to compare titles. Dates are counted back from the fake
 * clock's start, which fixes order and age.
 */
#include <gtest/gtest.h>

#include "browsing/feeds/feed_manager.h"
#include "support/engine/engine_test.h"
#include "support/fake_clock.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr double kNow = FakeClock::kStartWallMs;
constexpr double kHour = 3'600'000;

class FeedEntriesTest : public EngineTest {
 protected:
  /// Offers an entry as the parser would, and says whether the feed kept it.
  bool Offer(WideView title, WideView guid, double date, WideView link = {}) {
    const Ref<FeedEntry> entry = MakeRef<FeedEntry>(*feed_);
    entry->GetTitle().SetText(title);
    entry->SetGuid(guid);
    entry->SetDate(date);
    if (!link.empty()) entry->AddLink(FeedLinkKind::Alternate).address = UrlApi::GetUrl(link);
    return feed_->AddEntry(*entry);
  }

  std::vector<WideString> Titles() const {
    std::vector<WideString> titles;
    for (const FeedEntry* entry = feed_->GetFirstEntry(); entry; entry = entry->GetNext(false))
      titles.push_back(entry->GetTitle().GetText());
    return titles;
  }

  // Returns the first match, so titles must differ within a test. Throwing instead of returning
  // null lets callers use the reference at once.
  FeedEntry& Find(WideView title) const {
    for (FeedEntry* entry = feed_->GetFirstEntry(); entry; entry = entry->GetNext(false))
      if (entry->GetTitle().GetText() == title) return *entry;
    throw std::runtime_error("no such entry");
  }

  FakeClock clock_;
  // Declared after the clock, so the feed is created and destroyed while the fake time is in
  // force.
  Ref<Feed> feed_ = MakeRef<Feed>();
};

TEST_F(FeedEntriesTest, EntriesStayNewestFirst) {
  EXPECT_TRUE(Offer(u"Middle", u"m", kNow - 2 * kHour));
  EXPECT_TRUE(Offer(u"Old", u"o", kNow - 3 * kHour));
  EXPECT_TRUE(Offer(u"New", u"n", kNow - kHour));
  // Equal dates keep the order of arrival: this one lands behind "Middle".
  EXPECT_TRUE(Offer(u"Also middle", u"m2", kNow - 2 * kHour));
  EXPECT_EQ(Titles(), (std::vector<WideString>{u"New", u"Middle", u"Also middle", u"Old"}));
  EXPECT_EQ(feed_->GetTotal(), 4);
  EXPECT_EQ(feed_->GetUnread(), 4);
  // Ids follow arrival, not date: "Old" came second, so it has id 2 though it stands last.
  EXPECT_EQ(feed_->GetEntryById(2)->GetTitle().GetText(), u"Old");
}

TEST_F(FeedEntriesTest, ALaterCopyReplacesTheEntryAndKeepsItsStatus) {
  EXPECT_TRUE(Offer(u"First", u"g", kNow - 2 * kHour));
  Find(u"First").SetStatus(FeedEntry::ReadStatus::Read);
  EXPECT_EQ(feed_->GetUnread(), 0);
  // Only a strictly later date replaces an entry with the same guid; an equal one is refused too.
  EXPECT_FALSE(Offer(u"Same time", u"g", kNow - 2 * kHour));
  EXPECT_FALSE(Offer(u"Earlier", u"g", kNow - 3 * kHour));
  EXPECT_TRUE(Offer(u"Later", u"g", kNow - kHour));
  EXPECT_EQ(Titles(), (std::vector<WideString>{u"Later"}));
  EXPECT_EQ(Find(u"Later").GetStatus(), FeedEntry::ReadStatus::Read);
  EXPECT_EQ(feed_->GetTotal(), 1);
  EXPECT_EQ(feed_->GetUnread(), 0);
}

TEST_F(FeedEntriesTest, UndatedEntriesAreFoundAgainOnTheNextUpdate) {
  EXPECT_TRUE(Offer(u"Undated", u"", 0, u"http://x.test/a"));
  EXPECT_EQ(Find(u"Undated").GetDate(), kNow);
  EXPECT_TRUE(Offer(u"Undated with id", u"u", 0));
  clock_.Skip(kHour);
  // The same entries in the next load of the feed are no news.
  EXPECT_FALSE(Offer(u"Undated", u"", 0, u"http://x.test/a"));
  EXPECT_FALSE(Offer(u"Undated with id", u"u", 0));
  EXPECT_TRUE(Offer(u"Undated", u"", 0, u"http://x.test/other"));
  // Without a guid, the same link, title and date make a duplicate; another date does not.
  EXPECT_TRUE(Offer(u"Dated", u"", kNow - kHour, u"http://x.test/d"));
  EXPECT_FALSE(Offer(u"Dated", u"", kNow - kHour, u"http://x.test/d"));
  EXPECT_TRUE(Offer(u"Dated", u"", kNow - 2 * kHour, u"http://x.test/d"));
  EXPECT_EQ(feed_->GetTotal(), 5);
}

TEST_F(FeedEntriesTest, LimitsTrimTheOldestThatAreNotKept) {
  feed_->SetMaxEntries(3);
  for (const int hours : {3, 2, 1}) EXPECT_TRUE(Offer(ToWideString(hours), ToWideString(hours), kNow - hours * kHour));
  EXPECT_FALSE(Offer(u"Older than all", u"x", kNow - 4 * kHour));
  Find(u"3").SetKeep(true);
  // The limit of 3 is reached and "3" is marked to be kept, so "2" goes, the oldest without the
  // mark.
  EXPECT_TRUE(Offer(u"Newest", u"y", kNow));
  EXPECT_EQ(Titles(), (std::vector<WideString>{u"Newest", u"1", u"3"}));

  const Ref<FeedEntry> held(&Find(u"1"));
  feed_->SetMaxAge(30);
  feed_->ExpireEntries();
  // The hour-old "1" is past the age limit; "3" is older still but kept.
  EXPECT_EQ(Titles(), (std::vector<WideString>{u"Newest", u"3"}));
  // An entry that somebody holds stays readable, out of the feed.
  EXPECT_TRUE(held->IsRemoved());
  EXPECT_EQ(held->GetTitle().GetText(), u"1");
  EXPECT_FALSE(held->GetNext(false));
  EXPECT_EQ(feed_->GetTotal(), 2);
  // Age is checked on offering as well: there is room for a third entry, yet this one is refused.
  EXPECT_FALSE(Offer(u"Too old", u"z", kNow - 2 * kHour));
}

TEST_F(FeedEntriesTest, ContentsKnowWhatTheyHold) {
  FeedContent content;
  // An empty type counts as plain text, and letter case does not matter.
  const std::pair<WideView, std::array<bool, 3>> cases[] = {
      {u"", {true, false, false}},          {u"TEXT/PLAIN", {true, false, false}},
      {u"text/html", {false, true, false}}, {u"application/xhtml+XML", {false, true, false}},
      {u"image/png", {false, false, true}},
  };
  for (const auto& [type, kinds] : cases) {
    content.SetType(type);
    EXPECT_EQ((std::array{content.IsPlainText(), content.IsMarkup(), content.IsBinary()}), kinds) << ToUtf8(type);
  }
}

}  // namespace
}  // namespace torvi
