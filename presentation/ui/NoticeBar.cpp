// The notice strip and the notice shared by every main scene of a run.
#include "presentation/ui/NoticeBar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/UILayout.h"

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

void NoticeBar::FitStrip(const std::string& text) {
    Engine::GameObject* panel = _panel.Get();
    Engine::Text* label = _text.Get();
    auto* strip = panel ? panel->GetComponent<Engine::RectTransform>() : nullptr;
    // The label stretches over the message box the strip holds.
    Engine::Transform* box = label ? label->gameObject().transform().Parent() : nullptr;
    auto* words = box ? box->gameObject().GetComponent<Engine::RectTransform>() : nullptr;
    if (!strip || !words) return;
    if (_stripHeight <= 0) {
        _stripHeight = strip->SizeDelta().y;
        _stripBottom = strip->AnchoredPosition().y - _stripHeight * 0.5f;
        _textMargin = _stripHeight - words->SizeDelta().y;
    }
    // An average glyph is a little over half the font size wide; words wrap a little short of
    // the full width, so a line is taken to hold a tenth fewer.
    const float width = words->SizeDelta().x;
    const float perLine = std::max(1.0f, std::floor(width / (label->fontSize * 0.55f) * 0.9f));
    float lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = std::min(text.find('\n', start), text.size());
        lines += std::max(1.0f, std::ceil(static_cast<float>(end - start) / perLine));
        start = end + 1;
    }
    const float height = std::max(_stripHeight, lines * label->fontSize * 1.2f + _textMargin + 20);
    strip->SetSizeDelta({strip->SizeDelta().x, height});
    strip->SetAnchoredPosition({strip->AnchoredPosition().x, _stripBottom + height * 0.5f});
    words->SetSizeDelta({width, height - _textMargin});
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
    if (Engine::Text* label = _text.Get(); label && label->text != text) {
        label->text = text;
        FitStrip(text);
    }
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
