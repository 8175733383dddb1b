// Every level in its chapters, the locks, the frontier, the stars and the scrolling list.
#include "presentation/ui/LevelScreen.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "game/DailyOrder.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "game/SceneUtils.h"
#include "presentation/ui/PlayerProgress.h"
#include "presentation/ui/UiParts.h"

using namespace UiParts;

namespace {
// Builds the scrolling list of levels in code and keeps it in step with the saved progress.
// BuildLevelScreen makes the layer and wires its parts, Start fills the list once through Build,
// and Refresh then only changes colours, captions and which marks show. _rows records where each
// row lies, and scrolling, Reveal and the switching of rows in and out of view all work from it.
// _levels is indexed by the zero-based level, while names, captions and chapter starts count from
// 1. The layer's active flag is the only record of the screen being open.
constexpr int COLUMNS = 5;
constexpr float CELL_WIDTH = 180;
constexpr float ROW_HEIGHT = 190;
constexpr float HEADING_HEIGHT = 110;
constexpr float DAILY_HEIGHT = 150;
// The header and the footer hide the parts of rows that stick out of the view, so neither may
// become shorter than the tallest row.
constexpr float HEADER_HEIGHT = 300;
constexpr float FOOTER_HEIGHT = 190;
constexpr float MARGIN = 24;
const Engine::Color STAR_DIM{1.0f, 0.97f, 0.90f, 0.3f};
const Engine::Color WOOD{0.55f, 0.40f, 0.30f, 1};
const Engine::Color LIST_GROUND{0.95f, 0.89f, 0.79f, 1};
} // namespace

// Starts count from 1 and must ascend without the list being empty at level 1: a chapter ends just
// before the next one's start, and the last runs to the final level. Build and Refresh both derive
// their ranges from this.
const std::vector<LevelChapter>& LevelChapters() {
    // The bands of content/README.md's level curve.
    static const std::vector<LevelChapter> chapters{
        {1, "First orders"},      {31, "Soups as stoppers"}, {41, "Chains of merges"},
        {51, "Nigiri both ways"}, {61, "Rolls and nigiri"},  {71, "Crowded orders"},
        {81, "Long chains"},      {91, "Grand orders"},
    };
    return chapters;
}

void LevelScreen::Wire(const Parts& parts) {
    _layer = parts.layer;
    _panel = parts.panel;
    _list = parts.list;
    _content = parts.content;
    _close = parts.close;
    _play = parts.play;
    _starTotal = parts.starTotal;
}

// The order matters: Build makes the rows and buttons, Refresh sets their states and finds
// _frontierTop, and ShowFrontier scrolls to it. The layer is closed on the way, so the screen
// starts hidden but ready.
void LevelScreen::Start() {
    Build();
    Engine::Ref<LevelScreen> self(this);
    // RevealAsked is shared by all scroll views rather than owned by this screen, hence the check
    // of self here and the removal in OnDestroy.
    _revealListener = Engine::ScrollView::RevealAsked.Add([self](const std::string& name) {
        if (self) self->Reveal(name);
    });
    if (auto* close = _close.Get()) {
        Engine::Ref<LevelScreen> self(this);
        close->onClick.Add([self] {
            if (self) self->Close();
        });
    }
    if (auto* play = _play.Get()) {
        Engine::Ref<LevelScreen> self(this);
        play->onClick.Add([self] {
            GameManager& gm = Dependencies::GameManager();
            // At the frontier and in play already: the screen just closes over the level.
            bool inPlay = gm.IsWaitingInput() || gm.State().Value() == GameState::MOVING;
            // A replay, a level other than the saved one, or a level no longer in play goes on to
            // PlayFrontier instead.
            if (!gm.IsReplay() && gm.PlayedLevel() == gm.SavedLevel() && inPlay) {
                if (self) self->Close();
                return;
            }
            gm.PlayFrontier();
        });
    }
    Close();
    Refresh();
    UpdateDailyEntry(false);
    ShowFrontier();
}

