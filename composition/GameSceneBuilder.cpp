// The main scene's objects and their wiring.
#include "composition/GameSceneBuilder.h"

#include "composition/ExampleScenes.h"
#include "ads/AdOverlay.h"
#include "ads/AdsKit.h"
#include "ads/AdsManager.h"
#include "board/InputManager.h"
#include "board/KeyboardPlay.h"
#include "core/GameKitCore.h"
#include "game/DataPersistenceManager.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "game/GameEnvironment.h"
#include "game/LevelManager.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/haptics/HapticManager.h"
#include "presentation/particles/ParticleManager.h"
#include "presentation/performance/PerformanceManager.h"
#include "presentation/sound/GameSound.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/ScreenBuilder.h"
#include "platform/particles/ParticleTemplate.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"
#include "services/analytics/FirebaseKit.h"

using Engine::GameObject;
using Engine::Runtime;

// Each service sits alone on an object of its own, so nothing else shares the object of a copy
// that removes itself. BuildGameScene calls this first, ahead of the kit services and the scene's
// own objects.
void BuildGlobalServices(Runtime& r) {
    r.CreateObject("HapticManager")->AddComponent<HapticManager>();
    r.CreateObject("FirebaseKit")->AddComponent<NuvraGameKit::Firebase::FirebaseKit>();
    r.CreateObject("GameKitCore")->AddComponent<NuvraGameKit::Core::GameKitCore>();
    r.CreateObject("PerformanceManager")->AddComponent<PerformanceManager>();
    r.CreateObject("SoundManager")->AddComponent<SoundManager>();
    r.CreateObject("AdsKit")->AddComponent<NuvraGameKit::Ads::AdsKit>();
    r.CreateObject("AdsManager")->AddComponent<AdsManager>();
    r.CreateObject("AdOverlay")->AddComponent<AdOverlay>();
}

