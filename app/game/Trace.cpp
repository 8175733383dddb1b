// Trace sources and the line writer.
#include "app/game/Trace.h"

#include <cmath>
#include <variant>

#include "board/GridManager.h"
#include "board/Tags.h"
#include "ads/AdStatusNote.h"
#include "ads/AdsManager.h"
#include "core/Subject.h"
#include "game/BoardRows.h"
#include "game/GameManager.h"
#include "game/SaveData.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Log.h"
#include "platform/haptics/HapticsLibrary.h"
#include "platform/network/Reachability.h"
#include "platform/progress/ProgressReporter.h"
#include "platform/engine/UI.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/particles/ParticleManager.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/HintControl.h"
#include "presentation/ui/HudLayout.h"
#include "presentation/ui/LevelScreen.h"

// What the destructor needs to undo each subscription. Process-wide sources need only the id;
// objects belonging to a scene are also held by Ref, since they may be destroyed before the trace
// is, and are looked up with Get before use.
struct Trace::Subscriptions {
    int logSink = 0;
    int sceneLoaded = 0;
    int saved = 0;
    int analytics = 0;
    int progress = 0;
    int haptics = 0;
    int sounds = 0;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> state;
    Engine::Ref<ParticleManager> particles;
    int particleListener = 0;
    Engine::Ref<UI> ui;
    int layerListener = 0;
    Engine::Ref<CameraController> camera;
    int cameraListener = 0;
    int buttons = 0;
    int ads = 0;
    int adRequests = 0;
    Engine::Ref<GameManager> manager;
    int boardListener = 0;
    int result = 0;
    int network = 0;
    int timeStops = 0;
    int levelScreen = 0;
    int hudSettled = 0;
};

