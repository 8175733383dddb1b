// Array and list extensions: the empty-collection and out-of-range edges, early stops and the
// order of calls.
#include "core/CollectionExtensions.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/Merge.h"

using namespace NuvraGameKit::Extensions;

namespace {

TEST(ListExtensionsTest, FilterKeepsOrderAndGivesAnEmptyListWhenNothingMatches) {
    const std::vector<int> values{5, 2, 8, 1};
    int calls = 0;
    // The counter is captured by reference, so the total is right even if the predicate object is
    // copied on its way through Filter.
    auto big = [&](int v) {
        ++calls;
        return v > 4;
    };
    EXPECT_EQ(Filter(values, big), (std::vector<int>{5, 8}));
    EXPECT_EQ(calls, 4) << "once per element";
    EXPECT_TRUE(Filter(values, [](int) { return false; }).empty());
}

TEST(ListExtensionsTest, FilterCopiesMergeRecords) {
    std::vector<Merge> table{{{BlockType::HOSSOMAKI_RICE, BlockType::HOSSOMAKI_SALMON}, BlockType::HOSSOMAKI_WITH_SALMON},
                             {{BlockType::NIGIRI_RICE_HORIZONTAL, BlockType::MISO_SOUP}, BlockType::MISO_SOUP}};
    auto withRice = Filter(table, [](const Merge& m) { return m.Blocks[0] == BlockType::HOSSOMAKI_RICE; });
    ASSERT_EQ(withRice.size(), 1u);
    // Changing the source after filtering tells a copy from a reference: a result that still
    // pointed into the table would now read MISO_SOUP.
    table[0].Result = BlockType::MISO_SOUP;
    EXPECT_EQ(withRice[0].Result, BlockType::HOSSOMAKI_WITH_SALMON) << "the kept record is a copy";
}

// The elements are shared pointers, so the empty value is a null pointer and can't be mistaken for
// a stored element.
TEST(ListExtensionsTest, EmptyListGivesEmptyValuesWithoutCallingAnything) {
    const std::vector<std::shared_ptr<int>> empty;
    int calls = 0;
    // Accepts everything, so the null result of First can only come from the list being empty, not
    // from a rejected element.
    auto count = [&](const std::shared_ptr<int>&) {
        ++calls;
        return true;
    };
    EXPECT_EQ(First(empty), nullptr);
    EXPECT_EQ(First(empty, count), nullptr);
    EXPECT_EQ(Get(empty, 0), nullptr);
    EXPECT_EQ(calls, 0);

    int defaults = 0;
    auto fallback = [&] {
        ++defaults;
        return std::make_shared<int>(9);
    };
    EXPECT_EQ(*FirstOrElse(empty, fallback), 9);
    EXPECT_EQ(defaults, 1);
    EXPECT_TRUE(IsEmpty(empty));
    EXPECT_FALSE(IsNotEmpty(empty));
}

// Zero can stand for the empty value only because neither collection under test holds a 0; keep it
// so when adding elements.
struct IndexCase {
    int index;
    int expected;  // 0 is the empty value
};

class ListGetTest : public testing::TestWithParam<IndexCase> {};

TEST_P(ListGetTest, OutOfRangeGivesTheEmptyValueOrTheFallback) {
    const std::vector<int> values{10, 20, 30};
    const std::array<int, 3> array{10, 20, 30};
    const int index = GetParam().index;
    const int expected = GetParam().expected;
    EXPECT_EQ(Get(values, index), expected);
    EXPECT_EQ(Get(array, index), expected);
    // Turns the empty value into the fallback's: index 3 expects 0 from Get and so -1 from
    // GetOrElse, while index 2 expects 30 from both.
    const int orElse = expected == 0 ? -1 : expected;
    EXPECT_EQ(GetOrElse(values, index, [] { return -1; }), orElse);
    EXPECT_EQ(GetOrElse(array, index, [] { return -1; }), orElse);
}

// With three elements, 0 and 2 are the valid ends, -1 and 3 lie just outside them, and 1000 is far
// past the end.
INSTANTIATE_TEST_SUITE_P(Extensions, ListGetTest,
                         testing::Values(IndexCase{-1, 0}, IndexCase{0, 10}, IndexCase{2, 30}, IndexCase{3, 0},
                                         IndexCase{1000, 0}));

TEST(ListExtensionsTest, FirstStopsAtTheFirstMatchAndFallsBackOnlyWithoutOne) {
    const std::vector<int> values{1, 4, 6};
    int tested = 0;
    auto even = [&](int v) {
        ++tested;
        return v % 2 == 0;
    };
    EXPECT_EQ(First(values, even), 4);
    // 1 is rejected and 4 accepted, so 6 is never tested; a walk over the whole list would give 3.
    EXPECT_EQ(tested, 2);
    EXPECT_EQ(First(values, [](int v) { return v > 100; }), 0);

    int defaults = 0;
    auto fallback = [&] {
        ++defaults;
        return -1;
    };
    EXPECT_EQ(FirstOrElse(values, even, fallback), 4);
    // With two arguments the callable is the fallback, not a predicate: the list has a first
    // element, so 1 comes back and the fallback stays uncalled.
    EXPECT_EQ(FirstOrElse(values, fallback), 1);
    EXPECT_EQ(defaults, 0);
    EXPECT_EQ(FirstOrElse(values, [](int v) { return v > 100; }, fallback), -1);
    EXPECT_EQ(defaults, 1);
}

TEST(ListExtensionsTest, AbsentCollections) {
    const std::vector<int>* absent = nullptr;
    const std::vector<int> empty;
    const std::vector<int> one{1};
    EXPECT_TRUE(IsNullOrEmpty(absent));
    EXPECT_FALSE(IsNotNullAndNotEmpty(absent));
    EXPECT_TRUE(IsNullOrEmpty(&empty));
    EXPECT_FALSE(IsNullOrEmpty(&one));
    EXPECT_TRUE(IsNotNullAndNotEmpty(&one));
    EXPECT_TRUE(IsNullOrEmpty(std::shared_ptr<std::vector<int>>()));

    // The length is part of the array's type, so this one counts as empty for its null pointer
    // alone, while the array below counts for its zero length.
    const std::array<int, 2>* absentArray = nullptr;
    const std::array<int, 0> emptyArray{};
    EXPECT_TRUE(IsNullOrEmpty(absentArray));
    EXPECT_TRUE(IsNullOrEmpty(&emptyArray));
    EXPECT_TRUE(IsEmpty(emptyArray));
}

TEST(ArrayExtensionsTest, MapKeepsLengthAndFlatMapChangesTheElementType) {
    const std::array<int, 3> values{1, 2, 3};
    std::vector<int> order;
    auto doubled = Map(values, [&](int v) {
        order.push_back(v);
        return v * 2;
    });
    // The comparison compiles only if Map returns an array of the same length and element type, so
    // the type is checked along with the values.
    EXPECT_EQ(doubled, (std::array<int, 3>{2, 4, 6}));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << "called in index order";

    // Parentheses pick the constructor that repeats a character, so 3 becomes three stars.
    std::array<std::string, 3> texts = FlatMap(values, [](int v) { return std::string(v, '*'); });
    EXPECT_EQ(texts[2], "***");
    EXPECT_EQ(FlatMap(std::vector<int>{1, 2}, [](int v) { return v * 0.5; }), (std::vector<double>{0.5, 1.0}));

    EXPECT_EQ(ToList(values), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Filter(values, [](int v) { return v != 2; }), (std::vector<int>{1, 3}));
}

TEST(ArrayExtensionsTest, ExceptionStopsTheWalk) {
    const std::array<int, 3> values{1, 2, 3};
    std::vector<int> visited;
    EXPECT_THROW(ForEach(values,
                         [&](int v) {
                             // Recorded before the throw, so 2 appears in the list; the missing 3
                             // shows that ForEach let the exception out without going on.
                             visited.push_back(v);
                             if (v == 2) throw std::runtime_error("stop");
                         }),
                 std::runtime_error);
    EXPECT_EQ(visited, (std::vector<int>{1, 2}));
}

} // namespace
