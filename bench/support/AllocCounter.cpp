// The counting malloc: forwards to glibc's own entry points and counts while switched on.
#include "bench/support/AllocCounter.h"

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SUSHI_NO_ALLOC_COUNTER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SUSHI_NO_ALLOC_COUNTER 1
#endif

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_bytes{0};

inline void Note(size_t bytes) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_count.fetch_add(1, std::memory_order_relaxed);
        g_bytes.fetch_add(bytes, std::memory_order_relaxed);
    }
}

} // namespace

namespace AllocCounter {

#ifdef SUSHI_NO_ALLOC_COUNTER
bool Available() { return false; }
#else
bool Available() { return true; }
#endif
void SetCounting(bool on) { g_counting.store(on, std::memory_order_relaxed); }
uint64_t Count() { return g_count.load(); }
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
