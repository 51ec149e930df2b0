// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_bands.h"
#include "codec/jpeg_codec.h"
#include "failures/failure.h"
#include "support/ask_then_run.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/test_workbench.h"
#include "tools/stitch.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace qm::tools {
namespace {

using test::TestWorkbench;

const QString kIntro = QStringLiteral(
    "选择一个文件夹，里边放你需要纵向合并的jpg 图片，稍后会输出纵向拼接长图，它会包含那些图.");

struct Piece
{
    const char* name;
    int width;
    int height;
    QColor colour;
};

void writeAll(const TestWorkbench& t, const std::vector<Piece>& pieces)
{
    for (const Piece& p : pieces) {
        test::writePicture(t.path(p.name), test::solidImage(p.width, p.height, p.colour), "jpg");
    }
}

TEST(Stitch, FirstPictureFixesTheLayout)
{
    // Sides are multiples of 16 so every border falls on a JPEG block border.
    TestWorkbench t;
    writeAll(t, {
                    {"a.jpg", 64, 48, Qt::red},
                    {"b.jpg", 96, 48, Qt::green},   // wider: cut at the right
                    {"c.jpg", 32, 48, Qt::blue},    // narrower: black strip on its right
                    {"d.jpg", 64, 80, Qt::white},   // taller: runs under the next one
                    {"e.jpg", 48, 32, Qt::yellow},  // shorter and narrower: d shows, then black
                    {"f.jpg", 64, 64, Qt::magenta}, // taller and last: cut at the bottom
                });
    t.writeFile(QStringLiteral("g.JPG"), "upper-case endings are not taken");
    t.writeFile(QStringLiteral("h.jpeg"), "neither is jpeg");
    t.desktop.folderAnswers << t.dir.path();

    test::askThenRun(*t.wb, stitchAsks(), stitchJpegFolder);

    const QString result = t.path("mylongpic.jpg");
    EXPECT_EQ(t.desktop.openedPaths, QStringList{result});
    const QImage canvas = test::readBack(result);
    EXPECT_EQ(canvas.size(), QSize(64, 6 * 48));
    const struct
    {
        int x, y;
        QColor colour;
    } samples[] = {
        {4, 4, Qt::red},       {59, 43, Qt::red},     {59, 52, Qt::green},   {8, 100, Qt::blue},
        {27, 139, Qt::blue},   {36, 100, Qt::black},  {59, 139, Qt::black},  {30, 170, Qt::white},
        {24, 196, Qt::yellow}, {43, 219, Qt::yellow}, {52, 196, Qt::white},  {59, 219, Qt::white},
        {8, 228, Qt::black},   {59, 235, Qt::black},  {4, 244, Qt::magenta}, {59, 283, Qt::magenta},
    };
    for (const auto& s : samples) {
        EXPECT_TRUE(test::colourNear(canvas, s.x, s.y, s.colour));
    }
    ASSERT_EQ(t.desktop.messages.size(), 1u);
    EXPECT_EQ(t.desktop.messages[0].text, kIntro);
    EXPECT_EQ(t.desktop.progressLabels.last(), QStringLiteral("6 / 6"));
}

TEST(Stitch, ATallerPictureSpillsAcrossLaterBands)
{
    // The picture is written band by band; b reaches two bands below its own, where a narrower
    // and a smaller picture cover only part of it. Once in colour, once on a grey canvas, which
    // the grey first picture decides for every later one.
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        TestWorkbench t;
        // A picture in another colour form is converted the toolkit's way.
        const auto shade = [&](QColor c) {
            return grey ? test::solidImage(1, 1, c)
                              .convertToFormat(QImage::Format_Grayscale8)
                              .pixelColor(0, 0)
                        : c;
        };
        const QImage first = test::solidImage(64, 32, Qt::red);
        test::writePicture(t.path("a.jpg"),
                           grey ? first.convertToFormat(QImage::Format_Grayscale8) : first, "jpg");
        writeAll(t, {
                        {"b.jpg", 64, 96, Qt::white},  // bands 1 to 3
                        {"c.jpg", 32, 32, Qt::blue},   // band 2, left half
                        {"d.jpg", 16, 16, Qt::green},  // band 3, top-left corner
                        {"e.jpg", 64, 32, Qt::yellow}, // band 4
                    });
        const QString result = stitchFolder(t.dir.path(), [](int, int) { return true; }).path;

        const QImage canvas = test::readBack(result);
        ASSERT_EQ(canvas.size(), QSize(64, 5 * 32));
        EXPECT_EQ(canvas.format() == QImage::Format_Grayscale8, grey);
        const struct
        {
            int x, y;
            QColor colour;
        } samples[] = {
            {4, 4, Qt::red},      {59, 27, Qt::red},    {4, 36, Qt::white},    {59, 59, Qt::white},
            {4, 68, Qt::blue},    {27, 91, Qt::blue},   {36, 68, Qt::white},   {59, 91, Qt::white},
            {4, 100, Qt::green},  {11, 107, Qt::green}, {20, 100, Qt::white},  {4, 116, Qt::white},
            {59, 123, Qt::white}, {4, 132, Qt::yellow}, {59, 155, Qt::yellow},
        };
        for (const auto& s : samples) {
            EXPECT_TRUE(test::colourNear(canvas, s.x, s.y, shade(s.colour)));
        }
    }
}

