// Boolean and reference conditionals, and the vector and colour copies.
#include "core/ValueExtensions.h"
#include "core/VectorExt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace NuvraGameKit::Extensions;

namespace {

// Each run appends one letter per callable invoked, so expected fixes both which one ran and how
// often: "tt" would fail as surely as "f". run is a plain function pointer, so the outer lambdas
// may capture nothing; only the inner ones capture, by reference to c.
struct ConditionalCase {
    const char* name;
    void (*run)(std::string& calls);
    const char* expected;
};

class ConditionalTest : public testing::TestWithParam<ConditionalCase> {};

TEST_P(ConditionalTest, CallsExactlyTheRightCallable) {
    std::string calls;
    GetParam().run(calls);
    EXPECT_EQ(calls, GetParam().expected);
}

// Only the pointer being set matters; the 1 is not looked at.
std::shared_ptr<int> present() { return std::make_shared<int>(1); }

// "t" marks the first callable, not a true condition: IfNotOrElse(false) and Null on an empty
// pointer both give "t", while NullOrElse on a set pointer gives "f". The trailing lambda turns
// name into the test's name, so names must be unique within the list.
INSTANTIATE_TEST_SUITE_P(
    Extensions, ConditionalTest,
    testing::Values(
        ConditionalCase{"If_true", [](std::string& c) { If(true, [&] { c += "t"; }); }, "t"},
        ConditionalCase{"If_false", [](std::string& c) { If(false, [&] { c += "t"; }); }, ""},
        ConditionalCase{"IfNot_false", [](std::string& c) { IfNot(false, [&] { c += "t"; }); }, "t"},
        ConditionalCase{"IfNot_true", [](std::string& c) { IfNot(true, [&] { c += "t"; }); }, ""},
        ConditionalCase{"IfOrElse_true", [](std::string& c) { IfOrElse(true, [&] { c += "t"; }, [&] { c += "f"; }); }, "t"},
        ConditionalCase{"IfOrElse_false", [](std::string& c) { IfOrElse(false, [&] { c += "t"; }, [&] { c += "f"; }); }, "f"},
        ConditionalCase{"IfNotOrElse_false", [](std::string& c) { IfNotOrElse(false, [&] { c += "t"; }, [&] { c += "f"; }); }, "t"},
        ConditionalCase{"IfNotOrElse_true", [](std::string& c) { IfNotOrElse(true, [&] { c += "t"; }, [&] { c += "f"; }); }, "f"},
        ConditionalCase{"NotNull_present", [](std::string& c) { NotNull(present(), [&] { c += "t"; }); }, "t"},
        ConditionalCase{"NotNull_absent", [](std::string& c) { NotNull(std::shared_ptr<int>(), [&] { c += "t"; }); }, ""},
        ConditionalCase{"NotNullOrElse_absent",
                        [](std::string& c) { NotNullOrElse(static_cast<int*>(nullptr), [&] { c += "t"; }, [&] { c += "f"; }); }, "f"},
        ConditionalCase{"Null_absent", [](std::string& c) { Null(std::shared_ptr<int>(), [&] { c += "t"; }); }, "t"},
        ConditionalCase{"Null_present", [](std::string& c) { Null(present(), [&] { c += "t"; }); }, ""},
        ConditionalCase{"NullOrElse_present", [](std::string& c) { NullOrElse(present(), [&] { c += "t"; }, [&] { c += "f"; }); }, "f"}),
    [](const testing::TestParamInfo<ConditionalCase>& info) { return std::string(info.param.name); });

// Plain values have no "null" and are refused at compile time.
template <class V>
concept HasNull = requires(V value) { NotNull(value, [] {}); };
// The concept only asks whether the call is well formed. NotNull therefore has to refuse int in
// its signature; an error inside its body would stop this file from compiling instead of making
// HasNull<int> false.
static_assert(!HasNull<int> && HasNull<int*> && HasNull<std::shared_ptr<int>>);

// The source vectors are const, so each result is a separate value. The callable form receives the
// old component: z is 3 and becomes 30.
TEST(VectorExtTest, ReplacesShiftsOrMapsOneComponent) {
    const Engine::Vector3 v{1, 2, 3};
    EXPECT_EQ(VectorExt::AddY(v, 0.5f), (Engine::Vector3{1, 2.5f, 3}));
    EXPECT_EQ(VectorExt::Y(v), (Engine::Vector3{1, 0, 3})) << "a left-out value is 0";
    EXPECT_EQ(VectorExt::X(v, 7), (Engine::Vector3{7, 2, 3}));
    EXPECT_EQ(VectorExt::Z(v, [](float z) { return z * 10; }), (Engine::Vector3{1, 2, 30}));
    EXPECT_EQ(VectorExt::AddZ(v, -1), (Engine::Vector3{1, 2, 2}));
    // A left-out amount adds 0, whereas a left-out replacement above sets the component to 0.
    EXPECT_EQ(VectorExt::AddX(v), v);

    const Engine::Vector2 w{1, 2};
    EXPECT_EQ(VectorExt::X(w), (Engine::Vector2{0, 2}));
    EXPECT_EQ(VectorExt::AddY(w, 1), (Engine::Vector2{1, 3}));
}

// Exact float comparison works because the other channels are copied over without arithmetic.
// Leaving the value out sets alpha to 0, as with the vectors.
TEST(ColorExtTest, ReplacesOneChannel) {
    const Engine::Color c{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(ColorExt::A(c), (Engine::Color{0.1f, 0.2f, 0.3f, 0}));
    EXPECT_EQ(ColorExt::R(c, 1), (Engine::Color{1, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(ColorExt::G(c, 1), (Engine::Color{0.1f, 1, 0.3f, 0.4f}));
    EXPECT_EQ(ColorExt::B(c, 1), (Engine::Color{0.1f, 0.2f, 1, 0.4f}));
}

} // namespace