// The number of open levels, counted from the first. If LevelReached gives 11, the result is 12
// and Refresh opens indexes 0 to 11. The inner max keeps the upper bound from falling below 1,
// which std::clamp requires, so even an empty level count gives 1.
int LevelScreen::ListedLevels() {
    int total = SceneUtils::GetTotalLevelCount();
    int current = Dependencies::GameManager().SavedLevel();
    return std::clamp(PlayerProgress::LevelReached(current) + 1, 1, std::max(1, total));
}

// top is measured downwards from the head of the content, while the layout's y grows upwards,
// hence the minus signs. A row at top 20 with height 150 gets its centre at y = -95, and 170 is
// returned as the top of the next row. Rows must pass through here to be scrolled to or switched
// on.
float LevelScreen::AddRow(Engine::GameObject* row, float top, float height) {
    row->GetComponent<Engine::RectTransform>()->Place({0.5f, 1}, {CELL_WIDTH * COLUMNS + 40, height},
                                                      {0, -top - height * 0.5f});
    _rows.push_back({row, top, height});
    return top + height;
}

// The rows are made once per main scene (behind the loading cover); opening only sets states.
void LevelScreen::Build() {
    Engine::Runtime& r = runtime();
    Engine::GameObject* content = _content.Get();
    if (!content) return;
    float top = 20;

    // Rows are created with no size, because AddRow gives them their size and place.
    Engine::GameObject* dailyRow = Box(r, content, "DailyRow", {0.5f, 1}, {0, 0});
    Engine::Button* daily = MakeButton(r, dailyRow, DailyOrder::BUTTON, "", {0.5f, 0.5f}, {900, 116}, {0, 0}, SALMON);
    _dailyCaption = Label(r, &daily->gameObject(), "Daily order", 40, CREAM);
    // The date is taken at the press, so a list built before midnight still starts the new day's
    // order.
    daily->onClick.Add([] { Dependencies::GameManager().PlayDailyOrder(DailyOrder::Today()); });
    top = AddRow(dailyRow, top, DAILY_HEIGHT);

    const int total = std::max(1, SceneUtils::GetTotalLevelCount());
    const auto& chapters = LevelChapters();
    // Chapters that would start past the last level get no heading.
    for (size_t c = 0; c < chapters.size() && chapters[c].first <= total; ++c) {
        int first = chapters[c].first - 1;
        // first is zero-based and end is one past the last index. With 35 levels in all, chapter 1
        // covers indexes 0 to 29 and chapter 2 covers 30 to 34.
        int end = c + 1 < chapters.size() ? std::min(total, chapters[c + 1].first - 1) : total;
        Engine::GameObject* heading = Box(r, content, "Chapter", {0.5f, 1}, {0, 0});
        Engine::GameObject* title = Box(r, heading, "Title", {0, 0.5f}, {740, 80}, {390, -6});
        Label(r, title, "Chapter " + std::to_string(c + 1) + " \xC2\xB7 " + chapters[c].title, 40, INK, true,
              Engine::TextAnchor::MiddleLeft);
        Engine::GameObject* starsBox = Box(r, heading, "Stars", {1, 0.5f}, {220, 80}, {-170, -6});
        // The caption stays empty until Refresh; the chapter's index is kept with it so Refresh
        // knows which sum to write.
        _chapterStars.emplace_back(static_cast<int>(c),
                                   Label(r, starsBox, "", 40, SOY, true, Engine::TextAnchor::MiddleRight));
        Fill(Box(r, heading, "Star", {1, 0.5f}, {46, 46}, {-18, -6}), Engine::Color::White(), "star");
        top = AddRow(heading, top, HEADING_HEIGHT);
        // Each chapter starts on a fresh row. Its 30 levels give chapter 1 six rows; a last row
        // that isn't full is filled from the left.
        for (int rowStart = first; rowStart < end; rowStart += COLUMNS) {
            Engine::GameObject* row = Box(r, content, "Row", {0.5f, 1}, {0, 0});
            for (int index = rowStart; index < std::min(end, rowStart + COLUMNS); ++index) {
                // Columns are centred on the row: x runs -360, -180, 0, 180, 360.
                float x = (static_cast<float>(index - rowStart) - (COLUMNS - 1) * 0.5f) * CELL_WIDTH;
                // The name carries the level number counted from 1, and Reveal finds a button by
                // this name.
                Engine::Button* b = MakeButton(r, row, BUTTON_LEVEL_PREFIX + std::to_string(index + 1), "",
                                               {0.5f, 0.5f}, {CELL_WIDTH - 18, ROW_HEIGHT - 22}, {x, 0}, WOOD);
                LevelButton entry;
                entry.button = b;
                entry.face = b->gameObject().GetComponent<Engine::Image>();
                Engine::GameObject* number = Box(r, &b->gameObject(), "Number", {0.5f, 1}, {150, 90}, {0, -58});
                entry.number = Label(r, number, std::to_string(index + 1), 56, CREAM);
                for (int s = 0; s < 3; ++s) {
                    Engine::GameObject* star = Box(r, &b->gameObject(), "Star", {0.5f, 0}, {44, 44},
                                                   {static_cast<float>(s - 1) * 46.0f, 40.0f + (s == 1 ? 6.0f : 0.0f)});
                    entry.stars.push_back(Fill(star, STAR_DIM, "star"));
                }
                // The lock and the frontier marker take the same spot as the stars; Refresh
                // decides which of them show.
                Engine::GameObject* lock = Box(r, &b->gameObject(), "Lock", {0.5f, 0}, {58, 58}, {0, 44});
                Fill(lock, {1.0f, 0.97f, 0.90f, 0.8f}, "icon_lock");
                entry.lock = lock;
                Engine::GameObject* marker = Box(r, &b->gameObject(), "Frontier", {0.5f, 0}, {54, 54}, {0, 44});
                Fill(marker, CREAM, "icon_next");
                entry.marker = marker;
                b->onClick.Add([index] { Dependencies::GameManager().ReplayLevel(index); });
                // Buttons are added in level order, so a position in _levels is the level's index.
                // Refresh relies on this.
                _levels.push_back(std::move(entry));
            }
            top = AddRow(row, top, ROW_HEIGHT);
        }
    }
    // The full height must be known by now, so this comes after the last AddRow; 30 units are left
    // free under the final row.
    if (Engine::ScrollView* list = _list.Get())
        list->SetContent(content->GetComponent<Engine::RectTransform>(), top + 30);
}