namespace {

// A particle file named by the main scene: a relative path inside the content folder.
bool ContentRelative(const std::string& path) {
    // Judges the path by its text alone, without touching the disk: "particles/merge.json" passes,
    // while an empty path, an absolute one and "particles/../x.json" are refused, the last even
    // though it would lead back inside.
    std::filesystem::path p(path);
    // An absolute path has to go because joining it with `contentDir / path` would drop the
    // content folder altogether.
    if (p.empty() || p.is_absolute()) return false;
    // Walks whole path components, so only a component that is exactly ".." is refused; a file
    // name such as "a..b" still passes.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

// Checks all three fields before giving up, so one entry can report several problems in a single
// run. The entry reaches `out.particles` only when every field passed and its effect file loaded.
void ReadParticleEntry(Engine::Storage::JsonFields& fields, const std::filesystem::path& contentDir,
                       std::vector<std::string>& errors, MainSceneData& out) {
    // `errors` is shared with the entries read earlier, so the count on entry tells this entry's
    // problems from theirs: with 2 errors left by entry 0, entry 1 is good if the count is still 2
    // at the end.
    const size_t before = errors.size();
    ParticleData entry;
    std::string type;
    if (!fields.String("Type", type) || (type != "MERGE" && type != "WIN")) {
        // Adds its own message only if the String call has not just reported one, so that one bad
        // Type does not give two lines.
        if (errors.size() == before) fields.Error("Type", "expected \"MERGE\" or \"WIN\"");
    } else {
        entry.Type = type == "MERGE" ? ParticleType::MERGE : ParticleType::WIN;
    }
    int32_t amount = 0;
    // Both ends are allowed: 1 and 64 pass, 0 and 65 are reported.
    if (!fields.Int32("Amount", amount) || amount < 1 || amount > 64) {
        fields.Error("Amount", "expected a whole number from 1 to 64");
    } else {
        entry.Amount = amount;
    }
    std::string path;
    if (!fields.String("Template", path) || !ContentRelative(path)) {
        fields.Error("Template", "expected the path of a particle file inside the content folder");
    }
    // Has to run before the count is compared, so that whatever it reports also rejects the entry.
    fields.Finish();
    // Stops before the disk is touched: after a failed check `path` may be empty or point outside
    // the content folder.
    if (errors.size() != before) return;
    auto effect = Engine::LoadParticleEffect(contentDir / path);
    if (!effect) {
        errors.push_back(effect.Error());
        return;
    }
    entry.ParticleTemplate = Engine::ParticleEffectTemplate(effect.Value());
    // Entries keep the order of the file, and two entries of the same Type both stay; nothing here
    // merges them.
    out.particles.push_back(std::move(entry));
}

} // namespace

// Text that does not parse, or a root that is not an object, ends the read with a single error.
// After that each section is read whatever happened in the others, so one run collects the
// problems of all of them. `out` is filled along the way and may be half filled when errors come
// back; a section the file leaves out keeps the defaults of MainSceneData.
std::vector<std::string> ParseMainScene(std::string_view text, const std::string& name,
                                        const std::filesystem::path& contentDir, MainSceneData& out) {
    using Engine::Storage::JsonFields;
    std::vector<std::string> errors;
    nlohmann::json root;
    std::string error;
    if (!Engine::Storage::ParseJsonText(text, name, root, error)) return {error};
    if (!root.is_object()) return {name + ": expected a JSON object"};
    JsonFields top(name, root, errors);
    top.Take("Notes");
    if (const nlohmann::json* list = top.Take("Particles")) {
        // For anything but a list the loop's own is_array test fails at once, so this one error is
        // all that comes of it.
        if (!list->is_array()) errors.push_back(name + ": Particles: expected a list");
        for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
            const nlohmann::json& p = (*list)[i];
            // The index counts from 0, so the second entry is reported as "Particles[1]".
            std::string place = "Particles[" + std::to_string(i) + "]";
            if (!p.is_object()) {
                errors.push_back(name + ": " + place + ": expected an object");
                // Skips just this entry; the ones after it are still checked.
                continue;
            }
            // Writes into the same `errors` list that ReadParticleEntry counts, which is what lets
            // it see the problems these fields report.
            JsonFields fields(name, p, errors, place);
            ReadParticleEntry(fields, contentDir, errors, out);
        }
    }
    if (const nlohmann::json* environment = top.Take("GameEnvironment")) {
        if (!environment->is_object()) {
            errors.push_back(name + ": GameEnvironment: expected an object");
        } else {
            JsonFields fields(name, *environment, errors, "GameEnvironment");
            fields.FloatIn("ChopstickCenterOffset", -10, 10, out.chopstickCenterOffset);
            // The lower limit lies above zero, so a factor of 0, which would shrink things to
            // nothing, and negative factors are refused.
            fields.FloatIn("ChopsticScaleFactor", 0.01f, 10, out.chopsticScaleFactor);
            fields.Finish();
        }
    }
    if (const nlohmann::json* offline = top.Take("OfflineKit")) {
        // The offline reader returns a list of its own, with the file name already in each line,
        // so the lines are moved over unchanged.
        for (auto& e : ReadOfflineKitEntry(*offline, contentDir, name, out.offlineKit)) errors.push_back(std::move(e));
    }
    top.Finish();
    return errors;
}

// A file that cannot be read gives one error and leaves `out` untouched. The full path is passed
// on as the name, so each error line from the parser shows which file to open.
std::vector<std::string> LoadMainScene(const std::filesystem::path& contentDir, MainSceneData& out) {
    std::filesystem::path file = contentDir / "scenes" / (std::string(MAIN_SCENE_NAME) + ".scene");
    auto text = Engine::Storage::ReadFile(file);
    if (!text) return {text.Error()};
    return ParseMainScene(text.Value(), file.string(), contentDir, out);
}

