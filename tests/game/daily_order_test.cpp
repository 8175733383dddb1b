// The daily order drawn without worker threads: a candidate per call on the caller's thread,
// ending on the same level the worker draws.
#include <gtest/gtest.h>

#include "board/level/MergeTableFile.h"
#include "game/DailyOrder.h"
#include "platform/engine/Log.h"
#include "platform/storage/Storage.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(DailyOrderSlices, DrawnACandidatePerCallItIsTheLevelTheWorkerDraws) {
    Engine::Log::SetEcho(false);
    TempFolder temp{"daily"};
    Engine::Storage::SetPersistentDataPath(temp.Path());
    const std::filesystem::path content = SUSHI_CONTENT_DIR;
    const auto templates = LoadBlockTemplates(content / BLOCK_TEMPLATES_FILE);
    const auto merges = LoadMergeTable(content / MERGE_TABLE_FILE);
    ASSERT_TRUE(templates && merges);
    DailyOrder::SetContent(*templates.Value, *merges.Value);
    // 2026-12-25's level is its eighth candidate: seven calls draw a candidate each and fail.
    for (const char* text : {"2026-12-24", "2026-12-25"}) {
        SCOPED_TRACE(text);
        const CalendarDate date = *ParseCalendarDate(text);
        const auto whole = GenerateDailyOrder(date, *templates.Value, *merges.Value);
        ASSERT_TRUE(whole);
        DailyOrder::Open(date);
        DailyOrder::StartDrawing(false);
        uint64_t calls = 1;
        while (!DailyOrder::Drawn()) ++calls;
        EXPECT_EQ(calls, whole->Candidate + 1) << "one candidate per call";
        ASSERT_NE(DailyOrder::Current(), nullptr);
        EXPECT_EQ(DailyOrder::Current()->Par, whole->Value.Par);
        EXPECT_EQ(DailyOrder::Current()->Game.Pieces, whole->Value.Game.Pieces);
        EXPECT_EQ(DailyOrder::Current()->Target.Pieces, whole->Value.Target.Pieces);
    }
    DailyOrder::Leave();
    Engine::Storage::ClearPersistentDataPath();
}

}  // namespace
