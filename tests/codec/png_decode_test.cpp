// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_codec.h"
#include "codec/jpeg_markers.h"
#include "codec/png_codec.h"
#include "failures/failure_words.h"
#include "support/png_bytes.h"

#include <QString>
#include <gtest/gtest.h>

namespace qm::codec {
namespace {

using test::pngOfSamples;
using test::SampledPng;

constexpr int kWidth = 11; // odd sides leave Adam7 passes short and some empty columns
constexpr int kHeight = 9;

int bandsOf(int colourType)
{
    return colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
}

// Every value from 0 to the top of the depth turns up, neighbours differ.
quint16 sampleAt(int x, int y, int band, int depth)
{
    const quint32 top = (1u << depth) - 1;
    const quint32 v = quint32(x * 37 + y * 101 + band * 53) * (depth == 16 ? 4099u : 1u);
    return quint16(depth == 16 ? v % 65536 : v % (top + 1));
}

quint8 to8(quint16 v, int depth)
{
    if (depth == 16) {
        return quint8((v * 255u + 32767u) / 65535u); // v / 257 rounded
    }
    return quint8(v * 255u / ((1u << depth) - 1));
}

struct Case
{
    int colourType;
    int depth;
    bool interlaced;
    bool trns;
};

std::string nameOf(const Case& c)
{
    return "colour type " + std::to_string(c.colourType) + ", " + std::to_string(c.depth) + " bit" +
           (c.interlaced ? ", interlaced" : "") + (c.trns ? ", tRNS" : "");
}

std::vector<Case> everyCase()
{
    const std::vector<std::pair<int, std::vector<int>>> depths = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    std::vector<Case> cases;
    for (const auto& [type, list] : depths) {
        for (const int depth : list) {
            for (const bool interlaced : {false, true}) {
                for (const bool trns : {false, true}) {
                    if (trns && (type == 4 || type == 6)) {
                        continue; // tRNS is not allowed with an alpha band
                    }
                    cases.push_back({type, depth, interlaced, trns});
                }
            }
        }
    }
    return cases;
}

SampledPng made(const Case& c)
{
    SampledPng png;
    png.width = kWidth;
    png.height = kHeight;
    png.colourType = c.colourType;
    png.bitDepth = c.depth;
    png.interlaced = c.interlaced;
    const int bands = bandsOf(c.colourType);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int b = 0; b < bands; ++b) {
                png.samples.push_back(sampleAt(x, y, b, c.depth));
            }
        }
    }
    const auto key = [&](int band) { return png.samples[size_t(band)]; }; // pixel (0, 0)
    if (c.colourType == 3) {
        for (int i = 0; i < (1 << c.depth); ++i) {
            png.palette += char(i * 7);
            png.palette += char(255 - i);
            png.palette += char(i * 3 + 1);
        }
        if (c.trns) {
            // Fewer entries than the palette: the rest are opaque.
            for (int i = 0; i < (1 << c.depth) && i < 5; ++i) {
                png.trns += char(i * 60);
            }
        }
    } else if (c.trns) {
        for (int b = 0; b < (c.colourType == 0 ? 1 : 3); ++b) {
            png.trns += char(key(b) >> 8);
            png.trns += char(key(b) & 0xff);
        }
    }
    return png;
}

// The pixel decodePng must give, computed from the samples without any decoder.
std::vector<quint8> expectedPixel(const SampledPng& png, int x, int y)
{
    const int bands = bandsOf(png.colourType);
    const auto s = [&](int b) { return png.samples[size_t((y * png.width + x) * bands + b)]; };
    const bool keyed = !png.trns.isEmpty() && png.colourType != 3;
    const int keyBands = png.colourType == 0 ? 1 : 3;
    bool transparentKey = keyed;
    for (int b = 0; keyed && b < keyBands; ++b) {
        const quint16 key = quint16(quint8(png.trns[2 * b]) << 8 | quint8(png.trns[2 * b + 1]));
        transparentKey = transparentKey && s(b) == key;
    }
    const int d = png.bitDepth;
    switch (png.colourType) {
    case 0:
        if (!keyed) {
            return {to8(s(0), d)};
        }
        return {to8(s(0), d), to8(s(0), d), to8(s(0), d), quint8(transparentKey ? 0 : 255)};
    case 2:
        if (!keyed) {
            return {to8(s(0), d), to8(s(1), d), to8(s(2), d)};
        }
        return {to8(s(0), d), to8(s(1), d), to8(s(2), d), quint8(transparentKey ? 0 : 255)};
    case 3: {
        const int i = s(0);
        std::vector<quint8> rgb = {quint8(png.palette[3 * i]), quint8(png.palette[3 * i + 1]),
                                   quint8(png.palette[3 * i + 2])};
        if (!png.trns.isEmpty()) {
            rgb.push_back(i < png.trns.size() ? quint8(png.trns[i]) : 255);
        }
        return rgb;
    }
    case 4:
        return {to8(s(0), d), to8(s(0), d), to8(s(0), d), to8(s(1), d)};
    default:
        return {to8(s(0), d), to8(s(1), d), to8(s(2), d), to8(s(3), d)};
    }
}

