// Features by level and what each level adds to those of the levels before it.
#include "board/level/LevelLessons.h"

#include <algorithm>

LevelFeatures FeaturesOf(const Level& level, std::span<const Merge> merges) {
    LevelFeatures f;
    f.Holes = level.Game.Tiles.size() < static_cast<size_t>(level.Width) * static_cast<size_t>(level.Height);
    for (const LevelPiece& p : level.Game.Pieces) f.Kinds.insert(p.Kind);
    // A kind the order wants that the board lacks, made from a kind the board lacks too: the
    // player must merge the result of a merge.
    for (const LevelPiece& wanted : level.Target.Pieces) {
        if (f.Kinds.count(wanted.Kind)) continue;
        for (const Merge& m : merges) {
            if (m.Result != wanted.Kind) continue;
            bool madeFirst = std::any_of(m.Blocks.begin(), m.Blocks.end(), [&](BlockType b) { return !f.Kinds.count(b); });
            if (madeFirst) f.Chain = true;
            break;  // the first matching rule is the one the game uses
        }
    }
    return f;
}

std::string WhatIsNew(const LevelFeatures& level, const LevelFeatures& before) {
    std::string what;
    auto add = [&what](const std::string& s) { what += (what.empty() ? "" : ", ") + s; };
    if (level.Holes && !before.Holes) add("holes");
    if (level.Chain && !before.Chain) add("a chain of merges");
    for (BlockType k : level.Kinds) {
        if (!before.Kinds.count(k)) add(std::string(BlockTypeName(k).value_or("a new kind")));
    }
    return what;
}

void LessonsInOrder::Next(Level& level) {
    LevelFeatures f = FeaturesOf(level, _merges);
    bool brings = !WhatIsNew(f, _seen).empty();
    level.Lesson = !level.Tip.empty() ? level.Tip : brings ? level.Notes : std::string();
    _seen.Holes = _seen.Holes || f.Holes;
    _seen.Chain = _seen.Chain || f.Chain;
    _seen.Kinds.insert(f.Kinds.begin(), f.Kinds.end());
}

void AssignLessons(std::span<Level* const> inOrder, std::span<const Merge> merges) {
    LessonsInOrder lessons(merges);
    for (Level* level : inOrder) lessons.Next(*level);
}
