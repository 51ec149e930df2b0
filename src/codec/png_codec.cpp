// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/png_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <spng.h>
#include <vector>

namespace qm::codec {

namespace {

CodecError::Cause faultOf(int error)
{
    using Cause = CodecError::Cause;
    switch (error) {
    case SPNG_ESIGNATURE:
        return Cause::NotPng;
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EBIT_DEPTH:
    case SPNG_ECOLOR_TYPE:
    case SPNG_ECOMPRESSION_METHOD:
    case SPNG_EFILTER_METHOD:
    case SPNG_EINTERLACE_METHOD:
    case SPNG_EIHDR_SIZE:
    case SPNG_ENOIHDR:
        return Cause::PngHeaderDamaged;
    case SPNG_ECHUNK_CRC:
        return Cause::PngChecksum;
    case SPNG_EIDAT_TOO_SHORT:
    case SPNG_IO_EOF:
    case SPNG_IO_ERROR:
    case SPNG_EOF:
    case SPNG_EIO:
        return Cause::PngTruncated;
    case SPNG_EZLIB:
    case SPNG_EIDAT_STREAM:
    case SPNG_EFILTER:
        return Cause::PngDataDamaged;
    case SPNG_ECHUNK_UNKNOWN_CRITICAL:
        return Cause::PngUnknownCriticalChunk;
    case SPNG_EMEM:
    case SPNG_EOVERFLOW:
        return Cause::OutOfMemory;
    case SPNG_ECHUNK_LIMITS:
        return Cause::PngChunksTooLarge;
    case SPNG_ENOPLTE:
    case SPNG_EPLTE_IDX:
    case SPNG_EDUP_PLTE:
        return Cause::PngPalette;
    case SPNG_ETRNS_COLOR_TYPE:
    case SPNG_ETRNS_NO_PLTE:
    case SPNG_EDUP_TRNS:
        return Cause::PngTransparency;
    default:
        return Cause::PngDamaged;
    }
}

void check(int error)
{
    if (error != 0) {
        throw CodecError(faultOf(error));
    }
}

struct CtxFree
{
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxFree>;

// Ancillary chunks (text, profiles) are held in memory up to this much in all; a file that claims
// more is refused instead of being believed.
constexpr size_t kChunkCache = size_t(64) << 20;

quint32 bigEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

// Every chunk's CRC up to IEND, with libdeflate's CRC-32, which is many times faster than the
// byte-wise one libspng gets from zlib: on large pictures checking CRCs took as long as the JPEG
// encoding. A chunk that runs past the end is left for the decoder to call incomplete.
void checkChunkCrcs(QByteArrayView bytes)
{
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const qint64 length = bigEndian32(bytes.data() + at);
        if (length > 0x7fffffff || at + 12 + length > bytes.size()) {
            return;
        }
        const char* typed = bytes.data() + at + 4;
        const quint32 stored = bigEndian32(typed + 4 + length);
        if (libdeflate_crc32(0, typed, size_t(4 + length)) != stored) {
            throw CodecError(faultOf(SPNG_ECHUNK_CRC));
        }
        if (std::memcmp(typed, "IEND", 4) == 0) {
            return;
        }
        at += 12 + length;
    }
}

Ctx openPng(QByteArrayView bytes)
{
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        throw CodecError(faultOf(SPNG_ESIGNATURE));
    }
    checkChunkCrcs(bytes);
    Ctx ctx(spng_ctx_new(0));
    if (!ctx) {
        throw CodecError(faultOf(SPNG_EMEM));
    }
    // Checked above.
    spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
    // Sides are checked by checkLimits, whose message names our limit.
    spng_set_image_limits(ctx.get(), 0x7fffffff, 0x7fffffff);
    spng_set_chunk_limits(ctx.get(), 0x7fffffff, kChunkCache);
    check(spng_set_png_buffer(ctx.get(), bytes.data(), size_t(bytes.size())));
    return ctx;
}

struct Plan
{
    PngInfo info;
    int format = SPNG_FMT_RGB8;
    int flags = 0;
    int decodedBytesPerPixel = 3;
};

Plan planFor(spng_ctx* ctx, const Limits& limits, bool wholeImage)
{
    spng_ihdr ihdr{};
    check(spng_get_ihdr(ctx, &ihdr));
    Plan plan;
    PngInfo& info = plan.info;
    info.width = int(ihdr.width);
    info.height = int(ihdr.height);
    info.bitDepth = ihdr.bit_depth;
    info.colourType = ihdr.color_type;
    info.interlaced = ihdr.interlace_method != 0;
    spng_trns trns{};
    const int trnsError = spng_get_trns(ctx, &trns);
    if (trnsError != SPNG_ECHUNKAVAIL) {
        check(trnsError);
        info.hasTrns = true;
    }
    const bool alpha = info.hasTrns || info.colourType == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       info.colourType == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    info.layout = alpha                                          ? Layout::Rgba
                  : info.colourType == SPNG_COLOR_TYPE_GRAYSCALE ? Layout::Grey
                                                                 : Layout::Rgb;
    plan.flags = info.hasTrns ? SPNG_DECODE_TRNS : 0;
    if (info.bitDepth == 16) {
        // Scaled by us, so the rounding is ours and the key colour is compared at full depth.
        plan.format = SPNG_FMT_RGBA16;
        plan.decodedBytesPerPixel = 8;
    } else if (info.layout == Layout::Grey) {
        plan.format = info.bitDepth == 8 ? SPNG_FMT_PNG : SPNG_FMT_G8;
        plan.decodedBytesPerPixel = 1;
    } else if (info.layout == Layout::Rgba) {
        plan.format = info.bitDepth == 8 && info.colourType == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                          ? SPNG_FMT_PNG
                          : SPNG_FMT_RGBA8;
        plan.decodedBytesPerPixel = 4;
    } else if (info.colourType == SPNG_COLOR_TYPE_TRUECOLOR) {
        // The stored layout already: rows come out as unfiltered, with no conversion pass.
        plan.format = SPNG_FMT_PNG;
    }
    const qint64 pixels = qint64(info.width) * info.height;
    qint64 bytes = pixels * bytesPerPixel(info.layout);
    if (plan.decodedBytesPerPixel != bytesPerPixel(info.layout)) {
        // 16-bit rows pass through a buffer of their own: one row, or the whole picture when
        // interlaced.
        bytes += (wholeImage && info.interlaced ? pixels : qint64(info.width)) * 8;
    }
    checkLimits(info.width, info.height, bytes, limits);
    return plan;
}

// v / 257 rounded to the nearest; there is never a tie, as 257 is odd.
inline std::uint8_t to8(std::uint16_t v)
{
    return std::uint8_t((std::uint32_t(v) * 255u + 32767u) / 65535u);
}

void narrowRow(const std::uint16_t* from, std::uint8_t* to, int width, Layout layout)
{
    for (int x = 0; x < width; ++x, from += 4) {
        switch (layout) {
        case Layout::Grey:
            *to++ = to8(from[0]);
            break;
        case Layout::Rgb:
            *to++ = to8(from[0]);
            *to++ = to8(from[1]);
            *to++ = to8(from[2]);
            break;
        case Layout::Rgba:
            *to++ = to8(from[0]);
            *to++ = to8(from[1]);
            *to++ = to8(from[2]);
            *to++ = to8(from[3]);
            break;
        }
    }
}

QByteArray iccOf(spng_ctx* ctx)
{
    spng_iccp iccp{};
    if (spng_get_iccp(ctx, &iccp) != 0 || !iccp.profile || iccp.profile_len == 0) {
        return {};
    }
    return QByteArray(iccp.profile, qsizetype(iccp.profile_len));
}

} // namespace

