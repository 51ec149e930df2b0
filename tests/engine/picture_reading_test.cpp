// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/mat_picture.h"
#include "failures/failure.h"
#include "support/picture_files.h"
#include "support/png_bytes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::engine {
namespace {

struct PictureReading : ::testing::Test
{
    QTemporaryDir dir;
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

// Red on the left, blue on the right, a green strip along the top: every turn and mirror moves
// the colours somewhere else.
QImage marked()
{
    QImage image(48, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (y < 6) {
                image.setPixel(x, y, qRgb(0, 255, 0));
            } else if (x >= image.width() / 2) {
                image.setPixel(x, y, qRgb(0, 0, 255));
            }
        }
    }
    return image;
}

TEST_F(PictureReading, JpegsComeUprightAsTheirExifOrientationSays)
{
    const QImage stored = marked();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "jpg", 95);
    for (const int orientation : {1, 3, 6, 8, 5}) {
        SCOPED_TRACE(orientation);
        const RgbPicture picture =
            readPicture(write("turned.jpg", test::withExifOrientation(jpeg, orientation)));
        const QImage expected = test::shownAs(stored, orientation);
        ASSERT_EQ(picture.rgb.cols, expected.width());
        ASSERT_EQ(picture.rgb.rows, expected.height());
        // Sampled away from the colour borders, where JPEG's blocks blur.
        for (const auto& [fx, fy] : {std::pair{0.1, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.9, 0.1}}) {
            const int x = int(fx * (expected.width() - 1));
            const int y = int(fy * (expected.height() - 1));
            const cv::Vec3b got = picture.rgb.at<cv::Vec3b>(y, x);
            const QColor want = expected.pixelColor(x, y);
            EXPECT_NEAR(got[0], want.red(), 40) << x << "," << y;
            EXPECT_NEAR(got[1], want.green(), 40) << x << "," << y;
            EXPECT_NEAR(got[2], want.blue(), 40) << x << "," << y;
        }
    }
}

TEST_F(PictureReading, SixteenBitPngWithKeyColourKeepsEveryColour)
{
    // Two pixels; the first is the tRNS key colour, which becomes transparent in the file's
    // terms: the engine works on the colour stored under it, like the other local tools.
    test::SampledPng png;
    png.width = 2;
    png.height = 1;
    png.colourType = 2;
    png.bitDepth = 16;
    png.samples = {0x1234, 0x5678, 0x9abc, 0xfedc, 0x0080, 0x8000};
    png.trns = QByteArray::fromHex("123456789abc");
    const RgbPicture picture = readPicture(write("deep.png", test::pngOfSamples(png)));
    ASSERT_EQ(picture.rgb.type(), CV_8UC3);
    ASSERT_EQ(picture.rgb.size(), cv::Size(2, 1));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The nearest 8-bit level, v / 257 rounded.
        const int want = int((png.samples[size_t(i)] + 128) / 257);
        EXPECT_EQ(picture.rgb.at<cv::Vec3b>(0, i / 3)[i % 3], want);
    }
}

TEST_F(PictureReading, RefusalsNameTheFileAndTheReason)
{
    const struct
    {
        const char* name;
        QByteArray bytes; // empty: no file
        const char* says;
    } cases[] = {
        {"missing.png", {}, "找不到图片文件"},
        // A name holding "%2" is put in as it is, never filled in turn.
        {"big %2.png", test::pngClaiming(8000, 7000), "5000 万像素"},
        {"cut.jpg", QByteArray::fromHex("ffd8ffe000104a464946"), "不是能读取的图片"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            c.bytes.isEmpty() ? dir.filePath(QString::fromLatin1(c.name)) : write(c.name, c.bytes);
        try {
            readPicture(path);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.reason().contains(QString::fromUtf8(c.says))) << f.reason().toStdString();
            EXPECT_TRUE(f.reason().contains(QString::fromLatin1(c.name)))
                << f.reason().toStdString();
        }
    }
}

} // namespace
} // namespace qm::engine
