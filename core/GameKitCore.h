// The kit's own global singleton: counts the app's launches in the preferences store.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/SingletonComponent.h"

namespace NuvraGameKit::Core {

class GameKitCore final : public SingletonComponent<GameKitCore> {
public:
    // The preferences key of the launch count, a 32-bit integer.
    static constexpr std::string_view APP_LAUNCHES = "APP_LAUNCHES";

    // The stored count, or 0 before the first launch was counted.
    int32_t GetAppLaunches() const;

    // Counts this launch, once, on the instance's first frame.
    void Start() override;

private:
    // Stores the count plus one (staying at the largest 32-bit value once there) and writes the
    // store to disk at once.
    void IncrementAppLaunches();
};

} // namespace NuvraGameKit::Core
