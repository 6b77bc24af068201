/*
 * Checks the counts that tell whether an event of a type is worth building: a counted type has
 * handlers while its count is above 0, and a type that is not counted is reported as having them
 * even when none was added.
 */
#include "dom/events/event_handler_counts.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

TEST(EventHandlerCounts, OnlyFrequentEventsAreCountedAndCountsStopAtTheirLimits) {
  EventHandlerCounts counts;
  EXPECT_FALSE(counts.HasHandlers(DomEventType::MouseMove));
  EXPECT_FALSE(counts.HasHandlers(DomEventType::DomNodeInserted));
  EXPECT_TRUE(counts.HasHandlers(DomEventType::Click));  // never counted, so always worth building

  counts.Remove(DomEventType::MouseMove);  // from 0 stays 0
  counts.Add(DomEventType::MouseMove);
  EXPECT_TRUE(counts.HasHandlers(DomEventType::MouseMove));
  EXPECT_FALSE(counts.HasHandlers(DomEventType::MouseOver));
  counts.Remove(DomEventType::MouseMove);
  EXPECT_FALSE(counts.HasHandlers(DomEventType::MouseMove));

  // The count stops at 65535 instead of wrapping round to 4464 (70000 - 65536), so 65534 removals
  // leave exactly one.
  for (int i = 0; i < 70000; ++i) counts.Add(DomEventType::DomCharacterDataModified);
  for (int i = 0; i < 65534; ++i) counts.Remove(DomEventType::DomCharacterDataModified);
  EXPECT_TRUE(counts.HasHandlers(DomEventType::DomCharacterDataModified));  // 65535, less 65534
  counts.Remove(DomEventType::DomCharacterDataModified);
  EXPECT_FALSE(counts.HasHandlers(DomEventType::DomCharacterDataModified));
  EXPECT_FALSE(counts.HasHandlers(DomEventType::DomAttrModified));
}

}  // namespace
}  // namespace torvi
