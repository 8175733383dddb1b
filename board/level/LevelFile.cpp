// Loading and checking a level file: the drawn boards, their pieces against the templates,
// the tutorial, colours, dressing and the stored solution.
#include "board/level/LevelFile.h"

#include <map>
#include <sstream>

#include "board/level/JsonFile.h"

namespace {

// `row` and `column` are zero-based, counted from the top left as drawn, and come out one-based:
// row 0, column 2 of the game board reads "game board row 1, column 3".
std::string CellPlace(const std::string& board, int row, int column) {
    return board + " row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

// Lists the offsets relative to the anchor, in template order, so a mismatch error can show what
// the drawing should have looked like.
std::string ShapeText(const BlockShape& shape) {
    std::string s;
    for (const CellOffset& o : shape.Cells) s += (s.empty() ? "" : " ") + ("(" + std::to_string(o.dx) + ", " + std::to_string(o.dz) + ")");
    return s;
}

// The name is dereferenced unchecked, so `kind` must have one. The caller in ReadBoard passes a
// kind from the legend, which ReadKind parsed from a name.
std::string KindText(BlockType kind) { return std::string(*BlockTypeName(kind)); }

// Shared by the legend and the explicit pieces; `place` is the caller's description of where the
// value stands and becomes the error's place.
BlockType ReadKind(const nlohmann::json& v, const std::string& place) {
    std::string name = ReadString(v, place);
    auto kind = ParseBlockType(name);
    if (!kind) throw DataError{place, "unknown kind " + Engine::Storage::Quoted(name)};
    return *kind;
}

// Two characters may map to the same kind, which lets a drawing keep neighbouring blocks of one
// kind apart.
std::map<char, BlockType> ReadLegend(const nlohmann::json& doc) {
    const nlohmann::json& legend = Member(doc, "Legend", "the level");
    ExpectObject(legend, "Legend");
    std::map<char, BlockType> out;
    for (auto it = legend.begin(); it != legend.end(); ++it) {
        const std::string place = "Legend " + Engine::Storage::Quoted(it.key());
        // size() counts bytes, so a single character outside ASCII, which takes several bytes in
        // UTF-8, is refused here too. Board rows are likewise indexed byte by byte.
        if (it.key().size() != 1) throw DataError{place, "a legend key is one character"};
        char c = it.key()[0];
        // What passes is printable ASCII, 33 to 126, minus the two reserved marks. The cast keeps
        // bytes above 127 from comparing as negative numbers where char is signed.
        if (c == LEVEL_FREE_TILE || c == LEVEL_HOLE || c == ' ' || static_cast<unsigned char>(c) < 33 ||
            static_cast<unsigned char>(c) > 126) {
            throw DataError{place, "'.' (free tile), '#' (hole), spaces and control characters cannot name a kind"};
        }
        out[c] = ReadKind(*it, place);
    }
    return out;
}

// The drawn rows addressed in board cells, with x from the left and z from the bottom.
struct Drawing {
    int width;
    int height;
    std::vector<std::string> rows;  // top row first
    // Flips z, as the rows are stored top first: with height 3, z = 2 reads rows[0] and z = 0
    // reads rows[2]. Nothing is bounds-checked, so callers must test x and z beforehand.
    char At(int x, int z) const { return rows[static_cast<size_t>(height - 1 - z)][static_cast<size_t>(x)]; }
};

// Works in three passes: check the drawing's size and characters, collect the tiles and claim the
// drawn blocks, then add the explicit pieces. Drawn and explicit pieces share one `taken` map, so
// they cannot overlap. `key` and `piecesKey` are the JSON members, while `name` is the wording
// used in errors.
LevelBoard ReadBoard(const nlohmann::json& doc, const char* key, const char* piecesKey, const std::string& name,
                     int width, int height, const std::map<char, BlockType>& legend, const BlockTemplates& templates) {
    const nlohmann::json& rows = Member(doc, key, "the level");
    ExpectArray(rows, name);
    // The row count here and the row widths below must be right before Drawing::At is used,
    // because it indexes without checks.
    if (static_cast<int>(rows.size()) != height) {
        throw DataError{name, std::to_string(rows.size()) + " rows, the height is " + std::to_string(height)};
    }
    Drawing d{width, height, {}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string place = name + " row " + std::to_string(r + 1);
        std::string row = ReadString(rows[r], place);
        if (static_cast<int>(row.size()) != width) {
            throw DataError{place, std::to_string(row.size()) + " characters, the width is " + std::to_string(width)};
        }
        for (std::size_t c = 0; c < row.size(); ++c) {
            char ch = row[c];
            // Refusing unknown characters now guarantees that legend.at() finds an entry when the
            // blocks are claimed.
            if (ch != LEVEL_FREE_TILE && ch != LEVEL_HOLE && !legend.count(ch)) {
                throw DataError{CellPlace(name, static_cast<int>(r), static_cast<int>(c)),
                                "unknown character " + Engine::Storage::Quoted(std::string(1, ch), '\'')};
            }
        }
        d.rows.push_back(row);
    }

    LevelBoard board;
    // Squares under blocks count as tiles too; just the holes are left out. Tiles are listed from
    // the bottom row up, left to right.
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x)
            if (d.At(x, z) != LEVEL_HOLE) board.Tiles.push_back({x, z});

    // Which squares hold a block cell already.
    std::vector<bool> taken(static_cast<size_t>(width * height), false);
    // Row-major index from the bottom left: with width 4, cell (3, 2) is 2 * 4 + 3 = 11.
    auto square = [&](int x, int z) { return static_cast<size_t>(z * width + x); };
    // Goes through rows from the top, so z falls as r grows. This order decides which cell of a
    // block is met first, and the anchor computation below depends on it.
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const int x = c, z = height - 1 - r;
            const char ch = d.At(x, z);
            // A taken square belongs to a piece started earlier in the reading order, so it must
            // not start another.
            if (ch == LEVEL_FREE_TILE || ch == LEVEL_HOLE || taken[square(x, z)]) continue;
            const BlockType kind = legend.at(ch);
            const BlockShape& shape = templates.Shape(kind);
            // The template cell met first when reading: highest z, then lowest x.
            CellOffset first = shape.Cells[0];
            for (const CellOffset& o : shape.Cells) {
                if (o.dz > first.dz || (o.dz == first.dz && o.dx < first.dx)) first = o;
            }
            // Steps back from the cell just met to the anchor. For a shape with cells (0, 0) and
            // (0, 1), `first` is (0, 1); met at x = 3, z = 2, it gives the anchor (3, 1).
            const int ax = x - first.dx, az = z - first.dz;
            for (const CellOffset& o : shape.Cells) {
                int cx = ax + o.dx, cz = az + o.dz;
                // The bounds tests must stay ahead of At and `taken`, which rely on
                // short-circuiting to be indexed inside the board.
                if (cx < 0 || cz < 0 || cx >= width || cz >= height || d.At(cx, cz) != ch || taken[square(cx, cz)]) {
                    // The place reported is the cell where the piece starts, not the cell that
                    // failed to match.
                    throw DataError{CellPlace(name, r, c), std::string("'") + ch + "' (" + KindText(kind) +
                                                               ") does not match its template's shape, cells " + ShapeText(shape)};
                }
            }
            // Cells are claimed after the whole shape has matched, including the starting cell, so
            // the scan moves on to the next block.
            for (const CellOffset& o : shape.Cells) taken[square(ax + o.dx, az + o.dz)] = true;
            board.Pieces.push_back({kind, ax, az});
        }
    }

    // Runs after the drawing has been claimed, so an explicit piece that covers a drawn block is
    // caught. Explicit pieces follow the drawn ones in board.Pieces.
    if (const nlohmann::json* pieces = OptionalMember(doc, piecesKey)) {
        ExpectArray(*pieces, piecesKey);
        for (std::size_t i = 0; i < pieces->size(); ++i) {
            const std::string place = Index(piecesKey, i);
            const nlohmann::json& p = (*pieces)[i];
            ExpectObject(p, place);
            ExpectOnlyMembers(p, {"Kind", "X", "Z"}, place);
            LevelPiece piece{ReadKind(Member(p, "Kind", place), Join(place, "Kind")), ReadInt(Member(p, "X", place), Join(place, "X")),
                             ReadInt(Member(p, "Z", place), Join(place, "Z"))};
            // X and Z give the anchor, and the template's offsets are added to it. The off-board
            // test comes first because the two after it index the board.
            for (const CellOffset& o : templates.Shape(piece.Kind).Cells) {
                int cx = piece.X + o.dx, cz = piece.Z + o.dz;
                std::string at = "cell (" + std::to_string(cx) + ", " + std::to_string(cz) + ")";
                if (cx < 0 || cz < 0 || cx >= width || cz >= height) throw DataError{place, at + " is off the " + name};
                if (d.At(cx, cz) == LEVEL_HOLE) throw DataError{place, at + " lies on a hole"};
                // This also covers squares drawn with a legend character: by now those all belong
                // to a piece, or loading would have stopped above.
                if (taken[square(cx, cz)]) throw DataError{place, at + ": two cells on one tile"};
                taken[square(cx, cz)] = true;
            }
            board.Pieces.push_back(piece);
        }
    }
    return board;
}

