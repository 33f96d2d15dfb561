/*
 * Points the platform's tick, sleep and time hooks at functions that read and advance the clock in
 * "installed". The constructor connects them and the destructor restores the system's.
 */
#include "support/fake_clock.h"

#include "platform/system.h"

namespace {

FakeClock* installed = nullptr;  // the one clock the hooks read; one at a time

uint32_t FakeTicks()
{
    FakeClock* c = installed;
    uint32_t now = c->ticks;
    c->ticks += c->stepPerRead;
    ++c->tickReads;
    return now;
}

void FakeSleep(uint32_t milliseconds)
{
    FakeClock* c = installed;
    c->ticks += milliseconds;
    c->sleptMs += milliseconds;
    ++c->sleepCount;
}

uint32_t FakeTimeSeconds()
{
    return installed->timeSeconds;
}

}  // namespace

FakeClock::FakeClock(uint32_t startTicks, uint32_t step)
    : ticks(startTicks), stepPerRead(step), timeSeconds(1700000000u)
{
    installed = this;
    SetTicksHook(FakeTicks);
    SetSleepHook(FakeSleep);
    SetTimeSecondsHook(FakeTimeSeconds);
}

FakeClock::~FakeClock()
{
    // If a later clock has taken over, the hooks belong to that one and must stay.
    if (installed != this) return;
    SetTicksHook(nullptr);
    SetSleepHook(nullptr);
    SetTimeSecondsHook(nullptr);
    installed = nullptr;
}

void FakeClock::Advance(uint32_t milliseconds)
{
    ticks += milliseconds;
}
