// Tuning values of the play: swipe input, block motion, tutorial arrow, camera, fades, saving.
#pragma once

#include <cstdint>
#include <string>

struct GameSettings {
    float InputSwipeMinimumDistance = 0.2f;   // world units
    float InputSwipeMaximumTime = 1.0f;       // seconds
    float InputDirectionThreshold = 0.9f;     // dot product with the axis
    float InputBlockTouchAreaPercent = 0.95f; // world units on each axis
    float BlockMoveDuration = 0.5f;           // seconds
    float BlockShakeDuration = 0.3f;          // seconds
    float BlockShakeStrength = 0.5f;
    int32_t BlockShakeVibrato = 15;
    float BlockShakeRandomness = 90.0f;       // degrees
    float TutorialArrowBounceDistance = 0.5f; // world units
    float TutorialArrowBounceDuration = 0.5f; // seconds
    std::string LevelTextPrefix = "Order N\xC2\xB0 ";
    float CameraBorderOffset = 1.0f;          // world units
    float CameraTargetOffset = 1.0f;          // world units
    float CameraToolbarHeighPercent = 0.1f;   // share of the safe-area height
    float LoadingFadeDuration = 0.5f;         // seconds
    bool AutoSave = false;
    float AutoSaveSeconds = 10.0f;            // seconds of game time
    int32_t TargetFrameRate = 60;             // frames per second, outside debug builds
    int32_t HintCoinCost = 20;                // coins per hint after the first free one of a level
    int32_t RewardedVideoCoins = 25;          // coins a rewarded video pays when it ends with its reward

    bool operator==(const GameSettings&) const = default;
};
