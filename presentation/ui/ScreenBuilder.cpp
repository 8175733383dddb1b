// The screens' objects, in layers.
#include "presentation/ui/ScreenBuilder.h"

#include "ads/AdOverlay.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "game/GameName.h"
#include "platform/engine/UI.h"
#include "platform/engine/UILayout.h"
#include "presentation/performance/FPSDisplayer.h"
#include "presentation/ui/CardEntrance.h"
#include "presentation/ui/CoinGain.h"
#include "presentation/ui/CoinOffer.h"
#include "presentation/ui/DeadEndMessage.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/HintControl.h"
#include "presentation/ui/HudLayout.h"
#include "presentation/ui/LevelLabel.h"
#include "presentation/ui/LevelScreen.h"
#include "presentation/ui/SettingsPanel.h"
#include "presentation/ui/NoticeBar.h"
#include "presentation/ui/PlayBar.h"
#include "presentation/ui/SafeArea.h"
#include "presentation/ui/TableDimming.h"
#include "presentation/ui/UiParts.h"

using Engine::Color;
using Engine::GameObject;
using Engine::RectTransform;
using Engine::Runtime;
using Engine::Vector2;
using namespace UiParts;

namespace {

// The screens that can come up during play (the play display as the cover lifts, the completed
// and failed screens) are prepared only while a level is played; those that follow a level's
// end (the loading cover of the next, the full-screen ad between levels) only once it is over.
// So each set has the art budget's room to itself.
bool LevelOver() { return Dependencies::Instance() && Dependencies::GameManager().IsLevelOver(); }
bool LevelInPlay() { return !LevelOver(); }
// The compact toolbar: one row this tall, its buttons this tall.
constexpr float COMPACT_HEIGHT = 150;
constexpr float COMPACT_ITEM = 110;
} // namespace

