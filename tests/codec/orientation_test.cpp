// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_codec.h"
#include "codec/orientation.h"
#include "codec/picture_file.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace qm::codec {
namespace {

const codec::Limits kToolLimits = codec::limitsFor(codec::Purpose::Tool);

// Each pixel its own value, so any misplaced pixel shows.
Picture numbered(int w, int h)
{
    Picture p(w, h, Layout::Rgb);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            p.row(y)[x * 3] = std::uint8_t(x);
            p.row(y)[x * 3 + 1] = std::uint8_t(y);
            p.row(y)[x * 3 + 2] = std::uint8_t(x * 16 + y);
        }
    }
    return p;
}

TEST(Orientation, EachExifValueShowsThePictureAsViewersDo)
{
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        Picture stored = numbered(5, 3);
        stored.orientation = o;
        const QImage want = test::shownAs(toQImage(numbered(5, 3)), o);
        const QImage got = toQImage(upright(std::move(stored)));
        ASSERT_EQ(got.size(), want.size());
        for (int y = 0; y < got.height(); ++y) {
            for (int x = 0; x < got.width(); ++x) {
                ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST(Orientation, ExifSegmentIsReadFromTheFile)
{
    const QByteArray jpeg = encodeJpeg(numbered(5, 3), 95);
    for (int o = 1; o <= 8; ++o) {
        const Picture stored = decodePicture(test::withExifOrientation(jpeg, o), kToolLimits);
        EXPECT_EQ(stored.orientation, o);
        EXPECT_EQ(upright(decodePicture(test::withExifOrientation(jpeg, o), kToolLimits)).width(),
                  o >= 5 ? 3 : 5);
    }
}

TEST(Orientation, QImageBridgeAndDroppingAlphaKeepColourUnderTransparency)
{
    Picture p(2, 1, Layout::Rgba);
    const std::uint8_t pixels[] = {10, 20, 30, 0, 40, 50, 60, 128};
    std::memcpy(p.bits(), pixels, sizeof pixels);
    const QImage image = toQImage(std::move(p));
    EXPECT_TRUE(p.isNull());
    const Picture back = fromQImage(image);
    EXPECT_EQ(0, std::memcmp(back.bits(), pixels, sizeof pixels));
    const Picture opaque = converted(back, Layout::Rgb);
    const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    EXPECT_EQ(0, std::memcmp(opaque.bits(), rgb, sizeof rgb));
}

} // namespace
} // namespace qm::codec