PngInfo readPngInfo(QByteArrayView bytes, const Limits& limits)
{
    Ctx ctx = openPng(bytes);
    return planFor(ctx.get(), limits, true).info;
}

struct PngRowReader::State
{
    Ctx ctx;
    Plan plan;
    QByteArray icc;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> narrowed;
    Picture whole; // interlaced files only
    int nextRow = 0;
};

PngRowReader::PngRowReader(QByteArrayView bytes, const Limits& limits)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.ctx = openPng(bytes);
    s.plan = planFor(s.ctx.get(), limits, false);
    const PngInfo& info = s.plan.info;
    if (info.interlaced) {
        s.whole = decodePng(bytes, limits);
        s.icc = s.whole.icc;
        return;
    }
    check(spng_decode_image(s.ctx.get(), nullptr, 0, s.plan.format,
                            s.plan.flags | SPNG_DECODE_PROGRESSIVE));
    s.icc = iccOf(s.ctx.get());
    s.row.resize(size_t(info.width) * size_t(s.plan.decodedBytesPerPixel));
    if (info.bitDepth == 16) {
        s.narrowed.resize(size_t(info.width) * size_t(bytesPerPixel(info.layout)));
    }
}

PngRowReader::~PngRowReader() = default;

const PngInfo& PngRowReader::info() const
{
    return state_->plan.info;
}

const QByteArray& PngRowReader::icc() const
{
    return state_->icc;
}

