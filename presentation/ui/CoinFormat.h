// The short form of a coin count: 999, 1.0K, 1.5M, 2.1B.
#pragma once

#include <cstdint>
#include <string>

std::string FormatCoins(int32_t coins);
