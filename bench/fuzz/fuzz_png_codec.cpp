// SPDX-License-Identifier: GPL-3.0-or-later
// Every PNG entry point of the codec on any bytes: the header reader, the whole decode and the
// row reader. Each either refuses with CodecError or gives a picture whose sides are the
// header's; nothing reads past the bytes (AddressSanitizer sees a buffer of exactly their size)
// and nothing allocates beyond the limits, which are small here so the fuzzer stays fast.
#include "codec/png_codec.h"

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
    const qm::codec::Limits limits{4096, 1 << 20, 16 << 20};
    qm::codec::PngInfo info;
    try {
        info = qm::codec::readPngInfo(bytes, limits);
    } catch (const qm::codec::CodecError&) {
        return 0;
    }
    try {
        const qm::codec::Picture picture = qm::codec::decodePng(bytes, limits);
        if (picture.width() != info.width || picture.height() != info.height ||
            picture.layout() != info.layout) {
            std::abort();
        }
    } catch (const qm::codec::CodecError&) {
    }
    try {
        qm::codec::PngRowReader rows(bytes, limits);
        for (int y = 0; y < rows.info().height; ++y) {
            rows.next();
        }
    } catch (const qm::codec::CodecError&) {
    }
    return 0;
}
