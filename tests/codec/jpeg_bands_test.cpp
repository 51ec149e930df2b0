// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_bands.h"
#include "codec/jpeg_codec.h"
#include "codec/jpeg_stream.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <numeric>
#include <turbojpeg.h>
#include <vector>

namespace qm::codec {
namespace {

// Gradients with a little pseudo-random texture: every block has its own DC and AC terms, so a
// restart marker out of place shifts visible pixels.
Picture textured(int width, int height, Layout layout)
{
    Picture p(width, height, layout);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width * bytesPerPixel(layout); ++i) {
            seed = seed * 1103515245u + 12345u;
            p.row(y)[i] = std::uint8_t((i * 7 + y * 3 + int(seed >> 27)) & 0xFF);
        }
    }
    return p;
}

std::vector<const std::uint8_t*> rowsOf(const Picture& p, int from, int count)
{
    std::vector<const std::uint8_t*> rows;
    for (int y = from; y < from + count; ++y) {
        rows.push_back(p.row(y));
    }
    return rows;
}

// Decoded strictly: a warning (a restart marker out of sequence) fails.
std::vector<std::uint8_t> strictPixels(const QByteArray& jpeg, int width, int height, bool grey)
{
    tjhandle h = tjInitDecompress();
    std::vector<std::uint8_t> pixels(size_t(width) * size_t(height) * (grey ? 1 : 3));
    const int ok = tjDecompress2(h, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                 static_cast<unsigned long>(jpeg.size()), pixels.data(), width, 0,
                                 height, grey ? TJPF_GRAY : TJPF_RGB, TJFLAG_STOPONWARNING);
    EXPECT_EQ(ok, 0) << tjGetErrorStr2(h);
    tjDestroy(h);
    return pixels;
}

TEST(JpegBands, JoinedBandsDecodeToTheSamePixelsAsOnePiece)
{
    struct Case
    {
        Layout layout;
        std::vector<int> bands; // heights, top first
    };
    const Case cases[] = {
        // Three restart intervals a band: the numbers run past 7 and wrap across bands; the
        // last band is cut short.
        {Layout::Rgb, {48, 48, 48, 48, 20}},
        {Layout::Grey, {8, 8, 24, 8, 8, 8, 8, 8, 8, 13}},
        {Layout::Rgb, {16}},
    };
    for (const Case& c : cases) {
        const int height = std::accumulate(c.bands.begin(), c.bands.end(), 0);
        const int width = 72; // not a whole number of MCUs either
        const Picture picture = textured(width, height, c.layout);

        QByteArray whole;
        {
            QBuffer device(&whole);
            device.open(QIODevice::WriteOnly);
            JpegRowWriter writer(device, width, height, c.layout);
            writer.write(rowsOf(picture, 0, height).data(), height);
            writer.finish();
        }
        QByteArray joined;
        QBuffer device(&joined);
        device.open(QIODevice::WriteOnly);
        JpegBandJoiner joiner(device, height);
        int top = 0;
        for (const int rows : c.bands) {
            joiner.append(encodeJpegBand(rowsOf(picture, top, rows).data(), width, rows, c.layout,
                                         kDefaultJpegQuality));
            top += rows;
        }
        joiner.finish();

        const bool grey = c.layout == Layout::Grey;
        EXPECT_EQ(strictPixels(joined, width, height, grey),
                  strictPixels(whole, width, height, grey))
            << c.bands.size() << " bands";
    }
}

TEST(JpegBands, BandsThatCannotBeJoinedAreRefused)
{
    const Picture picture = textured(32, 64, Layout::Rgb);
    const auto band = [&](int rows, int quality = kDefaultJpegQuality) {
        return encodeJpegBand(rowsOf(picture, 0, rows).data(), 32, rows, Layout::Rgb, quality);
    };
    QByteArray out;
    QBuffer device(&out);
    device.open(QIODevice::WriteOnly);
    {
        JpegBandJoiner joiner(device, 40);
        joiner.append(band(20)); // cut mid MCU row, yet not the last
        EXPECT_THROW(joiner.append(band(20)), CodecError);
    }
    {
        JpegBandJoiner joiner(device, 32);
        joiner.append(band(16));
        EXPECT_THROW(joiner.append(band(16, 90)), CodecError); // other tables
    }
    {
        JpegBandJoiner joiner(device, 48);
        joiner.append(band(16));
        EXPECT_THROW(joiner.append(band(48)), CodecError); // taller than the picture
        joiner.append(band(16));
        EXPECT_THROW(joiner.finish(), CodecError); // rows missing
    }
    {
        JpegBandJoiner joiner(device, 16);
        EXPECT_THROW(joiner.append(QByteArray("\xFF\xD8 not a band \xFF\xD9")), CodecError);
    }
}

} // namespace
} // namespace qm::codec
