// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_codec.h"
#include "codec/picture_file.h"
#include "cutout/composite.h"
#include "failures/failure.h"
#include "files/file_io.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdlib>
#include <gtest/gtest.h>

namespace qm::cutout {
namespace {

const codec::Limits kToolLimits = codec::limitsFor(codec::Purpose::Tool);

struct BlendRow
{
    const char* name;
    QRgb foreground; // with its alpha
    QRgb background; // with an alpha of its own that must not matter
    QRgb expected;
};

// Rounded to nearest per band: 129.53 gives 130 and 0.51 gives 1, where truncation gives 129, 0.
const BlendRow kBlendRows[] = {
    {"a = 0 shows the background", qRgba(255, 255, 255, 0), qRgb(10, 20, 30), qRgb(10, 20, 30)},
    {"a = 255 shows the foreground", qRgba(1, 2, 3, 255), qRgb(200, 200, 200), qRgb(1, 2, 3)},
    {"a = 128", qRgba(200, 10, 77, 128), qRgb(100, 250, 0), qRgb(150, 130, 39)},
    {"a = 130", qRgba(100, 1, 0, 130), qRgb(0, 0, 255), qRgb(51, 1, 125)},
    {"background alpha 0 keeps its stored colours", qRgba(0, 0, 0, 0), qRgba(10, 20, 30, 0),
     qRgb(10, 20, 30)},
    {"opaque foreground over a half-transparent background", qRgba(9, 8, 7, 255),
     qRgba(250, 250, 250, 100), qRgb(9, 8, 7)},
};

TEST(Composite, BlendsEachBandThroughTheMaskRoundedToNearest)
{
    // One row of pixels over a background of the same size: the fit is the identity, so every
    // pixel shows the blend alone.
    const int n = int(std::size(kBlendRows));
    QImage fg(n, 1, QImage::Format_ARGB32);
    QImage bg(n, 1, QImage::Format_ARGB32);
    for (int i = 0; i < n; ++i) {
        fg.setPixel(i, 0, kBlendRows[i].foreground);
        bg.setPixel(i, 0, kBlendRows[i].background);
    }
    const QImage result = compositeOver(fg, bg);
    ASSERT_EQ(result.size(), fg.size());
    EXPECT_FALSE(result.hasAlphaChannel());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(kBlendRows[i].name);
        const QRgb got = result.pixel(i, 0);
        EXPECT_EQ(qRed(got), qRed(kBlendRows[i].expected));
        EXPECT_EQ(qGreen(got), qGreen(kBlendRows[i].expected));
        EXPECT_EQ(qBlue(got), qBlue(kBlendRows[i].expected));
    }
}

struct BandRow
{
    QSize foreground;
    QSize background;
    int left, right, top, bottom; // black columns and rows on each side
};

// The crop reaches beyond the scaled background; with an odd difference the extra column goes
// right. The 9 / (9 / 7) rows leave one pixel short on the side meant to match.
const BandRow kBandRows[] = {
    {{401, 100}, {100, 100}, 150, 151, 0, 0}, {{800, 400}, {500, 500}, 200, 200, 0, 0},
    {{300, 900}, {600, 800}, 0, 0, 250, 250}, {{10, 7}, {9, 9}, 2, 2, 0, 1},
    {{7, 10}, {9, 12}, 0, 1, 0, 1},           {{300, 400}, {800, 600}, 0, 0, 0, 0},
};

constexpr QRgb kBackground = 0xff5aa0dc; // (90, 160, 220)

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Black exactly outside the scaled background; the background's colour inside (smooth scaling
// of one flat colour may move a band by a step).
void expectBands(const QImage& result, const BandRow& row, int tolerance)
{
    const int w = row.foreground.width();
    const int h = row.foreground.height();
    ASSERT_EQ(result.size(), row.foreground);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool black =
                x < row.left || x >= w - row.right || y < row.top || y >= h - row.bottom;
            const QRgb got = result.pixel(x, y);
            if (!near(got, black ? qRgb(0, 0, 0) : kBackground, tolerance)) {
                FAIL() << "first wrong pixel (" << x << ", " << y << "): expected "
                       << (black ? "black" : "background") << ", got " << std::hex << got;
            }
        }
    }
}

TEST(Composite, BlackBandsWhereTheScaledBackgroundDoesNotReach)
{
    for (const BandRow& row : kBandRows) {
        SCOPED_TRACE(testing::Message()
                     << row.foreground.width() << "x" << row.foreground.height() << " over "
                     << row.background.width() << "x" << row.background.height());
        const QImage fg = test::solidImage(row.foreground.width(), row.foreground.height(),
                                           QColor(255, 0, 0, 0), QImage::Format_ARGB32);
        const QImage bg = test::solidImage(row.background.width(), row.background.height(),
                                           QColor::fromRgb(kBackground));
        expectBands(compositeOver(fg, bg), row, 1);
    }
}

