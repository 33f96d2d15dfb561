#include "audio/sound.h"

#include "audio/audio_device.h"
#include "platform/game_path.h"
#include "platform/plain_text.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kStreamBuffers = 4;
const int kStreamBufferBytes = 131072;
// A one-shot is decoded whole; a file claiming more than this is refused rather than
// trusted (about six minutes of 44.1 kHz stereo).
const int64_t kMaxOneShotBytes = 64ll << 20;
// ov_read reports holes and errors one at a time; a stream that yields nothing else this
// often in a row is treated as ended instead of spinning forever.
const int kMaxReadErrorsInARow = 64;

// The scratch area of stream refills, shared: only one fill runs at a time.
char streamScratch[kStreamBufferBytes];

size_t ReadCallback(void* out, size_t size, size_t count, void* source)
{
    return std::fread(out, 1, size * count, static_cast<FILE*>(source));
}

int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    FILE* file = static_cast<FILE*>(source);
    int origin;
    switch (whence) {
    case 0: origin = SEEK_SET; break;
    case 1: origin = SEEK_CUR; break;
    case 2: origin = SEEK_END; break;
    default: return -1;
    }
    std::clearerr(file);
    return fseeko(file, static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
}

// The file closes with its SoundDecoder record, not inside the decoder library.
int CloseCallback(void*)
{
    return 0;
}

long TellCallback(void* source)
{
    FILE* file = static_cast<FILE*>(source);
    if (std::ferror(file)) return -1;
    return static_cast<long>(ftello(file));
}

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

// The characters after the last dot.
const char* Extension(const char* fileName)
{
    const char* dot = std::strrchr(fileName, '.');
    return dot ? dot + 1 : "";
}

// The buffer of an earlier one-shot of the same file (exact name; the last match wins);
// 0 when none. Stream buffers are skipped: their contents change while the stream plays.
// Every effect of a frame comes through here, so the names are compared in place.
ALuint FindCachedBuffer(const char* fileName)
{
    const size_t length = std::strlen(fileName);
    ALuint found = 0;
    for (const auto& entry : bufferCache) {
        const std::string& name = entry.second.fileName;
        if (!entry.second.stream && name.size() == length &&
            std::memcmp(name.data(), fileName, length) == 0)
            found = entry.first;
    }
    return found;
}

// OpenAL makes a new queue entry for every buffer attached, even the one a source already
// holds: a pooled one-shot playing the same effect again keeps what it has.
void AttachBuffer(ALuint source, ALuint buffer)
{
    ALint held = 0;
    alGetSourcei(source, AL_BUFFER, &held);
    if (static_cast<ALuint>(held) != buffer) alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
}

void CacheBuffer(ALuint buffer, const char* fileName, int rate, int format, bool stream)
{
    BufferInfo info;
    info.buffer = buffer;
    info.fileName = fileName;
    info.rate = rate;
    info.format = format;
    info.stream = stream;
    bufferCache[buffer] = info;
}

// Decodes up to byteCount bytes into area and uploads what was read. Returns whether the
// file has more data (the area filled before the end of the stream).
bool FillBuffer(OggVorbis_File* decoder, ALuint buffer, char* area, int byteCount, int* filledOut)
{
    int filled = 0;
    long last = 0;
    int errorsInARow = 0;
    while (filled < byteCount) {
        int section = 0;
        last = ov_read(decoder, area + filled, byteCount - filled, 0, 2, 1, &section);
        if (last == 0) break;
        if (last < 0) {
            if (++errorsInARow >= kMaxReadErrorsInARow) {
                last = 0;
                break;
            }
            continue;
        }
        errorsInARow = 0;
        filled += static_cast<int>(last);
    }
    if (filled > 0) {
        auto it = bufferCache.find(buffer);
        if (it != bufferCache.end())
            alBufferData(buffer, it->second.format, area, filled, it->second.rate);
    }
    if (filledOut) *filledOut = filled;
    return last > 0;
}

}  // namespace

struct SoundDecoder {
    FILE* file = nullptr;  // read by the decoder's callbacks; closed with the decoder
    OggVorbis_File vorbis{};
    bool open = false;     // the decoder holds state that must be cleared
    int channels = 0;
    int rate = 0;          // samples per second
};

