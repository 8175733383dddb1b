// Options: the equality table, text and hash, and reading with Map, MapOptional, Reduce, OfType.
#include "core/Option.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace NuvraGameKit::Core;

namespace {

// The virtual destructor makes the type polymorphic, which a run-time check for a subtype such as
// Nigiri or Maki needs.
struct Piece {
    virtual ~Piece() = default;
};
struct Nigiri : Piece {};
struct Maki : Piece {};

// The comparison is wrapped in a function because the operand types differ from row to row, and so
// that it runs inside the test instead of while the table is built.
struct EqualityCase {
    const char* name;
    std::function<bool()> compare;
    bool expected;
};

// The relation in this table is not transitive. None<int>() equals NoneType::Value, and
// NoneType::Value equals a None of std::string, yet None<int>() does not equal
// None<std::string>(). Don't use the untyped none as a bridge between content types.
class OptionEqualityTest : public testing::TestWithParam<EqualityCase> {};

TEST_P(OptionEqualityTest, MatchesTheTable) {
    EXPECT_EQ(GetParam().compare(), GetParam().expected);
}

// At namespace scope the captureless lambdas of the table can use both pointers, and the rows
// compare the same objects by identity.
const auto nullPiece = std::shared_ptr<Piece>();
const auto somePiece = std::make_shared<Piece>();

// The result depends on the form of the comparison, not just on the operands. Some(5) == Some(5)
// is true because the typed form compares contents, while Some(5).Equals(Object(Some(5))) is false
// because the object form looks for a bare int. The type counts too: Object(5L) is no match for an
// int 5. Two Somes holding nullPiece are equal, but an Option holding nullPiece does not equal the
// bare nullPiece.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionEqualityTest,
    testing::Values(
        // A Some against a bare value of its content type.
        EqualityCase{"some5_eq_5", [] { return Some(5) == 5; }, true},
        EqualityCase{"5_eq_some5", [] { return 5 == Some(5); }, true},
        EqualityCase{"some5_eq_6", [] { return Some(5) == 6; }, false},
        EqualityCase{"some5_ne_6", [] { return Some(5) != 6; }, true},
        EqualityCase{"option_true_eq_true", [] { return Option<bool>(true) == true; }, true},
        EqualityCase{"option_true_eq_false", [] { return Option<bool>(true) == false; }, false},
        EqualityCase{"some5_equals_object5", [] { return Some(5).Equals(Object(5)); }, true},
        EqualityCase{"some5_equals_object5L", [] { return Some(5).Equals(Object(5L)); }, false},
        // An empty reference is never "a T", so it matches nothing, not even itself.
        EqualityCase{"some_null_eq_null", [] { return Option<std::shared_ptr<Piece>>(nullPiece) == nullPiece; }, false},
        EqualityCase{"some_ptr_eq_same_ptr", [] { return Option<std::shared_ptr<Piece>>(somePiece) == somePiece; }, true},
        EqualityCase{"some_ptr_eq_other_ptr",
                     [] { return Option<std::shared_ptr<Piece>>(somePiece) == std::make_shared<Piece>(); }, false},
        // A None equals no value at all.
        EqualityCase{"none_bool_eq_true", [] { return Option<bool>(NoneType::Value) == true; }, false},
        EqualityCase{"none_bool_eq_false", [] { return Option<bool>(NoneType::Value) == false; }, false},
        EqualityCase{"none_bool_ne_true", [] { return Option<bool>(NoneType::Value) != true; }, true},
        EqualityCase{"none_bool_ne_false", [] { return Option<bool>(NoneType::Value) != false; }, true},
        EqualityCase{"none_ptr_eq_null", [] { return None<std::shared_ptr<Piece>>() == nullPiece; }, false},
        // A Some taken as an object is not its content; typed == compares contents.
        EqualityCase{"some5_equals_object_some5", [] { return Some(5).Equals(Object(Some(5))); }, false},
        EqualityCase{"some5_equals_object_option5", [] { return Some(5).Equals(Object(Option<int>(5))); }, false},
        EqualityCase{"some5_typed_eq_some5", [] { return Some(5) == Some(5); }, true},
        EqualityCase{"some5_typed_ne_some6", [] { return Some(5) != Some(6); }, true},
        EqualityCase{"some5_typed_equals_some5", [] { return Some(5).Equals(Some(5)); }, true},
        EqualityCase{"some5_equals_absent_some", [] { return Some(5).Equals(static_cast<const Some<int>*>(nullptr)); }, false},
        EqualityCase{"some_nulls_typed_eq", [] { return Some(nullPiece) == Some(nullPiece); }, true},
        // Nones of one content type, and the non-generic none.
        EqualityCase{"none_int_typed_eq_none_int", [] { return None<int>() == None<int>(); }, true},
        EqualityCase{"none_int_equals_none_int", [] { return None<int>().Equals(None<int>()); }, true},
        EqualityCase{"none_int_equals_absent_none", [] { return None<int>().Equals(static_cast<const None<int>*>(nullptr)); }, false},
        EqualityCase{"none_int_equals_object_none_int", [] { return None<int>().Equals(Object(None<int>())); }, true},
        EqualityCase{"none_int_equals_object_empty_option", [] { return None<int>().Equals(Object(Option<int>())); }, true},
        EqualityCase{"none_int_equals_none_value", [] { return None<int>().Equals(NoneType::Value); }, true},
        EqualityCase{"none_int_equals_object_none_value", [] { return None<int>().Equals(Object(NoneType::Value)); }, true},
        EqualityCase{"none_value_equals_object_none_int", [] { return NoneType::Value.Equals(Object(None<int>())); }, true},
        EqualityCase{"none_value_equals_object_none_string", [] { return NoneType::Value.Equals(Object(None<std::string>())); }, true},
        EqualityCase{"none_value_equals_none_value", [] { return NoneType::Value.Equals(NoneType::Value); }, true},
        EqualityCase{"none_value_equals_object_some5", [] { return NoneType::Value.Equals(Object(Some(5))); }, false},
        EqualityCase{"none_value_equals_object_null", [] { return NoneType::Value.Equals(Object(nullptr)); }, false},
        EqualityCase{"none_int_equals_none_string", [] { return None<int>().Equals(None<std::string>()); }, false},
        EqualityCase{"none_int_equals_object_some5", [] { return None<int>().Equals(Object(Some(5))); }, false},
        EqualityCase{"none_int_equals_object_null", [] { return None<int>().Equals(Object()); }, false}),
    [](const testing::TestParamInfo<EqualityCase>& info) { return std::string(info.param.name); });

