// Runs a playtest script against the real game.
#include "app/game/HeadlessRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "game/DailyOrder.h"
#include "app/game/PlaytestDriver.h"
#include "app/game/HeadlessSetup.h"
#include "app/game/Script.h"
#include "app/game/Trace.h"
#include "board/DeadEndCheck.h"
#include "composition/GameBootstrap.h"
#include "game/GameManager.h"
#include "platform/analytics/CrashHandler.h"
#include "platform/analytics/CrashLog.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/network/Reachability.h"
#include "platform/storage/FileRead.h"
#include "platform/storage/Storage.h"

namespace {

// Carries out script commands; errors name the script line.
class Runner {
public:
    Runner(Engine::Runtime& runtime, PlaytestDriver& driver) : _runtime(runtime), _driver(driver) {}

    void Run(const std::vector<ScriptCommand>& commands) {
        for (const ScriptCommand& c : commands) {
            if (c.kind == ScriptCommand::Kind::Quit) return;
            try {
                Execute(c);
            } catch (const PlaytestStop& stop) {
                throw PlaytestStop(stop.status, "line " + std::to_string(c.line) + ": " + stop.what());
            }
        }
    }

private:
    void Execute(const ScriptCommand& c) {
        switch (c.kind) {
            case ScriptCommand::Kind::Wait: _driver.AdvanceSeconds(c.seconds); break;
            case ScriptCommand::Kind::Until: _driver.Until(c.state, "until " + std::string(GameStateName(c.state))); break;
            case ScriptCommand::Kind::Swipe: _driver.Swipe(c.x, c.z, c.direction); break;
            case ScriptCommand::Kind::Drag: _driver.Drag({c.x1, c.y1}, {c.x2, c.y2}, c.seconds); break;
            case ScriptCommand::Kind::DragWorld: _driver.DragWorld({c.x1, 0, c.y1}, {c.x2, 0, c.y2}, c.seconds); break;
            case ScriptCommand::Kind::Pause: _runtime.SetApplicationPaused(true); break;
            case ScriptCommand::Kind::Resume: _runtime.SetApplicationPaused(false); break;
            case ScriptCommand::Kind::Tap: _driver.Tap(c.text); break;
            case ScriptCommand::Kind::Key: _driver.Key(c.text); break;
            case ScriptCommand::Kind::Shot: _driver.Shot(c.text); break;
            case ScriptCommand::Kind::Ad:
                if (c.text == "next")
                    _driver.AdNext(c.format, c.answer, c.code);
                else
                    _driver.Ad(c.text);
                break;
            case ScriptCommand::Kind::Network: PlaytestDriver::SetNetwork(c.on); break;
            case ScriptCommand::Kind::Quit: break;
        }
    }

    Engine::Runtime& _runtime;
    PlaytestDriver& _driver;
};

// Scripts are read as content files are: a regular file of at most MAX_CONTENT_BYTES (a folder,
// a FIFO or a device is refused at once), standard input up to the same size.
std::optional<std::string> ReadScript(const std::string& source, std::string& error) {
    const size_t most = Engine::Storage::MAX_CONTENT_BYTES;
    if (source == "-") {
        std::string text;
        char buffer[16 * 1024];
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            text.append(buffer, static_cast<size_t>(std::cin.gcount()));
            if (text.size() > most) {
                error = "<stdin>: the script is larger than " + std::to_string(most) + " bytes";
                return std::nullopt;
            }
        }
        return text;
    }
    std::string text, reason;
    if (!Engine::Storage::ReadRegularFile(source, most, text, reason)) {
        // The reason starts with the path, which the error names already.
        const std::string named = Engine::Storage::Printable(source) + ": ";
        if (reason.compare(0, named.size(), named) == 0) reason.erase(0, named.size());
        error = "cannot read the script " + Engine::Storage::Quoted(source, '\'') + ": " + reason;
        return std::nullopt;
    }
    return text;
}

} // namespace

int RunHeadless(const GameOptions& options) {
    // A headless run does only what its script says; without one it would show nothing.
    if (options.script.empty()) {
        std::cerr << "error: --headless needs --script FILE (or '-' to read the script from standard input)\n";
        return 2;
    }
    std::string error;
    auto text = ReadScript(options.script, error);
    if (!text) {
        std::cerr << "error: " << error << "\n";
        return 2;
    }
    ParsedScript script = ParseScript(*text);
    if (!script.error.empty()) {
        std::cerr << "error: " << (options.script == "-" ? std::string("<stdin>") : options.script) << ": "
                  << script.error << "\n";
        return 2;
    }

    std::ofstream traceFile;
    std::ostream* traceOut = nullptr;
    if (options.trace == "-") {
        traceOut = &std::cout;
    } else if (!options.trace.empty()) {
        traceFile.open(options.trace, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::cerr << "error: cannot write the trace '" << options.trace << "'\n";
            return 2;
        }
        traceOut = &traceFile;
    }

    ScratchDataFolder scratch;
    std::optional<std::string> folder = DataFolderFor(options, scratch);
    if (!folder) return 2;
    const std::string& dataDir = *folder;

    // Lines go to the trace; only errors are echoed to stderr.
    Engine::Log::SetEcho(false);
    int errorSink = Engine::Log::AddSink([](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Error) std::cerr << "error: " << text << "\n";
    });

    int status = 0;
    {
        Engine::Runtime runtime;
        Engine::HeadlessBackend backend(runtime);
        SetUpHeadlessScreen(backend, options);
        GameConfig config = HeadlessConfig(options, dataDir);
        // Dead-end answers on the next frame, so that a script's trace never depends on timing.
        DeadEndCheck::SetWaitForAnswers(true);
        DailyOrder::SetWaitForDrawing(true);
        BootResult boot = BootGame(runtime, config);
        // A playtest stops on any bad content file, a broken level the script never reaches too.
        if (!boot.Ok() || !boot.levelErrors.empty()) {
            for (const auto& e : boot.errors) std::cerr << "error: " << e << "\n";
            for (const auto& e : boot.levelErrors) std::cerr << "error: " << e << "\n";
            Engine::Log::RemoveSink(errorSink);
            return 2;
        }
        // An error nothing catches ends the run with a crash record the next run sends.
        Engine::Analytics::CrashHandlerScope crashes(
            std::filesystem::path(runtime.app.persistentDataPath) / Engine::Analytics::CRASH_LOG_FILE, runtime.app.version);
        Trace trace(runtime, traceOut);
        trace.Write("data", {{"dir", dataDir}, {"temporary", options.dataDir.empty()}});
        PlaytestDriver driver(runtime, backend, options.maxSeconds);
        Runner runner(runtime, driver);
        try {
            runner.Run(script.commands);
        } catch (const PlaytestStop& stop) {
            std::cerr << (stop.status == 2 ? "error: " : "stopped: ") << stop.what() << "\n";
            status = stop.status;
        }
        runtime.Shutdown();
    }
    Engine::Log::RemoveSink(errorSink);
    return status;
}
