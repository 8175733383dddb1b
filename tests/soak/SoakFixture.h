// The soak run: the real game played headless over many levels (stored solutions, random
// swipes, give-ups, undo and restarts), checking the game board's invariants after every settled
// move. SUSHI_SOAK_LEVELS sets the length (CI runs a short one).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "board/level/LevelFile.h"
#include "board/level/TemplateFile.h"
#include "game/Dependencies.h"
#include "game/LevelManager.h"
#include "tests/game/GameFixture.h"
#include "tests/soak/HeapBytes.h"

inline int LevelsToPlay() {
    const char* asked = std::getenv("SUSHI_SOAK_LEVELS");
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 60;
}

// Levels past this many have all been visited once (the build has 99), so first-use caches and
// the per-level keys, one per level of the build, are full.
constexpr int WARM_UP_LEVELS = 104;
// Growth allowed per level once warm, on average: far below what any kept history costs.
constexpr double MAX_BYTES_PER_LEVEL = 400;

inline bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

class SoakTest : public GameTest {
protected:
    // Every block cell lies on a tile of the board, no two on one tile, each link is mutual,
    // and the board keeps the tiles it started the level with.
    void CheckBoard(const std::string& when) {
        GridManager* grid = Grid();
        ASSERT_NE(grid, nullptr) << when;
        Board* board = grid->GameBoard();
        ASSERT_NE(board, nullptr) << when;
        const std::vector<Tile*>& tiles = board->TilesList();
        ASSERT_EQ(tiles.size(), _tileCount) << when << ": the tile count changed";
        ASSERT_EQ(board->Tiles()->GetComponentsInChildren<Tile>().size(), _tileCount) << when;
        std::set<const Tile*> boardTiles(tiles.begin(), tiles.end());
        std::set<const Tile*> taken;
        size_t cells = 0;
        // The board's block list is the level's start; the blocks in play are those under it.
        for (Block* block : board->Blocks()->GetComponentsInChildren<Block>()) {
            for (BlockChild* child : block->BlocksChildren()) {
                ++cells;
                Tile* tile = child->Tile();
                ASSERT_NE(tile, nullptr) << when << ": a cell of " << BLOCK_TYPE_NAMES[size_t(block->Type())]
                                         << " is on no tile";
                ASSERT_EQ(boardTiles.count(tile), 1u) << when << ": a cell is on a tile of another board";
                ASSERT_TRUE(taken.insert(tile).second) << when << ": two cells on one tile";
                ASSERT_EQ(tile->BlockChild(), child) << when << ": the tile does not link back to its cell";
                ASSERT_EQ(child->Block(), block) << when;
                Engine::Vector3 a = child->transform().Position(), b = tile->transform().Position();
                ASSERT_TRUE(Near(a.x, b.x) && Near(a.z, b.z)) << when << ": a cell is not over its tile";
            }
        }
        for (const Tile* tile : tiles) {
            if (tile->BlockChild() != nullptr) {
                ASSERT_EQ(taken.count(tile), 1u) << when << ": a tile links a stray cell";
            }
        }
        ASSERT_EQ(board->BlocksChildrenList().size(), cells) << when << ": the cell list disagrees with the blocks";
    }