// The states of every level now: locked past the furthest reached, the frontier marked, stars.
void LevelScreen::Refresh() {
    GameManager& gm = Dependencies::GameManager();
    const int listed = ListedLevels();
    const int frontier = gm.SavedLevel();
    int earned = 0;
    std::string stars;
    std::vector<int> chapterEarned(LevelChapters().size(), 0);
    for (size_t i = 0; i < _levels.size(); ++i) {
        const int index = static_cast<int>(i);
        LevelButton& entry = _levels[i];
        const bool open = index < listed;
        const bool atFrontier = index == frontier;
        const int best = PlayerProgress::BestStars(index);
        earned += best;
        if (open) stars += " " + std::to_string(best);
        // Searches from the last chapter back for the first one that starts at or before this
        // level. Level 35 passes over the starts from 91 down to 41 and stops at 31, chapter index
        // 1. The test in the loop's condition comes before the decrement, so the unsigned counter
        // ends cleanly after 0.
        for (size_t c = LevelChapters().size(); c-- > 0;) {
            if (index + 1 >= LevelChapters()[c].first) {
                chapterEarned[c] += best;
                break;
            }
        }
        if (auto* b = entry.button.Get()) b->interactable = open;
        if (auto* face = entry.face.Get()) face->color = atFrontier ? SALMON : WOOD;
        if (auto* number = entry.number.Get()) number->color = open ? CREAM : Engine::Color{0.80f, 0.74f, 0.68f, 1};
        for (size_t s = 0; s < entry.stars.size(); ++s) {
            if (auto* star = entry.stars[s].Get()) {
                // With a best of 2 the first two stars are white and the third is dim.
                star->color = static_cast<int>(s) < best ? Engine::Color::White() : STAR_DIM;
                star->gameObject().SetActive(open && !atFrontier);
            }
        }
        if (auto* lock = entry.lock.Get()) lock->SetActive(!open);
        if (auto* marker = entry.marker.Get()) marker->SetActive(atFrontier);
    }
    for (auto& [c, text] : _chapterStars) {
        Engine::Text* t = text.Get();
        if (!t) continue;
        int first = LevelChapters()[static_cast<size_t>(c)].first;
        // Here end is the last level's number, counted from 1 and included, unlike in Build. With
        // 35 levels, chapter 2 ends at min(40, 35) = 35, so its caption is out of 3 * 5 = 15
        // stars.
        int end = static_cast<size_t>(c) + 1 < LevelChapters().size() ? LevelChapters()[static_cast<size_t>(c) + 1].first - 1
                                                                      : static_cast<int>(_levels.size());
        end = std::min(end, static_cast<int>(_levels.size()));
        t->text = std::to_string(chapterEarned[static_cast<size_t>(c)]) + "/" + std::to_string(3 * (end - first + 1));
    }
    if (Engine::Text* total = _starTotal.Get())
        total->text = std::to_string(earned) + " / " + std::to_string(3 * _levels.size()) + " stars";
    // Only stored here; Open writes it to the log, so the Refresh in Start logs nothing.
    _reachedLog = "Level screen: " + std::to_string(listed) + " orders reached, best stars" + stars;
    // The frontier's row (the last reached one when every level is done), for the first view.
    int shown = std::min(std::max(0, frontier), static_cast<int>(_levels.size()) - 1);
    _frontierTop = 0;
    // With no buttons built, shown is -1 and the list's view starts from the top.
    if (shown >= 0 && static_cast<size_t>(shown) < _levels.size()) {
        if (auto* b = _levels[static_cast<size_t>(shown)].button.Get()) {
            // A level button sits directly in its row, so its parent is looked up in _rows to get
            // the row's top. Putting another object between them would break this.
            Engine::GameObject* row = b->transform().Parent() ? &b->transform().Parent()->gameObject() : nullptr;
            for (const Row& candidate : _rows)
                if (candidate.object.Get() == row) _frontierTop = candidate.top;
        }
    }
}

