// The line a level teaches at its start. A level that brings something no earlier level had
// (its first holes, its first chain of merges, a kind of piece seen for the first time: a
// two-cell nigiri, an upright one, a soup, a new topping) shows its `Tip`, or its `Notes` when
// it has no tip. A level with a `Tip` shows it in any case: the designer asked for it.
#pragma once

#include <set>
#include <span>
#include <string>
#include <vector>

#include "board/Merge.h"
#include "board/level/Level.h"

struct LevelFeatures {
    bool Holes = false;
    bool Chain = false;                // the order needs a merge of something a merge made
    std::set<BlockType> Kinds;         // the kinds of the game board's pieces
};

LevelFeatures FeaturesOf(const Level& level, std::span<const Merge> merges);

// What `level` has that `before` (everything of the levels before it) lacks, in words, or
// empty when it brings nothing new.
std::string WhatIsNew(const LevelFeatures& level, const LevelFeatures& before);

// Sets levels' Lessons one level at a time, the levels taken in play order.
class LessonsInOrder {
public:
    explicit LessonsInOrder(std::span<const Merge> merges) : _merges(merges.begin(), merges.end()) {}
    // Sets the lesson of the level after those given before.
    void Next(Level& level);

private:
    std::vector<Merge> _merges;
    LevelFeatures _seen;  // everything of the levels given so far
};

// Sets each level's Lesson, the levels taken in play order.
void AssignLessons(std::span<Level* const> inOrder, std::span<const Merge> merges);
