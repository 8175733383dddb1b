// The rewarded-video offers and what a video's reward pays.
#include "presentation/ui/CoinOffer.h"

#include "ads/AdsManager.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"

// Shows the rewarded video and pays for it inside the ad's callback, so a true result means only
// that the video was asked for; the coins follow later, and only when it ends with a reward. The
// component takes the same path from its button, and on every update shows or hides that button by
// whether a video can be shown.
bool CoinOffer::WatchForCoins(std::function<void()> afterReward) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads || !ads->CanShowRewardedVideo()) return false;
    ads->ShowRewardedVideo([afterReward](bool rewarded) {
        if (!rewarded) {
            Engine::Log::Info("Coins video: ended without a reward, no coins");
            return;
        }
        // The main scene may have been reloaded meanwhile: pay through the one now loaded.
        if (!Dependencies::Instance()) return;
        int coins = Dependencies::GameSettings().RewardedVideoCoins;
        Dependencies::GameManager().AddCoins(coins);
        Engine::Log::Info("Coins video: +" + std::to_string(coins) + " coins");
        if (afterReward) afterReward();
    });
    return true;
}

void CoinOffer::Start() {
    if (Engine::Button* button = _button.Get()) button->onClick.Add([] { WatchForCoins(); });
    Update();
}

void CoinOffer::Update() {
    Engine::Button* button = _button.Get();
    if (!button) return;
    AdsManager* ads = AdsManager::Instance();
    bool offered = ads && ads->CanShowRewardedVideo();
    // Compared first, so SetActive is called only when the offer appears or goes.
    if (button->gameObject().ActiveSelf() != offered) button->gameObject().SetActive(offered);
}
