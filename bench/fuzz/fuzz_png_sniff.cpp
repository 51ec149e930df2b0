// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG colour-type sniffer on any bytes: never reads past their end (AddressSanitizer sees
// the bytes in a buffer of exactly their size), and what it reports holds together.
#include "cutout/png_sniff.h"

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
    const auto header = qm::cutout::sniffPng(QByteArrayView(copy.get(), qsizetype(size)));
    if (!header) {
        return 0;
    }
    if (size < 33 || std::memcmp(copy.get(), "\x89PNG\r\n\x1a\n", 8) != 0 || header->width == 0 ||
        header->height == 0) {
        std::abort();
    }
    const quint8 type = header->colourType;
    if (type != 0 && type != 2 && type != 3 && type != 4 && type != 6) {
        std::abort();
    }
    if (header->trnsMakesTransparent && !header->hasTrns) {
        std::abort();
    }
    const bool transparent = qm::cutout::hasTransparency(*header);
    if ((type == 4 || type == 6) && !transparent) {
        std::abort();
    }
    return 0;
}