// Refresh comes first because the log line and the frontier's position are its results. Listeners
// of OnOpened are told last, when the rows in view are already set.
void LevelScreen::Open() {
    Refresh();
    Engine::Log::Info(_reachedLog);
    UpdateDailyEntry(true);
    if (Engine::GameObject* layer = _layer.Get()) layer->SetActive(true);
    ShowFrontier();
    OnOpened.Invoke();
}

// The frontier's row a little above the middle (the first rows when it is near the top), and
// only the rows in view switched on: also while the screen is closed, so it stands ready as it
// will first show.
void LevelScreen::ShowFrontier() {
    // The panel's size decides the view's height, which the jump below uses.
    FitPanel();
    // Puts the row's centre 40% down the view. With a view of 1000 and the row's top at 1500 the
    // offset is 1595 - 400 = 1195.
    if (Engine::ScrollView* list = _list.Get()) list->JumpTo(_frontierTop + ROW_HEIGHT * 0.5f - list->ViewHeight() * 0.4f);
    ShowRowsInView();
}

void LevelScreen::OnDestroy() { Engine::ScrollView::RevealAsked.Remove(_revealListener); }

// Scrolls the row holding the named button to the middle of the view. Does nothing while the
// screen is closed or when no row has such a button.
void LevelScreen::Reveal(const std::string& buttonName) {
    Engine::ScrollView* list = _list.Get();
    if (!IsOpen() || !list) return;
    for (const Row& row : _rows) {
        Engine::GameObject* o = row.object.Get();
        if (!o) continue;
        // true includes inactive objects: rows out of view are switched off, and those are the
        // ones most in need of revealing.
        for (Engine::Button* b : o->GetComponentsInChildren<Engine::Button>(true)) {
            if (b->Name() != buttonName) continue;
            list->JumpTo(row.top + row.height * 0.5f - list->ViewHeight() * 0.5f);
            // Switches the row on right away instead of waiting for LateUpdate, so the button is
            // active when this returns.
            ShowRowsInView();
            return;
        }
    }
}