UI* BuildScreens(Runtime& r) {
    UI::Wiring w;

    // The play display: a toolbar across the top of the safe area.
    Layer game = MakeLayer(r, "Game", 0);
    GameObject* toolbar = r.CreateObject("Toolbar", game.safe);
    auto* toolbarRect = toolbar->AddComponent<RectTransform>();
    toolbarRect->TopBand(200);
    GameObject* bar = r.CreateObject("Bar", toolbar);
    bar->AddComponent<RectTransform>()->Stretch(20, 15, 20, 15);
    Fill(bar, {0.99f, 0.95f, 0.86f, 0.92f}, "panel");
    Engine::Button* giveUp = MakeButton(r, bar, BUTTON_GIVE_UP, "Give up", {0, 0.5f}, {290, 120}, {150, 0},
                                        {0.55f, 0.32f, 0.26f, 1}, "icon_close");
    // A size smaller than the other captions, so the words keep clear of the icon.
    giveUp->gameObject().GetComponentInChildren<Engine::Text>()->fontSize = 36;
    giveUp->onClick.Add([] {
        if (Dependencies::Instance()) Dependencies::GameManager().LevelFailed();
    });
    Engine::Button* hintButton = MakeButton(r, bar, BUTTON_HINT, "Free", {0, 0.5f}, {220, 120}, {645, 0},
                                      {0.30f, 0.45f, 0.35f, 1}, "icon_hint");
    // The price's coin, between the hint's icon and the number; hidden while the hint is free.
    Fill(Box(r, &hintButton->gameObject(), "Coin", {0, 0.5f}, {46, 46}, {114, 0}), Color::White(), "coin");
    DeadEndParts deadEnd = BuildDeadEndMessage(r, game.safe);
    // Asked before the coins video plays for a hint the coins don't cover.
    Layer videoLayer = MakeLayer(r, "HintVideo", 14);
    GameObject* videoCard = Card(r, videoLayer, "Out of coins", "A short video pays for this hint", {860, 620});
    HintControl::VideoCard card;
    card.layer = videoLayer.root;
    for (GameObject* child : videoCard->transform().Children())
        if (child->Name() == "Subtitle") card.words = child->GetComponentInChildren<Engine::Text>();
    card.watch = MakeButton(r, videoCard, BUTTON_HINT_VIDEO_WATCH, "Watch", {0.5f, 0}, {340, 140}, {-185, 130},
                            SALMON, "coin");
    card.notNow = MakeButton(r, videoCard, BUTTON_HINT_VIDEO_NOT_NOW, "Not now", {0.5f, 0}, {340, 140}, {185, 130},
                             {0.55f, 0.40f, 0.30f, 1});
    Engine::Ref<HintControl> hintControl(game.root->AddComponent<HintControl>());
    hintControl->Wire(hintButton, deadEnd.message, deadEnd.restart, card);
    // Comes up on a press during play once the coins fall short: its looks are made meanwhile.
    videoLayer.root->GetComponent<Engine::Canvas>()->prepareWhileHidden = true;
    videoLayer.root->GetComponent<Engine::Canvas>()->mayShowSoon = [hintControl] {
        return LevelInPlay() && hintControl && hintControl->VideoCardMayShow();
    };
    GameObject* levelLabel = Box(r, bar, "Level", {0, 0.5f}, {225, 120}, {413, 0});
    levelLabel->AddComponent<LevelLabel>()->Wire(Label(r, levelLabel, "", 44, INK));
    Engine::Ref<LevelScreen> levelScreen = BuildLevelScreen(r);
    Engine::Ref<SettingsPanel> settingsPanel = BuildSettingsPanel(r);
    PlayBar* playBar = BuildPlayBar(
        r, game.safe, 200,
        [levelScreen] {
            if (levelScreen) levelScreen->Open();
        },
        [settingsPanel] {
            if (settingsPanel) settingsPanel->Open();
        });
    // Beside the hint, below the bars: the coins video, while one is loaded.
    GameObject* hintOffer = Box(r, game.safe, "CoinOffer", {1, 1}, {330, 100}, {-190, -400});
    hintOffer->AddComponent<CoinOffer>()->Wire(MakeButton(r, hintOffer, BUTTON_COINS_VIDEO_HINT, "Ad: +coins",
                                                          {0.5f, 0.5f}, {330, 100}, {0, 0}, NORI, "coin"));
    // The lesson line above the banner: two lines of words at most.
    GameObject* goal = Box(r, game.safe, "FirstLevelGoal", {0.5f, 0}, {1000, 110}, {0, 230});
    GameObject* goalLine = Box(r, goal, "Line", {0.5f, 0.5f}, {1000, 110});
    Fill(goalLine, {0.99f, 0.95f, 0.86f, 0.9f}, "panel");
    GameObject* goalWords = Box(r, goalLine, "Words", {0.5f, 0.5f}, {950, 100});
    Engine::Text* goalText = Label(r, goalWords, FirstLevelGoal::GOAL, 36, INK, false);
    goalText->wrap = true;
    r.CreateObject("LessonLine")->AddComponent<FirstLevelGoal>()->Wire(goal);
    w.game = game.root, w.gameGroup = game.group, w.toolbar = toolbarRect;

    // Where the screen is short, one row: Give up, the moves, Undo, Restart, Hint, the panels,
    // then the coins counter with the coins offer inside it (laid out with the counter below).
    using P = HudLayout::Placement;
    auto* hud = game.root->AddComponent<HudLayout>();
    hud->Move(toolbar, {{0, 1}, {1, 1}, {0, -COMPACT_HEIGHT}, {0, 0}});
    hud->Move(bar, {{0, 0}, {1, 1}, {12, 10}, {-12, -10}});
    hud->Move(&playBar->gameObject(), {{0, 1}, {1, 1}, {12, 10 - COMPACT_HEIGHT}, {-12, -10}});
    hud->ShowOnly(playBar->gameObject().GetComponent<Engine::Image>(), false);
    hud->SetPlayBar(playBar);
    hud->ShowOnly(levelLabel, false);
    hud->ShowOnly(hintOffer, false);
    // Left to right, each the height of the row, six units apart.
    float x = 6;
    auto next = [&x](float width) {
        float centre = x + width * 0.5f;
        x += width + 6;
        return P::Box({0, 0.5f}, {width, COMPACT_ITEM}, {centre, 0});
    };
    auto iconOnly = [&](Engine::Button* button, float width, const char* icon) {
        hud->Move(&button->gameObject(), next(width));
        for (GameObject* child : button->gameObject().transform().Children()) {
            if (child->GetComponent<Engine::Text>()) hud->ShowOnly(child, false);
            if (child->Name() == "Icon") hud->Move(child, P::Box({0.5f, 0.5f}, {60, 60}));
        }
        if (icon) {
            GameObject* i = Box(r, &button->gameObject(), "CompactIcon", {0.5f, 0.5f}, {60, 60});
            Fill(i, CREAM, icon);
            hud->ShowOnly(i, true);
        }
    };
    iconOnly(giveUp, 96, nullptr);
    for (GameObject* child : playBar->gameObject().transform().Children()) {
        if (child->Name() != "Moves") continue;
        hud->Move(child, next(130));
        hud->Resize(child->GetComponentInChildren<Engine::Text>(), 36);
    }
    auto playBarButton = [&](const char* name) {
        for (GameObject* child : playBar->gameObject().transform().Children())
            if (auto* b = child->GetComponent<Engine::Button>(); b && b->Name() == name) return b;
        return static_cast<Engine::Button*>(nullptr);
    };
    iconOnly(playBarButton(BUTTON_UNDO), 96, "icon_undo");
    iconOnly(playBarButton(BUTTON_RESTART_LEVEL), 96, "icon_restart");
    hud->Move(&hintButton->gameObject(), next(190));
    hud->Move(&playBarButton(BUTTON_LEVELS)->gameObject(), next(96));
    hud->Move(&playBarButton(BUTTON_SETTINGS)->gameObject(), next(96));

    // The coin counter, at the right end of the toolbar.
    Layer coins = MakeLayer(r, "Coins", 5);
    GameObject* pill = Box(r, coins.safe, "Counter", {1, 1}, {270, 110}, {-165, -100});
    Fill(pill, NORI, "button");
    GameObject* coinIcon = Box(r, pill, "Coin", {0, 0.5f}, {80, 80}, {55, 0});
    Fill(coinIcon, Color::White(), "coin");
    GameObject* coinTextBox = Box(r, pill, "Amount", {0.5f, 0.5f}, {160, 90}, {40, 0});
    w.coinsText = Label(r, coinTextBox, "0", 44, CREAM);
    GameObject* gainBox = Box(r, coins.safe, "Gain", {1, 1}, {260, 110}, {-165, -100});
    Engine::Text* gainText = Label(r, gainBox, "", 64, {1.0f, 0.86f, 0.35f, 1});
    gainText->shadowColor = {0.2f, 0.1f, 0.05f, 0.6f};
    w.coinGain = coins.root->AddComponent<CoinGain>();
    w.coinGain->Wire(gainText, gainBox->GetComponent<RectTransform>(), pill->GetComponent<RectTransform>());
    w.coins = coins.root, w.coinsGroup = coins.group;
    // In the compact row the counter closes it at the right, the coins offer at its end.
    const float pillWidth = 202, pillX = -(18 + pillWidth * 0.5f), rowY = -COMPACT_HEIGHT * 0.5f;
    hud->Move(pill, P::Box({1, 1}, {pillWidth, COMPACT_ITEM}, {pillX, rowY}));
    hud->Move(gainBox, P::Box({1, 1}, {260, 110}, {pillX, rowY}));
    hud->Move(coinIcon, P::Box({0, 0.5f}, {52, 52}, {34, 0}));
    hud->Move(coinTextBox, P::Box({0, 0.5f}, {84, 90}, {100, 0}));
    hud->Resize(w.coinsText, 38);
    GameObject* pillOffer = Box(r, pill, "CoinOffer", {0, 0.5f}, {64, 64}, {168, 0});
    pillOffer->AddComponent<CoinOffer>()->Wire(
        MakeButton(r, pillOffer, BUTTON_COINS_VIDEO_HINT, "", {0.5f, 0.5f}, {64, 64}, {0, 0}, SALMON, "icon_next"));
    hud->ShowOnly(pillOffer, true);
    // Arranged for this screen before the first framing, so the boards never move when play shows.
    hud->Arrange();
    // The play display and the counter come up as the cover lifts: their looks are made behind it.
    for (GameObject* layer : {game.root, coins.root}) {
        layer->GetComponent<Engine::Canvas>()->prepareWhileHidden = true;
        layer->GetComponent<Engine::Canvas>()->mayShowSoon = LevelInPlay;
    }

    // The completed screen.
    Layer completed = MakeLayer(r, "LevelCompleted", 10);
    // The dimming lies on the table, under the merge and win bursts, so the moment is seen.
    GameObject* doneCard = Card(r, completed, "Order served!", "Every piece where the order wants it", {860, 820}, false);
    AddTableDimming(r);
    GameObject* movesBox = Box(r, doneCard, "Moves", {0.5f, 0.5f}, {760, 90}, {0, -115});
    Engine::Text* movesText = Label(r, movesBox, "", 54, INK);
    std::vector<Engine::Image*> stars;
    for (int i = 0; i < 3; ++i) {
        GameObject* star = Box(r, doneCard, "Star", {0.5f, 0.5f}, {150, 150},
                               {static_cast<float>(i - 1) * 170.0f, 10.0f + (i == 1 ? 25.0f : 0.0f)});
        stars.push_back(Fill(star, Color::White(), "star"));
    }
    doneCard->AddComponent<LevelResult>()->Wire(movesText, stars);
    GameObject* doneOffer = Box(r, completed.safe, "CoinOffer", {0.5f, 0.22f}, {780, 140});
    doneOffer->AddComponent<CoinOffer>()->Wire(MakeButton(r, doneOffer, BUTTON_COINS_VIDEO_DONE,
                                                          "Watch an ad for coins", {0.5f, 0.5f}, {780, 140}, {0, 0},
                                                          {0.25f, 0.42f, 0.62f, 1}, "coin"));
    w.nextLevelButton = MakeButton(r, doneCard, BUTTON_NEXT, "Next order", {0.5f, 0}, {560, 150}, {0, 150}, SALMON,
                                   "icon_next");
    w.levelCompleted = completed.root;
    completed.root->GetComponent<Engine::Canvas>()->prepareWhileHidden = true;
    completed.root->GetComponent<Engine::Canvas>()->mayShowSoon = LevelInPlay;
    completed.safe->AddComponent<CardEntrance>()->Wire(completed.safe->AddComponent<Engine::CanvasGroup>());

    // The failed screen.
    Layer failed = MakeLayer(r, "LevelFailed", 10);
    // Just the title, the words and the button: no empty middle.
    GameObject* failCard = Card(r, failed, "Order dropped", "Take a breath and plate it again", {860, 600});
    w.restartLevelButton = MakeButton(r, failCard, BUTTON_RESTART, "Try again", {0.5f, 0}, {560, 150}, {0, 150},
                                      SALMON, "icon_restart");
    w.levelFailed = failed.root;
    failed.root->GetComponent<Engine::Canvas>()->prepareWhileHidden = true;
    failed.root->GetComponent<Engine::Canvas>()->mayShowSoon = LevelInPlay;

    // The loading cover, above everything but the development tools.
    Layer loading = MakeLayer(r, "Loading", 20);
    GameObject* cover = r.CreateObject("Cover", loading.root);
    cover->AddComponent<RectTransform>();
    // Not a hit area: the board takes swipes as soon as play begins, while the cover fades.
    Fill(cover, {0.55f, 0.16f, 0.14f, 1});
    loading.safe->transform().SetAsLastSibling();
    GameObject* logo = Box(r, loading.safe, "Logo", {0.5f, 0.6f}, {420, 420});
    Fill(logo, Color::White(), "hossomaki_with_salmon");
    GameObject* title = Box(r, loading.safe, "Title", {0.5f, 0.45f}, {1000, 180});
    Label(r, title, std::string(GAME_NAME), 130, CREAM);
    GameObject* hint = Box(r, loading.safe, "Hint", {0.5f, 0.37f}, {1000, 100});
    Label(r, hint, "Preparing the counter...", 52, {1, 0.86f, 0.78f, 1}, false);
    w.loading = loading.root, w.loadingGroup = loading.group;
    loading.root->GetComponent<Engine::Canvas>()->prepareWhileHidden = true;
    loading.root->GetComponent<Engine::Canvas>()->mayShowSoon = LevelOver;
    AdOverlay::PrepareAdWhile(LevelOver);

    // Notices about problems the game works around, above the loading cover.
    Layer notice = MakeLayer(r, "Notice", 22);
    // The strip lets swipes through to the board; only its button takes a press. While it shows,
    // the camera keeps the boards above it.
    GameObject* strip = Box(r, notice.safe, "NoticeStrip", {0.5f, 0}, {1000, 190}, {0, 320});
    Fill(strip, {0.12f, 0.08f, 0.07f, 0.9f}, "panel");
    GameObject* noticeText = Box(r, strip, "Message", {0.5f, 0.5f}, {940, 170});
    Engine::Text* noticeLabel = Label(r, noticeText, "", 38, CREAM, false);
    noticeLabel->wrap = true;
    Engine::Button* noticeButton = MakeButton(r, strip, NoticeBar::BUTTON_ACTION, " ", {0.5f, 1}, {480, 110},
                                              {0, 75}, SALMON, "icon_next");
    Engine::Text* noticeCaption = noticeButton->gameObject().GetComponentInChildren<Engine::Text>();
    notice.root->AddComponent<NoticeBar>()->Wire(strip, noticeLabel, noticeButton, noticeCaption);

    // The frame-rate read-out of development builds, at the left under the bars (the banner
    // strip covers the bottom corners), under the level screen and the settings.
    Layer fps = MakeLayer(r, "Fps", 12);
    GameObject* fpsBox = Box(r, fps.safe, "FpsText", {0, 1}, {220, 70}, {270, -390});
    auto* fpsText = fpsBox->AddComponent<Engine::Text>();
    fpsText->fontSize = 40;
    fpsText->color = {0.2f, 1, 0.4f, 1};
    fpsText->bold = true;
    fpsText->alignment = Engine::TextAnchor::MiddleLeft;
    fpsBox->AddComponent<FPSDisplayer>();
    w.fps = fps.root;

    // The level menu of development builds: over the completed and failed screens, under the
    // level screen and the settings, whose cards cover its button.
    Layer settings = MakeLayer(r, "Settings", 12);
    w.settingsOpenButton = MakeButton(r, settings.safe, BUTTON_DEBUG_OPEN, "", {0, 1}, {110, 110}, {90, -390},
                                      {0.25f, 0.25f, 0.3f, 0.85f}, "icon_settings");
    GameObject* menuObject = Box(r, settings.safe, "Menu", {0.5f, 0.5f}, {980, 1500});
    Fill(menuObject, {0.12f, 0.12f, 0.15f, 0.94f}, "panel")->raycastTarget = true;
    GameObject* menuTitle = Box(r, menuObject, "Title", {0.5f, 1}, {900, 120}, {0, -90});
    Label(r, menuTitle, "Jump to level", 64, CREAM);
    w.settingsCloseButton = MakeButton(r, menuObject, BUTTON_DEBUG_CLOSE, "", {1, 1}, {110, 110}, {-80, -80},
                                       {0.55f, 0.25f, 0.25f, 1}, "icon_close");
    GameObject* grid = Box(r, menuObject, "Levels", {0.5f, 0.5f}, {900, 1200}, {0, -60});
    auto* menu = menuObject->AddComponent<SettingsMenu>();
    Engine::ObjectTemplate buttonTemplate{"LevelDebugButton", [](Runtime& rt) {
                                              GameObject* b = rt.CreateObject("LevelDebugButton");
                                              b->AddComponent<RectTransform>()->Place({0, 1}, {150, 120});
                                              Fill(b, SALMON, "button")->raycastTarget = true;
                                              auto* button = b->AddComponent<Engine::Button>();
                                              Engine::Text* t = Label(rt, b, "", 52, CREAM);
                                              b->AddComponent<LevelDebugButton>()->Wire(button, t);
                                              return b;
                                          }};
    menu->Wire(buttonTemplate, grid);
    w.settings = settings.root, w.settingsMenu = menu;

    GameObject* uiObject = r.CreateObject("UI");
    auto* ui = uiObject->AddComponent<UI>();
    ui->Wire(w);
    return ui;
}
