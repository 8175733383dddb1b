// Lazy data conditions, AwaitDataOrNull, and the task extensions Catch and CatchToNull.
#include "core/LazyData.h"
#include "core/TaskExtensions.h"

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "HeadlessFixture.h"

using NuvraGameKit::Core::LazyData;
using NuvraGameKit::Extensions::TaskExtensions;

namespace {

using Text = std::shared_ptr<std::string>;

// Built without throwing. The tests below look at whether an exception is present, not at its type
// or text.
std::exception_ptr SomeError() { return std::make_exception_ptr(std::runtime_error("load failed")); }

// One row of the condition table. The name becomes part of the test name, so it must be unique and
// hold only letters, digits and underscores.
struct ConditionCase {
    const char* name;
    LazyData<Text> data;
    bool isLoading;
    bool hasException;
    bool isEmpty;
};

class LazyDataConditionTest : public testing::TestWithParam<ConditionCase> {};

TEST_P(LazyDataConditionTest, FactorySetsTheCondition) {
    const auto& c = GetParam();
    EXPECT_EQ(c.data.IsLoading(), c.isLoading);
    EXPECT_EQ(c.data.Exception() != nullptr, c.hasException);
    EXPECT_EQ(c.data.isEmpty(), c.isEmpty);
}

// At most one flag is true in a row, and plain data has all three false. Error(nullptr) and
// Data(nullptr) give the same flags as Empty(): with neither an exception nor a value to show,
// they count as empty rather than failed or loaded.
INSTANTIATE_TEST_SUITE_P(
    LazyData, LazyDataConditionTest,
    testing::Values(ConditionCase{"loading", LazyData<Text>::Loading(), true, false, false},
                    ConditionCase{"error", LazyData<Text>::Error(SomeError()), false, true, false},
                    ConditionCase{"error_without_exception", LazyData<Text>::Error(nullptr), false, false, true},
                    ConditionCase{"data", LazyData<Text>::Data(std::make_shared<std::string>("x")), false, false, false},
                    ConditionCase{"data_empty", LazyData<Text>::Data(nullptr), false, false, true},
                    ConditionCase{"empty", LazyData<Text>::Empty(), false, false, true}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

// An int has no null state of its own, so "no data" comes in as std::nullopt and 0 stays a real
// value.
TEST(LazyDataTest, PlainValueTypesUseAnOptionalForNoData) {
    EXPECT_TRUE(LazyData<int>::Empty().isEmpty());
    EXPECT_FALSE(LazyData<int>::Data(0).isEmpty()) << "zero is data, not the empty value";
    EXPECT_TRUE(LazyData<int>::Data(std::nullopt).isEmpty());
}

class AwaitDataTest : public HeadlessTest {};

TEST_F(AwaitDataTest, FinishedLoadsCompleteAtOnce) {
    auto text = std::make_shared<std::string>("sushi");
    auto data = LazyData<Text>::Data(text).AwaitDataOrNull();
    ASSERT_TRUE(data.IsCompleted());
    // Compares the pointers, so the awaited result must be the very object that was put in, not an
    // equal copy.
    EXPECT_EQ(data.Result(), text);

    // The stored exception is not rethrown to the waiter. A failed load yields the same null as an
    // empty one, so code that must tell them apart has to look at Exception().
    auto failed = LazyData<Text>::Error(SomeError()).AwaitDataOrNull();
    ASSERT_TRUE(failed.IsCompleted());
    EXPECT_EQ(failed.Result(), nullptr);
}

TEST_F(AwaitDataTest, LoadingValueKeepsWaitingAndOutlivesItsSource) {
    // Declared outside the block so that the task is still there once the value it came from is
    // destroyed, before any frame has run.
    Engine::Task<Text> task;
    {
        auto loading = LazyData<Text>::Loading();
        task = loading.AwaitDataOrNull();
    }
    backend.Advance(5);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(runtime.PendingTaskCount(), 1u) << "one frame, polling; reclaimed at shutdown";
}

// The Yield puts the throw behind a suspension: the caller gets a pending task, which fails when a
// later frame resumes it.
Engine::Task<int> FailAfterAFrame() {
    co_await Engine::Yield();
    throw std::runtime_error("task failed");
    co_return 0;
}

// The co_return is never reached, but it makes this function a coroutine. Without it the exception
// would leave the call itself instead of being stored in the returned task.
Engine::Task<int> FailAtOnce() {
    throw std::runtime_error("failed before any wait");
    co_return 0;
}

Engine::Task<int> SucceedAfterAFrame(int value) {
    co_await Engine::Yield();
    co_return value;
}

Engine::Task<> FailVoidAfterAFrame() {
    co_await Engine::Yield();
    throw std::runtime_error("background failed");
}

class TaskExtensionsTest : public HeadlessTest {};

TEST_F(TaskExtensionsTest, CatchToNullTurnsFailureIntoAnEmptyResult) {
    auto failed = TaskExtensions::CatchToNull(FailAfterAFrame());
    auto succeeded = TaskExtensions::CatchToNull(SucceedAfterAFrame(4));
    auto failedAtOnce = TaskExtensions::CatchToNull(FailAtOnce());
    // Checked before any frame is run, so the wrapper must have finished inside the CatchToNull
    // call. The other two wrap tasks that are still waiting on their Yield.
    ASSERT_TRUE(failedAtOnce.IsCompleted()) << "an already failed task completes the wrapper at once";
    backend.Advance(1);
    ASSERT_TRUE(failed.IsCompleted());
    // The wrapper ends as a success whose value is empty, so reading Result() does not throw.
    EXPECT_FALSE(failed.IsFaulted());
    EXPECT_EQ(failed.Result(), std::nullopt);
    ASSERT_TRUE(succeeded.IsCompleted());
    EXPECT_EQ(succeeded.Result(), 4);
    EXPECT_EQ(failedAtOnce.Result(), std::nullopt);
}

TEST_F(TaskExtensionsTest, CatchDropsTheErrorSilently) {
    // Created before the task starts, so that nothing logged along the way can be missed.
    Engine::LogCapture log;
    EXPECT_NO_THROW(TaskExtensions::Catch(FailVoidAfterAFrame()));
    backend.Advance(2);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(runtime.PendingTaskCount(), 0u) << "both the task and the wait on it have finished";
}

TEST_F(TaskExtensionsTest, AnUncaughtFailureIsLoggedWhichCatchPrevents) {
    Engine::LogCapture log;
    (void)FailVoidAfterAFrame();
    backend.Advance(2);
    EXPECT_TRUE(log.ContainsError("background failed")) << "the control case for the test above";
}

} // namespace