// Components are in the order red, green, blue, alpha; both 0 and 1 are allowed.
Engine::Color ReadColor(const nlohmann::json& v, const std::string& place) {
    ExpectArray(v, place);
    if (v.size() != 4) throw DataError{place, "a colour is four numbers [red, green, blue, alpha]"};
    float c[4];
    for (std::size_t i = 0; i < 4; ++i) {
        c[i] = ReadFloat(v[i], Index(place, i));
        if (c[i] < 0 || c[i] > 1) throw DataError{Index(place, i), "a colour component lies between 0 and 1"};
    }
    return {c[0], c[1], c[2], c[3]};
}

// `key` picks the board, "GameBoard" or "TargetBoard", and is carried into the places of errors.
BoardColors ReadColors(const nlohmann::json& colors, const char* key) {
    const std::string place = Join("Colors", key);
    const nlohmann::json& v = Member(colors, key, "Colors");
    ExpectObject(v, place);
    ExpectOnlyMembers(v, {"Primary", "Secondary", "Bottom"}, place);
    return {ReadColor(Member(v, "Primary", place), Join(place, "Primary")),
            ReadColor(Member(v, "Secondary", place), Join(place, "Secondary")),
            ReadColor(Member(v, "Bottom", place), Join(place, "Bottom"))};
}

