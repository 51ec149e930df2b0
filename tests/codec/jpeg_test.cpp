// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_codec.h"
#include "codec/jpeg_markers.h"
#include "codec/picture_file.h"
#include "failures/failure_words.h"

#include <QString>
#include <cstdio>
#include <gtest/gtest.h>
#include <turbojpeg.h>

extern "C" {
#include <jpeglib.h>
}

namespace qm::codec {
namespace {

constexpr int kW = 32;
constexpr int kH = 16;

// Left half red-ish, right half blue-ish, flat, so lossy coding keeps them within a few levels.
Picture twoColours()
{
    Picture p(kW, kH, Layout::Rgb);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* d = p.row(y) + x * 3;
            d[0] = x < kW / 2 ? 200 : 30;
            d[1] = x < kW / 2 ? 40 : 60;
            d[2] = x < kW / 2 ? 50 : 220;
        }
    }
    return p;
}

QByteArray viaTurbo(const Picture& p, int pixelFormat, int subsamp, int flags)
{
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(0, tjCompress2(h, p.bits(), p.width(), int(p.stride()), p.height(), pixelFormat, &out,
                             &size, subsamp, 95, flags));
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(h);
    return bytes;
}

// Arithmetic coding is only reachable through the libjpeg interface.
QByteArray arithmetic(const Picture& p)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(p.width());
    info.image_height = JDIMENSION(p.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < p.height(); ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(p.row(y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

::testing::AssertionResult nearTwoColours(const Picture& got)
{
    if (got.width() != kW || got.height() != kH || got.layout() != Layout::Rgb) {
        return ::testing::AssertionFailure() << "size or layout differ";
    }
    const Picture want = twoColours();
    for (int y = 0; y < kH; ++y) {
        // Away from the edge between the halves, where chroma subsampling blurs.
        for (const int x : {2, 8, 24, 29}) {
            for (int b = 0; b < 3; ++b) {
                const int d = std::abs(int(got.row(y)[x * 3 + b]) - int(want.row(y)[x * 3 + b]));
                if (d > 6) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") band " << b << " off by " << d;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(JpegDecode, EveryCodingGivesTheColours)
{
    const Picture source = twoColours();
    struct Row
    {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Row> rows = {
        {"baseline 4:2:0", viaTurbo(source, TJPF_RGB, TJSAMP_420, 0)},
        {"baseline 4:4:4", viaTurbo(source, TJPF_RGB, TJSAMP_444, 0)},
        {"progressive", viaTurbo(source, TJPF_RGB, TJSAMP_420, TJFLAG_PROGRESSIVE)},
        {"arithmetic", arithmetic(source)},
        {"our encoder", encodeJpeg(source, 95)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(nearTwoColours(decodeJpeg(row.bytes)));
        const JpegInfo info = readJpegInfo(row.bytes);
        EXPECT_EQ(info.width, kW);
        EXPECT_EQ(info.height, kH);
    }
}

// The decoder skips stray bytes between segments to the next marker; the marker reader must see
// the same segments, or a progressive picture after such a byte is taken for a light one (the
// stitch then decodes two of them at once) and a profile after it is dropped.
TEST(JpegMarkers, StrayBytesBetweenSegmentsAreSkippedAsTheDecoderSkipsThem)
{
    const QByteArray progressive = viaTurbo(twoColours(), TJPF_RGB, TJSAMP_420, TJFLAG_PROGRESSIVE);
    const QByteArray icc(300, 'p');
    for (const char* before : {"\xff\xc2", "\xff\xc4", "\xff\xe2"}) {
        SCOPED_TRACE(before);
        QByteArray bytes = withIccProfile(progressive, icc);
        bytes.insert(bytes.indexOf(QByteArray(before, 2)), QByteArray("\0\x17", 2));
        const JpegMarkers markers = readJpegMarkers(bytes);
        EXPECT_TRUE(markers.progressive);
        EXPECT_EQ(markers.icc, icc);
    }
}

TEST(JpegDecode, GreyStaysGreyAndAdobeCmykIsReadInverted)
{
    Picture grey(8, 8, Layout::Grey);
    std::memset(grey.bits(), 90, size_t(grey.byteCount()));
    const Picture greyBack = decodeJpeg(encodeJpeg(grey));
    ASSERT_EQ(greyBack.layout(), Layout::Grey);
    EXPECT_NEAR(greyBack.row(4)[4], 90, 2);

    // Adobe stores 255 - ink: no cyan, full magenta, no yellow, no black ink is magenta.
    Picture cmyk(16, 16, Layout::Rgba);
    for (qsizetype i = 0; i < cmyk.byteCount(); i += 4) {
        cmyk.bits()[i] = 255;
        cmyk.bits()[i + 1] = 0;
        cmyk.bits()[i + 2] = 255;
        cmyk.bits()[i + 3] = 255;
    }
    const QByteArray bytes = viaTurbo(cmyk, TJPF_CMYK, TJSAMP_444, 0);
    ASSERT_TRUE(readJpegMarkers(bytes).adobe);
    const Picture rgb = decodeJpeg(bytes);
    ASSERT_EQ(rgb.layout(), Layout::Rgb);
    EXPECT_NEAR(rgb.row(8)[8 * 3], 255, 3);
    EXPECT_NEAR(rgb.row(8)[8 * 3 + 1], 0, 3);
    EXPECT_NEAR(rgb.row(8)[8 * 3 + 2], 255, 3);
}

TEST(JpegDecode, DamagedFilesAreRefusedInPlainWords)
{
    const QByteArray good = encodeJpeg(twoColours());
    QByteArray noFrame = good;
    noFrame.replace(noFrame.indexOf("\xff\xc0"), 2, "\xff\xc9"); // a frame type nobody writes
    struct Row
    {
        const char* name;
        QByteArray bytes;
        QString says;
    };
    const std::vector<Row> rows = {
        {"cut in the data", good.left(good.size() - 30), QStringLiteral("文件不完整")},
        {"cut in the header", good.left(40), QStringLiteral("文件不完整")},
        {"not a JPEG", QByteArray("BM......"), QStringLiteral("不是 JPEG 文件")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            decodeJpeg(row.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const CodecError& e) {
            EXPECT_TRUE(pictureCause(e).contains(row.says)) << pictureCause(e).toStdString();
        }
    }
}

TEST(JpegDecode, LimitsRefuseFromTheHeader)
{
    const QByteArray bytes = encodeJpeg(twoColours());
    try {
        decodeJpeg(bytes, Limits{65535, 100, qint64(1) << 30});
        ADD_FAILURE() << "decoded";
    } catch (const CodecError& e) {
        EXPECT_TRUE(pictureCause(e).contains(QStringLiteral("32 × 16")))
            << pictureCause(e).toStdString();
    }
}

TEST(JpegMarkers, ExifOrientationIsReadFromEitherByteOrder)
{
    const auto exif = [](bool little, int value) {
        QByteArray tiff = little ? QByteArray::fromHex("49492a0008000000")
                                 : QByteArray::fromHex("4d4d002a00000008");
        const auto u16 = [&](int v) {
            return little ? QByteArray(1, char(v & 0xff)) + char(v >> 8)
                          : QByteArray(1, char(v >> 8)) + char(v & 0xff);
        };
        tiff += u16(2);
        tiff += u16(0x010f) + u16(2) +
                (little ? QByteArray::fromHex("01000000") : QByteArray::fromHex("00000001")) +
                QByteArray(4, '\0'); // another tag first
        tiff += u16(0x0112) + u16(3) +
                (little ? QByteArray::fromHex("01000000") : QByteArray::fromHex("00000001")) +
                u16(value) + QByteArray(2, '\0');
        tiff += QByteArray(4, '\0');
        return tiff;
    };
    for (const bool little : {true, false}) {
        for (int value = 0; value <= 9; ++value) {
            EXPECT_EQ(exifOrientation(exif(little, value)), value >= 1 && value <= 8 ? value : 1)
                << little << " " << value;
        }
        // Cut anywhere, it says nothing and reads nothing beyond the end.
        const QByteArray whole = exif(little, 6);
        for (qsizetype n = 0; n < whole.size() - 6; ++n) {
            EXPECT_EQ(exifOrientation(whole.left(n)), 1);
        }
    }
}

} // namespace
} // namespace qm::codec