TEST(Composite, ABackgroundThatWouldScaleBeyondTheDecodeLimitIsRefused)
{
    // A wide strip under a tall foreground scales to 81 million x 9000 pixels: refused with a
    // reason instead of an allocation that takes the machine down.
    const QImage fg = test::solidImage(1, 9000, QColor(0, 0, 0, 0), QImage::Format_ARGB32);
    const QImage bg = test::solidImage(9000, 1, QColor::fromRgb(kBackground));
    EXPECT_THROW(compositeOver(fg, bg), Failure);
}

QImage decoded(const QByteArray& bytes, QByteArray* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    *format = reader.format();
    return reader.read();
}

TEST(Composite, FileContentMatchesTheChosenName)
{
    const BandRow& odd = kBandRows[0];
    const QImage fg = test::solidImage(401, 100, QColor(0, 0, 0, 0), QImage::Format_ARGB32);
    const QImage result =
        compositeOver(fg, test::solidImage(100, 100, QColor::fromRgb(kBackground)));

    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("out.png"), "png"},         {QStringLiteral("OUT.PNG"), "png"},
        {QStringLiteral("cat-混合后.jpg"), "jpeg"}, {QStringLiteral("out.png.jpg"), "jpeg"},
        {QStringLiteral("out.jpeg"), "jpeg"},       {QStringLiteral("out.bmp"), "jpeg"},
    };
    for (const auto& [name, expectedFormat] : cases) {
        SCOPED_TRACE(name.toStdString());
        QByteArray format;
        const QImage back = decoded(encodeComposite(result, name), &format);
        EXPECT_EQ(format, expectedFormat);
        if (expectedFormat == "png") {
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), result);
            expectBands(back.convertToFormat(QImage::Format_RGB32), odd, 0);
        }
    }
    // JPEG at quality 50, whatever the name: the quantisation tables are the ones of quality 50.
    const auto tables = [](const QByteArray& jpeg) {
        const qsizetype at = jpeg.indexOf("\xff\xdb");
        return at < 0 ? QByteArray() : jpeg.mid(at, 4 + 2 * 65);
    };
    EXPECT_EQ(tables(encodeComposite(result, QStringLiteral("a.jpg"))),
              tables(test::encode(result, "jpeg", 50)));
    EXPECT_NE(tables(test::encode(result, "jpeg", 50)), tables(test::encode(result, "jpeg", 75)));
    // The bands survive JPEG away from the edges, where ringing is allowed.
    QByteArray format;
    const QImage jpeg = decoded(encodeComposite(result, QStringLiteral("a.jpg")), &format);
    for (const auto& [x, colour] : {std::pair{140, qRgb(0, 0, 0)}, std::pair{200, kBackground},
                                    std::pair{260, qRgb(0, 0, 0)}}) {
        EXPECT_TRUE(near(jpeg.pixel(x, 50), colour, 12)) << "column " << x;
    }
}

// A background JPEG whose EXIF says how to turn it is laid under the foreground the right way
// up: the same composite as from a PNG of what a viewer shows for it.
TEST(Composite, BackgroundIsTurnedAsItsExifOrientationSays)
{
    QImage stored(40, 24, QImage::Format_RGB888);
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            stored.setPixel(x, y, qRgb(x * 6, y * 10, x < 8 ? 255 : 0));
        }
    }
    const QByteArray jpeg = codec::encodeJpeg(codec::fromQImage(stored), 90);
    const QImage decoded = codec::toQImage(codec::decodePicture(jpeg, kToolLimits));
    QImage fg(30, 30, QImage::Format_ARGB32);
    fg.fill(qRgba(0, 0, 0, 0));
    fg.setPixel(3, 3, qRgba(255, 255, 255, 255));
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        test::TestWorkbench t;
        ASSERT_TRUE(fg.save(t.path("fg.png"), "png"));
        writeFileAtomically(t.path("bg.jpg"), test::withExifOrientation(jpeg, o));
        ASSERT_TRUE(test::shownAs(decoded, o).save(t.path("bg.png"), "png"));
        CompositePng(t.path("fg.png"), t.path("bg.jpg"), t.path("a.png"));
        CompositePng(t.path("fg.png"), t.path("bg.png"), t.path("b.png"));
        EXPECT_EQ(readWholeFile(t.path("a.png")), readWholeFile(t.path("b.png")));
    }
}

} // namespace
} // namespace qm::cutout