::testing::AssertionResult samePixels(const Picture& got, const SampledPng& png)
{
    if (got.width() != png.width || got.height() != png.height) {
        return ::testing::AssertionFailure() << "size " << got.width() << " x " << got.height();
    }
    const int n = bytesPerPixel(got.layout());
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const std::vector<quint8> want = expectedPixel(png, x, y);
            if (int(want.size()) != n) {
                return ::testing::AssertionFailure()
                       << n << " bytes a pixel, expected " << want.size();
            }
            for (int b = 0; b < n; ++b) {
                if (got.row(y)[x * n + b] != want[size_t(b)]) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") band " << b << " is "
                           << int(got.row(y)[x * n + b]) << ", expected " << int(want[size_t(b)]);
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(PngDecode, EveryColourTypeDepthInterlaceAndTransparencyGivesTheStoredPixels)
{
    for (const Case& c : everyCase()) {
        SCOPED_TRACE(nameOf(c));
        const SampledPng png = made(c);
        const QByteArray bytes = pngOfSamples(png);
        const Picture picture = decodePng(bytes);
        EXPECT_TRUE(samePixels(picture, png));
        EXPECT_EQ(readPngInfo(bytes).layout, picture.layout());

        // The row reader gives the same rows as the whole decode.
        PngRowReader rows(bytes);
        for (int y = 0; y < png.height; ++y) {
            const std::uint8_t* row = rows.next();
            ASSERT_EQ(0, std::memcmp(row, picture.row(y), size_t(picture.stride()))) << "row " << y;
        }
    }
}

TEST(PngDecode, SixteenBitKeyColourIsComparedAtFullDepth)
{
    // The key, then values that differ from it only in the low or the high byte of one band.
    SampledPng png;
    png.width = 4;
    png.height = 1;
    png.colourType = 2;
    png.bitDepth = 16;
    png.samples = {0x1234, 0x5678, 0x9abc, 0x1235, 0x5678, 0x9abc,
                   0x1234, 0x5778, 0x9abc, 0x1234, 0x5678, 0x9abc};
    png.trns = QByteArray::fromHex("123456789abc");
    const QByteArray bytes = pngOfSamples(png);
    const Picture picture = decodePng(bytes);
    ASSERT_EQ(picture.layout(), Layout::Rgba);
    const std::uint8_t* p = picture.row(0);
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(p[7], 255);
    EXPECT_EQ(p[11], 255);
    EXPECT_EQ(p[15], 0);
    // The colour under the transparent key stays: 0x1234 / 257 rounds to 18.
    EXPECT_EQ(p[0], 18);
    EXPECT_EQ(p[1], 86);
    EXPECT_EQ(p[2], 154);
    // Decoding twice gives the same bytes, and so does encoding them: nothing unwritten is read.
    const QByteArray once = encodeJpeg(decodePng(bytes));
    EXPECT_EQ(once, encodeJpeg(decodePng(bytes)));
}

TEST(PngDecode, GreyKeyColourBecomesAlphaAndKeepsItsGrey)
{
    // 4-bit grey whose transparent key is white: white stays under the transparency.
    SampledPng png;
    png.width = 3;
    png.height = 1;
    png.colourType = 0;
    png.bitDepth = 4;
    png.samples = {15, 0, 7};
    png.trns = QByteArray::fromHex("000f");
    const Picture picture = decodePng(pngOfSamples(png));
    ASSERT_EQ(picture.layout(), Layout::Rgba);
    const std::vector<quint8> got(picture.row(0), picture.row(0) + 12);
    EXPECT_EQ(got, (std::vector<quint8>{255, 255, 255, 0, 0, 0, 0, 255, 119, 119, 119, 255}));
    // In a JPEG the stored colour shows, not black.
    const Picture jpeg = decodeJpeg(encodeJpeg(picture, 95));
    EXPECT_GT(jpeg.row(0)[0], 200);
}

TEST(PngDecode, IccProfileIsKeptAndCarriedIntoJpeg)
{
    SampledPng png = made({2, 8, false, false});
    png.icc = QByteArray(70000, 'p'); // more than one APP2 segment holds
    const Picture picture = decodePng(pngOfSamples(png));
    EXPECT_EQ(picture.icc, png.icc);
    EXPECT_EQ(readJpegMarkers(encodeJpeg(picture)).icc, png.icc);
}

TEST(PngDecode, DamagedFilesAreRefusedInPlainWords)
{
    const QByteArray good = pngOfSamples(made({6, 8, false, false}));
    QByteArray badCrc = good;
    badCrc[good.indexOf("IHDR") + 6] = char(badCrc[good.indexOf("IHDR") + 6] ^ 1);
    QByteArray badData = good;
    const qsizetype idat = good.indexOf("IDAT");
    for (qsizetype i = idat + 6; i < idat + 14; ++i) {
        badData[i] = char(0xff);
    }
    struct Row
    {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    const std::vector<Row> rows = {
        {"not a PNG", QByteArray("GIF89a...."), QStringLiteral("不是 PNG 文件")},
        {"cut in the data", good.left(good.size() - 40), QStringLiteral("文件不完整")},
        {"header checksum", badCrc, QStringLiteral("校验和不符")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            decodePng(row.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const CodecError& e) {
            EXPECT_TRUE(pictureCause(e).contains(row.reason)) << pictureCause(e).toStdString();
        }
    }
    EXPECT_THROW(decodePng(badData), CodecError);
}

TEST(PngDecode, LimitsRefuseFromTheHeaderAndNameTheLimit)
{
    // A 60 000 x 60 000 header over a few bytes: refused before anything is allocated.
    const QByteArray small = pngOfSamples(made({6, 8, false, false}));
    const qsizetype afterHeader = small.indexOf("IHDR") + 4 + 13 + 4;
    const QByteArray huge =
        QByteArray("\x89PNG\r\n\x1a\n", 8) +
        test::pngChunk("IHDR", QByteArray::fromHex("0000ea600000ea600806000000")) +
        small.mid(afterHeader);
    struct Row
    {
        const char* name;
        Limits limits;
        QString says;
    };
    const std::vector<Row> rows = {
        {"pixels", Limits{}, QStringLiteral("万像素的上限")},
        {"side", Limits{50000, qint64(1) << 40, qint64(1) << 40}, QStringLiteral("每边 50000")},
        {"bytes", Limits{65535, qint64(1) << 40, qint64(1) << 30}, QStringLiteral("1024 MB")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            decodePng(huge, row.limits);
            ADD_FAILURE() << "decoded";
        } catch (const CodecError& e) {
            EXPECT_TRUE(pictureCause(e).contains(row.says)) << pictureCause(e).toStdString();
        }
    }
}

TEST(PngEncode, RoundTripsEveryLayoutLosslessly)
{
    for (const PngEffort effort : {PngEffort::Default, PngEffort::Fast}) {
        for (const Layout layout : {Layout::Grey, Layout::Rgb, Layout::Rgba}) {
            SCOPED_TRACE(int(layout) * 10 + int(effort));
            Picture picture(5, 3, layout);
            for (qsizetype i = 0; i < picture.byteCount(); ++i) {
                picture.bits()[i] = std::uint8_t(i * 29);
            }
            const Picture back = decodePng(encodePng(picture, effort));
            ASSERT_EQ(back.layout(), layout);
            EXPECT_EQ(0, std::memcmp(back.bits(), picture.bits(), size_t(picture.byteCount())));

            // The same rows held in someone else's buffer, with padding after each row that
            // must not leak into the file.
            const qsizetype stride = picture.stride() + 7;
            std::vector<std::uint8_t> padded(size_t(stride * picture.height()), 0xEE);
            for (int y = 0; y < picture.height(); ++y) {
                std::memcpy(padded.data() + stride * y, picture.row(y), size_t(picture.stride()));
            }
            const Picture fromRows = decodePng(encodePng(
                PixelRows{padded.data(), picture.width(), picture.height(), stride, layout, {}},
                effort));
            ASSERT_EQ(fromRows.width(), picture.width());
            EXPECT_EQ(0, std::memcmp(fromRows.bits(), picture.bits(), size_t(picture.byteCount())));
        }
    }
}

} // namespace
} // namespace qm::codec
