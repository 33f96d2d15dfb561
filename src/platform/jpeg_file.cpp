#include "platform/jpeg_file.h"

#include <climits>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg's own handler ends the process on an error; this one leaves the decoding
// function through its setjmp instead. Warnings (corrupt data, a missing end of the
// file) leave it too: such a picture counts as damaged.
struct ErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf escape;
};

[[noreturn]] void LeaveDecoder(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorTrap*>(info->err)->escape, 1);
}

void LeaveOnWarning(j_common_ptr info, int level)
{
    // Levels above 0 are trace messages, which stay off.
    if (level < 0) LeaveDecoder(info);
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, JpegImage* out)
{
    out->width = out->height = 0;
    out->rgba.clear();
    if (!data || size < 4 || size > ULONG_MAX) return false;
    // Everything the error path touches lives in memory before the setjmp and is not
    // changed in a register afterwards; nothing with a destructor is made after it.
    jpeg_decompress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = LeaveDecoder;
    trap.manager.emit_message = LeaveOnWarning;
    if (setjmp(trap.escape)) {
        jpeg_destroy_decompress(&info);
        out->width = out->height = 0;
        out->rgba = std::vector<uint8_t>();
        return false;
    }
    jpeg_create_decompress(&info);
    // The memory source never reads past size bytes: at the end it reports a missing end
    // of the file, which is a warning and so a failure here.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 ||
        info.image_height == 0 || info.image_width > unsigned(kJpegMaxDimension) ||
        info.image_height > unsigned(kJpegMaxDimension)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 4;
    out->width = int(info.output_width);
    out->height = int(info.output_height);
    out->rgba.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgba.data() + stride * info.output_scanline;
        // A memory source never suspends: no row read means the decoder is stuck.
        if (jpeg_read_scanlines(&info, &row, 1) != 1) longjmp(trap.escape, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
