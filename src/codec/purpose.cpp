// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/purpose.h"

namespace qm::codec {

namespace {

constexpr qint64 kMegabyte = qint64(1024) * 1024;

} // namespace

Limits limitsFor(Purpose purpose)
{
    // JPEG's own bound on a side; PNG allows more, but nothing we show or send needs it.
    Limits limits{65535, qint64(256) * 1024 * 1024, 1024 * kMegabyte};
    switch (purpose) {
    case Purpose::Preview:
    case Purpose::Upload:
    case Purpose::Tool:
        break;
    case Purpose::Foreground:
        // A layer, its background scaled to it and the blend are all held at once.
        limits.maxBytes = 256 * kMegabyte;
        break;
    case Purpose::Engine:
        // 50 megapixels already need several hundred megabytes of working copies.
        limits.maxPixels = 50'000'000;
        break;
    }
    return limits;
}

} // namespace qm::codec