TEST(OptionTest, EmptyReferenceIsASomeNotANone) {
    // Being a None depends on how the option was made, not on the content. Code that needs a
    // usable pointer must still check it after IsNone() has returned false.
    Option<std::shared_ptr<Piece>> fromNull = nullPiece;
    EXPECT_FALSE(fromNull.IsNone());
    Option<Piece*> rawNull = static_cast<Piece*>(nullptr);
    EXPECT_FALSE(rawNull.IsNone());

    // Map wraps whatever its callable returns. To turn a null into a None, the callable has to
    // return an option and go through MapOptional.
    auto mapped = Option<int>(1).Map([](int) { return std::shared_ptr<Piece>(); });
    EXPECT_FALSE(mapped.IsNone()) << "Map to an empty reference gives a Some";
    EXPECT_EQ(mapped.ToString(), "Some(<null>)");

    // A default-constructed option is a None, the same as one made from NoneType::Value.
    EXPECT_TRUE(Option<bool>(NoneType::Value).IsNone());
    EXPECT_TRUE(Option<bool>().IsNone());
}

TEST(OptionTest, TextAndHash) {
    EXPECT_EQ(Some(5).ToString(), "Some(5)");
    // Booleans are written with a capital letter, unlike the "true" of C++ streams.
    EXPECT_EQ(Some(true).ToString(), "Some(True)");
    EXPECT_EQ(Some(std::string("maki")).ToString(), "Some(maki)");
    EXPECT_EQ(Some(nullPiece).ToString(), "Some(<null>)");
    EXPECT_EQ(None<int>().ToString(), "None");
    EXPECT_EQ(NoneType::Value.ToString(), "None");

    // A Some hashes as its content does, while a null reference and the nones hash to 0. A Some of
    // null and a None therefore share a hash without being equal, so a matching hash can't replace
    // the comparison.
    EXPECT_EQ(Some(5).GetHashCode(), std::hash<int>{}(5));
    EXPECT_EQ(Some(nullPiece).GetHashCode(), 0u);
    EXPECT_EQ(None<int>().GetHashCode(), 0u);
    EXPECT_EQ(NoneType::Value.GetHashCode(), 0u);
}

