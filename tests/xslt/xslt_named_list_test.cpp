/*
 * Checks that a list keeps its own copy of its name, destroys its members with itself, and holds
 * on to its old name when a new one cannot be stored.
 */
#include "xslt/engine/xslt_named_list.h"

#include <gtest/gtest.h>

#include "support/allocation_failure.h"

namespace torvi {
namespace {

struct CountedMember : XsltNamedList::Member {
  explicit CountedMember(int& deleted) : deleted(deleted) {}
  ~CountedMember() override { ++deleted; }
  int& deleted;
};

TEST(XsltNamedList, StartsEmptyAndOwnsWhatItHolds) {
  // Declared outside the inner block because the members' destructors still write to it while the
  // list is destroyed.
  int deleted = 0;
  {
    XsltNamedList list(7);
    EXPECT_EQ(list.kind(), 7u);
    EXPECT_EQ(list.name(), nullptr);
    EXPECT_TRUE(list.strings.empty() && list.complete_names.empty() && list.members.empty());
    XmlExpandedName name{u"urn:example:stylesheet-names", u"first-of-the-names"};
    ASSERT_EQ(list.SetName(name), STATUS_OK);
    name.local_part = u"changed";
    ASSERT_NE(list.name(), nullptr);
    EXPECT_EQ(list.name()->local_part, u"first-of-the-names") << "a copy";
    list.members.push_back(std::make_unique<CountedMember>(deleted));
    list.members.push_back(std::make_unique<CountedMember>(deleted));
  }
  EXPECT_EQ(deleted, 2);
}

TEST(XsltNamedList, KeepsItsNameWhenTheCopyCannotBeMade) {
  const XmlExpandedName first{u"urn:example:stylesheet-names", u"first-of-the-names"};
  const XmlExpandedName second{u"urn:example:other-stylesheet-names", u"second-of-the-names"};
  const size_t runs = ExpectNoLeakWhenAllocationsFail([&] {
    XsltNamedList list(1);
    // With no earlier name to fall back on, a failure here must leave null, and the replacement
    // below cannot be tried.
    if (list.SetName(first) != STATUS_OK) {
      EXPECT_EQ(list.name(), nullptr);
      return;
    }
    const Status status = list.SetName(second);
    ASSERT_NE(list.name(), nullptr);
    // Either outcome passes, but the name must match its status whole: a namespace from one and a
    // local part from the other equals neither.
    EXPECT_EQ(*list.name(), status == STATUS_OK ? second : first);
  });
  EXPECT_GT(runs, 3u);
}

}  // namespace
}  // namespace torvi
