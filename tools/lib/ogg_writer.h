// Ogg Vorbis encoding of 16-bit PCM for the content generator and the sound tests.
// The stream serial is fixed so that the same samples always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OggEncodeParams {
    int channels = 1;          // 1 (mono) or 2 (stereo)
    int rate = 22050;          // samples per second
    float quality = 0.4f;      // vorbis VBR quality, -0.1 .. 1 (0.3-0.4 effects, 0.5 music)
    int serial = 0x4162;       // the Ogg stream serial number
};

// Encodes frameCount sample frames of interleaved signed 16-bit samples (channels
// values per frame). False on bad parameters or when the encoder refuses them.
bool EncodeOggVorbis(const int16_t* samples, size_t frameCount, const OggEncodeParams& params,
                     std::vector<uint8_t>* out);
// The same, written to a file (replaced if it exists).
bool WriteOggVorbis(const std::string& path, const int16_t* samples, size_t frameCount,
                    const OggEncodeParams& params);
