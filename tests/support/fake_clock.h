// A clock for tests: while one is installed, PlatformTicks, PlatformSleep and
// PlatformTimeSeconds run on it instead of the system. A sleep advances the ticks by its
// length at once; every read of the ticks advances them by a settable step, so that code
// waiting in a loop on the ticks (the splash fades) also comes to an end.
//
//   FakeClock clock;                 // installed; removed when it goes out of scope
//   clock.stepPerRead = 10;          // each PlatformTicks() is 10 ms later than the last
//   RunStartUp();
//   EXPECT_EQ(clock.sleptMs, 8000u);
#pragma once

#include <cstdint>

struct FakeClock {
    uint32_t ticks;              // what the next PlatformTicks() returns
    uint32_t stepPerRead = 0;    // added after every read of the ticks
    uint32_t timeSeconds;        // what PlatformTimeSeconds() returns
    uint64_t sleptMs = 0;        // sum of every sleep asked for
    int sleepCount = 0;
    int tickReads = 0;

    // Starts at the tick count a freshly started program sees (an hour), on a fixed date.
    explicit FakeClock(uint32_t startTicks = 3600u * 1000u, uint32_t stepPerRead = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(uint32_t milliseconds);
};
