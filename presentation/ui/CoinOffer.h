// Coins with a purpose: the "watch an ad for coins" offers (shown only while the coins'
// rewarded video is loaded, paying coins only when the video ends with its reward), and the
// price of hints after the first free one of each level.
#pragma once

#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

// Names by which a playtest presses the offers.
inline constexpr const char* BUTTON_COINS_VIDEO_DONE = "coins_video_done";
inline constexpr const char* BUTTON_COINS_VIDEO_HINT = "coins_video_hint";

// One offer button: active while the video can be shown; a press shows it.
class CoinOffer : public Engine::Component {
public:
    void Wire(Engine::Button* button) { _button = button; }
    void Start() override;
    void Update() override;

    // Shows the coins' rewarded video; the coins of the settings are added (and saved) only when
    // it ends with a reward, and `afterReward` runs then. Returns false when no video can be
    // shown now.
    static bool WatchForCoins(std::function<void()> afterReward = nullptr);

private:
    Engine::Ref<Engine::Button> _button;
};
