// Shared by the sound tests: a private install folder to play files from, tones written
// as Ogg files, and the mix rendered from OpenAL Soft's loopback device.
#pragma once

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

const int kTestRate = 22050;

// Makes a temporary folder with "Sound/" the current directory for the test.
class SoundFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes "Sound/<name>": frames of a sine per channel (0 Hz = silence).
    void WriteTone(const std::string& name, int frames, int channels, int rate, float leftHz,
                   float rightHz = 0, int amplitude = 12000);
    TempDir dir;
    std::string previousDir;
};

// Same, with the loopback device open for rendering.
class LoopbackTest : public SoundFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The next `frames` stereo frames of the mix, interleaved left, right.
std::vector<int16_t> Render(int frames);
// Root mean square of one channel (0 left, 1 right) over frames [begin, end).
double ChannelRms(const std::vector<int16_t>& stereo, int channel, size_t begin, size_t end);
// Sign changes per second of one channel over frames [begin, end): twice the pitch of a tone.
double ZeroCrossingsPerSecond(const std::vector<int16_t>& stereo, int channel, size_t begin,
                              size_t end, int rate);
// Number of one-shots in the sound bank's list.
int PlayingOneShots();
