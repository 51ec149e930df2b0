// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_end.h"

#include <cstring>

namespace qm {

bool isTruncatedJpeg(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        return false;
    }
    // Marker segments carry their length; entropy-coded data follows each start of scan, where a
    // 0xFF is either stuffed (0xFF 0x00), a restart marker, or the marker that ends the scan.
    qsizetype at = 2;
    bool inScan = false;
    while (at < size) {
        if (inScan) {
            const void* ff = std::memchr(data + at, 0xFF, std::size_t(size - at));
            if (!ff) {
                return true;
            }
            at = static_cast<const unsigned char*>(ff) - data;
            if (at + 1 >= size) {
                return true;
            }
            const unsigned char next = data[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                at += next == 0xFF ? 1 : 2;
                continue;
            }
            inScan = false;
            continue;
        }
        if (data[at] != 0xFF) {
            // Stray bytes between segments: the decoder skips them to the next 0xFF with only a
            // warning and goes on, so the search for the end goes on past them too.
            const void* ff = std::memchr(data + at, 0xFF, std::size_t(size - at));
            if (!ff) {
                return true;
            }
            at = static_cast<const unsigned char*>(ff) - data;
            continue;
        }
        if (at + 1 >= size) {
            return true;
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xD9) {
            return false;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2; // markers without a length
            continue;
        }
        if (at + 3 >= size) {
            return true;
        }
        const qsizetype length = (qsizetype(data[at + 2]) << 8) | data[at + 3];
        at += 2 + length;
        inScan = marker == 0xDA;
        if (at > size) {
            return true;
        }
    }
    return true;
}

} // namespace qm
