// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_bands.h"

#include "codec/jpeg_stream.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>

namespace qm::codec {

namespace {

int be16(const QByteArray& bytes, qsizetype at)
{
    return (std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1]);
}

CodecError badBand()
{
    // Only our own encoder makes bands: a mismatch is a fault of the caller, said plainly.
    return CodecError(CodecError::Cause::JpegBandsMismatch);
}

// Where a band's parts lie: its header up to the start of the scan's data, the height field
// inside it, the MCU height, and the entropy-coded data up to the end marker.
struct BandParts
{
    qsizetype heightAt = 0;
    qsizetype scanStart = 0;
    qsizetype scanEnd = 0;
    int rows = 0;
    int unit = 0;
};

BandParts partsOf(const QByteArray& band)
{
    BandParts parts;
    const qsizetype size = band.size();
    if (size < 4 || std::uint8_t(band[0]) != 0xFF || std::uint8_t(band[1]) != 0xD8 ||
        std::uint8_t(band[size - 2]) != 0xFF || std::uint8_t(band[size - 1]) != 0xD9) {
        throw badBand();
    }
    bool restarts = false;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (std::uint8_t(band[at]) != 0xFF) {
            throw badBand();
        }
        const std::uint8_t marker = std::uint8_t(band[at + 1]);
        const int length = be16(band, at + 2);
        if (length < 2 || at + 2 + length > size) {
            throw badBand();
        }
        if (marker == 0xC0 && length >= 8) {
            parts.heightAt = at + 5;
            parts.rows = be16(band, at + 5);
            const int components = std::uint8_t(band[at + 9]);
            int tallest = 1;
            for (qsizetype c = 0; c < components && at + 11 + 3 * c < at + 2 + length; ++c) {
                tallest = std::max(tallest, std::uint8_t(band[at + 11 + 3 * c]) & 0x0F);
            }
            parts.unit = 8 * tallest;
        } else if (marker == 0xDD && length == 4 && be16(band, at + 4) > 0) {
            restarts = true;
        } else if (marker == 0xDA) {
            parts.scanStart = at + 2 + length;
            parts.scanEnd = size - 2;
            break;
        }
        at += 2 + length;
    }
    if (parts.scanStart == 0 || parts.heightAt == 0 || !restarts) {
        throw badBand();
    }
    return parts;
}

} // namespace

int jpegBandUnit(Layout layout)
{
    return layout == Layout::Grey ? 8 : 16;
}

QByteArray encodeJpegBand(const std::uint8_t* const* rows, int width, int height, Layout layout,
                          int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    JpegRowWriter writer(buffer, width, height, layout, quality, {}, true);
    writer.write(rows, height);
    writer.finish();
    return bytes;
}

JpegBandJoiner::JpegBandJoiner(QIODevice& device, int height) : device_(device), height_(height) {}

void JpegBandJoiner::append(QByteArray band)
{
    const BandParts parts = partsOf(band);
    // A band cut mid MCU row would leave the next band's rows in the wrong blocks.
    if (lastBandRows_ % std::max(unit_, 1) != 0 || written_ + parts.rows > height_) {
        throw badBand();
    }
    QByteArray header = band.first(parts.scanStart);
    header[parts.heightAt] = 0;
    header[parts.heightAt + 1] = 0;
    char* data = band.data();
    if (written_ == 0) {
        header_ = header;
        unit_ = parts.unit;
        data[parts.heightAt] = char(height_ >> 8);
        data[parts.heightAt + 1] = char(height_ & 0xFF);
        put(data, parts.scanStart);
    } else {
        if (header != header_) {
            throw badBand();
        }
        const char marker[2] = {char(0xFF), char(0xD0 + (nextRestart_++ & 7))};
        put(marker, 2);
    }
    // Inside the scan a 0xFF byte is followed by a stuffed zero or a marker; only the restart
    // markers occur, numbered from zero in each band, and they run on across the joined scan.
    char* from = data + parts.scanStart;
    char* const end = data + parts.scanEnd;
    while (from < end) {
        auto* found = static_cast<char*>(std::memchr(from, 0xFF, size_t(end - from)));
        if (!found || found + 1 >= end) {
            break;
        }
        const std::uint8_t next = std::uint8_t(found[1]);
        if (next >= 0xD0 && next <= 0xD7) {
            found[1] = char(0xD0 + (nextRestart_++ & 7));
        }
        from = found + 2;
    }
    put(data + parts.scanStart, parts.scanEnd - parts.scanStart);
    written_ += parts.rows;
    lastBandRows_ = parts.rows;
}

void JpegBandJoiner::finish()
{
    if (written_ != height_) {
        throw badBand();
    }
    const char end[2] = {char(0xFF), char(0xD9)};
    put(end, 2);
}

void JpegBandJoiner::put(const char* bytes, qsizetype count)
{
    bool ok = false;
    try {
        ok = device_.write(bytes, count) == count;
    } catch (...) {
    }
    if (!ok) {
        throw CodecError(CodecError::Cause::WriteFailed, {}, device_.errorString());
    }
}

} // namespace qm::codec
