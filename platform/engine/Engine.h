// The engine layer in one include: objects, components, scenes, time, routines, tasks, camera,
// rendering components and templates. The frame order is documented in Runtime.h.
#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Task.h"
#include "platform/engine/Template.h"
