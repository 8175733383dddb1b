// Counts every heap allocation made by the process (malloc, calloc, realloc, aligned forms and
// so operator new too) while counting is switched on. The counting malloc replaces the C
// library's by symbol interposition in the program that links AllocCounter.cpp; under the
// address sanitizer, which owns malloc itself, nothing is counted and Available() is false.
#pragma once

#include <cstdint>

namespace AllocCounter {

// True when this build counts allocations.
bool Available();
// Starts or stops counting on the calling thread's behalf (allocations of every thread count).
void SetCounting(bool on);
// Allocations counted since the program started.
uint64_t Count();
// Bytes asked for by the counted allocations.
uint64_t Bytes();

// Counts the allocations made while it lives.
class Scope {
public:
    Scope() : _start(Count()) { SetCounting(true); }
    ~Scope() { SetCounting(false); }
    uint64_t Allocations() const { return Count() - _start; }

private:
    uint64_t _start;
};

} // namespace AllocCounter
