// The chopsticks on the table keep off the boards and the order's caption on every screen: drawn
// smaller to fit the strip of table they lie in, or left out where it is too narrow.
#include <cmath>

#include "GameFixture.h"
#include "game/GameEnvironment.h"
#include "presentation/dressing/BoardDressing.h"

namespace {

struct TableCase {
    const char* name;
    int width, height;
    int level;               // zero-based
    bool chopsticksShown;    // the strip between the boards has room for them
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class TableDressing : public GameTest, public ::testing::WithParamInterface<TableCase> {};

// The world z range a sprite covers, turned about y by its rotation.
std::pair<float, float> ZRange(const Engine::SpriteRenderer& s) {
    Engine::Vector3 p = s.transform().Position(), k = s.transform().LossyScale();
    float turn = s.transform().LocalEulerAngles().y * Engine::DEG_TO_RAD;
    float half = 0.5f * (std::fabs(s.size.y * k.z * std::cos(turn)) + std::fabs(s.size.x * k.x * std::sin(turn)));
    return {p.z - half, p.z + half};
}

TEST_P(TableDressing, TheChopsticksLieOffTheBoardsAndTheCaption) {
    backend.SetScreen(GetParam().width, GetParam().height);
    WriteText(SaveFile(), "{\"Level\":" + std::to_string(GetParam().level) + ",\"Coins\":0}");
    Boot();
    UntilPlay();
    Engine::SpriteRenderer* sticks = nullptr;
    std::vector<Engine::SpriteRenderer*> boards;
    for (Engine::SpriteRenderer* s : runtime.FindObjectsOfType<Engine::SpriteRenderer>()) {
        if (s->sprite == CHOPSTICKS_SPRITE) sticks = s;
        if (s->sprite == BOARD_UNDERLAY_SPRITE || s->sprite == PHOTO_FRAME_SPRITE || s->sprite == PHOTO_CAPTION_SPRITE)
            boards.push_back(s);
    }
    ASSERT_NE(sticks, nullptr);
    ASSERT_GE(boards.size(), 3u) << "both boards and the caption";
    bool shown = sticks->size.x > 0 && sticks->size.y > 0;
    EXPECT_EQ(shown, GetParam().chopsticksShown);
    if (!shown) return;
    auto [low, high] = ZRange(*sticks);
    for (Engine::SpriteRenderer* b : boards) {
        auto [bl, bh] = ZRange(*b);
        EXPECT_TRUE(high <= bl || low >= bh) << b->sprite << " covers z " << bl << ".." << bh << ", the sticks " << low
                                             << ".." << high;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TableDressing,
    ::testing::Values(TableCase{"Phone1080x2400FourByFour", 1080, 2400, 2, true},
                      TableCase{"Phone1080x2400SixBySix", 1080, 2400, 19, false},
                      TableCase{"Phone720x1280SixBySix", 720, 1280, 19, false},
                      TableCase{"Tablet1536x2048FourByFour", 1536, 2048, 2, false},
                      TableCase{"Tablet1536x2048SixBySix", 1536, 2048, 19, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
