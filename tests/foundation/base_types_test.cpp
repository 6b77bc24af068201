/*
 * Exercises the base types: error trapping, lists, vectors, bit sets, weak references, text
 * conversion, saturating arithmetic and rectangles. The tests are independent of each other; the
 * list and weak reference tests share one node type. Running out of memory is tested too, by
 * asking for impossible sizes or by refusing an allocation, followed by checks that a container
 * keeps its contents.
 */
#include <gmock/gmock.h>

#include "foundation/arithmetic.h"
#include "foundation/containers/bit_vector.h"
#include "foundation/containers/compact_vector.h"
#include "foundation/containers/list.h"
#include "foundation/containers/ref.h"
#include "foundation/containers/weak.h"
#include "foundation/status.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "support/allocation_failure.h"

namespace torvi {
namespace {

using testing::ElementsAre;

// One type serves both kinds of ownership: the list test hands nodes over by unique_ptr, the weak
// reference test counts references. No single node is owned both ways.
struct Node : ListElement<Node>, WeakTarget, RefCounted<Node> {
  explicit Node(int value) : value(value) {}
  int value;
};

TEST(TrapFrame, CatchesAtTheInnermostFrame) {
  // Raising STATUS_OK still has to arrive as a failure, so the frame reports STATUS_ERROR.
  EXPECT_EQ(TrapFrame::Run([] { RaiseError(STATUS_OK); }), STATUS_ERROR);
  // Status 2 is no error, so RaiseIfError lets it pass. RaiseError, in the next check, carries the
  // same value to the inner frame, and the outer one sees a normal end.
  EXPECT_EQ(TrapFrame::Run([] { RaiseIfError(Status{2}); }), STATUS_OK);
  EXPECT_EQ(TrapFrame::Run([] { EXPECT_EQ(TrapFrame::Run([] { RaiseError(Status{2}); }), 2); }), STATUS_OK);
  EXPECT_EQ(TrapFrame::Run([] { WideString().reserve(WideString::npos); }), STATUS_NO_MEMORY);
}

TEST(List, LetsTheCurrentElementBeDeleted) {
  OwningList<Node> list;
  for (int value : {1, 2, 3, 4}) list.Append(std::make_unique<Node>(value));
  // Remove takes out the very node the loop stands on, 2 and then 4, so moving on must not depend
  // on that node.
  for (Node& node : list)
    if (node.value % 2 == 0) list.Remove(node);
  list.InsertAfter(std::make_unique<Node>(5), list.First());
  std::vector<int> values;
  // The list is now 1, 5, 3. Walking it from the end checks the backward links too.
  for (Node* node = list.Last(); node; node = node->Previous()) values.push_back(node->value);
  EXPECT_THAT(values, ElementsAre(3, 5, 1));
}

TEST(CompactVector, KeepsItsElementsThroughGrowthErasureAndMoves) {
  CompactVector<std::unique_ptr<int>> values;
  EXPECT_TRUE(values.empty());
  for (int value = 0; value < 5; ++value) values.push_back(std::make_unique<int>(value));
  values.erase(values.begin() + 1);
  values.erase(values.end() - 1);
  CompactVector<std::unique_ptr<int>> moved = std::move(values);
  // The source must give up its elements, or both vectors would own the same integers.
  EXPECT_TRUE(values.empty());
  std::vector<int> seen;
  for (const auto& value : std::span<const std::unique_ptr<int>>(moved)) seen.push_back(*value);
  EXPECT_THAT(seen, ElementsAre(0, 2, 3));
  EXPECT_EQ(TrapFrame::Run([&] { moved.reserve(size_t{1} << 40); }), STATUS_NO_MEMORY);
  EXPECT_EQ(moved.size(), 3u);
}

std::string Bits(const BitVector& bits, int32_t from, int32_t to) {
  std::string text;
  for (int32_t bit = from; bit <= to; ++bit) text += bits.Get(bit) ? '1' : '0';
  return text;
}

TEST(BitVector, GrowsInWholeWordsAndSetsRangesAcrossThem) {
  BitVector bits;
  EXPECT_EQ(bits.capacity(), -1);
  // Ranges include both ends and words have 32 bits: bits 0 to 40 need two words, hence 64, and
  // bit 130 below needs five, hence 160.
  ASSERT_EQ(bits.SetRange(0, 40, true), STATUS_OK);
  EXPECT_EQ(bits.capacity(), 64);
  EXPECT_EQ(Bits(bits, 38, 42), "11100");
  EXPECT_TRUE(bits.Get(0));
  ASSERT_EQ(bits.SetRange(3, 130, true), STATUS_OK);
  EXPECT_EQ(bits.capacity(), 160) << "grown with the earlier bits kept";
  ASSERT_EQ(bits.SetRange(30, 97, false), STATUS_OK);
  // The cleared range covers the last two bits of word 0, words 1 and 2 whole, and the first two
  // bits of word 3. Each piece read here straddles one of those edges.
  EXPECT_EQ(Bits(bits, 28, 31) + Bits(bits, 62, 65) + Bits(bits, 96, 99),
            "1100"
            "0000"
            "0011");
  EXPECT_EQ(Bits(bits, 129, 132), "1100");
  EXPECT_FALSE(bits.Get(500));
  EXPECT_EQ(bits.Grow(31), STATUS_OK);
  EXPECT_EQ(bits.capacity(), 160);
  EXPECT_EQ(bits.SetRange(-1, 3, true), STATUS_BAD_ARGUMENT);
}

TEST(BitVector, KeepsItsBitsWhenGrowthIsRefused) {
  BitVector bits;
  ASSERT_EQ(bits.SetRange(5, 5, true), STATUS_OK);
  {
    const AllocationFailure refuse(1);
    // Growth has to come before any bit is set: bits 0 to 31 already have room, and setting them
    // first would leave bits 4 and 6 changed after the refusal.
    EXPECT_EQ(bits.SetRange(0, 1000, true), STATUS_NO_MEMORY);
  }
  EXPECT_EQ(bits.capacity(), 32);
  EXPECT_EQ(Bits(bits, 4, 6), "010");
  // Whole words that reach bit 2147483647 hold 2^31 bits, one more than an int32_t can count.
  EXPECT_EQ(bits.Grow(INT32_MAX), STATUS_NO_MEMORY);
}

TEST(Weak, BecomesNullWithTheLastReference) {
  Ref<Node> node = MakeRef<Node>(1);
  Ref<Node> other = node;
  Weak<Node> first = node.get();
  auto second = std::make_unique<Weak<Node>>(first);
  Weak<Node> third = first;
  // One weak reference goes while its target lives; the other two must stay attached and still be
  // cleared at the end.
  second.reset();
  node = nullptr;
  EXPECT_EQ(third->value, 1);
  other = nullptr;
  EXPECT_FALSE(first || third);
}

TEST(WideString, ReplacesBrokenSequencesAndKeepsWhatFollows) {
  EXPECT_EQ(FromUtf8(ToUtf8(u"a\u00E9\u20AC\U0001F600")), u"a\u00E9\u20AC\U0001F600");
  // The cut sequence E2 82 gives one replacement and does not swallow the "<". The five bytes
  // after it, an overlong form and an encoded surrogate, give three in all.
  EXPECT_EQ(FromUtf8("\xE2\x82<\xC0\xAF\xED\xA0\x80"), u"\uFFFD<\uFFFD\uFFFD\uFFFD");
  // A sequence that the text ends in the middle of gives nothing; a stray continuation byte is still replaced.
  EXPECT_EQ(FromUtf8("a\xE2\x82"), u"a");
  EXPECT_EQ(FromUtf8("\xF0\x9F\x98"), u"");
  EXPECT_EQ(FromUtf8("a\x82"), u"a\uFFFD");
  EXPECT_EQ(FromUtf8("a\xE2\x82\xAC\x82"), u"a\u20AC\uFFFD");
  // Long runs of ASCII around sequences, and a sequence broken where a run resumes.
  EXPECT_EQ(FromUtf8("abcdefghijklmnopqrstuvwxyz\xC3\xA9klmnopqrstuvw\xF0\x9F\x98\x80xyz0123456789\xE2\x82"
                     "abcdefghijklmnopqrstuvwxyz"),
            u"abcdefghijklmnopqrstuvwxyz\u00E9klmnopqrstuvw\U0001F600xyz0123456789\uFFFDabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(ToUtf8(WideString{0xD800, u'x'}), "\xEF\xBF\xBDx");
  // Narrowing to Latin-1 never turns a character into another one that it only shares its low byte with.
  EXPECT_EQ(ToLatin1(u"\u00E9\u0141\u012F\u00FF"), "\xE9??\xFF");
  EXPECT_EQ(FromLatin1("\xE9\x80"), u"\u00E9\u0080");
}

TEST(Ascii, ComparesAcrossWidths) {
  EXPECT_TRUE(EqualsIgnoreCase(u"Text/HTML", "text/html"));
  EXPECT_FALSE(EndsWithIgnoreCase(u"gif", ".gif"));
  EXPECT_EQ(FindIgnoreCase("a CharSet", u"charset"), 2u);
  EXPECT_EQ(ToLowerAscii(u"A\u00C9"), u"a\u00C9");
  EXPECT_THAT(Split("a,,b", ','), ElementsAre("a", "", "b"));
  EXPECT_THAT(SplitOnAsciiSpace(" a\t b "), ElementsAre("a", "b"));
}

TEST(Arithmetic, Saturates) {
  constexpr int kMax = std::numeric_limits<int>::max();
  EXPECT_EQ(SaturateCast<int>(1e20), kMax);
  EXPECT_EQ(SaturateCast<uint8_t>(-1), 0);
  EXPECT_FALSE(CheckedMultiply(65536, 65536));
  // The right edge, 5 plus the largest int, would overflow; the common part must still end at 10
  // and so be 5 wide.
  EXPECT_EQ((Rect{5, 5, kMax, kMax}.Intersection({0, 0, 10, 10})), (Rect{5, 5, 5, 5}));
}

TEST(Rect, IntersectionKeepsTheGapBetweenRectanglesThatDoNotMeet) {
  // Intersects compares places: a rectangle of no size inside the other meets it, though they share no pixel.
  const struct {
    // The common part is compared exactly, even when empty: a left edge at 20 and a right edge at
    // 10 give a width of -10.
    Rect a, b, common;
    bool meet;
  } kCases[] = {
      {{0, 0, 10, 10}, {5, 2, 10, 3}, {5, 2, 5, 3}, true},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, -10, -10}, false},  // apart both ways
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false},        // touching
      {{3, 4, 0, 7}, {0, 0, 10, 10}, {3, 4, 0, 7}, true},           // an empty rectangle stays as it is
      {{3, 4, 5, 6}, {7, 7, 0, 0}, {0, 0, 0, 0}, true},             // with an empty one there is nothing in common
      {{3, 4, 5, 6}, {8, 7, 0, 0}, {0, 0, 0, 0}, false},            // a point on the right edge is outside
      {{0, 0, 10, 10}, {12, 2, -1, 3}, {0, 0, 0, 0}, false},
  };
  for (const auto& [a, b, common, meet] : kCases) {
    EXPECT_EQ(a.Intersection(b), common) << b.x << "," << b.y;
    EXPECT_EQ(a.SharesPixel(b), !common.IsEmpty()) << b.x << "," << b.y;
    EXPECT_EQ(a.Intersects(b), meet) << b.x << "," << b.y;
  }
}

}  // namespace
}  // namespace torvi
