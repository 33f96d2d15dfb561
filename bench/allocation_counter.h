// A replaced allocator for the benchmarks that count heap allocations. Every allocation of
// the process passes through it (malloc and its kin, new and new[]): while counting is on,
// allocationsCounted counts them all (the OpenGL driver's and the C library's too), and
// gameAllocationsCounted those called straight from this program's own code, the game's
// included. Linked into a benchmark as an object library, so that it replaces the C
// library's allocator for the whole program.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<bool> countingAllocations;
extern std::atomic<uint64_t> allocationsCounted;
extern std::atomic<uint64_t> gameAllocationsCounted;

// Both counts from zero, and counting on.
void StartCountingAllocations();
