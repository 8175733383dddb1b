// The bytes the process has allocated and not freed, from the sanitizer's allocator when one is
// linked in and from glibc's otherwise.
#pragma once

#include <cstddef>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SUSHI_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SUSHI_SANITIZER_HEAP 1
#endif
#endif

#ifdef SUSHI_SANITIZER_HEAP
// The sanitizer runtimes (gcc's and clang's) export this; gcc ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

inline size_t HeapBytes() {
#ifdef SUSHI_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}
