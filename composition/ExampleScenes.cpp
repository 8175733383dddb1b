// The example screens' table, their scenes and their development menu buttons.
#include "composition/ExampleScenes.h"

#include <algorithm>

#include "ads/AdsKitExample.h"
#include "platform/analytics/AnalyticsClient.h"
#include "presentation/ui/DebugMenu.h"
#include "services/analytics/AnalyticsKit.h"
#include "services/kit/CrashlyticsExample.h"
#include "services/kit/KitScreen.h"
#include "services/kit/NuvraGameKitSettings.h"

namespace {

using Engine::GameObject;
using Engine::Runtime;
using namespace NuvraGameKit::KitScreen;

// Shows what the analytics client receives while the screen is up, one line each.
class ClientRecordLog : public Engine::Component {
public:
    // Until this has run, the posted jobs find no text and drop their lines.
    void Wire(Engine::Text* text) { _text = text; }
    void Start() override {
        // Records reach listeners on the thread that made them; the text changes on the main one.
        Engine::Ref<ClientRecordLog> self(this);
        // Fetched here so that the callback, which may run on another thread, needs only this
        // pointer to post its job and does not go through the component.
        Runtime* main = &runtime();
        // The callback turns the record into a string on the sender's thread and leaves the
        // component alone there; only the posted job reads `self` and `_text`.
        _listener = Engine::Analytics::Client::Shared().AddListener([self, main](const Engine::Analytics::Record& r) {
            std::string line = Describe(r);
            if (line.empty()) return;
            main->Post([self, line] {
                // The job may run after the screen has closed, so the component and its text are
                // tested at this point, not when the record arrived. The leading line break sets
                // each record below the box's opening sentence.
                if (self && self->_text) self->_text->text += "\n" + line;
            });
        });
    }
    void OnDestroy() override {
        // Zero means that Start registered nothing. The client is shared by the whole run, so a
        // listener left behind would go on being called after this screen is gone.
        if (_listener != 0) Engine::Analytics::Client::Shared().RemoveListener(_listener);
    }

private:
    // Works from the record alone, which lets it run on any thread. An event "x" with two
    // parameters gives "Sent x with 2 parameters"; a kind not handled here gives an empty string,
    // which the listener skips.
    static std::string Describe(const Engine::Analytics::Record& r) {
        using Kind = Engine::Analytics::RecordKind;
        if (r.Kind == Kind::Event)
            return "Sent " + r.Name + (r.Parameters.empty() ? "" : " with " + std::to_string(r.Parameters.size()) + " parameters");
        if (r.Kind == Kind::Crash) return "Crash report sent: " + r.Name + ": " + r.Message;
        if (r.Kind == Kind::LogLevel) return "Log level " + r.Name;
        return "";
    }
    Engine::Ref<Engine::Text> _text;
    int _listener = 0;
};

// The text sits on a child of the panel, not on the panel itself, so that the stretch margins hold
// the lines off the panel's edges.
Engine::Text* LogText(Runtime& r, GameObject* card, const std::string& first, Engine::Vector2 size = {820, 520},
                      Engine::Vector2 at = {0, 20}) {
    GameObject* box = Placed(r, card, "Log", {0.5f, 0.5f}, size, at);
    Fill(box, {0.93f, 0.89f, 0.80f, 1}, "panel");
    GameObject* inside = r.CreateObject("Lines", box);
    inside->AddComponent<Engine::RectTransform>()->Stretch(40, 30, 40, 30);
    Engine::Text* text = Words(inside, first, 40, INK, false);
    text->alignment = Engine::TextAnchor::UpperLeft;
    text->keepLastLines = true;  // the box shows the latest lines once the log outgrows it
    return text;
}

// For screens whose news comes through the analytics client. The ads screen takes LogText alone,
// since its lines come from the kit's statuses.
Engine::Text* LogBox(Runtime& r, GameObject* card, const std::string& first) {
    Engine::Text* text = LogText(r, card, first);
    card->AddComponent<ClientRecordLog>()->Wire(text);
    return text;
}

// No click handler is set here: the example component gets both buttons through Wire. Buttons 130
// high at 400 and 250, above the back button at 100, leave gaps of 20.
void BuildAnalyticsExample(Runtime& r, GameObject* card) {
    LogBox(r, card, "Each button sends a test event to the analytics client.");
    Engine::Button* plain = PillButton(r, card, "test_analytics_event", "Send a test event", {0.5f, 0}, {700, 130},
                                       {0, 400}, SALMON);
    Engine::Button* withParameters = PillButton(r, card, "test_analytics_event_with_parameters",
                                                "Send it with parameters", {0.5f, 0}, {700, 130}, {0, 250}, SALMON);
    card->AddComponent<NuvraGameKit::Analytics::AnalyticsExample>()->Wire(plain, withParameters);
}

void BuildCrashlyticsExample(Runtime& r, GameObject* card) {
    LogBox(r, card, "Kit version " + NuvraGameKit::NuvraGameKitSettings::Version() +
                        ". The button raises an error nothing catches: the game ends at once with a "
                        "crash record, and the next start sends the report.");
    Engine::Button* crash =
        PillButton(r, card, "test_crashlytics", "Crash the game", {0.5f, 0}, {700, 130}, {0, 320}, SALMON);
    card->AddComponent<NuvraGameKit::Examples::CrashlyticsExample>()->Wire(crash);
}

// Seven ad buttons in two columns under a tall log of the kit's statuses.
void BuildAdsKitExample(Runtime& r, GameObject* card) {
    auto* example = card->AddComponent<NuvraGameKit::Examples::AdsKitExample>();
    example->Log = LogText(r, card, "Each button asks the ads kit for an ad; every status it reports adds a line.",
                           {820, 620}, {0, 390});
    // Pairs a button's look with the component field that receives it, so one loop can build and
    // store them all.
    struct Row {
        Engine::Ref<Engine::Button> NuvraGameKit::Examples::AdsKitExample::*field;
        const char* name;
        const char* caption;
    };
    using E = NuvraGameKit::Examples::AdsKitExample;
    // The order here is the order on screen: even rows go left, odd rows right, and the seventh
    // stands alone on the left.
    const Row rows[] = {
        {&E::ShowBannerAdButton, "ads_show_banner", "Show banner"},
        {&E::HideBannerAdButton, "ads_hide_banner", "Hide banner"},
        {&E::InterstitialAdButton, "ads_interstitial", "Interstitial"},
        {&E::MultipleInterstitialAdButton, "ads_multiple_interstitial", "Two interstitials"},
        {&E::RewardedAdButton, "ads_rewarded", "Rewarded video"},
        {&E::RewardedInterstitialAdButton, "ads_rewarded_interstitial", "Rewarded inters."},
        {&E::AppOpenAdButton, "ads_app_open", "App open"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        float x = i % 2 == 0 ? -225.0f : 225.0f;
        // The division must stay a whole-number one, so that both buttons of a pair get the same
        // height: rows 2 and 3 both give 830 - 170 = 660, and row 6 gives 830 - 510 = 320.
        float y = 830.0f - 170.0f * static_cast<float>(i / 2);
        Engine::Button* button = PillButton(r, card, rows[i].name, rows[i].caption, {0.5f, 0}, {430, 130}, {x, y}, SALMON);
        // The longest captions keep clear of the pill's rounded ends.
        button->gameObject().GetComponentInChildren<Engine::Text>()->fontSize = 38;
        example->*(rows[i].field) = button;
    }
}

} // namespace

// The one table behind the option lookup, the scene lookup, the build paths and the menu buttons,
// so a new row reaches them all. It is built on the first call and never changes, which keeps the
// pointers handed out by the two Find functions valid.
const std::vector<ExampleScreen>& ExampleScreens() {
    static const std::vector<ExampleScreen> examples = {
        {"analytics", "AnalyticsExample", "Analytics", BuildAnalyticsExample},
        {"crashreport", "CrashlyticsExample", "Crash report", BuildCrashlyticsExample},
        {"ads", "AdsKitExample", "Ads", BuildAdsKitExample},
    };
    return examples;
}

// The match is exact, case included. On null, BootGame reports the unknown name together with
// ExampleOptionList.
const ExampleScreen* FindExampleByOption(const std::string& option) {
    for (const ExampleScreen& e : ExampleScreens())
        if (e.option == option) return &e;
    return nullptr;
}

// Null is an ordinary answer here: the scene builder then goes on to look for a level.
const ExampleScreen* FindExampleByScene(const std::string& scene) {
    for (const ExampleScreen& e : ExampleScreens())
        if (e.scene == scene) return &e;
    return nullptr;
}

// The separator is chosen while the list is still without the new entry, so none leads:
// "analytics, crashreport, ads".
std::string ExampleOptionList() {
    std::string list;
    for (const ExampleScreen& e : ExampleScreens()) list += (list.empty() ? "" : ", ") + e.option;
    return list;
}

// BootGame appends these after the level catalogue has read the build list, so they are never
// parsed as levels.
std::vector<std::string> ExampleScenePaths() {
    std::vector<std::string> paths;
    for (const ExampleScreen& e : ExampleScreens()) paths.push_back("scenes/" + e.scene + ".scene");
    return paths;
}

// The shared services come first because this may be the run's first scene.
void BuildExampleScene(Runtime& r, const ExampleScreen& example, const GameContent& content) {
    BuildGlobalServices(r);
    BuildKitServices(r, content.mainScene.offlineKit);
    GameObject* layer = Layer(r, example.scene);
    // The card is nearly as tall as the reference screen: scaled by the height it fits a tablet too.
    layer->GetComponent<Engine::Canvas>()->matchWidthOrHeight = 1;
    GameObject* table = r.CreateObject("Table", layer);
    table->AddComponent<Engine::RectTransform>();
    Fill(table, {0.36f, 0.24f, 0.16f, 1});
    GameObject* card = Placed(r, layer, "Card", {0.5f, 0.5f}, {960, 1900});
    Fill(card, CARD, "panel", true);
    // One line of title: a longer one is set smaller (a bold glyph is about 0.6 of its size wide).
    std::string title = example.caption + " example";
    // Up to 16 characters keep the full 84; "Crash report example" has 20 and gets 880 / 13, about
    // 67.7. The fixed ending of the title rules out a division by zero.
    float titleSize = std::min(84.0f, 880.0f / (0.65f * static_cast<float>(title.size())));
    Words(Placed(r, card, "Title", {0.5f, 1}, {880, 150}, {0, -120}), title, titleSize, INK, true);
    // The builder must leave the foot of the card free for the back button added next.
    example.build(r, card);
    Engine::Button* back =
        PillButton(r, card, BUTTON_EXAMPLE_BACK, "Back to the game", {0.5f, 0}, {600, 130}, {0, 100}, NORI, "icon_next");
    back->onClick.Add([] { Engine::SceneManager::LoadScene(MAIN_SCENE_NAME); });
}

// Does nothing without a settings menu. It does not look for buttons added earlier, so a second
// call on the same menu would double them.
void AddExampleButtons(Runtime& r) {
    auto menus = r.FindObjectsOfType<SettingsMenu>(true);
    if (menus.empty()) return;
    GameObject* menu = &menus.front()->gameObject();
    const auto& examples = ExampleScreens();
    // Three examples share 880 as slots of about 293, centred at -293, 0 and 293; taking 30 off
    // each button leaves the gap between neighbours.
    float width = 880.0f / static_cast<float>(examples.size());
    for (size_t i = 0; i < examples.size(); ++i) {
        float x = -440.0f + width * (static_cast<float>(i) + 0.5f);
        // The click handler keeps its own copy of the name.
        std::string scene = examples[i].scene;
        Engine::Button* b = PillButton(r, menu, "debug_example_" + examples[i].option, examples[i].caption,
                                       {0.5f, 0}, {width - 30, 110}, {x, 110}, NORI);
        b->onClick.Add([scene] { Engine::SceneManager::LoadScene(scene); });
    }
}
