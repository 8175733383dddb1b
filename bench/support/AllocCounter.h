// Counts every heap allocation made by the process (malloc, calloc, realloc, aligned forms and
// so operator new too) while at least one counting scope is open. The counting malloc replaces
// the C library's by symbol interposition in the program that links AllocCounter.cpp; under the
// address or thread sanitizer, which own malloc themselves, nothing is counted and Available()
// is false.
//
// With SUSHI_ALLOC_TRACE=N in the environment the first N counted allocations each print the
// call stack that made them to standard error, which is how a stray allocation is found.
#pragma once

#include <cstdint>

namespace AllocCounter {

// True when this build counts allocations.
bool Available();
// Which allocations a scope counts: those of every thread, or only those of the thread that
// opened it (a frame's own work, without what worker threads do on their own timers meanwhile).
enum class Threads { ALL, THIS };
// Opens and closes one counting scope. Counting is on while any scope is open, so scopes nest:
// closing an inner scope leaves an outer one counting.
void BeginCounting(Threads threads);
void EndCounting(Threads threads);
// Allocations counted since the program started: of every thread, and of the calling thread.
uint64_t Count();
uint64_t ThreadCount();
// Bytes asked for by the counted allocations.
uint64_t Bytes();

// Counts the allocations made while it lives, those of scopes opened inside it included.
class Scope {
public:
    explicit Scope(Threads threads = Threads::ALL)
        : _threads(threads), _start(Now(threads)) { BeginCounting(threads); }
    ~Scope() { EndCounting(_threads); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    uint64_t Allocations() const { return Now(_threads) - _start; }

private:
    static uint64_t Now(Threads t) { return t == Threads::ALL ? Count() : ThreadCount(); }
    Threads _threads;
    uint64_t _start;
};

} // namespace AllocCounter
