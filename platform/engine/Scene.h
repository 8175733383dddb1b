// Scenes, the build's scene list and the scene-loaded notification.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace Engine {

class Runtime;

enum class LoadSceneMode { Single, Additive };

// Objects marked to survive scene loads belong to this scene.
inline constexpr int PERSISTENT_SCENE = -1;

struct Scene {
    int handle = 0;
    std::string name;
    std::string path;  // as in the build list, e.g. "scenes/Level_01.scene"
    int buildIndex = -1;
    bool isLoaded = false;
    bool IsValid() const { return handle != 0; }
};

// Builds the objects of a scene from its file. Returns false (after logging an error that names
// the file and the place) when the file is unusable; the scene then stays empty.
using SceneBuilder = std::function<bool(Runtime&, const Scene&)>;

// The progress of an asynchronous load.
struct AsyncOperation {
    bool isDone = false;
};

// Handlers can be added and removed at any time, also from inside a handler; a handler removed
// during a notification that has already begun is still called in that notification.
using SceneLoadedEvent = Event<const Scene&, LoadSceneMode>;

} // namespace Engine