void LevelScreen::Close() {
    if (Engine::GameObject* layer = _layer.Get()) layer->SetActive(false);
}

bool LevelScreen::IsOpen() const {
    Engine::GameObject* layer = _layer.Get();
    return layer && layer->ActiveSelf();
}

// The panel keeps clear of the banner strip at the bottom of the safe area.
void LevelScreen::FitPanel() {
    int w = Engine::Screen::width(), h = Engine::Screen::height();
    // The layout is redone only for a new screen size, which makes the call from each Update
    // cheap.
    if (w == _fittedWidth && h == _fittedHeight) return;
    _fittedWidth = w, _fittedHeight = h;
    Engine::GameObject* panel = _panel.Get();
    Engine::Canvas* canvas = _layer ? _layer->GetComponent<Engine::Canvas>() : nullptr;
    if (!panel || !canvas) return;
    float banner = AdsManager::Instance() ? static_cast<float>(AdsManager::BannerStripHeight(w, h)) : 0.0f;
    float scale = std::max(1e-3f, canvas->ScaleFactor());
    // The strip is in pixels and the panel in layer units: 150 pixels at scale 1.5 are 100 units,
    // so the bottom margin becomes 124. Without an ads manager it is the plain margin.
    panel->GetComponent<Engine::RectTransform>()->Stretch(MARGIN, banner / scale + MARGIN, MARGIN, MARGIN);
    if (Engine::ScrollView* list = _list.Get()) list->JumpTo(list->Offset());
}

void LevelScreen::Update() {
    if (!IsOpen()) return;
    FitPanel();
    Engine::ScrollView* list = _list.Get();
    if (!list) return;
    for (const Engine::KeyEvent& key : runtime().FrameKeyEvents()) {
        const std::string& k = key.key;
        // A page is less than the whole view, so some rows stay in sight: of 1000 units, 150
        // remain.
        float page = list->ViewHeight() * 0.85f;
        if (k == "Down") list->GlideBy(ROW_HEIGHT);
        else if (k == "Up") list->GlideBy(-ROW_HEIGHT);
        else if (k == "PageDown") list->GlideBy(page);
        else if (k == "PageUp") list->GlideBy(-page);
        else if (k == "Home") list->GlideTo(0);
        else if (k == "End") list->GlideTo(list->MaxOffset());
    }
}

// Only the rows in or near the view are on: a frame walks and draws a screenful, whatever the
// list's length.
void LevelScreen::LateUpdate() {
    // Runs after the frame's Update calls, so the rows match an offset changed during them.
    if (IsOpen()) ShowRowsInView();
}

void LevelScreen::ShowRowsInView() {
    Engine::ScrollView* list = _list.Get();
    if (!list) return;
    // A row that reaches into the view is on; the header and the footer, each taller than a
    // row, cover what of it lies outside.
    float from = list->Offset(), to = list->Offset() + list->ViewHeight();
    for (const Row& row : _rows) {
        Engine::GameObject* o = row.object.Get();
        if (!o) continue;
        // Both comparisons are strict: with the view from 500 to 1500, a row from 310 to 500 only
        // touches it and stays off.
        bool on = row.top < to && row.top + row.height > from;
        // SetActive is called only on a change, so a list at rest costs just the comparison.
        if (o->ActiveSelf() != on) o->SetActive(on);
    }
}

// The daily order's entry at the head of the list: today's best stars and the streak.
void LevelScreen::UpdateDailyEntry(bool log) {
    Engine::Text* caption = _dailyCaption.Get();
    if (!caption) return;
    // The date is read once, so the stars, the caption and the log line speak of the same day.
    const CalendarDate today = DailyOrder::Today();
    const std::string stars = std::to_string(DailyOrder::BestStars(today));
    const std::string streak = std::to_string(DailyOrder::Streak());
    // The escapes are the two UTF-8 bytes of a middle dot. A hex digit right after them would be
    // read as part of the escape, so keep the space.
    caption->text = "Daily order  \xC2\xB7  " + stars + "/3 stars  \xC2\xB7  streak " + streak;
    if (log) Engine::Log::Info("Level screen: daily order of " + DateText(today) + ", best stars " + stars + ", streak " + streak);
}