// Opens the decoder on the file; the decoder holds the file from here on, also on failure.
static bool OpenDecoder(SoundDecoder* decoder, FILE* file)
{
    decoder->file = file;
    if (ov_open_callbacks(file, &decoder->vorbis, nullptr, 0, kCallbacks) < 0) return false;
    decoder->open = true;
    const vorbis_info* info = ov_info(&decoder->vorbis, -1);
    if (!info || info->channels < 1 || info->rate <= 0) return false;
    decoder->channels = info->channels;
    decoder->rate = static_cast<int>(info->rate);
    return true;
}

static void ClearDecoder(SoundDecoder* decoder)
{
    if (decoder->open) ov_clear(&decoder->vorbis);
    if (decoder->file) std::fclose(decoder->file);
    decoder->open = false;
    decoder->file = nullptr;
}

static void CloseDecoder(SoundDecoder* decoder)
{
    if (!decoder) return;
    ClearDecoder(decoder);
    delete decoder;
}

static int AlFormat(const SoundDecoder* decoder)
{
    return decoder->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

// A WAV file read whole into a new cached buffer; 0 when it is missing or no WAV file.
static ALuint DecodeWav(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(fileName, &bytes) || bytes.empty()) return 0;
    ALenum format = AL_FORMAT_MONO16;
    ALsizei size = 0;
    ALfloat rate = 22050;
    void* data = alutLoadMemoryFromFileImage(bytes.data(), static_cast<ALsizei>(bytes.size()),
                                             &format, &size, &rate);
    if (!data) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (buffer != 0) {
        alBufferData(buffer, format, data, size, static_cast<ALsizei>(rate));
        CacheBuffer(buffer, fileName, static_cast<int>(rate), format, false);
    }
    std::free(data);
    return buffer;
}

// An Ogg Vorbis file decoded whole into a new cached buffer; 0 when it is missing, no Ogg
// Vorbis file or holds no sound.
static ALuint DecodeOgg(SoundDecoder* decoder, const char* fileName)
{
    FILE* file = OpenGameFile(fileName, "rb");
    if (!file || !OpenDecoder(decoder, file)) return 0;
    OggVorbis_File* vorbis = &decoder->vorbis;
    ogg_int64_t frames = ov_pcm_total(vorbis, -1);
    if (frames <= 0 || frames * 4 > kMaxOneShotBytes) return 0;
    int byteCount = static_cast<int>(frames * 4);
    std::vector<char> area(static_cast<size_t>(byteCount));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (buffer == 0) return 0;
    CacheBuffer(buffer, fileName, decoder->rate, AlFormat(decoder), false);
    int filled = 0;
    FillBuffer(vorbis, buffer, area.data(), byteCount, &filled);
    return filled > 0 ? buffer : 0;  // an empty buffer stays cached but holds no sound
}

unsigned LoadOneShotBuffer(const char* fileName)
{
    if (!fileName || !AudioAvailable()) return 0;
    const char* ext = Extension(fileName);
    const bool wav = SameTextIgnoringCase(ext, "WAV");
    if (!wav && !SameTextIgnoringCase(ext, "OGG")) return 0;
    if (ALuint cached = FindCachedBuffer(fileName)) return cached;
    if (wav) return DecodeWav(fileName);
    // The whole file is in the buffer once decoded: nothing keeps the decoder or the file.
    SoundDecoder decoder;
    ALuint buffer = DecodeOgg(&decoder, fileName);
    ClearDecoder(&decoder);
    return buffer;
}

qcSound::qcSound()
    : velocity{0, 0, 0}, position{0, 0, 0}, looping(0), next(nullptr), source(0), streaming(0),
      decoder(nullptr)
{
}

qcSound::~qcSound()
{
    CloseDecoder(decoder);
}

void qcSound::Unload()
{
    if (source) {
        ALuint src = source;
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        if (alIsSource(src)) alDeleteSources(1, &src);
        source = 0;
    }
    CloseDecoder(decoder);
    decoder = nullptr;
    looping = streaming = 0;
}

void qcSound::SetUpSource()
{
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcefv(source, AL_POSITION, position);
    alSourcefv(source, AL_VELOCITY, velocity);
    alSourcei(source, AL_LOOPING, looping);
}

