// The daily order's state: the open date, the worker drawing its level, stars and streak.
#include "game/DailyOrder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/prefs/PrefsStore.h"

namespace DailyOrder {

namespace {

// One drawing of one date's level; the worker writes Result before it sets Done.
struct DrawingJob {
    CalendarDate Date;
    std::optional<GeneratedLevel> Result;
    std::atomic<bool> Done{false};
    double Milliseconds = 0;
    // Drawn on the frame loop, a candidate per slice: the next candidate's number.
    bool InSlices = false;
    uint64_t NextCandidate = 0;
};

// Bounds the drawing in slices: once candidates 0 to 1999 have all failed, Drawn marks the job
// done without a Result.
constexpr uint64_t MAX_CANDIDATES = 2000;

// The worker never reads this state: it works on its own copies of the templates and table and
// shares only the job, so no lock is needed here.
struct State {
    BlockTemplates Templates;
    std::vector<Merge> Table;
    bool HasContent = false;
    std::optional<CalendarDate> Today;
    std::optional<CalendarDate> Open;
    std::shared_ptr<DrawingJob> Job;
    std::thread Worker;
    bool Taken = false;  // the drawing's result was seen by the main thread
    bool Wait = false;

    // Destroying a std::thread that is still joinable ends the program, so leaving the game waits
    // here for a drawing under way.
    ~State() {
        if (Worker.joinable()) Worker.join();
    }
};

State& S() {
    static State state;
    return state;
}

Engine::Prefs::Store& Prefs() { return Engine::Prefs::Store::Shared(); }

void JoinWorker() {
    if (S().Worker.joinable()) S().Worker.join();
}

}  // namespace

// Waits for a drawing under way and then drops it, since it was made from the old content. Level
// pointers from Current dangle after this call, and a date must be opened again.
void SetContent(const BlockTemplates& templates, std::span<const Merge> table) {
    JoinWorker();
    S().Templates = templates;
    S().Table.assign(table.begin(), table.end());
    S().HasContent = true;
    S().Job.reset();
    S().Open.reset();
}

// A date given to SetToday wins over the clock. The clock's local date needs shifting, as tm_year
// counts from 1900 and tm_mon from 0: 130 and 0 become 2030 and 1.
CalendarDate Today() {
    if (S().Today) return *S().Today;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetToday(std::optional<CalendarDate> date) { S().Today = date; }

void Open(const CalendarDate& date) { S().Open = date; }
void Leave() { S().Open.reset(); }
bool Active() { return S().Open.has_value(); }
CalendarDate Date() { return S().Open.value_or(Today()); }

void SetWaitForDrawing(bool wait) { S().Wait = wait; }

// Needs an open date, or does nothing. Leaving a date and opening it again keeps its job, even one
// that found no level. Another date first waits for the old worker, because assigning to a
// joinable std::thread would end the program.
void StartDrawing(bool workerThreads) {
    State& s = S();
    if (!s.Open) return;
    if (s.Job && s.Job->Date == *s.Open) return;  // drawn or under way
    JoinWorker();
    auto drawing = std::make_shared<DrawingJob>();
    drawing->Date = *s.Open;
    s.Job = drawing;
    s.Taken = false;
    // Done without a Result makes Drawn report the failure and return true, so a caller polling it
    // does not wait forever.
    if (!s.HasContent) {
        drawing->Done = true;
        return;
    }
    if (!workerThreads) {
        drawing->InSlices = true;
        return;
    }
    s.Worker = std::thread([drawing, templates = s.Templates, table = s.Table] {
        const auto begin = std::chrono::steady_clock::now();
        drawing->Result = GenerateDailyOrder(drawing->Date, templates, table);
        drawing->Milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        // The release store pairs with the acquire load in Drawn, so whoever sees Done also sees
        // the finished Result.
        drawing->Done.store(true, std::memory_order_release);
    });
    if (s.Wait) JoinWorker();
}

// Meant to be polled: in slices each call tries at most one candidate, and with a worker it
// returns false until Done is set.
bool Drawn() {
    State& s = S();
    if (!s.Job) return false;
    if (s.Job->InSlices && !s.Job->Done) {
        DrawingJob& d = *s.Job;
        d.Result = DailyOrderCandidate(d.Date, d.NextCandidate++, s.Templates, s.Table);
        if (d.Result || d.NextCandidate >= MAX_CANDIDATES) d.Done = true;
    }
    if (!s.Job->Done.load(std::memory_order_acquire)) return false;
    // Runs once per job, so the outcome is logged a single time. The join is short, as setting
    // Done is the worker's last step.
    if (!s.Taken) {
        JoinWorker();
        s.Taken = true;
        const DrawingJob& d = *s.Job;
        if (d.Result) {
            Engine::Log::Info("Daily order " + DateText(d.Date) + ": par " + std::to_string(d.Result->Measures.Par) + ", " +
                              std::to_string(d.Result->Value.Width) + "x" + std::to_string(d.Result->Value.Height) + ", " +
                              std::to_string(d.Result->Value.Game.Pieces.size()) + " pieces, best stars " +
                              std::to_string(BestStars(d.Date)) + ", streak " + std::to_string(Streak()));
        } else {
            Engine::Log::Error("Daily order " + DateText(d.Date) + ": no level could be drawn");
        }
    }
    return true;
}

// Null until Drawn has returned true, and after a failed drawing. The level belongs to the job, so
// the pointer lasts until StartDrawing takes another date or SetContent is called.
const Level* Current() {
    State& s = S();
    if (!s.Job || !s.Taken || !s.Job->Result) return nullptr;
    return &s.Job->Result->Value;
}

int BestStars(const CalendarDate& date) { return std::clamp(Prefs().GetInt(STARS_PREFIX + DateText(date)), 0, 3); }

int Streak() { return std::max(0, Prefs().GetInt(STREAK)); }

// The win counts for the open date, or for today when none is open. A lower score leaves the
// stored best alone.
int RecordWin(int stars) {
    const CalendarDate date = Date();
    int best = BestStars(date);
    if (stars > best) {
        best = std::clamp(stars, 0, 3);
        Prefs().SetInt(STARS_PREFIX + DateText(date), best);
    }
    const int day = DayNumber(date);
    const bool any = Prefs().HasKey(LAST_WON_DAY);
    const int last = Prefs().GetInt(LAST_WON_DAY);
    // With last day 100 and streak 4, a win on day 101 gives 5 and one on day 103 starts again at
    // 1. Day 100 again, or an earlier day, changes neither value.
    if (!any || day > last) {
        Prefs().SetInt(STREAK, any && day == last + 1 ? Streak() + 1 : 1);
        Prefs().SetInt(LAST_WON_DAY, day);
    }
    Prefs().Save();
    Engine::Log::Info("Daily order " + DateText(date) + " won: " + std::to_string(stars) + " stars, best " + std::to_string(best) +
                      ", streak " + std::to_string(Streak()));
    return best;
}

}  // namespace DailyOrder
