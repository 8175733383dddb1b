// The JSON-lines trace of a headless run: one object per line with the game time "t", the
// frame number "frame" and the "event", for state changes, log lines, scene loads, saves,
// analytics, progress reports, haptics, particles, UI and camera changes, the game board at
// rest and the completed screen's rating.
#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Runtime.h"

class Trace {
public:
    // Writes to `out` (not owned); a null stream records nothing.
    Trace(Engine::Runtime& runtime, std::ostream* out);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Adds "t", "frame" and "event" and writes the line.
    void Write(const std::string& event, nlohmann::ordered_json fields = nlohmann::ordered_json::object());

private:
    void OnSceneLoaded(const Engine::Scene& scene, Engine::LoadSceneMode mode);
    // The game board in the level file's characters.
    void WriteBoard();
    void WriteLayout();

    struct Subscriptions;
    Engine::Runtime& _runtime;
    std::ostream* _out;
    std::mutex _mutex;
    std::unique_ptr<Subscriptions> _subs;
};
