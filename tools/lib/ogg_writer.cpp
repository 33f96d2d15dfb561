/*
 * Encodes interleaved 16-bit samples as an Ogg Vorbis stream in memory and can write the result to
 * a file. Samples become floats, the Vorbis encoder turns them into packets, and the Ogg stream
 * gathers packets into pages that are appended to the output. Headers must go first, then the
 * audio, then the end mark and a last flush.
 */
#include "lib/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include "lib/file_bytes.h"

// Copies at once, because the page points into memory owned by the stream, which later calls may
// reuse.
static void AppendPage(const ogg_page& page, std::vector<uint8_t>* out)
{
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

// Runs the analysis for whatever the encoder has buffered and appends every finished page.
static void DrainEncoder(vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* stream,
                         std::vector<uint8_t>* out)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(dsp, block) == 1) {
        // No packet is taken here: the block goes through the bitrate manager, which hands the
        // packets out below.
        vorbis_analysis(block, nullptr);
        vorbis_bitrate_addblock(block);
        while (vorbis_bitrate_flushpacket(dsp, &packet)) {
            ogg_stream_packetin(stream, &packet);
            while (ogg_stream_pageout(stream, &page)) AppendPage(page, out);
        }
    }
}

// Zero frames are accepted, even with null samples, and give a stream without audio. `out` is left
// untouched when the arguments are refused, and empty when the encoder rejects the settings.
bool EncodeOggVorbis(const int16_t* samples, size_t frameCount, const OggEncodeParams& params,
                     std::vector<uint8_t>* out)
{
    if (!out || (params.channels != 1 && params.channels != 2) || params.rate <= 0 ||
        (frameCount > 0 && !samples))
        return false;
    out->clear();

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, params.channels, params.rate, params.quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "abyssara make_content");

    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, params.serial);

    // The three header packets, each flushed onto its own page so that decoders find the
    // audio starting on a fresh page.
    ogg_packet header, headerComment, headerCodebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCodebooks);
    ogg_page page;
    ogg_stream_packetin(&stream, &header);
    while (ogg_stream_flush(&stream, &page)) AppendPage(page, out);
    // The comment and codebook headers are flushed together, after the first header has its own
    // page.
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCodebooks);
    while (ogg_stream_flush(&stream, &page)) AppendPage(page, out);

    const size_t chunk = 4096;
    for (size_t done = 0; done < frameCount;) {
        // n is at least 1 inside the loop, which matters because writing 0 frames means the end of
        // the stream. 10000 frames go in as 4096, 4096 and 1808.
        size_t n = frameCount - done < chunk ? frameCount - done : chunk;
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < params.channels; ++c)
                buffer[c][i] = samples[(done + i) * params.channels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        DrainEncoder(&dsp, &block, &stream, out);
        done += n;
    }
    // Marks the end, so the encoder releases its remaining blocks; the flush after the drain
    // forces out the last, partly filled page.
    vorbis_analysis_wrote(&dsp, 0);
    DrainEncoder(&dsp, &block, &stream, out);
    while (ogg_stream_flush(&stream, &page)) AppendPage(page, out);

    // Cleared in reverse order of setup, as the block refers to dsp and dsp refers to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return !out->empty();
}

bool WriteOggVorbis(const std::string& path, const int16_t* samples, size_t frameCount,
                    const OggEncodeParams& params)
{
    std::vector<uint8_t> bytes;
    // Encoding finishes in memory first, so a failure here leaves the file at `path` alone.
    if (!EncodeOggVorbis(samples, frameCount, params, &bytes)) return false;
    return WriteFileBytes(path, bytes.data(), bytes.size());
}
