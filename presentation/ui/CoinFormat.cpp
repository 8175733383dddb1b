// Coin counts in their short form, divided in 32-bit floats and shown with one decimal.
#include "presentation/ui/CoinFormat.h"

#include <cstdio>

std::string FormatCoins(int32_t coins) {
    auto shortForm = [coins](float unit, char suffix) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f%c", static_cast<double>(static_cast<float>(coins) / unit), suffix);
        return std::string(buffer);
    };
    if (coins >= 1000000000) return shortForm(1000000000.0f, 'B');
    if (coins >= 1000000) return shortForm(1000000.0f, 'M');
    if (coins >= 1000) return shortForm(1000.0f, 'K');
    return std::to_string(coins);
}