BoardDressing ReadDressing(const nlohmann::json& dressing, const char* key) {
    const std::string place = Join("Dressing", key);
    const nlohmann::json& v = Member(dressing, key, "Dressing");
    ExpectArray(v, place);
    BoardDressing out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::string name = ReadString(v[i], Index(place, i));
        // Points at the flag the name stands for, or null for an unknown name. The same pointer
        // then exposes a repeated name, since its flag is already set. A new dressing needs a
        // branch here and a mention in the error text.
        bool* flag = name == "BoardBottom" ? &out.Bottom : name == "BoardShadow" ? &out.Shadow : name == "BoardPhoto" ? &out.Photo : nullptr;
        if (!flag) throw DataError{Index(place, i), "unknown dressing " + Engine::Storage::Quoted(name) + " (BoardBottom, BoardShadow or BoardPhoto)"};
        if (*flag) throw DataError{Index(place, i), Engine::Storage::Quoted(name) + " listed twice"};
        *flag = true;
    }
    return out;
}

SwipeDirection ReadDirection(const nlohmann::json& v, const std::string& place) {
    std::string name = ReadString(v, place);
    auto d = ParseSwipeDirection(name);
    if (!d) throw DataError{place, "unknown direction " + Engine::Storage::Quoted(name) + " (LEFT, RIGHT, UP or DOWN)"};
    return *d;
}

// A missing list and an empty one both give no steps. Whether a block stands at a position is not
// checked here; that belongs to ValidateLevel.
std::vector<TutorialStep> ReadTutorial(const nlohmann::json& doc) {
    std::vector<TutorialStep> steps;
    const nlohmann::json* list = OptionalMember(doc, "Tutorial");
    if (!list) return steps;
    ExpectArray(*list, "Tutorial");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string place = "tutorial step " + std::to_string(i + 1);
        const nlohmann::json& s = (*list)[i];
        ExpectObject(s, place);
        ExpectOnlyMembers(s, {"Positions", "Direction"}, place);
        TutorialStep step;
        const nlohmann::json* positions = OptionalMember(s, "Positions");
        // A missing list of positions gets the same message as an empty one.
        if (!positions) throw DataError{place, "no positions: a step names at least one block"};
        ExpectArray(*positions, Join(place, "Positions"));
        if (positions->empty()) throw DataError{place, "no positions: a step names at least one block"};
        for (std::size_t p = 0; p < positions->size(); ++p) {
            const std::string pp = Index(Join(place, "Positions"), p);
            ExpectArray((*positions)[p], pp);
            if ((*positions)[p].size() != 2) throw DataError{pp, "a position is a pair [x, z]"};
            // Positions are read as floats, so they need not be whole cell numbers.
            step.SwipePositions.push_back({ReadFloat((*positions)[p][0], pp), ReadFloat((*positions)[p][1], pp)});
        }
        step.SwipeDirection = ReadDirection(Member(s, "Direction", place), Join(place, "Direction"));
        steps.push_back(step);
    }
    return steps;
}

// Checks the form of the swipes without playing them. A missing solution comes back empty and
// still loads; ValidateLevel is what demands one.
std::vector<LevelSwipe> ReadSolution(const nlohmann::json& doc) {
    std::vector<LevelSwipe> swipes;
    const nlohmann::json* list = OptionalMember(doc, "Solution");
    if (!list) return swipes;
    ExpectArray(*list, "Solution");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string place = "solution swipe " + std::to_string(i + 1);
        const nlohmann::json& s = (*list)[i];
        ExpectArray(s, place);
        if (s.size() != 3) throw DataError{place, "a swipe is [x, z, direction]"};
        swipes.push_back({ReadFloat(s[0], place), ReadFloat(s[1], place), ReadDirection(s[2], place)});
    }
    return swipes;
}

