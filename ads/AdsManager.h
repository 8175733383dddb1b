// The game's ad policy: the banner at the bottom, refreshed by the game every minute, and an
// interstitial between levels. The game reaches it only through Instance(), and this build's
// scenes carry no ad manager yet (the ads kit is not part of it), so every call is skipped.
#pragma once

#include "core/SingletonComponent.h"

class AdsManager : public NuvraGameKit::Core::SingletonComponent<AdsManager> {
public:
    virtual void ShowBanner() = 0;
    virtual void ShowInterstitial() = 0;
};
