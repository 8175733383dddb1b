// Level menu of development builds.
#include "presentation/ui/DebugMenu.h"

#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "game/SceneUtils.h"
#include "platform/engine/UILayout.h"

// Fills the level menu: Initialize makes a button per level from the template, and SetLevel
// numbers it and ties its press to that level. Labels and names count from one, while the stored
// index and DebugLevel count from zero, so button 7 jumps with index 6.
void LevelDebugButton::SetLevel(int level) {
    _level = level - 1;
    if (Engine::Text* text = _text.Get()) text->text = std::to_string(level);
    if (Engine::Button* button = _button.Get()) {
        button->name = "debug_level_" + std::to_string(level);
        int index = _level;
        button->onClick.Add([index] { Dependencies::GameManager().DebugLevel(index); });
    }
}

void SettingsMenu::Awake() { gameObject().SetActive(false); }

void SettingsMenu::Initialize() {
    Engine::GameObject* parent = _buttonsParent.Get();
    if (!parent) return;
    int total = SceneUtils::GetTotalLevelCount();
    for (int level = 1; level <= total; ++level) {
        Engine::GameObject* b = Engine::Instantiate(_buttonTemplate, {0, 0, 0}, {0, 0, 0}, &parent->transform());
        if (!b) continue;
        if (auto* debugButton = b->GetComponent<LevelDebugButton>()) debugButton->SetLevel(level);
        // Five buttons to a row, top to bottom, in level order.
        if (auto* rect = b->GetComponent<Engine::RectTransform>()) {
            int i = level - 1;
            // Level 7 has i = 6, so column 1 and row 1: x = 90 + 180 = 270 and y = -70 - 150 =
            // -220.
            rect->Place({0, 1}, {150, 120}, {90.0f + static_cast<float>(i % 5) * 180.0f, -70.0f - static_cast<float>(i / 5) * 150.0f});
        }
    }
}
