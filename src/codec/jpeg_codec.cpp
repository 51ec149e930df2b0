// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_codec.h"

#include "codec/jpeg_end.h"
#include "codec/jpeg_markers.h"

#include <cstring>
#include <memory>
#include <turbojpeg.h>

namespace qm::codec {

namespace {

struct HandleFree
{
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleFree>;

CodecError::Cause headerFault(QByteArrayView bytes)
{
    if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8) {
        return CodecError::Cause::NotJpeg;
    }
    if (isTruncatedJpeg(bytes)) {
        return CodecError::Cause::JpegTruncated;
    }
    return CodecError::Cause::JpegHeaderDamaged;
}

struct Header
{
    JpegInfo info;
    JpegMarkers markers;
    int colourspace = TJCS_RGB;
};

Header readHeader(tjhandle handle, QByteArrayView bytes, const Limits& limits)
{
    Header header;
    int width = 0;
    int height = 0;
    int subsampling = 0;
    if (tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &header.colourspace) != 0 ||
        width < 1 || height < 1) {
        throw CodecError(headerFault(bytes));
    }
    header.markers = readJpegMarkers(bytes);
    JpegInfo& info = header.info;
    info.width = width;
    info.height = height;
    info.cmyk = header.colourspace == TJCS_CMYK || header.colourspace == TJCS_YCCK;
    info.layout = header.colourspace == TJCS_GRAY ? Layout::Grey : Layout::Rgb;
    info.orientation = header.markers.orientation;
    const qint64 pixels = qint64(width) * height;
    qint64 bytesNeeded = pixels * bytesPerPixel(info.layout);
    if (info.cmyk) {
        bytesNeeded += pixels * 4;
    }
    if (header.markers.progressive) {
        // A progressive decode keeps every coefficient of the picture: 2 bytes a sample.
        bytesNeeded += pixels * (info.layout == Layout::Grey ? 1 : info.cmyk ? 4 : 3) * 2;
    }
    checkLimits(width, height, bytesNeeded, limits);
    return header;
}

Handle decompressor()
{
    Handle handle(tjInitDecompress());
    if (!handle) {
        throw CodecError(CodecError::Cause::OutOfMemory);
    }
    return handle;
}

void decompress(tjhandle handle, QByteArrayView bytes, std::uint8_t* into, int width, int pitch,
                int height, int pixelFormat)
{
    // A progressive file is held to a sane number of scans, which a hostile one could otherwise
    // multiply into minutes of work. Warnings (stray bytes between segments) are what every
    // viewer shows through; only errors refuse the file.
    if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<unsigned long>(bytes.size()), into, width, pitch, height,
                      pixelFormat, TJFLAG_LIMITSCANS) != 0 &&
        tjGetErrorCode(handle) != TJERR_WARNING) {
        throw CodecError(CodecError::Cause::JpegDamaged);
    }
}

inline std::uint8_t times(unsigned a, unsigned b)
{
    return std::uint8_t((a * b + 127) / 255);
}

} // namespace

JpegInfo readJpegInfo(QByteArrayView bytes, const Limits& limits)
{
    Handle handle = decompressor();
    return readHeader(handle.get(), bytes, limits).info;
}

Picture decodeJpeg(QByteArrayView bytes, const Limits& limits, Picture* recycled)
{
    Handle handle = decompressor();
    const Header header = readHeader(handle.get(), bytes, limits);
    const JpegInfo& info = header.info;
    // Checked before decoding: the decoder fills a cut-off file with grey and calls it a warning.
    if (isTruncatedJpeg(bytes)) {
        throw CodecError(CodecError::Cause::JpegTruncated);
    }
    Picture picture =
        recycled ? Picture::recycle(std::move(*recycled), info.width, info.height, info.layout)
                 : Picture(info.width, info.height, info.layout);
    picture.orientation = info.orientation;
    picture.icc = header.markers.icc;
    if (!info.cmyk) {
        decompress(handle.get(), bytes, picture.bits(), info.width, int(picture.stride()),
                   info.height, info.layout == Layout::Grey ? TJPF_GRAY : TJPF_RGB);
        return picture;
    }
    Picture cmyk(info.width, info.height, Layout::Rgba);
    decompress(handle.get(), bytes, cmyk.bits(), info.width, int(cmyk.stride()), info.height,
               TJPF_CMYK);
    // Adobe's files store 255 - ink; others store the ink itself.
    const unsigned flip = header.markers.adobe ? 0 : 255;
    for (int y = 0; y < info.height; ++y) {
        const std::uint8_t* s = cmyk.row(y);
        std::uint8_t* d = picture.row(y);
        for (int x = 0; x < info.width; ++x, s += 4, d += 3) {
            const unsigned k = s[3] ^ flip;
            d[0] = times(s[0] ^ flip, k);
            d[1] = times(s[1] ^ flip, k);
            d[2] = times(s[2] ^ flip, k);
        }
    }
    return picture;
}

QByteArray encodeJpeg(const Picture& picture, int quality)
{
    // TurboJPEG would take the fast, less exact DCT below quality 96; the image libraries'
    // default is the accurate one, and the streamed encoder uses it too, so both give one result.
    Handle handle(tjInitCompress());
    if (!handle) {
        throw CodecError(CodecError::Cause::OutOfMemory);
    }
    if (picture.width() > 65535 || picture.height() > 65535) {
        throw CodecError(CodecError::Cause::JpegSidesOverLimit,
                         {picture.width(), picture.height(), 0, 65535});
    }
    const Layout layout = picture.layout();
    const int format = layout == Layout::Grey  ? TJPF_GRAY
                       : layout == Layout::Rgb ? TJPF_RGB
                                               : TJPF_RGBX;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed =
        tjCompress2(handle.get(), picture.bits(), picture.width(), int(picture.stride()),
                    picture.height(), format, &out, &size,
                    layout == Layout::Grey ? TJSAMP_GRAY : TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(out, tjFree);
    if (failed != 0 || !out) {
        throw CodecError(CodecError::Cause::JpegEncodeFailed);
    }
    return withIccProfile(QByteArray(reinterpret_cast<const char*>(out), qsizetype(size)),
                          picture.icc);
}

} // namespace qm::codec
