// The commands of the level tool over the level loader, the checks and the solver.
#include "app/leveltool/LevelTool.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <thread>

#include "board/level/JsonFile.h"
#include "board/level/LevelCheck.h"
#include "board/level/LevelGenerator.h"
#include "board/level/LevelFile.h"
#include "board/level/LevelFileEdit.h"
#include "board/level/MergeTableFile.h"
#include "board/level/TemplateFile.h"

namespace fs = std::filesystem;

namespace {

// Checks, solves, measures and generates level files from a command line, with results and errors
// going to separate streams. RunLevelTool sorts the arguments into tool-wide options and a command
// with its operands, loads the block templates and the merge table, and lends both to the command.
// Validate, SolveFile and Table read their levels through LoadOrReport, so a broken file is
// reported in the same form by all three; Generate goes the other way and writes new files. The
// commands return the exit status themselves: 1 for a level or file that failed, 2 for bad
// arguments.
constexpr const char* USAGE =
    "usage: sushi-levels [--content DIR] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  validate [FILES...]  check level files fully: format, template shapes, tutorial, a\n"
    "                       winnable target, par and stored solution (default: every shipped level)\n"
    "  solve FILE           print the fewest swipes that win, one 'swipe X Z DIR' per line\n"
    "  solve --write FILE   the same, and store them as the file's Solution and their count as Par\n"
    "  table                list every shipped level: size, pieces, par, states explored, time and\n"
    "                       the measures: optimal first moves, random and greedy players' wins\n"
    "                       within twice the par, dead-end share, unneeded pieces\n"
    "  generate --seed N --count K --out DIR [--first N] [--threads N] [--recipe FILE] [RECIPE]\n"
    "                       write K levels drawn from the recipe as DIR/Level_NN.scene, numbered\n"
    "                       from --first (default 1), each proven and measured; the same recipe and\n"
    "                       seed write the same files on every machine. RECIPE options override\n"
    "                       the file's: --width A-B --height A-B --holes A-B --orders KIND,...\n"
    "                       --order-count A-B --chain N --soups A-B --par A-B --lesson TEXT\n"
    "                       --max-random PERMILLE --max-boards N --max-candidates N\n"
    "\n"
    "options:\n"
    "  --content DIR        the content folder (default: " SUSHI_CONTENT_DIR ")\n"
    "  --help               show this text\n"
    "\n"
    "exit status: 0 success, 1 a level or data file failed, 2 bad arguments\n";

// Exists only when both files have loaded. RunLevelTool owns it for the length of a command and
// the commands borrow it by const reference.
struct Content {
    BlockTemplates Templates;
    std::vector<Merge> Merges;
};

// Stops at the first file that fails, so an error in the merge table shows up only once the
// templates load. The values are moved out of the load results, which are not used again.
std::optional<Content> LoadContent(const fs::path& dir, std::ostream& err) {
    auto templates = LoadBlockTemplates(dir / BLOCK_TEMPLATES_FILE);
    if (!templates) {
        err << templates.Error << "\n";
        return std::nullopt;
    }
    auto merges = LoadMergeTable(dir / MERGE_TABLE_FILE);
    if (!merges) {
        err << merges.Error << "\n";
        return std::nullopt;
    }
    return Content{std::move(*templates.Value), std::move(*merges.Value)};
}

// The shipped levels: content/scenes/Level_NN.scene, in name order, as the game's build lists them.
std::vector<fs::path> ShippedLevels(const fs::path& dir) {
    std::vector<fs::path> files;
    const std::regex pattern("Level_[0-9]{2}\\.scene");
    // With an error code instead of exceptions, a missing scenes folder just ends the loop and
    // gives an empty list, which Validate then reports as a failure.
    std::error_code ec;
    // Whatever the entry is: a folder or a broken link of a level's name fails validation by name.
    for (auto it = fs::directory_iterator(dir / "scenes", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // The whole name has to match: Level_07.scene is taken, Level_7.scene and
        // Level_07.scene.bak are not.
        if (std::regex_match(it->path().filename().string(), pattern)) files.push_back(it->path());
    }
    // A directory is listed in no particular order. With two-digit numbers, path order is level
    // order, which the par rule in Validate depends on.
    std::sort(files.begin(), files.end());
    return files;
}

// Default stream formatting drops trailing zeros: 2.0 gives "2" and 1.5 gives "1.5", where
// std::to_string would give "2.000000".
std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Changes only A to Z and by plain arithmetic, so the locale plays no part: "LEFT" becomes "left".
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// The level in the file, or none after writing its load error.
std::optional<Level> LoadOrReport(const Content& content, const fs::path& file, std::ostream& err) {
    auto level = LoadLevelFile(file, content.Templates);
    if (!level) {
        err << level.Error << "\n";
        return std::nullopt;
    }
    return std::move(*level.Value);
}

// Carries on after a failure, so one run reports every bad file, and a file adds at most one to
// the failed count. An empty list is itself a failure, so that a wrong content folder does not
// look like success.
int Validate(const Content& content, const std::vector<fs::path>& files, std::ostream& out, std::ostream& err) {
    if (files.empty()) {
        err << "validate: no level files found\n";
        return 1;
    }
    int failed = 0;
    std::optional<int> previousPar;
    for (const fs::path& file : files) {
        std::optional<Level> level = LoadOrReport(content, file, err);
        if (!level) {
            ++failed;
            continue;
        }
        LevelReport report = ValidateLevel(*level, content.Templates, content.Merges);
        if (report.Error) {
            err << *report.Error << "\n";
            ++failed;
            continue;
        }
        // Par is read without a check from here on, so ValidateLevel has to report an error for a
        // level that has none.
        out << "ok " << file.string() << " (par " << *level->Par << ")\n";
        // The files in the order given, as the shipped levels are played.
        if (previousPar) {
            if (auto step = CheckParStep(*previousPar, *level->Par)) {
                err << file.string() << ": " << *step << " (" << ParRuleText() << ")\n";
                ++failed;
            }
        }
        // Files that failed to load or validate never get here, so the next level is compared with
        // the last valid one: with pars 4, broken, 6 the step checked is 4 to 6. A level that only
        // failed the step still becomes the new reference.
        previousPar = *level->Par;
    }
    if (files.size() > 1) out << "par rule: " << ParRuleText() << "\n";
    if (failed) err << failed << " of " << files.size() << " level files failed\n";
    return failed ? 1 : 0;
}

// Stores the solution and its par in the level file itself, keeping the rest of its text.
int WriteSolution(const fs::path& file, const SolveResult& r, std::ostream& out, std::ostream& err) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that did not open leaves the stream failed, so one test after the copy is enough;
    // without it the edit would work on empty text.
    if (!in) {
        err << file.string() << ": could not read the file to write the solution into\n";
        return 1;
    }
    // The edit works on the text in memory, and the file is replaced only if it succeeds; a text
    // that cannot take the solution leaves the file as it was.
    LevelFileEdit edit = WithSolution(text.str(), r.Moves);
    if (!edit.Text) {
        err << file.string() << ": " << *edit.Error << "\n";
        return 1;
    }
    if (auto error = ReplaceFileText(file.string(), *edit.Text)) {
        err << *error << "\n";
        return 1;
    }
    out << "wrote the solution to " << file.string() << " (par " << r.Moves.size() << ")\n";
    return 0;
}

// Any status but SOLVED is a failure, including a level that starts out won, since there are no
// swipes to print or store. The swipes are printed before the file is changed, so they are shown
// even if storing them fails.
int SolveFile(const Content& content, const fs::path& file, bool write, std::ostream& out, std::ostream& err) {
    std::optional<Level> level = LoadOrReport(content, file, err);
    if (!level) return 1;
    SolveResult r = SolveLevel(*level, content.Templates, MergeLookup(content.Merges));
    if (r.Status != SolveStatus::SOLVED) {
        const char* why = r.Status == SolveStatus::ALREADY_WON ? "the game board already matches the target board"
                          : r.Status == SolveStatus::GAVE_UP   ? "the solver gave up"
                                                               : "the level cannot be won";
        err << file.string() << ": " << why << " (" << r.StatesSeen << " boards searched)\n";
        return 1;
    }
    for (const SolverMove& m : r.Moves) {
        out << "swipe " << Number(m.Block.x) << " " << Number(m.Block.z) << " " << Lower(SwipeDirectionName(m.Direction)) << "\n";
    }
    return write ? WriteSolution(file, r, out, err) : 0;
}

// Splits the value with integer arithmetic, the last digit going after the point: 125 gives
// "12.5%", 7 gives "0.7%" and 1000 gives "100.0%". A measure without a value becomes "-", which
// keeps its column filled.
std::string PerMille(std::optional<int> v) {
    if (!v) return "-";
    std::ostringstream s;
    s << *v / 10 << "." << *v % 10 << "%";
    return s.str();
}

std::string Optional(const std::optional<int>& v) { return v ? std::to_string(*v) : "-"; }

// The measures' columns, shared by the table and the generator's report.
std::string MeasureColumns(const LevelMeasures& m) {
    std::ostringstream o;
    // A setw holds for the next item only, so each column sets its own, while std::left stays in
    // force for the rest of the stream.
    o << std::left << std::setw(6) << m.Par << std::setw(10) << m.StatesExplored << std::setw(7) << Optional(m.OptimalFirstMoves)
      << std::setw(8) << PerMille(m.RandomPerMille) << std::setw(8) << PerMille(m.GreedyPerMille) << std::setw(9)
      << PerMille(m.DeadEndPerMille) << std::setw(10) << m.UnneededPieces;
    return o.str();
}

// Each heading is padded to its column's width in MeasureColumns (6, 10, 7, 8, 8, 9 and 10,
// together 58), so that the column after them lines up too. Change both together.
const char* MEASURE_HEADINGS = "par   states    first  random  greedy  deadend  unneeded  ";

// Solves each level afresh and shows the stored par beside the computed one, so a stale par stands
// out. A level that does not load gets no row, an unsolved one gets a row without measures, and
// both count as failed.
int Table(const Content& content, const std::vector<fs::path>& files, std::ostream& out, std::ostream& err) {
    int failed = 0;
    // Built once, before any timing starts, so that its cost is not counted in a level's time.
    const MergeLookup merges(content.Merges);
    out << std::left << std::setw(16) << "level" << std::setw(7) << "size" << std::setw(8) << "pieces" << std::setw(8) << "stored"
        << MEASURE_HEADINGS << "time\n";
    double total = 0;
    for (const fs::path& file : files) {
        std::optional<Level> level = LoadOrReport(content, file, err);
        if (!level) {
            ++failed;
            continue;
        }
        const Level& l = *level;
        // The clock covers the SolveLevel call alone; measuring the level further down is not part
        // of the time shown. A steady clock is not moved by changes to the system time.
        auto begin = std::chrono::steady_clock::now();
        SolveResult r = SolveLevel(l, content.Templates, merges);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        total += ms;
        // Formatted in a stream of its own, so that fixed and setprecision do not stick to `out`.
        std::ostringstream time;
        time << std::fixed << std::setprecision(2) << ms << " ms";
        out << std::left << std::setw(16) << file.filename().string() << std::setw(7)
            << (std::to_string(l.Width) + "x" + std::to_string(l.Height)) << std::setw(8) << l.Game.Pieces.size() << std::setw(8)
            << (l.Par ? std::to_string(*l.Par) : "-");
        // An unsolved level is not measured, and MeasureLevel can return nothing for a solved one;
        // either way the row below is written without measures.
        const std::optional<LevelMeasures> m = r.Status == SolveStatus::SOLVED ? MeasureLevel(l, content.Templates, merges) : std::nullopt;
        if (m) {
            out << MeasureColumns(*m);
        } else {
            out << std::setw(6) << "-" << std::setw(10) << r.StatesExplored << std::setw(49) << "";
        }
        out << time.str() << "\n";
        if (r.Status != SolveStatus::SOLVED) ++failed;
    }
    std::ostringstream time;
    time << std::fixed << std::setprecision(2) << total << " ms";
    out << files.size() << " levels, " << time.str() << " solving in all; first: optimal first moves; random, greedy: players'\n"
        << "wins within twice the par; deadend: share of reachable boards that cannot be served\n";
    return failed ? 1 : 0;
}

// "A-B" or "A" as a range.
bool ParseRange(const std::string& text, int& lo, int& hi) {
    // The first dash splits the text, so a leading minus counts as the separator: "-3" has an
    // empty first part, stoi throws and the value is refused.
    const auto dash = text.find('-');
    try {
        std::size_t used = 0;
        lo = std::stoi(text.substr(0, dash), &used);
        // stoi stops at the first character it cannot use; comparing `used` with the length
        // refuses "3x-5", which would otherwise pass as 3 to 5.
        if (used != (dash == std::string::npos ? text.size() : dash)) return false;
        if (dash == std::string::npos) {
            hi = lo;
            return true;
        }
        const std::string rest = text.substr(dash + 1);
        hi = std::stoi(rest, &used);
        // A reversed range such as "5-3" is refused. By then `lo` and `hi` have been overwritten,
        // so a caller must not use them after a false result.
        return used == rest.size() && lo <= hi;
    } catch (const std::exception&) {
        return false;
    }
}

// Takes digits only, so the signs and spaces that stoull would accept are refused. Nineteen digits
// always fit, as 9999999999999999999 is below 2^64 (about 1.8e19), so stoull cannot overflow here.
// On failure `value` is left unchanged.
bool ParseCount(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    value = std::stoull(text);
    return true;
}

// Goes through the options twice: first the run's settings and the recipe file, then the recipe
// options collected on the way, so that these override the file wherever they stand. The output
// folder is made only after all values have passed.
int Generate(const Content& content, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<uint64_t> seed, count;
    std::optional<fs::path> outDir;
    uint64_t first = 1, maxCandidates = 200000;
    // hardware_concurrency may return 0 when the count is unknown; at least one thread is needed.
    uint64_t threads = std::max(1u, std::thread::hardware_concurrency());
    LevelRecipe recipe;
    std::vector<std::pair<std::string, std::string>> overrides;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option here takes a value, so a name in last place is incomplete. The check also
        // keeps the ++i below within the list.
        if (i + 1 >= args.size()) {
            err << "generate: " << a << " needs a value\n";
            return 2;
        }
        const std::string& v = args[++i];
        uint64_t n = 0;
        // Sets the optional only on success, which lets the check after the loops tell a missing
        // --seed from --seed 0.
        auto number = [&](std::optional<uint64_t>& into) {
            if (!ParseCount(v, n)) return false;
            into = n;
            return true;
        };
        bool ok = true;
        if (a == "--seed") ok = number(seed);
        else if (a == "--count") ok = number(count);
        else if (a == "--out") outDir = v;
        else if (a == "--first") ok = ParseCount(v, first) && first >= 1 && first <= 99;
        else if (a == "--threads") ok = ParseCount(v, threads) && threads >= 1 && threads <= 256;
        else if (a == "--max-candidates") ok = ParseCount(v, maxCandidates) && maxCandidates >= 1;
        else if (a == "--recipe") {
            auto text = ReadTextFile(v);
            if (!text) {
                err << text.Error << "\n";
                return 1;
            }
            auto parsed = ParseLevelRecipe(*text.Value, v);
            if (!parsed) {
                err << parsed.Error << "\n";
                return 1;
            }
            // Replaces the whole recipe, so of several --recipe options the last one counts. A
            // recipe that cannot be read or parsed returned 1 above, as a failed data file, not 2.
            recipe = std::move(*parsed.Value);
        } else overrides.emplace_back(a, v);
        if (!ok) {
            err << "generate: " << a << ": bad value " << Engine::Storage::Quoted(v) << "\n";
            return 2;
        }
    }
    for (const auto& [a, v] : overrides) {
        bool ok = true;
        uint64_t n = 0;
        if (a == "--width") ok = ParseRange(v, recipe.MinWidth, recipe.MaxWidth) && recipe.MinWidth >= 1 && recipe.MaxWidth <= 6;
        else if (a == "--height") ok = ParseRange(v, recipe.MinHeight, recipe.MaxHeight) && recipe.MinHeight >= 1 && recipe.MaxHeight <= 6;
        else if (a == "--holes") ok = ParseRange(v, recipe.MinHoles, recipe.MaxHoles) && recipe.MinHoles >= 0;
        else if (a == "--order-count") ok = ParseRange(v, recipe.MinOrders, recipe.MaxOrders) && recipe.MinOrders >= 1;
        else if (a == "--soups") ok = ParseRange(v, recipe.MinSoups, recipe.MaxSoups) && recipe.MinSoups >= 0;
        else if (a == "--par") ok = ParseRange(v, recipe.MinPar, recipe.MaxPar) && recipe.MinPar >= 1;
        else if (a == "--chain") ok = ParseCount(v, n) && n >= 1 && n <= 3 && (recipe.ChainDepth = static_cast<int>(n), true);
        else if (a == "--max-random") ok = ParseCount(v, n) && n <= 1000 && (recipe.MaxRandomPerMille = static_cast<int>(n), true);
        else if (a == "--max-boards") ok = ParseCount(v, n) && n >= 1 && (recipe.MaxBoards = static_cast<std::size_t>(n), true);
        else if (a == "--lesson") recipe.Lesson = v;
        else if (a == "--orders") {
            // The list replaces the recipe file's orders instead of adding to them. An unknown
            // kind ends the loop as a bad value; an empty value leaves no orders and is caught by
            // the check further down.
            recipe.Orders.clear();
            std::stringstream list(v);
            for (std::string name; ok && std::getline(list, name, ',');) {
                auto kind = ParseBlockType(name);
                ok = kind.has_value();
                if (kind) recipe.Orders.push_back(*kind);
            }
        } else {
            err << "generate: unknown option " << a << "\n" << USAGE;
            return 2;
        }
        if (!ok) {
            err << "generate: " << a << ": bad value " << Engine::Storage::Quoted(v) << "\n";
            return 2;
        }
    }
    if (!seed || !count || !outDir) {
        err << "generate needs --seed N, --count K and --out DIR\n" << USAGE;
        return 2;
    }
    if (recipe.Orders.empty()) {
        err << "generate: the recipe names no orders (--orders KIND,... or \"Orders\" in the recipe file)\n";
        return 2;
    }
    // Names carry two digits, the form ShippedLevels looks for. From 95, a count of 5 ends at 99
    // and fits, while 6 would end at 100. ParseCount's digit limit keeps this sum from wrapping
    // round.
    if (first + *count - 1 > 99) {
        err << "generate: levels are numbered 01 to 99; " << *count << " from " << first << " do not fit\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(*outDir, ec);
    if (ec) {
        err << outDir->string() << ": cannot make the folder (" << ec.message() << ")\n";
        return 1;
    }
    std::vector<std::string> names;
    for (uint64_t i = 0; i < *count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Level_%02u.scene", static_cast<unsigned>(first + i));
        names.push_back((*outDir / name).string());
    }
    const auto begin = std::chrono::steady_clock::now();
    uint64_t tried = 0;
    const auto levels = GenerateLevels(recipe, *seed, static_cast<int>(*count), static_cast<int>(threads), content.Templates,
                                       content.Merges, names, maxCandidates, &tried);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    out << std::left << std::setw(16) << "level" << std::setw(7) << "size" << std::setw(8) << "pieces" << MEASURE_HEADINGS
        << "candidate\n";
    // Level i goes to name i, so a short result leaves no gaps: 3 levels out of 5 starting at 1
    // become Level_01 to Level_03.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const GeneratedLevel& l = levels[i];
        std::ofstream file(names[i], std::ios::binary | std::ios::trunc);
        file << l.Text;
        // Closed before the test, because a write error may only show when the buffer is flushed.
        file.close();
        if (!file) {
            err << names[i] << ": cannot write the level file\n";
            return 1;
        }
        out << std::left << std::setw(16) << fs::path(names[i]).filename().string() << std::setw(7)
            << (std::to_string(l.Value.Width) + "x" + std::to_string(l.Value.Height)) << std::setw(8) << l.Value.Game.Pieces.size()
            << MeasureColumns(l.Measures) << l.Candidate << "\n";
    }
    out << levels.size() << " of " << *count << " levels from " << tried << " candidates in " << std::fixed << std::setprecision(1)
        << seconds << " s on " << threads << " threads\n";
    // Too few levels is a failure, but the ones found are already written and stay in the folder.
    if (levels.size() < *count) {
        err << "generate: only " << levels.size() << " of " << *count << " levels passed the recipe's limits in " << tried
            << " candidates\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    fs::path contentDir = SUSHI_CONTENT_DIR;
    // Later sources win: the built-in folder, then the environment variable if it is not empty,
    // then --content.
    if (const char* env = std::getenv("SUSHI_CONTENT_DIR"); env && *env) contentDir = env;
    std::vector<std::string> rest;
    bool write = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Picked out wherever it stands, so "--write solve FILE" and "solve --write FILE" mean the
        // same.
        if (args[i] == "--write") {
            write = true;
            continue;
        }
        if (args[i] == "--help" || args[i] == "-h") {
            out << USAGE;
            return 0;
        }
        if (args[i] == "--content") {
            if (i + 1 >= args.size()) {
                err << "--content needs a folder\n" << USAGE;
                return 2;
            }
            contentDir = args[++i];
            continue;
        }
        // After the command, other options pass through unread, which is how --seed reaches
        // Generate; before the command the same option is refused as unknown.
        if (!rest.empty()) {
            rest.push_back(args[i]);  // the command's own arguments and options
            continue;
        }
        if (args[i].starts_with("--")) {
            err << "unknown option " << args[i] << "\n" << USAGE;
            return 2;
        }
        rest.push_back(args[i]);
    }
    if (rest.empty()) {
        err << "no command given\n" << USAGE;
        return 2;
    }
    const std::string command = rest[0];
    const std::vector<std::string> operands(rest.begin() + 1, rest.end());
    // Leaves before the operand checks because Generate parses its own. The content is loaded
    // first, so broken content gives 1 even if the options are wrong as well.
    if (command == "generate") {
        auto content = LoadContent(contentDir, err);
        if (!content) return 1;
        return Generate(*content, operands, out, err);
    }
    if (command != "validate" && command != "solve" && command != "table") {
        err << "unknown command " << command << "\n" << USAGE;
        return 2;
    }
    if (write && command != "solve") {
        err << "--write goes with solve\n" << USAGE;
        return 2;
    }
    if (command == "solve" && operands.size() != 1) {
        err << "solve takes one level file\n" << USAGE;
        return 2;
    }
    if (command == "table" && !operands.empty()) {
        err << "table takes no files\n" << USAGE;
        return 2;
    }

    // Loaded after the argument checks, so for these commands bad arguments give 2 before any data
    // file is read.
    auto content = LoadContent(contentDir, err);
    if (!content) return 1;
    if (command == "solve") return SolveFile(*content, operands[0], write, out, err);
    std::vector<fs::path> files;
    // Without names the shipped levels are taken, which is always so for table. Named files keep
    // the order of the command line, and Validate compares pars in that order.
    if (operands.empty()) {
        files = ShippedLevels(contentDir);
    } else {
        files.assign(operands.begin(), operands.end());
    }
    if (command == "validate") return Validate(*content, files, out, err);
    return Table(*content, files, out, err);
}