// Builds the services first, then the scene's objects, and the registry last, because its wiring
// needs pointers to components that must exist by then. `content` has to be loaded already;
// nothing is read or checked here.
void BuildGameScene(Runtime& r, const GameContent& content) {
    BuildGlobalServices(r);
    BuildKitServices(r, content.mainScene.offlineKit);

    AddGameEnvironment(r, content.mainScene.chopstickCenterOffset, content.mainScene.chopsticScaleFactor);

    GameObject* cameraObject = r.CreateObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({2.5f, 20.0f, 6.5f});
    // A quarter turn about x points the camera straight down from its height of 20 onto the
    // boards, which lie in the x/z plane.
    cameraObject->transform().SetLocalEulerAngles({90, 0, 0});
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->backgroundColor = {0.36f, 0.24f, 0.16f, 1};

    GameObject* topTarget = r.CreateObject("CameraTopTarget");
    topTarget->AddComponent<CameraTopTarget>();
    GameObject* rig = r.CreateObject("Virtual Camera");
    // The same position as Main Camera above, so the rig starts where the camera already stands;
    // change the two together.
    rig->transform().SetPosition({2.5f, 20.0f, 6.5f});
    // The follower moves the rig before the rig drives the camera in the same LateUpdate pass.
    rig->AddComponent<Follow>()->Configure(topTarget, {true, 0, 0}, {}, {true, 0, 0});
    auto* virtualCamera = rig->AddComponent<VirtualCamera>();
    virtualCamera->SetOutput(camera);

    auto* cameraController = r.CreateObject("CameraController")->AddComponent<CameraController>();
    cameraController->Wire(virtualCamera, camera);

    auto* gameManager = r.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* levelManager = r.CreateObject("LevelManager")->AddComponent<LevelManager>();
    auto* persistence = r.CreateObject("DataPersistenceManager")->AddComponent<DataPersistenceManager>();

    GameObject* inputObject = r.CreateObject("InputManager");
    // A child of the input object, so it moves and is destroyed together with it.
    GameObject* trail = r.CreateObject("Trail", inputObject);
    auto* trailSprite = trail->AddComponent<Engine::SpriteRenderer>();
    trailSprite->sprite = "finger_trail";
    trailSprite->size = {0.6f, 0.6f};
    // Above everything a level draws: the pieces use 10 and the tutorial arrow 50.
    trailSprite->sortingOrder = 100;
    // Starts hidden; the input manager gets the object through SetTrail below.
    trail->SetActive(false);
    auto* input = inputObject->AddComponent<InputManager>();
    input->SetTrail(trail);

    GameObject* keyboard = r.CreateObject("KeyboardPlay");
    GameObject* marker = r.CreateObject("Selection", keyboard);
    auto* markerSprite = marker->AddComponent<Engine::SpriteRenderer>();
    markerSprite->sprite = "finger_trail";
    // A strong glow right under the pieces, so the pick is plain to see.
    markerSprite->size = {1.9f, 1.9f};
    markerSprite->color = {1.0f, 0.72f, 0.1f, 1};
    // Between the tiles at 0 and the piece pictures at 10, so the glow covers the square but not
    // the piece. At 1.9 wide it reaches 0.45 past each side of a one-square piece.
    markerSprite->sortingOrder = 9;
    marker->SetActive(false);
    keyboard->AddComponent<KeyboardPlay>()->SetMarker(marker);

    auto* particles = r.CreateObject("ParticleManager")->AddComponent<ParticleManager>();
    particles->SetParticles(content.mainScene.particles);

    UI* ui = BuildScreens(r);
    AddExampleButtons(r);

    // Created after the components it lists, since Wiring is filled with the pointers kept from
    // the steps above.
    auto* registry = r.CreateObject("Dependencies")->AddComponent<Dependencies>();
    Dependencies::Wiring wiring;
    wiring.gameManager = gameManager;
    wiring.inputManager = input;
    wiring.dataPersistenceManager = persistence;
    wiring.levelManager = levelManager;
    wiring.particleManager = particles;
    wiring.cameraController = cameraController;
    wiring.ui = ui;
    // A shared pointer to const settings, so the scene shares the one loaded copy and cannot
    // change it.
    wiring.settings = content.settings;
    registry->Wire(std::move(wiring));
}
