// Coins that change while the counter is hidden (the completed screen) or shown: the counter
// comes up for a moment and the amount flies from the middle of the screen into it.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

class CoinGain : public Engine::Component {
public:
    // `amount` is the flying label inside `box`, a box of the coins layer anchored as `counter`,
    // the counter it flies into.
    void Wire(Engine::Text* amount, Engine::RectTransform* box, Engine::RectTransform* counter) {
        _amount = amount;
        _box = box;
        _counter = counter;
    }
    // Starts the flight of `delta` coins (a spend flies too, as a negative amount).
    void Fly(int delta);
    // True while the amount is on its way or the counter lingers after it.
    bool Busy() const { return _elapsed < TOTAL_SECONDS; }
    void Start() override;
    void Update() override;

    static constexpr float FLIGHT_SECONDS = 0.7f;
    static constexpr float TOTAL_SECONDS = 1.8f;  // the counter stays up a little after the landing
    static constexpr Engine::Vector2 START_OFFSET{-375, -800};  // layer units from the counter

private:
    Engine::Ref<Engine::Text> _amount;
    Engine::Ref<Engine::RectTransform> _box;
    Engine::Ref<Engine::RectTransform> _counter;
    float _elapsed = TOTAL_SECONDS;
};
