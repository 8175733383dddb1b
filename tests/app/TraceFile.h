// Reading back a headless run's trace file in the playtest suites.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

// The trace's lines of one event, in the order they were written.
inline std::vector<nlohmann::json> TraceEvents(const std::filesystem::path& file, const std::string& event) {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadText(file));
    for (std::string line; std::getline(in, line);) {
        nlohmann::json l = nlohmann::json::parse(line);
        if (l["event"] == event) out.push_back(l);
    }
    return out;
}

// Whether a `log` line of the trace holds `part`.
inline bool TraceLogged(const std::filesystem::path& file, const std::string& part) {
    for (const nlohmann::json& l : TraceEvents(file, "log"))
        if (l["text"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}
