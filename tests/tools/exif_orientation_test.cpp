// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_codec.h"
#include "codec/picture_file.h"
#include "files/file_io.h"
#include "support/picture_files.h"
#include "support/test_workbench.h"
#include "tools/geometry.h"
#include "tools/grid_cut.h"
#include "tools/stitch.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qm::tools {
namespace {

const codec::Limits kToolLimits = codec::limitsFor(codec::Purpose::Tool);

using test::TestWorkbench;

// A stored picture with no symmetry: every pixel's colour tells where it came from.
codec::Picture stored()
{
    codec::Picture p(48, 32, codec::Layout::Rgb);
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            std::uint8_t* d = p.row(y) + x * 3;
            d[0] = std::uint8_t(x * 5);
            d[1] = std::uint8_t(y * 7);
            d[2] = std::uint8_t(x < 16 && y < 16 ? 255 : 0);
        }
    }
    return p;
}

// For each EXIF orientation, a JPEG that says it beside a PNG of what a viewer shows for it (the
// JPEG's own decoded pixels, turned by Qt): every tool must make the same pixels of both.
TEST(ExifOrientation, ToolsWorkOnThePictureTheRightWayUp)
{
    const QByteArray jpeg = codec::encodeJpeg(stored(), 90);
    const QImage decoded = codec::toQImage(codec::decodePicture(jpeg, kToolLimits));
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        TestWorkbench t;
        const QString sideways = t.path("sideways.jpg");
        const QString upright = t.path("upright.png");
        writeFileAtomically(sideways, test::withExifOrientation(jpeg, o));
        ASSERT_TRUE(test::shownAs(decoded, o).save(upright, "png"));

        // Quarter turns: the same encoder over the same pixels writes the same bytes.
        for (const Turn turn : {Turn::Clockwise, Turn::CounterClockwise}) {
            EXPECT_EQ(readWholeFile(turnPictureFile(sideways, turn).path),
                      readWholeFile(turnPictureFile(upright, turn).path));
        }

        // Grid cut, 2 rows by 3 columns.
        for (const QString& source : {sideways, upright}) {
            QDir().mkpath(t.path(source == sideways ? "cut-a" : "cut-b"));
            cutGrid(codec::decodeUpright(readWholeFile(source), kToolLimits), 2, 3,
                    t.path(source == sideways ? "cut-a" : "cut-b"));
        }
        for (const char* piece : {"0_0.png", "0_2.png", "1_1.png"}) {
            EXPECT_EQ(readWholeFile(QDir(t.path("cut-a")).filePath(piece)),
                      readWholeFile(QDir(t.path("cut-b")).filePath(piece)))
                << piece;
        }

        // Stitch of the sideways file and of itself: the canvas takes the upright sides.
        QDir().mkpath(t.path("stitch"));
        writeFileAtomically(t.path("stitch/a.jpg"), test::withExifOrientation(jpeg, o));
        writeFileAtomically(t.path("stitch/b.jpg"), test::withExifOrientation(jpeg, o));
        const QString longPicture =
            stitchFolder(t.path("stitch"), [](int, int) { return true; }).path;
        const codec::Picture canvas = codec::decodePicture(readWholeFile(longPicture), kToolLimits);
        const QImage shown = test::shownAs(decoded, o);
        ASSERT_EQ(canvas.width(), shown.width());
        ASSERT_EQ(canvas.height(), 2 * shown.height());
        // The same pixels encoded once more by the same encoder settings.
        codec::Picture twice(shown.width(), 2 * shown.height(), codec::Layout::Rgb);
        const codec::Picture one = codec::fromQImage(shown.convertToFormat(QImage::Format_RGB888));
        std::memcpy(twice.bits(), one.bits(), size_t(one.byteCount()));
        std::memcpy(twice.bits() + one.byteCount(), one.bits(), size_t(one.byteCount()));
        const codec::Picture want = codec::decodePicture(codec::encodeJpeg(twice), kToolLimits);
        EXPECT_EQ(0, std::memcmp(canvas.bits(), want.bits(), size_t(want.byteCount())));
    }
}

} // namespace
} // namespace qm::tools
