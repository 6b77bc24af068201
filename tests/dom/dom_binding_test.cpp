#include "dom/core/dom_binding.h"

#include <gtest/gtest.h>

#include "dom/nodes/dom_node.h"

namespace torvi {
namespace {

/// Whether a row with the signature and check string may bind a body with these parameters.
template <DomLetters Signature, DomLetters Check, class... P>
constexpr bool Binds() {
  return dom_binding::Agrees<Signature, Check, std::tuple<P...>>(std::index_sequence_for<P...>());
}

// The rows compile only where the check string, the signature and the body agree; these are the decisions.
static_assert(Binds<"nns-", "nns", double, double, WideView>());
static_assert(Binds<"nns-", "nns", const DomCall&, double, double, const WideString&>());
static_assert(Binds<"Ss-", "Ss", std::optional<WideView>, WideView>());
static_assert(Binds<"", "oO", DomNode&, DomNode*>());
static_assert(Binds<"", "o", EsObject&>());
static_assert(Binds<"b-", "", std::optional<bool>>());
static_assert(Binds<"", "-", const EsExportedValue&>());
// A body that takes fewer or more required arguments than the row checks.
static_assert(!Binds<"nn-", "nn", double>());
static_assert(!Binds<"n-", "n", double, double>());
// A parameter of the wrong type for its letter.
static_assert(!Binds<"s-", "s", double>());
static_assert(!Binds<"S-", "S", WideView>());
static_assert(!Binds<"", "O", DomNode&>());
static_assert(!Binds<"", "o", DomNode*>());
// A check that the conversion before it can never meet.
static_assert(!Binds<"s-", "o", EsObject&>());
static_assert(!Binds<"n", "b", bool>());
// The call's context comes first or not at all.
static_assert(!Binds<"n-", "n", double, const DomCall&>());

// A failed step is a failure of the call unless it names why it may be passed over, and then only out of memory
// still counts.
TEST(DomBindingTest, StatusesBecomeFailuresUnlessPassedOverByName) {
  EXPECT_TRUE(DomResult<void>::FromStatus(STATUS_OK).ok());
  EXPECT_EQ(DomResult<void>::FromStatus(STATUS_NO_MEMORY).failure().kind(), DomFailure::Kind::NoMemory);
  EXPECT_EQ(DomResult<void>::FromStatus(STATUS_ERROR).failure().kind(), DomFailure::Kind::Failed);
  EXPECT_TRUE(DomOnlyMemory(STATUS_ERROR, DomPassOver::Notification).ok());
  EXPECT_EQ(DomOnlyMemory(STATUS_NO_MEMORY, DomPassOver::Refinement).failure().kind(), DomFailure::Kind::NoMemory);
}

}  // namespace
}  // namespace torvi
