// Coin counts in their short form, divided in 32-bit floats and shown with one decimal.
#include "presentation/ui/CoinFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string FormatCoins(int32_t coins) {
    // The quotient is taken as a 32-bit float shows it (seven significant digits), then rounded
    // to one decimal with halves away from zero: 1050 coins read 1.05 and show 1.1K.
    auto shortForm = [coins](float unit, char suffix) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(static_cast<float>(coins) / unit));
        double shown = std::floor(std::strtod(digits, nullptr) * 10.0 + 0.5) / 10.0;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f%c", shown, suffix);
        return std::string(buffer);
    };
    if (coins >= 1000000000) return shortForm(1000000000.0f, 'B');
    if (coins >= 1000000) return shortForm(1000000.0f, 'M');
    if (coins >= 1000) return shortForm(1000.0f, 'K');
    return std::to_string(coins);
}
