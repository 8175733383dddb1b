// The app's sound effects: played by name through an output the front-end installs (none in
// headless runs, where every effect is only recorded), with a volume and a mute switch.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Audio {

// Where effects are heard. The window front-end installs one over the sound device.
class Output {
public:
    virtual ~Output() = default;
    // Starts the effect named `effect` at `volume` (0 to 1) and returns at once; an unknown name
    // plays nothing.
    virtual void Play(std::string_view effect, float volume) = 0;
};

// One effect handed to the output (or, with no output, that would have been).
struct Call {
    std::string Effect;
    float Volume = 1;
};

// Contract: Play does nothing at all while muted or at volume 0; otherwise it tells the
// listeners, then the output if one is installed. Main thread only.
class Player {
public:
    static Player& Shared();

    // Not owned; null plays silently. The output must outlive its installation.
    void SetOutput(Output* output) { _output = output; }
    Output* CurrentOutput() const { return _output; }

    void SetMuted(bool muted) { _muted = muted; }
    bool Muted() const { return _muted; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    float Volume() const { return _volume; }

    void Play(std::string_view effect);

    int AddListener(std::function<void(const Call&)> listener);
    void RemoveListener(int id);

    // Back to a fresh player: unmuted, full volume, no output, no listeners.
    void Reset();

private:
    struct Listener {
        int id;
        std::function<void(const Call&)> fn;
    };
    Output* _output = nullptr;
    bool _muted = false;
    float _volume = 1;
    std::vector<Listener> _listeners;
    int _nextId = 1;
};

// Installs an output on the shared player for as long as it lives.
class ScopedOutput {
public:
    explicit ScopedOutput(Output& output) { Player::Shared().SetOutput(&output); }
    ~ScopedOutput() { Player::Shared().SetOutput(nullptr); }
    ScopedOutput(const ScopedOutput&) = delete;
    ScopedOutput& operator=(const ScopedOutput&) = delete;
};

} // namespace Engine::Audio
