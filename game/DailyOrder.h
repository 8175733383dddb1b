// The daily order: a level drawn from the date on the device, played from the level screen
// beside the numbered levels. It is no level scene of the build (the level count and the replay
// pick stay as they are) and the save file never hears of it: the stars of each date and the
// streak of consecutive days won live in the preferences.
//
// Opening it makes the next load of the main scene play the date's level: the level is drawn
// on a worker thread while the loading cover shows, then built as the scene "DailyOrder".
#pragma once

#include <optional>
#include <span>
#include <string>

#include "board/Merge.h"
#include "board/level/DailyOrderLevel.h"
#include "board/level/Level.h"
#include "board/level/TemplateFile.h"

namespace DailyOrder {

inline constexpr const char* SCENE_NAME = "DailyOrder";
// Its place in the build's scene list; no file stands there.
inline constexpr const char* SCENE_PATH = "scenes/DailyOrder.scene";
// The level screen's entry.
inline constexpr const char* BUTTON = "daily";
// Preferences: the best stars of a date ("DAILY_STARS_2026-12-25"), the streak of consecutive
// dates won, and the day number (days since 2000-01-01) of the latest date won.
inline constexpr const char* STARS_PREFIX = "DAILY_STARS_";
inline constexpr const char* STREAK = "DAILY_STREAK";
inline constexpr const char* LAST_WON_DAY = "DAILY_LAST_WON_DAY";

// The templates and merge table the level is drawn with, set once at start.
void SetContent(const BlockTemplates& templates, std::span<const Merge> table);
// The date the device calls today (local time), unless one is set (a playtest's --daily).
CalendarDate Today();
void SetToday(std::optional<CalendarDate> date);

// Makes the next level load play `date`'s order; Leave goes back to the numbered levels.
void Open(const CalendarDate& date);
void Leave();
bool Active();
CalendarDate Date();

// Starts drawing the open date's level, unless it is drawn or under way: on a worker thread, or
// without worker threads (a browser build) one candidate at a time in each call to Drawn.
void StartDrawing(bool workerThreads = true);
// True once the level is drawn (or failed); called on the main thread once a frame, it takes
// the result (and, without a worker, draws the next candidate).
bool Drawn();
// The drawn level, none when drawing failed or has not finished.
const Level* Current();
// When set, StartDrawing waits for its worker, so a scripted playtest gives the same trace on
// every machine.
void SetWaitForDrawing(bool wait);

// Keeps `stars` for the open date when they beat its best, and counts the date into the streak
// (a date won the day after the latest date won adds one, a gap starts over at one). Returns
// the best stars now kept for the date.
int RecordWin(int stars);
int BestStars(const CalendarDate& date);
int Streak();

}  // namespace DailyOrder