// Sources that live as long as the process or the runtime are subscribed here; those inside a
// scene are picked up by OnSceneLoaded. The trace therefore has to exist before the main scene
// loads, or the state, board, camera, layer and particle events are missing. The callbacks capture
// `this`, so the object must stay at its address until the destructor has removed them.
Trace::Trace(Engine::Runtime& runtime, std::ostream* out)
    : _runtime(runtime), _out(out), _subs(std::make_unique<Subscriptions>()) {
    // Two levels are told apart: Error is written as "error" and whatever else arrives as "info".
    // Write must not log anything itself, or it would come back in through this sink.
    _subs->logSink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
        Write("log", {{"level", level == Engine::LogLevel::Error ? "error" : "info"}, {"text", std::string(text)}});
    });
    _subs->sceneLoaded = runtime.SceneLoaded().Add(
        [this](const Engine::Scene& scene, Engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    _subs->saved = FileDataHandler::OnSaved.Add([this](const std::string& path, const std::string& text) {
        Write("save", {{"path", path}, {"text", text}});
    });
    _subs->analytics = Engine::Analytics::Client::Shared().AddListener([this](const Engine::Analytics::Record& r) {
        if (r.Kind == Engine::Analytics::RecordKind::Crash) {
            Write("crash", {{"error_type", r.Name}, {"message", r.Message}, {"fatal", r.Fatal}, {"sent", true}});
            return;
        }
        // Crashes were handled above, and of the other kinds only events are written.
        if (r.Kind != Engine::Analytics::RecordKind::Event) return;
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        // Visiting the variant stores each value with its own type, so a number stays a number in
        // the JSON instead of turning into text. If a name occurs twice, the later value wins.
        for (const auto& p : r.Parameters) std::visit([&](const auto& v) { params[p.Name] = v; }, p.Value);
        Write("analytics", {{"name", r.Name}, {"params", params}});
    });
    _subs->progress = Engine::Progress::Reporter::Shared().AddListener([this](const Engine::Progress::Report& r) {
        bool started = r.Kind == Engine::Progress::ReportKind::GameStarted;
        nlohmann::ordered_json f = {{"kind", started ? "started" : "finished"}, {"level", r.Level}};
        // A started level has no outcome yet, so these two keys appear only on "finished" lines.
        if (!started) {
            f["completed"] = r.LevelCompleted;
            f["score"] = r.Score;
        }
        Write("progress", std::move(f));
    });
    _subs->result = LevelResult::OnShown.Add([this](int moves, std::optional<int> par, int stars) {
        // A level without a par gets an explicit null, so the key is present on each "result"
        // line.
        Write("result", {{"moves", moves}, {"par", par ? nlohmann::ordered_json(*par) : nlohmann::ordered_json()}, {"stars", stars}});
    });
    _subs->ads = NuvraGameKit::Ads::AdStatusFeed.Add([this](const NuvraGameKit::Ads::AdStatusNote& note) {
        nlohmann::ordered_json f = {{"format", note.Format}};
        if (!note.Placement.empty()) f["placement"] = note.Placement;
        f["status"] = note.Status;
        // Copied in last, so a field of the note named "format", "placement" or "status" would
        // replace the value set above.
        for (auto& [k, v] : note.Fields.items()) f[k] = v;
        Write("ad", std::move(f));
    });
    // Shares the "ad" event with the status feed above; a reader tells the two apart by the keys,
    // "request" and "outcome" here, "format" and "status" there.
    _subs->adRequests = AdsManager::OnRequest.Add([this](const std::string& request, const std::string& outcome) {
        Write("ad", {{"request", request}, {"outcome", outcome}});
    });
    _subs->network = Engine::Network::Reachability::Changed.Add(
        [this](Engine::Network::NetworkReachability value, const std::string& source) {
            // Reduced to a yes or no for simple checks; the exact kind of connection follows under
            // "value".
            Write("network", {{"reachable", value != Engine::Network::NetworkReachability::NotReachable},
                              {"value", std::string(Engine::Network::ReachabilityName(value))},
                              {"source", source}});
        });
    _subs->timeStops = runtime.TimeStopsChanged.Add([this] {
        // Created as an array explicitly, so that with no reason left the line shows [] and not
        // null.
        nlohmann::ordered_json reasons = nlohmann::ordered_json::array();
        for (Engine::TimeStop r : _runtime.TimeStops()) reasons.push_back(Engine::TimeStopName(r));
        Write("time", {{"stopped", _runtime.IsTimeStopped()}, {"reasons", reasons}});
    });
    // Opening a level screen and the display settling both change what MeasureShown would report,
    // so each writes a fresh layout line.
    _subs->levelScreen = LevelScreen::OnOpened.Add([this] { WriteLayout(); });
    _subs->hudSettled = HudLayout::OnSettled.Add([this] { WriteLayout(); });
    _subs->buttons = Engine::Button::AnyClicked.Add(
        [this](const Engine::Button& b) { Write("ui", {{"button", b.Name()}}); });
    _subs->sounds = Engine::Audio::Player::Shared().AddListener([this](const Engine::Audio::Call& c) {
        Write("sound", {{"effect", c.Effect}, {"volume", c.Volume}});
    });
    _subs->haptics = Engine::Haptics::Library::Shared().AddListener([this](const Engine::Haptics::Call& c) {
        nlohmann::ordered_json f = {{"effect", std::string(Engine::Haptics::CallKindName(c.Kind))}};
        // The keys depend on the call: "preset" is there only when one was given, and "duration"
        // only for PlayConstant.
        if (c.Preset) f["preset"] = std::string(Engine::Haptics::PresetTypeName(*c.Preset));
        if (c.Kind == Engine::Haptics::CallKind::PlayConstant) f["duration"] = c.Duration;
        f["plain"] = c.Kind == Engine::Haptics::CallKind::DeviceVibrate;
        Write("haptic", std::move(f));
    });
}

// Each callback holds `this`, so any left registered would run on a destroyed object. A
// subscription added to the constructor or to OnSceneLoaded needs its removal here.
Trace::~Trace() {
    Engine::Log::RemoveSink(_subs->logSink);
    _runtime.SceneLoaded().Remove(_subs->sceneLoaded);
    FileDataHandler::OnSaved.Remove(_subs->saved);
    Engine::Analytics::Client::Shared().RemoveListener(_subs->analytics);
    Engine::Progress::Reporter::Shared().RemoveListener(_subs->progress);
    Engine::Haptics::Library::Shared().RemoveListener(_subs->haptics);
    Engine::Audio::Player::Shared().RemoveListener(_subs->sounds);
    if (_subs->state) _subs->state->Dispose();
    // Get gives null once the object is gone, and its listener list went with it, so there is
    // nothing to remove. The same goes for the display, the camera and the game manager below.
    if (ParticleManager* p = _subs->particles.Get()) p->OnPlayed.Remove(_subs->particleListener);
    if (UI* ui = _subs->ui.Get()) ui->OnLayerChanged.Remove(_subs->layerListener);
    if (CameraController* c = _subs->camera.Get()) c->OnFramed.Remove(_subs->cameraListener);
    Engine::Button::AnyClicked.Remove(_subs->buttons);
    LevelScreen::OnOpened.Remove(_subs->levelScreen);
    HudLayout::OnSettled.Remove(_subs->hudSettled);
    NuvraGameKit::Ads::AdStatusFeed.Remove(_subs->ads);
    AdsManager::OnRequest.Remove(_subs->adRequests);
    LevelResult::OnShown.Remove(_subs->result);
    if (GameManager* gm = _subs->manager.Get()) gm->OnBoardSettled.Remove(_subs->boardListener);
    Engine::Network::Reachability::Changed.Remove(_subs->network);
    _runtime.TimeStopsChanged.Remove(_subs->timeStops);
}

// The scene's own line is written first, so it precedes the events that the subscriptions made
// below bring.
void Trace::OnSceneLoaded(const Engine::Scene& scene, Engine::LoadSceneMode mode) {
    Write("scene", {{"name", scene.name}, {"mode", mode == Engine::LoadSceneMode::Single ? "single" : "additive"}});
    // An additive scene joins the main one, whose objects live on, so the present subscriptions
    // stay.
    if (mode != Engine::LoadSceneMode::Single) return;
    // A new main scene brings a new game manager and particle manager: follow those.
    if (_subs->state) _subs->state->Dispose();
    // Cleared even when the new scene has no manager, so that the destructor doesn't dispose of
    // the same observer again.
    _subs->state = nullptr;
    auto managers = _runtime.FindObjectsOfType<GameManager>();
    if (!managers.empty()) {
        _subs->state = managers.front()->State().Subscribe(
            [this](GameState s) { Write("state", {{"value", std::string(GameStateName(s))}}); });
        // The previous manager may still be alive at this point. Its listener has to go before the
        // id is overwritten, since afterwards nothing could remove it and its boards would be
        // traced as well.
        if (GameManager* old = _subs->manager.Get()) old->OnBoardSettled.Remove(_subs->boardListener);
        _subs->manager = managers.front();
        _subs->boardListener = managers.front()->OnBoardSettled.Add([this] { WriteBoard(); });
    }
    auto uis = _runtime.FindObjectsOfType<UI>();
    if (!uis.empty()) {
        _subs->ui = uis.front();
        _subs->layerListener = uis.front()->OnLayerChanged.Add([this](const std::string& layer, bool shown) {
            Write("ui", {{"layer", layer}, {"shown", shown}});
        });
    }
    auto cameras = _runtime.FindObjectsOfType<CameraController>();
    if (!cameras.empty()) {
        _subs->camera = cameras.front();
        _subs->cameraListener = cameras.front()->OnFramed.Add([this](float size, float offset) {
            nlohmann::ordered_json f = {{"orthographicSize", size}, {"offset", offset}};
            // The screen mapping: the world x and z at the screen's centre, pixels per world unit
            // and the clear band framed into (pixels, lower-left origin).
            if (CameraController* c = _subs->camera.Get()) {
                const CameraController::ClearBand& b = c->FramedBand();
                f["centre"] = {c->FramedCentre().x, c->FramedCentre().y};
                f["pixelsPerUnit"] = c->PixelsPerUnit();
                f["band"] = {{"bottom", b.bottom}, {"top", b.top}, {"left", b.left}, {"right", b.right}};
            }
            Write("camera", std::move(f));
            // Where the boards lie on the screen follows from the framing, so each camera line is
            // followed by a layout line measured with the new values.
            WriteLayout();
        });
    }
    auto particles = _runtime.FindObjectsOfType<ParticleManager>();
    if (!particles.empty()) {
        _subs->particles = particles.front();
        _subs->particleListener = particles.front()->OnPlayed.Add([this](ParticleType type, Engine::Vector3 p) {
            Write("particle", {{"type", type == ParticleType::MERGE ? "MERGE" : "WIN"}, {"position", {p.x, p.y, p.z}}});
        });
    }
}

// The display as drawn now: its arrangement, the smallest text and where the bars at the top end
// against where the boards were framed (pixels from the bottom).
void Trace::WriteLayout() {
    // Measured afresh at each call, so a line describes the display at that moment and not at the
    // last change.
    HudLayout::Measure m = HudLayout::MeasureShown();
    nlohmann::ordered_json f = {{"layout", m.compact ? "compact" : "regular"},
                                {"screen", {Engine::Screen::width(), Engine::Screen::height()}},
                                {"density", m.density},
                                {"smallestTextSp", m.smallestTextSp},
                                {"smallestText", m.smallestText},
                                {"hudBottom", m.hudBottom}};
    CameraController* c = _subs->camera.Get();
    GridManager* grid = FindLevelGrid();
    // Without a camera, a grid or a positive scale the boards can't be placed on the screen. The
    // line is still written, but without "boards", so a reader must treat that key as optional.
    if (c && grid && c->PixelsPerUnit() > 0) {
        // Both boards, from the game board's lower edge to the target board's upper edge.
        float ppu = c->PixelsPerUnit();
        // The second component is the world's z, as the boards lie in the x-z plane; it is
        // therefore paired with the screen's height below.
        Engine::Vector2 centre = c->FramedCentre();
        // World to pixels: `mid` is the world coordinate shown at the middle of a screen `size`
        // pixels long. With a height of 1000, a centre of 5 and 50 pixels per unit, world 7 lands
        // at 500 + 2 * 50 = 600.
        auto px = [&](float world, float mid, int size) { return static_cast<float>(size) * 0.5f + (world - mid) * ppu; };
        // Cells are centred on whole numbers, so outer edges lie half a unit further out. With a
        // height of 5 and an offset of 1, the target board's rows run from 6 to 10 and its upper
        // edge is 1 + 10 - 0.5 = 10.5.
        float top = grid->TargetGridOffset() + static_cast<float>(2 * grid->Height()) - 0.5f;
        f["boards"] = {{"bottom", px(-0.5f, centre.y, Engine::Screen::height())},
                       {"top", px(top, centre.y, Engine::Screen::height())},
                       {"left", px(-0.5f, centre.x, Engine::Screen::width())},
                       {"right", px(static_cast<float>(grid->Width()) - 0.5f, centre.x, Engine::Screen::width())}};
    }
    // Goes out under "ui" like button clicks and layer changes; the "layout" key marks this form.
    Write("ui", std::move(f));
}

void Trace::WriteBoard() {
    // Looked up by tag on each call instead of being kept, so the grid is the one present now. If
    // the object, its component or its board is missing, no line is written.
    Engine::GameObject* gridObject = _runtime.FindWithTag(Tags::GRID);
    GridManager* grid = gridObject ? gridObject->GetComponent<GridManager>() : nullptr;
    Board* board = grid ? grid->GameBoard() : nullptr;
    if (!board) return;
    // The legend is optional: without it the rows are drawn from empty maps, and the characters
    // used are still listed under "legend" from the result.
    LevelLegend* legend = gridObject->GetComponent<LevelLegend>();
    std::map<BlockType, char> noSpares;
    BoardRows drawn = DrawBoardRows(*board, grid->Width(), grid->Height(), legend ? legend->Legend() : std::map<char, BlockType>{},
                                    legend ? legend->Spares() : noSpares);
    nlohmann::ordered_json legendFields = nlohmann::ordered_json::object();
    // JSON keys are strings, so the character becomes a string of length one. A kind without a
    // name is shown as "?" rather than dropping the entry.
    for (const auto& [c, kind] : drawn.Legend) legendFields[std::string(1, c)] = std::string(BlockTypeName(kind).value_or("?"));
    nlohmann::ordered_json pieces = nlohmann::ordered_json::array();
    for (const BoardPiece& p : drawn.Pieces)
        pieces.push_back({{"kind", std::string(BlockTypeName(p.Kind).value_or("?"))}, {"x", p.X}, {"z", p.Z}});
    GameManager* gm = _subs->manager.Get();
    // "moves" comes from the game manager and "boardMoves" from the grid, two separate counters.
    // Without a manager, level and moves are written as 0, so a 0 alone doesn't prove that a level
    // has just begun.
    Write("board", {{"level", gm ? gm->CurrentLevelIndex().Value() : 0}, {"moves", gm ? gm->MovesCount() : 0}, {"boardMoves", grid->BoardMoves()},
                    {"rows", drawn.Rows}, {"legend", legendFields}, {"pieces", pieces}});
}

void Trace::Write(const std::string& event, nlohmann::ordered_json fields) {
    // Without a stream the subscriptions still run, but each event ends here.
    if (!_out) return;
    // Time is rounded to four decimals, which keeps floating-point noise out of the lines: 1.23456
    // becomes 12345.6, then 12346, then 1.2346. The ordered JSON keeps these three keys in front;
    // an event's own field with one of these names would overwrite the value in place.
    nlohmann::ordered_json line = {{"t", std::round(_runtime.time * 10000.0) / 10000.0}, {"frame", _runtime.frameCount}, {"event", event}};
    for (auto& [k, v] : fields.items()) line[k] = v;
    std::string text;
    // Dumping without indentation keeps each event on one line, as line breaks inside texts are
    // escaped. The replace handler puts U+FFFD where bytes are invalid; the default one would
    // throw and lose the whole line.
    try {
        // Texts from outside (a save's bytes echoed in an error) may hold invalid UTF-8.
        text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return;  // the trace never takes the game down
    }
    // Events may come from more than one thread. The lock covers only the output, with the text
    // already built, so lines stay whole and the stream is held briefly.
    std::lock_guard lock(_mutex);
    *_out << text << '\n';
    // Flushed line by line, so that if the process dies the events leading up to it have already
    // left the stream's buffer.
    _out->flush();
}
