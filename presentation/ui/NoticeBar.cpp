// The notice strip and the notice shared by every main scene of a run.
#include "presentation/ui/NoticeBar.h"

#include "platform/engine/Log.h"

namespace {

struct Notice {
    std::string text;
    float remaining = 0;  // seconds of real time left on screen
    std::string caption;  // of the button; empty: no button, the notice times out
    std::function<void()> action;
};

Notice& Shared() {
    static Notice notice;
    return notice;
}

} // namespace

void NoticeBar::Post(std::string text) {
    Engine::Log::Info("Notice: " + text);
    Shared() = {std::move(text), SHOW_SECONDS, {}, {}};
}

void NoticeBar::Post(std::string text, std::string caption, std::function<void()> action) {
    Engine::Log::Info("Notice: " + text);
    Shared() = {std::move(text), SHOW_SECONDS, std::move(caption), std::move(action)};
}

const std::string& NoticeBar::Current() {
    static const std::string none;
    return Shared().remaining > 0 || Shared().action ? Shared().text : none;
}

void NoticeBar::Clear() { Shared() = {}; }

void NoticeBar::Wire(Engine::GameObject* panel, Engine::Text* text, Engine::Button* button, Engine::Text* caption) {
    _panel = panel;
    _text = text;
    _button = button;
    _caption = caption;
}

void NoticeBar::Start() {
    if (Engine::Button* button = _button.Get()) {
        button->onClick.Add([] {
            std::function<void()> action = std::move(Shared().action);
            Shared() = {};
            if (action) action();
        });
    }
    Show();
}

void NoticeBar::Update() {
    Notice& notice = Shared();
    if (notice.remaining > 0) notice.remaining -= Engine::Time::unscaledDeltaTime();
    Show();
}

void NoticeBar::Show() {
    const std::string& text = Current();
    if (Engine::Text* label = _text.Get()) label->text = text;
    if (Engine::GameObject* panel = _panel.Get()) {
        if (panel->ActiveSelf() != !text.empty()) panel->SetActive(!text.empty());
    }
    const bool hasAction = !text.empty() && static_cast<bool>(Shared().action);
    if (Engine::Text* caption = _caption.Get()) caption->text = Shared().caption;
    if (Engine::Button* button = _button.Get()) {
        Engine::GameObject& object = button->gameObject();
        if (object.ActiveSelf() != hasAction) object.SetActive(hasAction);
    }
}
