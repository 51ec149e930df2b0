// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_stream.h"

#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace qm::codec {

// libjpeg reports errors by calling error_exit, which must not return. It longjmps back to the
// guarded functions below; only libjpeg's own frames and the trivial callbacks here lie between,
// so no destructor is skipped. Each guarded function holds setjmp itself and returns false.
struct JpegRowWriter::Sink
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    jpeg_destination_mgr destination{};
    std::jmp_buf jump{};
    QIODevice* device = nullptr;
    bool created = false;
    bool deviceFailed = false;
    // Bytes go to the device in pieces of this size, never the whole file at once.
    JOCTET buffer[64 * 1024];

    ~Sink()
    {
        if (created) {
            jpeg_destroy_compress(&info);
        }
    }
};

namespace {

using Sink = JpegRowWriter::Sink;

Sink& sinkOf(j_common_ptr info)
{
    return *static_cast<Sink*>(info->client_data);
}

[[noreturn]] void failJpeg(j_common_ptr info)
{
    std::longjmp(sinkOf(info).jump, 1);
}

void keepWarningsQuiet(j_common_ptr) {}

bool flushBytes(Sink& sink, size_t count)
{
    try {
        return sink.device->write(reinterpret_cast<const char*>(sink.buffer), qint64(count)) ==
               qint64(count);
    } catch (...) {
        return false;
    }
}

void startDestination(j_compress_ptr info)
{
    Sink& sink = sinkOf(reinterpret_cast<j_common_ptr>(info));
    info->dest->next_output_byte = sink.buffer;
    info->dest->free_in_buffer = sizeof sink.buffer;
}

boolean emptyDestination(j_compress_ptr info)
{
    Sink& sink = sinkOf(reinterpret_cast<j_common_ptr>(info));
    if (!flushBytes(sink, sizeof sink.buffer)) {
        sink.deviceFailed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
    info->dest->next_output_byte = sink.buffer;
    info->dest->free_in_buffer = sizeof sink.buffer;
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    Sink& sink = sinkOf(reinterpret_cast<j_common_ptr>(info));
    if (!flushBytes(sink, sizeof sink.buffer - info->dest->free_in_buffer)) {
        sink.deviceFailed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

bool startJpeg(Sink& sink, JDIMENSION width, JDIMENSION height, Layout layout, int quality,
               const QByteArray& icc, bool restartEachMcuRow)
{
    if (setjmp(sink.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&sink.info);
    sink.created = true;
    sink.info.dest = &sink.destination;
    sink.info.image_width = width;
    sink.info.image_height = height;
    sink.info.input_components = bytesPerPixel(layout);
    sink.info.in_color_space = layout == Layout::Grey  ? JCS_GRAYSCALE
                               : layout == Layout::Rgb ? JCS_RGB
                                                       : JCS_EXT_RGBX;
    // What encodeJpeg writes through TurboJPEG: 4:2:0 chroma, the accurate integer DCT.
    jpeg_set_defaults(&sink.info);
    jpeg_set_quality(&sink.info, quality, TRUE);
    sink.info.restart_in_rows = restartEachMcuRow ? 1 : 0;
    jpeg_start_compress(&sink.info, TRUE);
    if (!icc.isEmpty() && icc.size() <= qsizetype(255) * 65519) {
        jpeg_write_icc_profile(&sink.info, reinterpret_cast<const JOCTET*>(icc.constData()),
                               unsigned(icc.size()));
    }
    return true;
}

bool writeJpegRows(Sink& sink, JSAMPARRAY rows, JDIMENSION count)
{
    if (setjmp(sink.jump) != 0) {
        return false;
    }
    for (JDIMENSION done = 0; done < count;) {
        const JDIMENSION wrote = jpeg_write_scanlines(&sink.info, rows + done, count - done);
        if (wrote == 0) {
            return false; // more rows than the picture has
        }
        done += wrote;
    }
    return true;
}

bool finishJpeg(Sink& sink)
{
    if (setjmp(sink.jump) != 0) {
        return false;
    }
    jpeg_finish_compress(&sink.info);
    return true;
}

} // namespace

JpegRowWriter::JpegRowWriter(QIODevice& device, int width, int height, Layout layout, int quality,
                             const QByteArray& icc, bool restartEachMcuRow)
    : sink_(std::make_unique<Sink>())
{
    if (width > 65535 || height > 65535) {
        throw CodecError(CodecError::Cause::JpegSidesOverLimit, {width, height, 0, 65535});
    }
    sink_->device = &device;
    sink_->info.err = jpeg_std_error(&sink_->error);
    sink_->error.error_exit = failJpeg;
    sink_->error.output_message = keepWarningsQuiet;
    sink_->info.client_data = sink_.get();
    sink_->destination.init_destination = startDestination;
    sink_->destination.empty_output_buffer = emptyDestination;
    sink_->destination.term_destination = termDestination;
    check(startJpeg(*sink_, JDIMENSION(width), JDIMENSION(height), layout, quality, icc,
                    restartEachMcuRow));
}

JpegRowWriter::~JpegRowWriter() = default;

void JpegRowWriter::write(const std::uint8_t* const* rows, int count)
{
    check(writeJpegRows(*sink_, const_cast<JSAMPARRAY>(rows), JDIMENSION(count)));
}

void JpegRowWriter::finish()
{
    check(finishJpeg(*sink_));
}

void JpegRowWriter::check(bool ok)
{
    if (ok) {
        return;
    }
    throw sink_->deviceFailed
        ? CodecError(CodecError::Cause::WriteFailed, {}, sink_->device->errorString())
        : CodecError(CodecError::Cause::JpegEncodeFailed);
}

} // namespace qm::codec
