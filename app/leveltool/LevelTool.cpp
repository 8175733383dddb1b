// The commands of the level tool over the level loader, the checks and the solver.
#include "app/leveltool/LevelTool.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <regex>

#include "board/level/LevelCheck.h"
#include "board/level/LevelFile.h"
#include "board/level/LevelFileEdit.h"
#include "board/level/MergeTableFile.h"
#include "board/level/TemplateFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* USAGE =
    "usage: sushi-levels [--content DIR] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  validate [FILES...]  check level files fully: format, template shapes, tutorial, a\n"
    "                       winnable target, par and stored solution (default: every shipped level)\n"
    "  solve FILE           print the fewest swipes that win, one 'swipe X Z DIR' per line\n"
    "  solve --write FILE   the same, and store them as the file's Solution and their count as Par\n"
    "  table                list every shipped level: size, pieces, par, states explored, time\n"
    "\n"
    "options:\n"
    "  --content DIR        the content folder (default: " SUSHI_CONTENT_DIR ")\n"
    "  --help               show this text\n"
    "\n"
    "exit status: 0 success, 1 a level or data file failed, 2 bad arguments\n";

struct Content {
    BlockTemplates Templates;
    std::vector<Merge> Merges;
};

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
    std::error_code ec;
    // Whatever the entry is: a folder or a broken link of a level's name fails validation by name.
    for (auto it = fs::directory_iterator(dir / "scenes", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (std::regex_match(it->path().filename().string(), pattern)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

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
        out << "ok " << file.string() << " (par " << *level->Par << ")\n";
        // The files in the order given, as the shipped levels are played.
        if (previousPar) {
            if (auto step = CheckParStep(*previousPar, *level->Par)) {
                err << file.string() << ": " << *step << " (" << ParRuleText() << ")\n";
                ++failed;
            }
        }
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
    if (!in) {
        err << file.string() << ": could not read the file to write the solution into\n";
        return 1;
    }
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

int Table(const Content& content, const std::vector<fs::path>& files, std::ostream& out, std::ostream& err) {
    int failed = 0;
    out << std::left << std::setw(16) << "level" << std::setw(7) << "size" << std::setw(8) << "pieces" << std::setw(6) << "par"
        << std::setw(8) << "stored" << std::setw(10) << "states" << "time\n";
    double total = 0;
    for (const fs::path& file : files) {
        std::optional<Level> level = LoadOrReport(content, file, err);
        if (!level) {
            ++failed;
            continue;
        }
        const Level& l = *level;
        auto begin = std::chrono::steady_clock::now();
        SolveResult r = SolveLevel(l, content.Templates, MergeLookup(content.Merges));
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        total += ms;
        std::string par = r.Status == SolveStatus::SOLVED ? std::to_string(r.Moves.size()) : "-";
        std::ostringstream time;
        time << std::fixed << std::setprecision(2) << ms << " ms";
        out << std::left << std::setw(16) << file.filename().string() << std::setw(7)
            << (std::to_string(l.Width) + "x" + std::to_string(l.Height)) << std::setw(8) << l.Game.Pieces.size() << std::setw(6) << par
            << std::setw(8) << (l.Par ? std::to_string(*l.Par) : "-") << std::setw(10) << r.StatesExplored << time.str() << "\n";
        if (r.Status != SolveStatus::SOLVED) ++failed;
    }
    std::ostringstream time;
    time << std::fixed << std::setprecision(2) << total << " ms";
    out << files.size() << " levels, " << time.str() << " in all\n";
    return failed ? 1 : 0;
}

}  // namespace

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    fs::path contentDir = SUSHI_CONTENT_DIR;
    if (const char* env = std::getenv("SUSHI_CONTENT_DIR"); env && *env) contentDir = env;
    std::vector<std::string> rest;
    bool write = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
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

    auto content = LoadContent(contentDir, err);
    if (!content) return 1;
    if (command == "solve") return SolveFile(*content, operands[0], write, out, err);
    std::vector<fs::path> files;
    if (operands.empty()) {
        files = ShippedLevels(contentDir);
    } else {
        files.assign(operands.begin(), operands.end());
    }
    if (command == "validate") return Validate(*content, files, out, err);
    return Table(*content, files, out, err);
}
