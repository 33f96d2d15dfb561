/*
 * Defines the process's own malloc family and operator new, so each allocation first passes its
 * caller's address to Count and then goes to glibc's __libc_ entry points, which do the real work
 * without coming back here. The counters are atomics because allocations may come from several
 * threads at once. Frees are not counted.
 */
#include "allocation_counter.h"

#include <errno.h>

#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
extern char __executable_start, etext;  // this program's code, the game's included
}

std::atomic<bool> countingAllocations{false};
std::atomic<uint64_t> allocationsCounted{0};
std::atomic<uint64_t> gameAllocationsCounted{0};

void StartCountingAllocations()
{
    // Zero both before raising the flag, so that allocations counted after it goes up are not
    // wiped.
    allocationsCounted = 0;
    gameAllocationsCounted = 0;
    countingAllocations = true;
}

namespace {

void Count(const void* caller)
{
    if (!countingAllocations.load(std::memory_order_relaxed)) return;
    allocationsCounted.fetch_add(1, std::memory_order_relaxed);
    // The linker places these two symbols at the start and end of the executable's code, so a
    // caller inside a shared library falls outside.
    if (caller >= &__executable_start && caller < &etext)
        gameAllocationsCounted.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// A macro, so that it expands in the allocation function itself and gives that function's caller.
#define CALLER __builtin_return_address(0)

extern "C" {
void* malloc(size_t n)
{
    Count(CALLER);
    return __libc_malloc(n);
}
void* calloc(size_t count, size_t n)
{
    Count(CALLER);
    return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n)
{
    Count(CALLER);
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n)
{
    Count(CALLER);
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n)
{
    Count(CALLER);
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
    Count(CALLER);
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : ENOMEM;
}
}

void* operator new(size_t n)
{
    Count(CALLER);
    // malloc(0) may return null, which would read as failure here, so zero asks for one byte.
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    Count(CALLER);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
