// A runtime with the headless backend, for engine tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : backend(runtime) { Engine::Log::SetEcho(false); }

    Engine::Runtime runtime;
    Engine::HeadlessBackend backend;
};
