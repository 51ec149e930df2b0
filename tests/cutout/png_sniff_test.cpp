// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/png_sniff.h"
#include "support/png_bytes.h"

#include <gtest/gtest.h>

namespace qm::cutout {
namespace {

using test::pngBytes;
using test::PngLayout;

struct SniffRow
{
    const char* name;
    PngLayout layout;
    quint8 colourType;
    bool transparent;
};

const QByteArray kTwoColours("\xff\x00\x00\x00\xff\x00", 6);

const SniffRow kSniffRows[] = {
    {"RGBA", {2, 1, 6, QByteArray(8, '\x7f'), {}, {}, false}, 6, true},
    {"grey with alpha", {2, 1, 4, QByteArray(4, '\x7f'), {}, {}, false}, 4, true},
    {"palette, one entry transparent",
     {2, 1, 3, QByteArray("\x00\x01", 2), kTwoColours, QByteArray("\xff\x00", 2), false},
     3,
     true},
    {"palette, tRNS all opaque",
     {2, 1, 3, QByteArray("\x00\x01", 2), kTwoColours, QByteArray("\xff\xff", 2), false},
     3,
     false},
    {"palette without tRNS",
     {2, 1, 3, QByteArray("\x00\x01", 2), kTwoColours, {}, false},
     3,
     false},
    {"palette, tRNS after the image data",
     {2, 1, 3, QByteArray("\x00\x01", 2), kTwoColours, QByteArray("\xff\x00", 2), true},
     3,
     false},
    {"RGB", {2, 1, 2, QByteArray(6, '\x10'), {}, {}, false}, 2, false},
    {"RGB with a key colour",
     {2, 1, 2, QByteArray(6, '\x10'), {}, QByteArray(6, '\x10'), false},
     2,
     true},
    {"grey", {2, 1, 0, QByteArray(2, '\x10'), {}, {}, false}, 0, false},
};

TEST(PngSniff, ReadsColourTypeAndTransparencyFromTheFile)
{
    for (const SniffRow& row : kSniffRows) {
        SCOPED_TRACE(row.name);
        const auto header = sniffPng(pngBytes(row.layout));
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->colourType, row.colourType);
        EXPECT_EQ(header->width, 2u);
        EXPECT_EQ(header->height, 1u);
        EXPECT_EQ(hasTransparency(*header), row.transparent);
    }
}

TEST(PngSniff, RefusesWhatIsNoWellFormedHeader)
{
    const QByteArray good = pngBytes({2, 1, 6, QByteArray(8, '\0'), {}, {}, false});
    QByteArray badSignature = good;
    badSignature[1] = 'Q';
    QByteArray badDepth = good;
    badDepth[24] = 3; // 3 bits per band is no PNG depth
    QByteArray badType = good;
    badType[25] = 5;
    QByteArray zeroWidth = good;
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    QByteArray notIhdrFirst = good;
    notIhdrFirst[12] = 'X';

    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", {}},
        {"a JPEG start", QByteArray("\xff\xd8\xff\xe0", 4)},
        {"bad signature", badSignature},
        {"bad depth", badDepth},
        {"bad colour type", badType},
        {"zero width", zeroWidth},
        {"first chunk not IHDR", notIhdrFirst},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(sniffPng(bytes).has_value());
    }
}

TEST(PngSniff, TruncatedOrHostileChunkListsEndTheWalkSafely)
{
    const QByteArray whole = pngBytes(
        {2, 1, 3, QByteArray("\x00\x01", 2), kTwoColours, QByteArray("\xff\x00", 2), false});
    // Every prefix: no read beyond the end (the sanitizers watch), a header once IHDR is whole.
    for (qsizetype size = 0; size <= whole.size(); ++size) {
        const auto header = sniffPng(QByteArrayView(whole).first(size));
        EXPECT_EQ(header.has_value(), size >= 33) << "prefix of " << size;
    }

    // A chunk claiming 4 GiB, then one claiming just under the format's limit.
    const QByteArray ihdr = whole.first(33);
    for (const QByteArray& length :
         {QByteArray("\xff\xff\xff\xff", 4), QByteArray("\x7f\xff\xff\xff", 4)}) {
        const auto header = sniffPng(ihdr + length + "tEXt" + QByteArray(8, 'a'));
        ASSERT_TRUE(header.has_value());
        EXPECT_FALSE(header->hasTrns);
    }
    // A tRNS cut short still counts by the entries that are there.
    const auto shortTrns = sniffPng(ihdr + QByteArray("\x00\x00\x00\x09tRNS\xff\x00", 10));
    ASSERT_TRUE(shortTrns.has_value());
    EXPECT_TRUE(hasTransparency(*shortTrns));
}

} // namespace
} // namespace qm::cutout
