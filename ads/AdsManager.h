// The game's ad policy: the banner at the bottom, refreshed by the game every minute, and an
// interstitial between levels. The game reaches it only through Instance(), and this build's
// scenes carry no ad manager yet (the ads kit is not part of it), so every call is skipped.
#pragma once

#include <functional>
#include <string>

#include "core/SingletonComponent.h"

class AdsManager : public NuvraGameKit::Core::SingletonComponent<AdsManager> {
public:
    virtual void ShowBanner() = 0;
    // Shows an interstitial unless one was shown within the cooldown (or ignoreCooldown is
    // set); the callback runs when the ad closes or fails to show.
    virtual void ShowInterstitial(const std::string& placementId, bool ignoreCooldown,
                                  std::function<void()> closeOrFailCallback) = 0;
};
