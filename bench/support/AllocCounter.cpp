// The counting malloc: forwards to glibc's own entry points and counts while a scope is open.
#include "bench/support/AllocCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SUSHI_NO_ALLOC_COUNTER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SUSHI_NO_ALLOC_COUNTER 1
#endif
// wasm32-wasi's C library has no second set of allocator entry points to forward to.
#if defined(__wasi__)
#define SUSHI_NO_ALLOC_COUNTER 1
#endif

#ifndef SUSHI_NO_ALLOC_COUNTER
#include <execinfo.h>
#include <unistd.h>
#endif

namespace {

// Open scopes: depths, not flags, so an inner scope's end does not stop an outer one. Scopes
// of every thread count each thread's allocations; a thread's own scopes only its own.
std::atomic<int> g_depth{0};
thread_local int t_depth = 0;
std::atomic<uint64_t> g_count{0};
thread_local uint64_t t_count = 0;
std::atomic<uint64_t> g_bytes{0};

#ifndef SUSHI_NO_ALLOC_COUNTER
// How many more counted allocations print their call stack (SUSHI_ALLOC_TRACE); -1 until read.
std::atomic<long> g_traceLeft{-1};
// Set while this thread prints a stack: the printing's own allocations are neither counted nor
// traced.
thread_local bool t_inside = false;

void Trace() {
    long left = g_traceLeft.load(std::memory_order_relaxed);
    if (left == 0) return;
    t_inside = true;
    if (left < 0) {
        const char* env = std::getenv("SUSHI_ALLOC_TRACE");
        left = env ? std::strtol(env, nullptr, 10) : 0;
        g_traceLeft.store(left < 0 ? 0 : left);
    }
    if (left > 0 && g_traceLeft.fetch_sub(1) > 0) {
        void* frames[24];
        int n = backtrace(frames, 24);
        static const char line[] = "-- counted allocation:\n";
        ssize_t ignored = write(2, line, sizeof line - 1);
        (void)ignored;
        backtrace_symbols_fd(frames + 2, n > 2 ? n - 2 : 0, 2);
    }
    t_inside = false;
}

inline void Note(size_t bytes) {
    if ((g_depth.load(std::memory_order_relaxed) > 0 || t_depth > 0) && !t_inside) {
        ++t_count;
        g_count.fetch_add(1, std::memory_order_relaxed);
        g_bytes.fetch_add(bytes, std::memory_order_relaxed);
        Trace();
    }
}
#endif

} // namespace

namespace AllocCounter {

#ifdef SUSHI_NO_ALLOC_COUNTER
bool Available() { return false; }
#else
bool Available() { return true; }
#endif
void BeginCounting(Threads threads) {
    if (threads == Threads::ALL) g_depth.fetch_add(1);
    else ++t_depth;
}
void EndCounting(Threads threads) {
    if (threads == Threads::ALL) g_depth.fetch_sub(1);
    else --t_depth;
}
uint64_t Count() { return g_count.load(); }
uint64_t ThreadCount() { return t_count; }
uint64_t Bytes() { return g_bytes.load(); }

} // namespace AllocCounter

#ifndef SUSHI_NO_ALLOC_COUNTER
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
    Note(size);
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    Note(n * size);
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    Note(size);
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    Note(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Note(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    Note(size);
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
#endif