// Takes the given number of bytes, then fails like a full disk.
class FillingDevice : public QIODevice
{
public:
    explicit FillingDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (size > room_) {
            setErrorString(QStringLiteral("disk full"));
            return -1;
        }
        room_ -= size;
        taken_.append(data, size);
        return size;
    }

private:
    qint64 room_;
    QByteArray taken_;
};

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (state >> 8);
        }
    }
    return image;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Stitch, AFailedWriteLeavesNothingHalfWritten)
{
    TestWorkbench t;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
        test::writePicture(t.path(name), noise(512, 256), "jpg");
    }
    const QStringList names = jpgNamesIn(t.dir.path());
    const auto goOn = [](int, int) { return true; };
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    stitchTo(whole, t.dir.path(), names, goOn);
    const qint64 size = whole.data().size();
    ASSERT_GT(size, 3 * 64 * 1024) << "too small to fail between bands";

    // The device gives out while bands are encoded on the decoding threads, and at the very last
    // bytes, which are written after them.
    for (const qint64 room : {qint64(0), size / 2, size - 1}) {
        SCOPED_TRACE(room);
        FillingDevice device(room);
        try {
            stitchTo(device, t.dir.path(), names, goOn);
            ADD_FAILURE() << "a full device was not noticed";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.reason().contains(QStringLiteral("disk full")))
                << failure.reason().toStdString();
        }
    }

    // A stitch that fails leaves nothing new in the folder, and an earlier long picture stays as it
    // was. The bad picture comes after bands were written.
    const auto files = [&] {
        return QDir(t.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    test::writePicture(t.path("mylongpic.jpg"), test::solidImage(256, 128, Qt::cyan), "jpg");
    t.writeFile(QStringLiteral("z.jpg"), "no picture");
    const QByteArray earlier = bytesOf(t.path("mylongpic.jpg"));
    const QStringList before = files();
    EXPECT_THROW(stitchFolder(t.dir.path(), goOn), Failure);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(bytesOf(t.path("mylongpic.jpg")), earlier);

    // A folder in the way is a taken name like any file: the picture goes beside it.
    ASSERT_TRUE(QFile::remove(t.path("mylongpic.jpg")) && QFile::remove(t.path("z.jpg")));
    ASSERT_TRUE(QDir(t.dir.path()).mkdir(QStringLiteral("mylongpic.jpg")));
    t.desktop.folderAnswers << t.dir.path();
    test::askThenRun(*t.wb, stitchAsks(), stitchJpegFolder);
    EXPECT_TRUE(QFileInfo(t.path("mylongpic.jpg")).isDir());
    EXPECT_EQ(t.desktop.openedPaths, QStringList{t.path("mylongpic (2).jpg")});
}

TEST(Stitch, AnEarlierLongPictureIsStitchedTooAndKept)
{
    TestWorkbench t;
    writeAll(t, {{"a.jpg", 32, 16, Qt::red}, {"mylongpic.jpg", 32, 16, Qt::blue}});
    const QByteArray earlier = bytesOf(t.path("mylongpic.jpg"));
    t.desktop.folderAnswers << t.dir.path();

    test::askThenRun(*t.wb, stitchAsks(), stitchJpegFolder);

    EXPECT_EQ(bytesOf(t.path("mylongpic.jpg")), earlier);
    EXPECT_EQ(t.desktop.statuses.last(),
              QStringLiteral("已保存：%1（mylongpic.jpg 已存在，结果存为 mylongpic (2).jpg）")
                  .arg(QDir::toNativeSeparators(t.path("mylongpic (2).jpg"))));
    const QImage canvas = test::readBack(t.path("mylongpic (2).jpg"));
    ASSERT_EQ(canvas.size(), QSize(32, 32));
    EXPECT_TRUE(test::colourNear(canvas, 16, 4, Qt::red));
    EXPECT_TRUE(test::colourNear(canvas, 16, 28, Qt::blue));
}

TEST(Stitch, RefusesBeforeWritingAnything)
{
    const struct
    {
        const char* what;
        std::vector<Piece> pieces;
        QString message;
    } cases[] = {
        {"no jpg at all", {{"a.JPG", 16, 16, Qt::red}}, QStringLiteral("没有 .jpg 图片")},
        {"beyond 65535 rows",
         {{"a.jpg", 16, 40000, Qt::red}, {"b.jpg", 16, 16, Qt::red}},
         QStringLiteral("16 × 80000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorkbench t;
        writeAll(t, c.pieces);
        t.desktop.folderAnswers << t.dir.path();
        // Said in a box, and the run ends as failed: the status line never says "完成".
        EXPECT_THROW(test::askThenRun(*t.wb, stitchAsks(), stitchJpegFolder), Failure);
        ASSERT_EQ(t.desktop.messages.size(), 2u);
        EXPECT_TRUE(t.desktop.messages[1].text.contains(c.message))
            << t.desktop.messages[1].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(t.path("mylongpic.jpg")));
        EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    }
}

TEST(Stitch, AnUnreadablePictureEndsWithNothingWritten)
{
    // The first picture is read before the run starts, the others while it runs; either way the
    // failure names the file on the status line, and no box besides the introduction says it.
    for (const char* unreadable : {"a.jpg", "b.jpg"}) {
        SCOPED_TRACE(unreadable);
        TestWorkbench t;
        writeAll(
            t,
            {{"a.jpg", 16, 16, Qt::red}, {"b.jpg", 16, 16, Qt::red}, {"c.jpg", 16, 16, Qt::red}});
        t.writeFile(QString::fromLatin1(unreadable), "no picture");
        t.desktop.folderAnswers << t.dir.path();
        EXPECT_THROW(test::askThenRun(*t.wb, stitchAsks(), stitchJpegFolder), Failure);
        EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files).size(), 3);
        EXPECT_EQ(t.desktop.messages.size(), 1u);
        EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    }
}