// Makes the layer's objects and hands them to the component on its root. Later siblings draw over
// earlier ones, so the order of creation is also the order of layers. The rows themselves come
// later, in Start, which needs the wired parts.
LevelScreen* BuildLevelScreen(Engine::Runtime& r) {
    Layer layer = MakeLayer(r, "LevelScreen", 15);
    Engine::GameObject* dim = r.CreateObject("Dim", layer.root);
    dim->AddComponent<Engine::RectTransform>();
    Fill(dim, DIM)->raycastTarget = true;  // shields the board below
    // MakeLayer created the safe area before the dim was added, so it is moved to the end to draw
    // above it.
    layer.safe->transform().SetAsLastSibling();

    LevelScreen::Parts parts;
    parts.layer = layer.root;
    Engine::GameObject* panel = r.CreateObject("Panel", layer.safe);
    panel->AddComponent<Engine::RectTransform>()->Stretch(MARGIN, MARGIN, MARGIN, MARGIN);
    Fill(panel, CREAM, "", 36)->raycastTarget = true;
    parts.panel = panel;

    // The list first: the header and the footer drawn after it cover the rows scrolled out.
    Engine::GameObject* view = r.CreateObject("List", panel);
    // The insets leave exactly the footer's height below the list and the header's above it;
    // change them together.
    view->AddComponent<Engine::RectTransform>()->Stretch(28, FOOTER_HEIGHT, 28, HEADER_HEIGHT);
    Fill(view, LIST_GROUND, "", 24)->raycastTarget = true;
    parts.list = view->AddComponent<Engine::ScrollView>();
    parts.content = r.CreateObject("Rows", view);
    parts.content->AddComponent<Engine::RectTransform>();

    Engine::GameObject* header = r.CreateObject("Header", panel);
    header->AddComponent<Engine::RectTransform>()->TopBand(HEADER_HEIGHT);
    Fill(header, CREAM, "", 36)->raycastTarget = true;
    Label(r, Box(r, header, "Title", {0.5f, 1}, {700, 120}, {0, -100}), "Your orders", 80, INK);
    Engine::GameObject* total = Box(r, header, "StarTotal", {0.5f, 1}, {460, 70}, {95, -220});
    parts.starTotal = Label(r, total, "", 46, SOY, true, Engine::TextAnchor::MiddleLeft);
    Fill(Box(r, header, "Star", {0.5f, 1}, {60, 60}, {-175, -220}), Engine::Color::White(), "star");
    parts.close = MakeButton(r, header, BUTTON_LEVELS_CLOSE, "", {1, 1}, {100, 100}, {-70, -70},
                             {0.55f, 0.32f, 0.26f, 1}, "icon_close");

    Engine::GameObject* footer = r.CreateObject("Footer", panel);
    footer->AddComponent<Engine::RectTransform>()->BottomBand(FOOTER_HEIGHT);
    Fill(footer, CREAM, "", 36)->raycastTarget = true;
    parts.play = MakeButton(r, footer, BUTTON_LEVELS_PLAY, "Play", {0.5f, 0.5f}, {460, 130}, {0, 0}, SALMON,
                            "icon_next");

    // Its looks are made ahead while a level is played, in the art budget's spare room, so the
    // frame it opens on copies them instead of painting a screenful of rows.
    auto* canvas = layer.root->GetComponent<Engine::Canvas>();
    canvas->prepareWhileHidden = true;
    // Dependencies is checked first because the game manager is reached through it. True while the
    // level isn't over.
    canvas->mayShowSoon = [] { return Dependencies::Instance() && !Dependencies::GameManager().IsLevelOver(); };
    auto* screen = layer.root->AddComponent<LevelScreen>();
    screen->Wire(parts);
    return screen;
}
