// The amount's flight: from the screen's middle to the counter, eased out, fading as it lands.
#include "presentation/ui/CoinGain.h"

#include <algorithm>

void CoinGain::Start() {
    if (Engine::RectTransform* box = _box.Get()) box->gameObject().SetActive(false);
}

void CoinGain::Fly(int delta) {
    Engine::Text* amount = _amount.Get();
    Engine::RectTransform* box = _box.Get();
    if (!amount || !box || delta == 0) return;
    amount->text = (delta > 0 ? "+" : "") + std::to_string(delta);
    box->gameObject().SetActive(true);
    _elapsed = 0;
    Update();
}

void CoinGain::Update() {
    Engine::Text* amount = _amount.Get();
    Engine::RectTransform* box = _box.Get();
    Engine::RectTransform* counter = _counter.Get();
    if (!amount || !box || !counter || _elapsed >= TOTAL_SECONDS) return;
    // Real time: the flight also plays out right after a video that stopped game time.
    _elapsed += Engine::Time::unscaledDeltaTime();
    if (_elapsed >= FLIGHT_SECONDS) {
        if (box->gameObject().ActiveSelf()) box->gameObject().SetActive(false);
        return;
    }
    float t = std::clamp(_elapsed / FLIGHT_SECONDS, 0.0f, 1.0f);
    float eased = 1 - (1 - t) * (1 - t);
    // The label is anchored as the counter is: it starts below and left of it, near the middle
    // of a phone's screen, and ends on the counter's amount.
    Engine::Vector2 to = counter->AnchoredPosition();
    Engine::Vector2 from = to + START_OFFSET;
    box->SetAnchoredPosition(from + (to - from) * eased);
    amount->color.a = t < 0.8f ? 1.0f : 1.0f - (t - 0.8f) / 0.2f;
}
