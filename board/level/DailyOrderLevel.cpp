// The daily order's recipe, seed and dates.
#include "board/level/DailyOrderLevel.h"

#include <cstdio>

namespace {

// Maps a calendar date to a generated level. The date becomes a seed, DailyOrderCandidate joins
// that seed with the fixed recipe and a candidate index, and GenerateDailyOrder takes the first
// index from 0 up that yields a level. The date helpers follow the Gregorian leap rule, by which
// 2000 is a leap year and 2100 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1..12, because it indexes the table directly.
int DaysIn(int y, int m) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : DAYS[m - 1];
}

}  // namespace

std::optional<CalendarDate> ParseCalendarDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Checking the digits first means std::stoi cannot throw here or accept a sign or a space.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    CalendarDate d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
    // The month is tested before DaysIn uses it as an index. 2023-02-29 fails on the last test,
    // since that February has 28 days.
    if (d.Year < 2000 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > DaysIn(d.Year, d.Month)) return std::nullopt;
    return d;
}

std::string DateText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
    return text;
}

// Adds whole years, then whole months, then the day from zero: 2000-01-01 gives 0, and 2000-03-01
// gives 31 + 29 + 1 - 1 = 60.
int DayNumber(const CalendarDate& date) {
    int days = 0;
    for (int y = 2000; y < date.Year; ++y) days += IsLeap(y) ? 366 : 365;
    for (int m = 1; m < date.Month; ++m) days += DaysIn(date.Year, m);
    return days + date.Day - 1;
}

LevelRecipe DailyOrderRecipe() {
    LevelRecipe r;
    r.MinWidth = 4, r.MaxWidth = 5;
    r.MinHeight = 4, r.MaxHeight = 5;
    r.MinHoles = 2, r.MaxHoles = 5;
    r.Orders = {BlockType::HOSSOMAKI_WITH_SALMON, BlockType::HOSSOMAKI_WITH_AVOCADO, BlockType::HOSSOMAKI_WITH_TUNA,
                BlockType::HOSSOMAKI_WITH_TUNA_AVOCADO, BlockType::NIGIRI_WITH_SALMON_HORIZONTAL,
                BlockType::NIGIRI_WITH_TUNA_VERTICAL};
    r.MinOrders = 1, r.MaxOrders = 2;
    r.ChainDepth = 2;
    r.MinSoups = 0, r.MaxSoups = 1;
    r.MinPar = 7, r.MaxPar = 12;
    r.MaxRandomPerMille = 50;
    r.MaxDeadEndPerMille = 700;
    r.MinFirstMoves = 1, r.MaxFirstMoves = 3;
    r.MaxBoards = 8000;
    r.PlayerRuns = 100;
    return r;
}

uint64_t DailyOrderSeed(const CalendarDate& date) {
    // Packs the date into decimal digits, so 2024-03-05 becomes 20240305. Month and day stay below
    // 100, which gives each valid date its own seed.
    return static_cast<uint64_t>(date.Year) * 10000 + static_cast<uint64_t>(date.Month) * 100 + static_cast<uint64_t>(date.Day);
}

std::optional<GeneratedLevel> DailyOrderCandidate(const CalendarDate& date, uint64_t index, const BlockTemplates& templates,
                                                  std::span<const Merge> table) {
    LevelRecipe recipe = DailyOrderRecipe();
    recipe.Lesson = "Daily order " + DateText(date) + ": a fresh order every day, the same for every player.";
    return GenerateCandidate(recipe, DailyOrderSeed(date), index, templates, table, "Daily_" + DateText(date));
}

std::optional<GeneratedLevel> GenerateDailyOrder(const CalendarDate& date, const BlockTemplates& templates,
                                                 std::span<const Merge> table, uint64_t maxCandidates) {
    // Taking the lowest passing index keeps the result independent of maxCandidates, as long as
    // the limit lies above that index.
    for (uint64_t i = 0; i < maxCandidates; ++i) {
        if (auto level = DailyOrderCandidate(date, i, templates, table)) return level;
    }
    return std::nullopt;
}
