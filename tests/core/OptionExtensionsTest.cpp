// Option helpers: first/last of sequences, the deferred SelectOptional, When, NoneIfNull and
// dictionary look-ups.
#include "core/OptionExtensions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

using namespace NuvraGameKit::Core;
using namespace NuvraGameKit::Extensions;

namespace {

// An empty sequence gives a None instead of throwing, so callers need no size check first.
TEST(OptionSequenceTest, FirstAndLastOrNone) {
    const std::vector<int> empty;
    const std::vector<int> values{3, 4, 5};
    EXPECT_TRUE(FirstOrNone(empty).IsNone());
    EXPECT_TRUE(LastOrNone(empty).IsNone());
    EXPECT_EQ(FirstOrNone(values), 3);
    EXPECT_EQ(LastOrNone(values), 5);

    int tested = 0;
    auto above3 = [&](int v) {
        ++tested;
        return v > 3;
    };
    // The predicate rejects 3 and accepts 4, which makes two calls; 5 is never tested.
    EXPECT_EQ(FirstOrNone(values, above3), 4);
    EXPECT_EQ(tested, 2) << "stops at the first match";
    EXPECT_TRUE(FirstOrNone(values, [](int v) { return v > 9; }).IsNone());
}

// A null element is still an element. If it came back as a None, a caller could not tell a list
// that starts with null from an empty one.
TEST(OptionSequenceTest, EmptyReferenceElementsAreKeptAsSomes) {
    const std::vector<std::shared_ptr<int>> values{nullptr, std::make_shared<int>(1), nullptr};
    EXPECT_FALSE(FirstOrNone(values).IsNone());
    EXPECT_EQ(FirstOrNone(values).ToString(), "Some(<null>)");
    EXPECT_EQ(LastOrNone(values).ToString(), "Some(<null>)");
}

TEST(OptionSequenceTest, SelectOptionalIsDeferredAndMapsOncePerElementPerWalk) {
    const std::vector<int> values{1, 2, 3};
    int mapCalls = 0;
    // Filters and maps in one step: 1 and 3 come back as Somes and are kept, 2 comes back as a
    // None and is dropped.
    auto oddOnly = [&](int v) -> Option<int> {
        ++mapCalls;
        return When(v, v % 2 == 1);
    };
    auto selected = SelectOptional(values, oddOnly);
    static_assert(std::ranges::input_range<decltype(selected)>);
    EXPECT_EQ(mapCalls, 0) << "nothing runs until the result is walked";

    // Three calls for two kept values, since the dropped 2 has to be mapped as well. Nothing is
    // cached between walks, so a costly or stateful mapper is paid for again on the next one.
    std::vector<int> firstWalk(selected.begin(), selected.end());
    EXPECT_EQ(firstWalk, (std::vector<int>{1, 3}));
    EXPECT_EQ(mapCalls, 3);

    std::vector<int> secondWalk;
    for (int v : selected) secondWalk.push_back(v);
    EXPECT_EQ(secondWalk, firstWalk);
    EXPECT_EQ(mapCalls, 6) << "each walk maps every element again";
}

// The vector is gone at the end of this statement, yet the walk comes later, so the result has to
// hold the elements itself. A named vector, as in the test above, must outlive the walk.
TEST(OptionSequenceTest, SelectOptionalOverATemporaryOwnsIt) {
    auto selected = SelectOptional(std::vector<std::string>{"a", "", "b"},
                                   [](const std::string& s) { return When(s, !s.empty()); });
    std::vector<std::string> walked(selected.begin(), selected.end());
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "b"}));
}

TEST(OptionSequenceTest, ExceptionFromMapReachesTheWalker) {
    const std::vector<int> values{1, 2};
    // Building the sequence doesn't throw, as the mapper has not run yet. The walk delivers 1 and
    // fails on moving to 2, so a try block belongs around the loop, not around this call.
    auto selected = SelectOptional(values, [](int v) -> Option<int> {
        if (v == 2) throw std::runtime_error("bad element");
        return v;
    });
    EXPECT_THROW(
        {
            for (int v : selected) (void)v;
        },
        std::runtime_error);
}

TEST(OptionObjectTest, WhenCallsItsPredicateExactlyOnce) {
    int calls = 0;
    auto positive = [&](int v) {
        ++calls;
        return v > 0;
    };
    // The condition can be a predicate on the value or a ready bool. The two predicate calls bring
    // the count to 2, one for the kept 4 and one for the rejected -4.
    EXPECT_EQ(When(4, positive), 4);
    EXPECT_TRUE(When(-4, positive).IsNone());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(When(std::string("x"), true), std::string("x"));
    EXPECT_TRUE(When(std::string("x"), false).IsNone());
}

TEST(OptionObjectTest, NoneIfNullTurnsOnlyEmptyReferencesIntoNone) {
    auto piece = std::make_shared<int>(3);
    EXPECT_TRUE(NoneIfNull(std::shared_ptr<int>()).IsNone());
    EXPECT_EQ(NoneIfNull(piece), piece);
    // Raw pointers are treated like shared ones, even a const char*.
    EXPECT_TRUE(NoneIfNull(static_cast<const char*>(nullptr)).IsNone());
    EXPECT_FALSE(NoneIfNull(0).IsNone()) << "a zero value is not an empty reference";
}

TEST(OptionDictionaryTest, TryGetValueKeepsStoredEmptyReferences) {
    std::map<std::string, std::shared_ptr<int>> byName{{"empty", nullptr}, {"three", std::make_shared<int>(3)}};
    EXPECT_TRUE(TryGetValue(byName, std::string("missing")).IsNone());
    // A missing key gives a None and a key stored with null gives a Some, so IsNone() answers "is
    // the key there", not "is there a usable object".
    auto empty = TryGetValue(byName, std::string("empty"));
    EXPECT_FALSE(empty.IsNone());
    EXPECT_EQ(empty.ToString(), "Some(<null>)");
    // The text shows the pointed-to 3, not the address.
    EXPECT_EQ(TryGetValue(byName, std::string("three")).ToString(), "Some(3)");

    // The same helper serves hash maps and plain value types.
    std::unordered_map<int, int> counts{{1, 10}};
    EXPECT_EQ(TryGetValue(counts, 1), 10);
    EXPECT_TRUE(TryGetValue(counts, 2).IsNone());
}

} // namespace