QByteArray jpegOf(const QImage& image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// The long picture that whole decodes give: the first band rows of each file's whole decode,
// in colour, encoded band by band and joined as the stitch joins them.
QByteArray fromWholeDecodes(const std::vector<QByteArray>& files, int band)
{
    QByteArray expected;
    QBuffer out(&expected);
    out.open(QIODevice::WriteOnly);
    codec::JpegBandJoiner joiner(out, int(files.size()) * band);
    for (const QByteArray& file : files) {
        codec::Picture whole = codec::decodeJpeg(file);
        if (whole.layout() != codec::Layout::Rgb) {
            whole = codec::converted(whole, codec::Layout::Rgb);
        }
        std::vector<const std::uint8_t*> rows;
        for (int y = 0; y < band; ++y) {
            rows.push_back(whole.row(y));
        }
        joiner.append(codec::encodeJpegBand(rows.data(), whole.width(), band, codec::Layout::Rgb,
                                            codec::kDefaultJpegQuality));
    }
    joiner.finish();
    return expected;
}

// The stitch of the files, named in their order, as the tool writes it.
QByteArray stitched(const std::vector<QByteArray>& files)
{
    TestWorkbench t;
    for (size_t i = 0; i < files.size(); ++i) {
        t.writeFile(QStringLiteral("%1.jpg").arg(i), files[i]);
    }
    return bytesOf(stitchFolder(t.dir.path(), [](int, int) { return true; }).path);
}

TEST(Stitch, PicturesOfTheBandsSizeGiveThePixelsOfTheirWholeDecode)
{
    // Pictures of exactly the band's size go from their file to their band a few rows at a time,
    // the large progressive ones on a lane of their own and so out of turn; the long picture must
    // be the one that whole decodes give, band for band: sequential and progressive, colour and
    // grey, 4:2:0 and 4:4:4 files.
    for (const QSize size : {QSize(64, 48), QSize(2048, 720)}) {
        SCOPED_TRACE(size.width());
        const QImage grain = noise(size.width(), size.height());
        const std::vector<QByteArray> files = {
            jpegOf(grain, true),
            jpegOf(grain.mirrored(true, false), true),
            jpegOf(grain.convertToFormat(QImage::Format_Grayscale8), false),
            test::encode(grain.mirrored(false, true), "JPEG", 100), // 4:4:4 through Qt at 100
            jpegOf(grain.mirrored(true, true), true),
        };
        // The same bands from whole decodes, joined alike: the very same file.
        EXPECT_TRUE(stitched(files) == fromWholeDecodes(files, size.height()));
    }
}

TEST(Stitch, ACutOffPictureOfTheBandsSizeEndsWithNothingWritten)
{
    // The decoder would fill the missing rows with grey and call it a warning; the large
    // progressive one fails on the lane of its own, after later pictures went on.
    const struct
    {
        const char* what;
        QSize size;
        bool progressive;
    } rows[] = {
        {"sequential", {64, 48}, false},
        {"progressive", {64, 48}, true},
        {"large progressive", {2048, 720}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray whole =
            jpegOf(noise(row.size.width(), row.size.height()), row.progressive);
        TestWorkbench t;
        t.writeFile(QStringLiteral("a.jpg"), whole);
        t.writeFile(QStringLiteral("b.jpg"), whole.first(whole.size() * 6 / 10));
        t.writeFile(QStringLiteral("c.jpg"), whole);
        EXPECT_THROW(stitchFolder(t.dir.path(), [](int, int) { return true; }), Failure);
        EXPECT_FALSE(QFileInfo::exists(t.path("mylongpic.jpg")));
    }
}

TEST(Stitch, LargeProgressivePicturesStartFirstYetLandInTheirBands)
{
    // The large progressive pictures are all decoded one after another from the start, ahead of
    // their turn. One lies where a taller picture spilled, one comes right after another, one is
    // last; each band must still be the picture listed there.
    const QSize size(2048, 720);
    const QImage grain = noise(size.width(), size.height());
    const QByteArray tall = jpegOf(noise(size.width(), 2 * size.height()), false);
    const std::vector<QByteArray> files = {
        jpegOf(grain, false),
        tall,                                      // spills onto the next band
        jpegOf(grain.mirrored(true, false), true), // large progressive, under the spill
        jpegOf(grain.mirrored(false, true), true), // large progressive
        jpegOf(grain.mirrored(true, true), false),
        jpegOf(grain.transformed(QTransform().rotate(180)), true), // large progressive, last
    };
    // The tall one's lower half is covered whole by the next picture.
    EXPECT_TRUE(stitched(files) == fromWholeDecodes(files, size.height()));
}

TEST(Stitch, AStopWhileLargePicturesWaitWritesNothing)
{
    // Stopped at the first progress, or near the end, with large progressive pictures still
    // queued or being decoded: the run ends, says so, and leaves no file.
    const QImage grain = noise(2048, 720);
    for (const int stopAt : {1, 4}) {
        SCOPED_TRACE(stopAt);
        TestWorkbench t;
        for (int i = 0; i < 6; ++i) {
            t.writeFile(QStringLiteral("%1.jpg").arg(i),
                        jpegOf(grain.mirrored(i % 2, false), i % 3 != 1));
        }
        EXPECT_THROW(stitchFolder(t.dir.path(), [&](int done, int) { return done < stopAt; }),
                     Failure);
        EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files).size(), 6);
    }
}

TEST(Stitch, CancelledFolderDialogDoesNothing)
{
    TestWorkbench t;
    test::askThenRun(*t.wb, stitchAsks(), stitchJpegFolder);
    EXPECT_EQ(t.desktop.messages.size(), 1u);
    EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
}

} // namespace
} // namespace qm::tools