// Reduce takes a plain value or a callable. The callable form suits a fallback that is costly or
// has side effects, as it is left alone when there is content.
TEST(OptionTest, ReduceCallsItsFallbackOnlyOnANone) {
    int fallbackCalls = 0;
    auto fallback = [&] {
        ++fallbackCalls;
        return 7;
    };
    EXPECT_EQ(Option<int>(5).Reduce(7), 5);
    EXPECT_EQ(Option<int>().Reduce(7), 7);
    EXPECT_EQ(Option<int>(5).Reduce(fallback), 5);
    // The Some answered with its own 5, so the counter has not moved. The None two lines further
    // down raises it to 1.
    EXPECT_EQ(fallbackCalls, 0);
    EXPECT_EQ(Option<int>().Reduce(fallback), 7);
    EXPECT_EQ(fallbackCalls, 1);

    // A captureless lambda converts to bool; it must still be taken as the callable.
    EXPECT_FALSE(Option<bool>().Reduce([] { return false; }));
}

TEST(OptionTest, MapAndMapOptionalSkipTheirCallableOnANone) {
    int calls = 0;
    // One counter serves both halves of the test, so the later checks on it include the calls made
    // here.
    auto twice = [&](int v) {
        ++calls;
        return std::to_string(v * 2);
    };
    Option<std::string> none = Option<int>().Map(twice);
    EXPECT_TRUE(none.IsNone());
    EXPECT_EQ(calls, 0);
    // First real call of the counter: 4 is doubled to 8 and turned into text, which also shows
    // that Map may change the content type.
    EXPECT_EQ(Option<int>(4).Map(twice), std::string("8"));

    // Returns an option itself, so it can refuse a value: 6 gives 3, while 5 is odd and gives a
    // None. MapOptional passes that option on without wrapping it a second time.
    auto evenHalf = [&](int v) -> Option<int> {
        ++calls;
        if (v % 2 != 0) return NoneType::Value;
        return v / 2;
    };
    EXPECT_TRUE(Option<int>().MapOptional(evenHalf).IsNone());
    // Still the single call that Map made for 4; MapOptional on a None added nothing.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Option<int>(6).MapOptional(evenHalf), 3);
    EXPECT_TRUE(Option<int>(5).MapOptional(evenHalf).IsNone());
    // A callable that returns a Some works too: 5 becomes Some(6), which compares equal to the
    // bare 6.
    EXPECT_EQ(Option<int>(5).MapOptional([](int v) { return Some(v + 1); }), 6);
}

TEST(OptionTest, OfTypeNarrowsToSubtypesOnly) {
    // Held as a Piece but really a Nigiri, so the type relation and the actual object can be
    // tested apart.
    std::shared_ptr<Piece> nigiri = std::make_shared<Nigiri>();
    Option<std::shared_ptr<Piece>> piece = nigiri;

    auto asNigiri = piece.OfType<std::shared_ptr<Nigiri>>();
    // The narrowed pointer refers to the same object; nothing is copied.
    EXPECT_EQ(asNigiri, std::static_pointer_cast<Nigiri>(nigiri));

    // Two questions are answered separately. Maki derives from Piece, so the narrowing is possible
    // and the result is a Some; this object is no Maki, so the content is null. Callers must check
    // the pointer as well as IsNone().
    auto asMaki = piece.OfType<std::shared_ptr<Maki>>();
    EXPECT_FALSE(asMaki.IsNone()) << "a subtype that doesn't match gives a Some of an empty reference";
    EXPECT_EQ(asMaki.ToString(), "Some(<null>)");

    EXPECT_TRUE(piece.OfType<int>().IsNone()) << "not a subtype at all";
    // A None stays a None even when the target is a proper subtype.
    EXPECT_TRUE(Option<std::shared_ptr<Piece>>().OfType<std::shared_ptr<Nigiri>>().IsNone());

    // Raw pointers narrow in the same way. The option refers to this local object, which has to
    // outlive it.
    Nigiri raw;
    Option<Piece*> rawPiece = static_cast<Piece*>(&raw);
    EXPECT_EQ(rawPiece.OfType<Nigiri*>(), &raw);
    // Asking for the type already held returns the content unchanged, also for a plain value that
    // has no subtypes.
    EXPECT_EQ(Option<int>(3).OfType<int>(), 3);
}

TEST(OptionTest, SomeConvertsBackToItsContent) {
    Some<int> some(9);
    EXPECT_EQ(some.Content(), 9);
    // Content() and the cast give the same value.
    EXPECT_EQ(static_cast<int>(some), 9);
    // A Some can be passed where a const Option<int>& is expected, and it still reads as having a
    // value.
    const Option<int>& asOption = some;
    EXPECT_FALSE(asOption.IsNone());
}

} // namespace
