// The daily order's level: drawn on the device from the date by the level generator, so the
// same date gives the same level on every device and build. The recipe below is part of what a
// date means: changing it changes every day's order.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "board/level/LevelGenerator.h"

struct CalendarDate {
    int Year = 2000;
    int Month = 1;  // 1..12
    int Day = 1;    // 1..31
    bool operator==(const CalendarDate&) const = default;
    auto operator<=>(const CalendarDate&) const = default;
};

// "YYYY-MM-DD", or none when the text is not a real date of years 2000..9999.
std::optional<CalendarDate> ParseCalendarDate(const std::string& text);
std::string DateText(const CalendarDate& date);
// Days since 2000-01-01 (the civil calendar), so consecutive dates differ by one.
int DayNumber(const CalendarDate& date);

// Small boards and short searches: a level is drawn and proven well within a frame's budget
// of a phone's worker thread.
LevelRecipe DailyOrderRecipe();
uint64_t DailyOrderSeed(const CalendarDate& date);

// Candidate `index` of the date's level: the level when it passes, so the first passing
// candidate, tried from 0 up, is the date's level. For callers that draw a candidate at a time.
std::optional<GeneratedLevel> DailyOrderCandidate(const CalendarDate& date, uint64_t index, const BlockTemplates& templates,
                                                  std::span<const Merge> table);

// The date's level, named "Daily order YYYY-MM-DD" in its Notes; none only when no candidate of
// the first `maxCandidates` passes (never seen with the shipped templates and merge table).
std::optional<GeneratedLevel> GenerateDailyOrder(const CalendarDate& date, const BlockTemplates& templates,
                                                 std::span<const Merge> table, uint64_t maxCandidates = 2000);
