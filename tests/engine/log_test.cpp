// Log lines are always valid UTF-8 and writing one never throws, whatever the text or the sinks.
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/engine/Log.h"

namespace {

// A raw text and the exact line a sink must receive for it.
struct Utf8Case {
    const char* name;
    std::string raw;
    std::string clean;
};
// GoogleTest finds this by argument lookup and prints the case's name, which keeps the invalid
// bytes out of the test output.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class LogUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(LogUtf8, SinksGetTheLineWithBadBytesReplaced) {
    Engine::Log::SetEcho(false);
    Engine::LogCapture log;
    Engine::Log::Error(GetParam().raw);
    // Text with a line break in it, as in SaveStartingWithFF, still counts as one entry.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], GetParam().clean);
}

const std::string BAD = "\xEF\xBF\xBD";  // U+FFFD
// Each rejected byte gets its own mark, not each broken sequence: CutSequence has two stray bytes
// and so two marks, and Surrogate has three. Valid text passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Log, LogUtf8,
    testing::Values(Utf8Case{"Valid", "Order N\xC2\xB0 3 \xF0\x9F\x8D\xA3", "Order N\xC2\xB0 3 \xF0\x9F\x8D\xA3"},
                    Utf8Case{"SaveStartingWithFF", "file.json\n\xFF{\"Level\"", "file.json\n" + BAD + "{\"Level\""},
                    Utf8Case{"CutSequence", "ab\xE2\x82", "ab" + BAD + BAD},
                    Utf8Case{"Overlong", "\xC0\xAF", BAD + BAD},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", BAD + BAD + BAD},
                    Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", BAD + BAD + BAD + BAD}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Log, ASinkThatThrowsTakesNeitherTheCallerNorTheOtherSinksDown) {
    Engine::Log::SetEcho(false);
    int thrower = Engine::Log::AddSink([](Engine::LogLevel, std::string_view) { throw std::runtime_error("full"); });
    Engine::LogCapture log;
    EXPECT_NO_THROW(Engine::Log::Info("still here"));
    // Sinks belong to the log and not to this test, so the thrower must be taken out by its id.
    Engine::Log::RemoveSink(thrower);
    EXPECT_TRUE(log.Contains("still here"));
}

} // namespace
