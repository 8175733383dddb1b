// Thousands of moves over many levels keep every board whole.
#include "tests/soak/SoakFixture.h"

namespace {

TEST_F(SoakTest, ThousandsOfMovesKeepTheBoardWhole) {
    Play(LevelsToPlay(), nullptr);
}

} // namespace