// Throws DataError at the first problem, for ParseLevel to catch. The sizes and the legend have to
// be read before the boards, which are checked against them.
Level ReadLevel(const nlohmann::json& doc, const BlockTemplates& templates) {
    ExpectObject(doc, "the level");
    // A member added to the format has to be listed here as well as read below.
    ExpectOnlyMembers(doc, {"Width", "Height", "TargetGridOffset", "Legend", "GameBoard", "TargetBoard", "GamePieces",
                            "TargetPieces", "Tutorial", "Colors", "Dressing", "Solution", "Par", "Notes", "Tip"},
                      "the level");
    Level level;
    level.Width = ReadInt(Member(doc, "Width", "the level"), "Width");
    level.Height = ReadInt(Member(doc, "Height", "the level"), "Height");
    // Has to precede ReadBoard, which allocates width * height squares: a negative size would turn
    // into a huge count.
    for (auto [value, name] : {std::pair{level.Width, "Width"}, std::pair{level.Height, "Height"}}) {
        if (value < 1 || value > VALUE_BOARD_MAX_SIDE) {
            throw DataError{name, "a board is 1 to " + std::to_string(VALUE_BOARD_MAX_SIDE) + " cells on each side"};
        }
    }
    // Without this member the level keeps the default gap; zero is accepted.
    if (const nlohmann::json* gap = OptionalMember(doc, "TargetGridOffset")) {
        level.TargetGridOffset = ReadFloat(*gap, "TargetGridOffset");
        if (level.TargetGridOffset < 0) throw DataError{"TargetGridOffset", "the gap between the boards is not negative"};
    }
    if (const nlohmann::json* notes = OptionalMember(doc, "Notes")) level.Notes = ReadString(*notes, "Notes");
    if (const nlohmann::json* tip = OptionalMember(doc, "Tip")) level.Tip = ReadString(*tip, "Tip");
    // One legend serves both boards, so a character means the same kind on each.
    auto legend = ReadLegend(doc);
    level.Game = ReadBoard(doc, "GameBoard", "GamePieces", "game board", level.Width, level.Height, legend, templates);
    level.Target = ReadBoard(doc, "TargetBoard", "TargetPieces", "target board", level.Width, level.Height, legend, templates);
    level.Tutorial = ReadTutorial(doc);
    level.Legend = legend;

    const nlohmann::json& colors = Member(doc, "Colors", "the level");
    ExpectObject(colors, "Colors");
    ExpectOnlyMembers(colors, {"GameBoard", "TargetBoard"}, "Colors");
    level.GameColors = ReadColors(colors, "GameBoard");
    level.TargetColors = ReadColors(colors, "TargetBoard");

    const nlohmann::json& dressing = Member(doc, "Dressing", "the level");
    ExpectObject(dressing, "Dressing");
    ExpectOnlyMembers(dressing, {"GameBoard", "TargetBoard"}, "Dressing");
    level.GameDressing = ReadDressing(dressing, "GameBoard");
    level.TargetDressing = ReadDressing(dressing, "TargetBoard");

    level.Solution = ReadSolution(doc);
    // A level without a par loads with Par unset. Here it is held to the lower bound alone;
    // agreement with the fewest moves is ValidateLevel's check.
    if (const nlohmann::json* par = OptionalMember(doc, "Par")) {
        level.Par = ReadInt(*par, "Par");
        if (*level.Par < 1) throw DataError{"Par", "the par is at least 1"};
    }
    return level;
}

}  // namespace

// `fileName` is used for messages and Level::File; nothing is opened here, so text from memory can
// be parsed too.
LoadResult<Level> ParseLevel(std::string_view text, std::string_view fileName, const BlockTemplates& templates) {
    auto doc = ParseJson(text, fileName);
    // The parser was given the file name, so its error is passed on as it is, without another
    // prefix.
    if (!doc) return LoadResult<Level>::Fail(doc.Error);
    try {
        Level level = ReadLevel(*doc.Value, templates);
        level.File = std::string(fileName);
        return LoadResult<Level>::Ok(std::move(level));
    } catch (const DataError& e) {
        // Joins the three parts of the message, as in "a.scene: Par: the par is at least 1".
        return LoadResult<Level>::Fail(Engine::Storage::Printable(fileName) + ": " + e.Place + ": " + e.What);
    }
}

// A read error is returned unchanged; otherwise the path as given becomes the file name in
// messages and in Level::File.
LoadResult<Level> LoadLevelFile(const std::filesystem::path& file, const BlockTemplates& templates) {
    auto text = ReadTextFile(file);
    if (!text) return LoadResult<Level>::Fail(text.Error);
    return ParseLevel(*text.Value, file.string(), templates);
}
