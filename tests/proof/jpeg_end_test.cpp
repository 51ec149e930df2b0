// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_end.h"
#include "support/pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace qm {
namespace {

QByteArray progressiveJpeg()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(test::gradientImage(200, 120)));
    return buffer.data();
}

TEST(JpegEnd, OnlyDataCutBeforeTheEndMarkerCountsAsTruncated)
{
    const QByteArray whole = test::encode(test::gradientImage(200, 120), "JPG", 90);
    const QByteArray progressive = progressiveJpeg();
    // A phone's trailer after the picture may hold any bytes, markers included.
    static const char kTrailerStart[] = "\xFF\xDA\x00\x08junk\xFF\xD8";
    const QByteArray trailer =
        QByteArray(kTrailerStart, sizeof kTrailerStart - 1) + QByteArray(4000, '\xFF');
    struct Row
    {
        const char* what;
        QByteArray bytes;
        bool truncated;
    };
    // One 0x00 before the scan marker, which the decoder skips with a warning.
    QByteArray stray = whole;
    stray.insert(stray.indexOf(QByteArray("\xFF\xDA", 2)), '\0');
    const Row rows[] = {
        {"whole with a stray byte before the scan", stray, false},
        {"cut at 60 % after a stray byte", stray.left(stray.size() * 6 / 10), true},
        {"cut in the headers after a stray byte",
         stray.left(stray.indexOf(QByteArray("\xFF\xDA", 2)) + 1), true},
        {"whole", whole, false},
        {"whole, progressive", progressive, false},
        {"whole with a trailer", whole + trailer, false},
        {"cut in the scan data", whole.left(whole.size() * 3 / 4), true},
        {"cut in a progressive scan", progressive.left(progressive.size() / 2), true},
        {"cut just before the end marker", whole.left(whole.size() - 2), true},
        {"cut in the headers", whole.left(40), true},
        {"start of image only", QByteArray("\xFF\xD8", 2), true},
        {"a PNG", test::encode(test::gradientImage(4, 4), "PNG"), false},
        {"empty", QByteArray(), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isTruncatedJpeg(row.bytes), row.truncated) << row.what;
    }
}

} // namespace
} // namespace qm
