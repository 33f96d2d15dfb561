// The per-file volume table "sounds.ini": every row taken must give a one-shot gain that
// OpenAL accepts and that never makes an effect louder than normal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/sound_bank.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile("sounds.ini", data, size)) std::abort();
    soundBank.count = 0;
    if (!LoadSoundVolumes()) std::abort();
    if (soundBank.count < 0 || soundBank.count > kMaxSoundVolumes) std::abort();
    for (int i = 0; i < soundBank.count; ++i) {
        if (std::strlen(soundBank.names[i]) >= sizeof soundBank.names[i]) std::abort();
        for (float factor : {0.0f, 0.5f, 1.0f}) {
            float gain = OneShotGain(soundBank.volumes[i], factor);
            if (!(gain >= 0.0f && gain <= 1.0f)) {
                std::fprintf(stderr, "row %d gives gain %g\n", i, double(gain));
                std::abort();
            }
        }
    }
    return 0;
}
