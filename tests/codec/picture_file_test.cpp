// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/picture_file.h"
#include "support/pictures.h"

#include <gtest/gtest.h>

namespace qm::codec {
namespace {

// What is asked before any decoder runs: every format a reader knows passes, whatever its name
// would say, and only what no reader knows is refused there.
TEST(PictureFile, OnlyWhatNoReaderKnowsIsRefusedBeforeDecoding)
{
    const QImage image = test::gradientImage(8, 6);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool recognized;
    } rows[] = {
        {"PNG", test::encode(image, "PNG"), true},
        {"JPEG", test::encode(image, "JPG"), true},
        {"BMP", test::encode(image, "BMP"), true},
        {"a PNG's signature alone", QByteArray("\x89PNG\r\n\x1a\n", 8), true},
        {"text", QByteArray("no picture"), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(recognized(row.bytes), row.recognized);
    }
}

} // namespace
} // namespace qm::codec