const std::uint8_t* PngRowReader::next()
{
    State& s = *state_;
    if (s.nextRow >= s.plan.info.height) {
        throw CodecError(CodecError::Cause::PngRowsExhausted);
    }
    const int y = s.nextRow++;
    if (!s.whole.isNull()) {
        return s.whole.row(y);
    }
    const int error = spng_decode_row(s.ctx.get(), s.row.data(), s.row.size());
    // The last row reports the end of the image instead of success.
    if (error != SPNG_EOI || y + 1 != s.plan.info.height) {
        check(error);
    }
    if (s.plan.info.bitDepth != 16) {
        return s.row.data();
    }
    narrowRow(reinterpret_cast<const std::uint16_t*>(s.row.data()), s.narrowed.data(),
              s.plan.info.width, s.plan.info.layout);
    return s.narrowed.data();
}

Picture decodePng(QByteArrayView bytes, const Limits& limits)
{
    Ctx ctx = openPng(bytes);
    const Plan plan = planFor(ctx.get(), limits, true);
    const PngInfo& info = plan.info;
    Picture picture(info.width, info.height, info.layout);
    if (info.bitDepth != 16) {
        // The rows are packed as spng writes them, so the picture is decoded in one call.
        check(spng_decode_image(ctx.get(), picture.bits(), size_t(picture.byteCount()), plan.format,
                                plan.flags));
    } else if (!info.interlaced) {
        check(spng_decode_image(ctx.get(), nullptr, 0, plan.format,
                                plan.flags | SPNG_DECODE_PROGRESSIVE));
        std::vector<std::uint16_t> row(size_t(info.width) * 4);
        for (int y = 0; y < info.height; ++y) {
            const int error = spng_decode_row(ctx.get(), row.data(), row.size() * 2);
            if (error != SPNG_EOI || y + 1 != info.height) {
                check(error);
            }
            narrowRow(row.data(), picture.row(y), info.width, info.layout);
        }
    } else {
        std::vector<std::uint16_t> all;
        bool allocated = true;
        try {
            all.resize(size_t(info.width) * size_t(info.height) * 4);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        if (!allocated) {
            throw CodecError(faultOf(SPNG_EMEM));
        }
        check(spng_decode_image(ctx.get(), all.data(), all.size() * 2, plan.format, plan.flags));
        for (int y = 0; y < info.height; ++y) {
            narrowRow(all.data() + size_t(y) * size_t(info.width) * 4, picture.row(y), info.width,
                      info.layout);
        }
    }
    picture.icc = iccOf(ctx.get());
    return picture;
}

QByteArray encodePng(const Picture& picture, PngEffort effort)
{
    return encodePng(PixelRows{picture.bits(), picture.width(), picture.height(), picture.stride(),
                               picture.layout(), picture.icc},
                     effort);
}

QByteArray encodePng(const PixelRows& rows, PngEffort effort)
{
    Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        throw CodecError(faultOf(SPNG_EMEM));
    }
    // Straight into one buffer reserved for a photograph's usual ratio: the library's own buffer
    // would grow by copies and then be copied once more.
    QByteArray bytes;
    bytes.reserve(rows.stride * rows.height / 2 + 4096);
    const auto append = [](spng_ctx*, void* user, void* data, size_t length) {
        static_cast<QByteArray*>(user)->append(static_cast<const char*>(data), qsizetype(length));
        return 0;
    };
    spng_set_png_stream(ctx.get(), append, &bytes);
    if (effort == PngEffort::Fast) {
        // Trying all five filters on every row costs as much as the compression itself; the
        // Paeth predictor alone suits photographs, grey ones as well.
        spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
        spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_PAETH);
    }
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(rows.width);
    ihdr.height = std::uint32_t(rows.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = rows.layout == Layout::Grey  ? SPNG_COLOR_TYPE_GRAYSCALE
                      : rows.layout == Layout::Rgb ? SPNG_COLOR_TYPE_TRUECOLOR
                                                   : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    const auto encodeFailed = [](int) { return CodecError(CodecError::Cause::PngEncodeFailed); };
    if (int error = spng_set_ihdr(ctx.get(), &ihdr)) {
        throw encodeFailed(error);
    }
    if (!rows.icc.isEmpty()) {
        spng_iccp iccp{};
        std::strcpy(iccp.profile_name, "ICC Profile");
        iccp.profile_len = size_t(rows.icc.size());
        iccp.profile = const_cast<char*>(rows.icc.constData());
        spng_set_iccp(ctx.get(), &iccp);
    }
    if (int error = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                                      SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) {
        throw encodeFailed(error);
    }
    const size_t rowBytes = size_t(rows.width) * size_t(bytesPerPixel(rows.layout));
    for (int y = 0; y < rows.height; ++y) {
        const int error = spng_encode_row(ctx.get(), rows.bits + rows.stride * y, rowBytes);
        if (error != 0 && !(error == SPNG_EOI && y == rows.height - 1)) {
            throw encodeFailed(error);
        }
    }
    return bytes;
}

} // namespace qm::codec
