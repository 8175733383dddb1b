// The side trip's one holder, made when the first replay starts.
#include "game/ReplayTrip.h"

void ReplayTrip::Begin(Engine::Runtime& runtime, int level) {
    ReplayTrip* trip = Instance();
    if (!trip) trip = runtime.CreateObject("ReplayTrip")->AddComponent<ReplayTrip>();
    trip->_level = level;
}