    // Runs until the move in progress has ended: input again, a win or a loss. A swipe that
    // moves nothing never leaves WAITING_INPUT; one that moves may take a few frames to start.
    void Settle() {
        bool moved = false;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            moved = moved || driver.InState(GameState::MOVING);
            bool atRest = driver.InState(GameState::WAITING_INPUT) || driver.InState(GameState::LEVEL_COMPLETED) ||
                          driver.InState(GameState::LEVEL_FAILED);
            if (atRest && (moved || frame >= 10)) return;
            driver.Frame();
        }
        FAIL() << "a move never ended";
    }

    // The level now in play, ready for input, with its tile count taken.
    void StartLevel() {
        UntilPlay();
        _tileCount = Grid()->GameBoard()->TilesList().size();
        CheckBoard("level start");
    }

    int LevelIndex() { return Game().CurrentLevelIndex().Value(); }

    // The level file behind a level index, the replay pick included.
    const Level* StoredLevel(int index) {
        std::string name = Dependencies::LevelManager().GetLevelName(index) + ".scene";
        auto found = _levels.find(name);
        if (found == _levels.end()) {
            auto loaded = LoadLevelFile(ShippedContentDir() / "scenes" / name, _templates);
            found = _levels.emplace(name, loaded.Value).first;
        }
        return found->second ? &*found->second : nullptr;
    }

    // One swipe at a random cell of a random block; false once the level has ended.
    bool RandomSwipe(std::mt19937& rng, int move) {
        const auto blocks = Grid()->GameBoard()->Blocks()->GetComponentsInChildren<Block>();
        if (blocks.empty()) return false;
        Block* block = blocks[std::uniform_int_distribution<size_t>(0, blocks.size() - 1)(rng)];
        const auto& children = block->BlocksChildren();
        Engine::Vector3 at = children[std::uniform_int_distribution<size_t>(0, children.size() - 1)(rng)]->transform().Position();
        auto direction = static_cast<SwipeDirection>(std::uniform_int_distribution<int>(0, 3)(rng));
        driver.Swipe(at.x, at.z, direction);
        Settle();
        CheckBoard("random move " + std::to_string(move));
        ++moves;
        return driver.InState(GameState::WAITING_INPUT);
    }

    // Gives up and restarts the same level.
    void GiveUpAndRestart() {
        if (driver.InState(GameState::WAITING_INPUT)) driver.Tap("giveup");
        driver.Until(GameState::LEVEL_FAILED, "until LEVEL_FAILED");
        driver.AdvanceSeconds(0.5);
        driver.Tap("restart");
        StartLevel();
    }

    // Plays the stored solution from the level's start; true when it won.
    bool PlaySolution(const Level& level) {
        for (size_t i = 0; i < level.Solution.size(); ++i) {
            if (!driver.InState(GameState::WAITING_INPUT)) break;
            driver.Swipe(level.Solution[i].X, level.Solution[i].Z, level.Solution[i].Direction);
            Settle();
            CheckBoard("solution move " + std::to_string(i + 1));
            ++moves;
        }
        return driver.InState(GameState::LEVEL_COMPLETED);
    }

    void Next() {
        driver.AdvanceSeconds(1.0);
        driver.Tap("next");
        StartLevel();
    }

    // Takes back every board-changing swipe, one at a time, or all at once with Restart.
    void TakeBack(bool allAtOnce) {
        GridManager* grid = Grid();
        if (!grid->CanUndo()) return;
        if (allAtOnce) {
            driver.Tap("restart_level");
            driver.Frame();
            CheckBoard("restart in place");
            ASSERT_FALSE(Grid()->CanUndo()) << "restart did not bring back the level's start";
            return;
        }
        for (int undo = 1; Grid()->CanUndo() && !HasFatalFailure(); ++undo) {
            ASSERT_LT(undo, 100) << "undo never reaches the level's start";
            driver.Tap("undo");
            driver.Frame();
            CheckBoard("undo " + std::to_string(undo));
        }
    }

    // Plays `levels` levels from a fresh install. Most get some random swipes first, then a
    // give-up and a restart, undo back to the start or a restart in place; some a plain give-up;
    // every level is then won with its stored solution. With `heap`, the heap in use is taken
    // at the start of each level once the first-use caches are full.
    void Play(int levels, std::vector<double>* heap) {
        std::mt19937 rng(20261223);
        Boot();
        StartLevel();
        for (int played = 0; played < levels && !HasFatalFailure(); ++played) {
            if (heap != nullptr && played >= WARM_UP_LEVELS) heap->push_back(static_cast<double>(HeapBytes()));
            int index = LevelIndex();
            const Level* level = StoredLevel(index);
            ASSERT_NE(level, nullptr) << "level " << index + 1 << " has no stored solution";
            int plan = std::uniform_int_distribution<int>(0, 9)(rng);
            if (plan < 6) {
                int count = std::uniform_int_distribution<int>(1, 8)(rng);
                for (int m = 0; m < count && !HasFatalFailure() && RandomSwipe(rng, m + 1);) ++m;
                if (HasFatalFailure()) return;
                if (driver.InState(GameState::LEVEL_COMPLETED)) {
                    Next();
                    continue;
                }
                if (driver.InState(GameState::LEVEL_FAILED) || plan < 2) {
                    GiveUpAndRestart();
                } else {
                    TakeBack(plan < 4);
                }
            } else if (plan < 7) {
                GiveUpAndRestart();
            }
            if (HasFatalFailure()) return;
            ASSERT_TRUE(PlaySolution(*level)) << "the stored solution did not win level " << index + 1;
            Next();
        }
        RecordProperty("moves", moves);
        std::printf("soak: %d levels, %d moves\n", levels, moves);
    }

    BlockTemplates _templates = *LoadBlockTemplates(ShippedContentDir() / BLOCK_TEMPLATES_FILE).Value;
    std::map<std::string, std::optional<Level>> _levels;
    size_t _tileCount = 0;
    int moves = 0;
};
