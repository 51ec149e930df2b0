// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_row_reader.h"

#include "codec/jpeg_end.h"
#include "codec/jpeg_markers.h"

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
struct JpegRowReader::Source
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    bool created = false;
    bool tooManyScans = false;
    bool finished = false;

    ~Source()
    {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
};

namespace {

using Source = JpegRowReader::Source;

// As many scans as the whole-picture decoder allows: a hostile progressive file could otherwise
// multiply into minutes of work.
constexpr int kMaxScans = 500;

Source& sourceOf(j_common_ptr info)
{
    return *static_cast<Source*>(info->client_data);
}

[[noreturn]] void failJpeg(j_common_ptr info)
{
    std::longjmp(sourceOf(info).jump, 1);
}

// Warnings (stray bytes between segments) are what every viewer shows through.
void keepWarningsQuiet(j_common_ptr) {}

void countScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        sourceOf(info).tooManyScans = true;
        failJpeg(info);
    }
}

bool start(Source& source, QByteArrayView bytes, Layout layout)
{
    if (setjmp(source.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&source.info);
    source.created = true;
    jpeg_mem_src(&source.info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&source.info, TRUE);
    if (source.info.jpeg_color_space == JCS_CMYK || source.info.jpeg_color_space == JCS_YCCK) {
        return false;
    }
    // What the whole-picture decoder uses: the accurate DCT and smooth upsampling.
    source.info.out_color_space = layout == Layout::Grey ? JCS_GRAYSCALE : JCS_RGB;
    source.info.dct_method = JDCT_ISLOW;
    source.info.progress = &source.progress;
    jpeg_start_decompress(&source.info);
    return true;
}

bool readRows(Source& source, JSAMPARRAY rows, JDIMENSION count, JDIMENSION& read)
{
    if (setjmp(source.jump) != 0) {
        return false;
    }
    read = 0;
    while (read < count && source.info.output_scanline < source.info.output_height) {
        read += jpeg_read_scanlines(&source.info, rows + read, count - read);
    }
    // After the last row the rest of the file is read as the whole-picture decoder reads it, so
    // that what it refuses is refused here too.
    if (source.info.output_scanline == source.info.output_height && !source.finished) {
        source.finished = true;
        jpeg_finish_decompress(&source.info);
    }
    return true;
}

} // namespace

JpegRowReader::JpegRowReader(QByteArrayView bytes, Layout layout)
    : source_(std::make_unique<Source>())
{
    if (layout == Layout::Rgba) {
        throw CodecError(CodecError::Cause::JpegNoAlpha);
    }
    // The decoder fills a cut-off file with grey and calls it a warning.
    if (isTruncatedJpeg(bytes)) {
        throw CodecError(CodecError::Cause::JpegTruncated);
    }
    source_->info.err = jpeg_std_error(&source_->error);
    source_->error.error_exit = failJpeg;
    source_->error.output_message = keepWarningsQuiet;
    source_->progress.progress_monitor = countScans;
    source_->info.client_data = source_.get();
    check(start(*source_, bytes, layout));
}

JpegRowReader::~JpegRowReader() = default;

int JpegRowReader::width() const
{
    return int(source_->info.output_width);
}

int JpegRowReader::height() const
{
    return int(source_->info.output_height);
}

int JpegRowReader::read(std::uint8_t* const* rows, int count)
{
    JDIMENSION read = 0;
    check(readRows(*source_, const_cast<JSAMPARRAY>(rows), JDIMENSION(count), read));
    return int(read);
}

void JpegRowReader::check(bool ok)
{
    if (!ok) {
        throw CodecError(source_->tooManyScans ? CodecError::Cause::JpegTooManyScans
                                               : CodecError::Cause::JpegDamaged);
    }
}

qint64 jpegRowReaderBytes(QByteArrayView bytes, const JpegInfo& info)
{
    const qint64 samples = qint64(info.width) * info.height * (info.layout == Layout::Grey ? 1 : 3);
    if (readJpegMarkers(bytes).progressive) {
        return samples * 2; // a coefficient of two bytes for every sample, at most
    }
    // A sequential file: the decoder's rows of one MCU row, and as much again for upsampling.
    return qint64(info.width) * 16 * 3 * 2;
}

} // namespace qm::codec
