// A runtime driven by the headless backend, for the kit's tests that need real scene objects.
#pragma once

#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"

class HeadlessTest : public testing::Test {
protected:
    HeadlessTest() : backend(runtime) { Engine::Log::SetEcho(false); }

    Engine::Runtime runtime;
    Engine::HeadlessBackend backend;
};