bool qcSound::Load(const char* fileName, bool loop, bool stream)
{
    looping = loop ? 1 : 0;
    if (!fileName || !AudioAvailable()) return false;

    ALuint src = 0;
    // OpenAL keeps an error until it is asked for: one left by another caller (a gain set
    // on the source of a track that failed to load) must not pass for this one's.
    alGetError();
    alGenSources(1, &src);
    if (alGetError() != AL_NO_ERROR || src == 0) return false;
    source = src;
    SetUpSource();

    bool ok;
    // A WAV file is always read whole, whatever the streaming flag says.
    if (stream && SameTextIgnoringCase(Extension(fileName), "OGG")) {
        streaming = 1;
        ok = LoadStream(fileName);
    } else {
        ALuint buffer = LoadOneShotBuffer(fileName);
        if (buffer) AttachBuffer(source, buffer);
        ok = buffer != 0;
    }
    if (!ok) {
        // A failed load gives its source back, so that plays of a missing file cannot
        // use up the device's sources.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &src);
        source = 0;
        streaming = 0;
    }
    return ok;
}

void qcSound::UseOneShotBuffer(unsigned buffer)
{
    if (!source) return;
    looping = 0;
    streaming = 0;
    SetUpSource();
    AttachBuffer(source, buffer);
}

bool qcSound::LoadStream(const char* fileName)
{
    FILE* file = OpenGameFile(fileName, "rb");
    if (!file) return false;
    CloseDecoder(decoder);  // a sound loaded again drops the file it had
    decoder = new SoundDecoder;
    if (!OpenDecoder(decoder, file)) return false;
    const int rate = decoder->rate;
    const int format = AlFormat(decoder);
    OggVorbis_File* vorbis = &decoder->vorbis;

    // Looping is done by rewinding the decoder, never by the source.
    alSourcei(source, AL_LOOPING, 0);
    for (int i = 0; i < kStreamBuffers; ++i) {
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (buffer == 0) return false;
        CacheBuffer(buffer, fileName, rate, format, true);
        int filled = 0;
        FillBuffer(vorbis, buffer, streamScratch, kStreamBufferBytes, &filled);
        if (filled == 0 && looping) {
            // A looping file shorter than the ring goes on from its start, so that every
            // queued buffer holds sound.
            ov_pcm_seek(vorbis, 0);
            FillBuffer(vorbis, buffer, streamScratch, kStreamBufferBytes, &filled);
        }
        if (filled == 0) {
            if (i == 0) return false;  // not a single sample in the file
            break;                     // a short file that plays once needs fewer buffers
        }
        alSourceQueueBuffers(source, 1, &buffer);
    }
    return true;
}

void qcSound::UpdateStream()
{
    if (!streaming || !decoder || !decoder->open) return;
    OggVorbis_File* vorbis = &decoder->vorbis;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (buffer == 0) break;
        int filled = 0;
        bool more = FillBuffer(vorbis, buffer, streamScratch, kStreamBufferBytes, &filled);
        if (!more) {
            ov_pcm_seek(vorbis, 0);
            // The end fell exactly on a buffer boundary: the buffer would otherwise be
            // queued again with the sound it already played.
            if (filled == 0 && looping)
                FillBuffer(vorbis, buffer, streamScratch, kStreamBufferBytes, &filled);
        }
        alSourceQueueBuffers(source, 1, &buffer);
        if (!more && !looping) alSourceStop(source);
    }
}

void StartSound(qcSound* sound)
{
    if (sound && sound->source) alSourcePlay(sound->source);
}

void StopSound(qcSound* sound)
{
    if (sound && sound->source) alSourceStop(sound->source);
}

bool IsSoundPlaying(const qcSound* sound)
{
    if (!sound || !sound->source) return false;
    ALint state = 0;
    alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SetSoundGain(qcSound* sound, float gain)
{
    if (sound && sound->source) alSourcef(sound->source, AL_GAIN, gain);
}

void SetSoundPitch(qcSound* sound, float pitch)
{
    if (sound && sound->source) alSourcef(sound->source, AL_PITCH, pitch);
}
