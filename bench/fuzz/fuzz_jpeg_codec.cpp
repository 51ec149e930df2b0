// SPDX-License-Identifier: GPL-3.0-or-later
// Every JPEG entry point of the codec on any bytes: the marker reader (EXIF orientation, ICC
// pieces, Adobe), the header reader and the whole decode. Each either refuses with CodecError or
// gives a picture whose sides are the header's; nothing reads past the bytes and nothing
// allocates beyond the limits, which are small here so the fuzzer stays fast.
#include "codec/jpeg_codec.h"
#include "codec/jpeg_markers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto copy = std::make_unique<char[]>(size);
    if (size > 0) {
        std::memcpy(copy.get(), data, size);
    }
    const QByteArrayView bytes(copy.get(), qsizetype(size));
    const qm::codec::JpegMarkers markers = qm::codec::readJpegMarkers(bytes);
    if (markers.orientation < 1 || markers.orientation > 8) {
        std::abort();
    }
    const qm::codec::Limits limits{4096, 1 << 20, 16 << 20};
    qm::codec::JpegInfo info;
    try {
        info = qm::codec::readJpegInfo(bytes, limits);
    } catch (const qm::codec::CodecError&) {
        return 0;
    }
    try {
        const qm::codec::Picture picture = qm::codec::decodeJpeg(bytes, limits);
        if (picture.width() != info.width || picture.height() != info.height ||
            picture.orientation != markers.orientation) {
            std::abort();
        }
    } catch (const qm::codec::CodecError&) {
    }
    return 0;
}
