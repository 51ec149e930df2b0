// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/picture_file.h"
#include "files/file_io.h"
#include "support/ask_then_run.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/png_bytes.h"
#include "support/test_workbench.h"
#include "tools/picture_io.h"
#include "tools/png_to_jpeg.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace qm::tools {
namespace {

using test::TestWorkbench;

const QString kIntro = QStringLiteral("选择一个文件夹，里边放png 图片，稍后同目录会输出jpg图片.");
const QString kDone = QStringLiteral("完成批量png转化jpg");

// Every source gets its own width, so an output tells which source it came from.
struct Source
{
    QString name;
    int width;
};

TEST(PngToJpeg, NamesOutputsAfterTheLastDotAndSkipsWhatIsNoPngFile)
{
    TestWorkbench t;
    const QList<Source> sources = {
        {QStringLiteral("photo.PNG"), 11}, {QStringLiteral("photo.png"), 12},
        {QStringLiteral(".png"), 13},      {QStringLiteral("my.photo.png"), 14},
        {QStringLiteral("noext-png"), 15}, {QStringLiteral("mixed.Png"), 16},
        {QStringLiteral("notes.txt"), 17},
    };
    for (const Source& s : sources) {
        test::writePicture(t.path(s.name), test::solidImage(s.width, 8, Qt::red), "png");
    }
    ASSERT_TRUE(QDir(t.dir.path()).mkdir(QStringLiteral("x.png")));
    t.writeFile(QStringLiteral("old.jpg"), "not a picture");

    // Where the file system ignores case (Windows), photo.PNG and photo.png were one file.
    const bool oneFile =
        QDir(t.dir.path()).entryList({QStringLiteral("photo.png")}, QDir::Files).size() == 1;
    // Output name -> width of the source it must hold. photo.PNG and photo.png share a name: the
    // one listed first (exact-name tie break, "P" before "p") gets it, the other the next free one.
    struct Expected
    {
        QString output;
        int width;
    };
    std::vector<Expected> expected = {
        {QStringLiteral("photo.jpg"), oneFile ? 12 : 11},
        {QStringLiteral(".jpg"), 13},
        {QStringLiteral("my.photo.jpg"), 14},
        {QStringLiteral("noext-png.jpg"), 15},
    };
    if (!oneFile) {
        expected.push_back({QStringLiteral("photo (2).jpg"), 12});
    }
    t.desktop.folderAnswers << t.dir.path();
    test::askThenRun(*t.wb, pngFolderAsks(), convertPngsToJpeg);

    for (const auto& e : expected) {
        SCOPED_TRACE(e.output.toStdString());
        const QImage out = test::readBack(t.path(e.output));
        EXPECT_EQ(out.width(), e.width);
        EXPECT_FALSE(out.hasAlphaChannel());
    }
    for (const QString absent : {"mixed.jpg", "x.jpg", "notes.jpg", "photo.PNG.jpg"}) {
        EXPECT_FALSE(QFileInfo::exists(t.path(absent))) << absent.toStdString();
    }
    ASSERT_EQ(t.desktop.messages.size(), 2u);
    EXPECT_EQ(t.desktop.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(t.desktop.messages[0].text, kIntro);
    EXPECT_EQ(t.desktop.messages[1].text,
              oneFile ? kDone
                      : kDone + QStringLiteral("\nphoto.jpg 已存在，结果存为 photo (2).jpg"));
    EXPECT_EQ(t.desktop.folderTitles, QStringList{QString()});
    EXPECT_EQ(t.desktop.folderKinds, std::vector<DialogKind>{DialogKind::PngFolder});
    EXPECT_EQ(t.desktop.progressLabels.last(),
              oneFile ? QStringLiteral("4 / 4") : QStringLiteral("5 / 5"));
}

TEST(PngToJpeg, ACameraJpegBesideAPngOfTheSameNameIsKept)
{
    TestWorkbench t;
    test::writePicture(t.path("photo.png"), test::solidImage(12, 8, Qt::red), "png");
    const QByteArray camera = test::encode(test::gradientImage(40, 30), "JPG", 95);
    t.writeFile(QStringLiteral("photo.jpg"), camera);

    t.desktop.folderAnswers << t.dir.path();
    test::askThenRun(*t.wb, pngFolderAsks(), convertPngsToJpeg);

    EXPECT_EQ(readWholeFile(t.path("photo.jpg")), camera);
    EXPECT_EQ(test::readBack(t.path("photo (2).jpg")).width(), 12);
    ASSERT_EQ(t.desktop.messages.size(), 2u);
    EXPECT_EQ(t.desktop.messages[1].text,
              kDone + QStringLiteral("\nphoto.jpg 已存在，结果存为 photo (2).jpg"));
    ASSERT_EQ(t.wb->outcome.written.size(), 1u);
    EXPECT_EQ(t.wb->outcome.written[0].path, t.path("photo (2).jpg"));
}

TEST(PngToJpeg, APipeOrADeviceNamedPngIsNoPictureToWaitFor)
{
    TestWorkbench t;
    test::writePicture(t.path("a.png"), test::solidImage(8, 8, Qt::blue), "png");
    const bool pipe = QProcess::execute(QStringLiteral("mkfifo"), {t.path("x.png")}) == 0;
    const bool device = QFile::exists(QStringLiteral("/dev/zero")) &&
                        QFile::link(QStringLiteral("/dev/zero"), t.path("zero.png"));
    if (!pipe || !device) {
        GTEST_SKIP() << "no pipes or devices here";
    }
    // Before the mend the batch opened the pipe and waited for a writer that never comes.
    const ConversionReport report = convertPngFolder(t.dir.path(), [](int, int) { return true; });
    EXPECT_EQ(report.total, 1);
    EXPECT_EQ(report.converted, 1);
    EXPECT_TRUE(QFileInfo::exists(t.path("a.jpg")));
}

TEST(PngToJpeg, AlphaIsDroppedWithoutBlendingTheStoredColour)
{
    // Fully transparent pixels that still store a colour: blending over black or white would
    // show as black or white, and a premultiplied round trip as black.
    QImage source(32, 32, QImage::Format_ARGB32);
    source.fill(qRgba(200, 40, 90, 0));
    source.setPixel(0, 0, qRgba(10, 220, 30, 128));

    TestWorkbench t;
    test::writePicture(t.path("a.png"), source, "png");
    png2jpg(t.path("a.png"), t.path("a.jpg"));
    EXPECT_TRUE(test::colourNear(test::readBack(t.path("a.jpg")), 16, 16, QColor(200, 40, 90)));
}

TEST(PngToJpeg, BadFilesAreNamedAndTheOthersConverted)
{
    TestWorkbench t;
    test::writePicture(t.path("a.png"), test::solidImage(8, 8, Qt::blue), "png");
    t.writeFile(QStringLiteral("b.png"), "this is no picture");
    // A header claiming 100000 x 100000 pixels must be refused, not allocated.
    t.writeFile(QStringLiteral("c.png"), test::pngClaiming(100000, 100000));
    test::writePicture(t.path("d.png"), test::solidImage(8, 8, Qt::blue), "png");

    t.desktop.folderAnswers << t.dir.path();
    test::askThenRun(*t.wb, pngFolderAsks(), convertPngsToJpeg);

    EXPECT_TRUE(QFileInfo::exists(t.path("a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(t.path("d.jpg")));
    EXPECT_FALSE(QFileInfo::exists(t.path("b.jpg")));
    EXPECT_FALSE(QFileInfo::exists(t.path("c.jpg")));
    ASSERT_EQ(t.desktop.messages.size(), 2u);
    const QString text = t.desktop.messages[1].text;
    EXPECT_TRUE(text.contains(QStringLiteral("已转换 2 个，共 4 个"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n2 个文件未能转换"))) << text.toStdString();
    // One line per file under the details, each name once, no path, no English.
    const QStringList lines = t.desktop.messages[1].details.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << t.desktop.messages[1].details.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("b.png："))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("不是能识别的图片"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("c.png："))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("100000 × 100000"))) << lines[1].toStdString();
    for (const QString& line : lines) {
        EXPECT_EQ(line.count(QStringLiteral(".png")), 1) << line.toStdString();
        EXPECT_FALSE(line.contains(QDir::toNativeSeparators(t.dir.path()))) << line.toStdString();
    }
    EXPECT_EQ(t.desktop.progressLabels.last(), QStringLiteral("4 / 4"));
    // No temporary file of the atomic writes is left behind.
    EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files).size(), 6);
}

TEST(PngToJpeg, CancelledFolderDialogConvertsNothing)
{
    TestWorkbench t;
    test::askThenRun(*t.wb, pngFolderAsks(), convertPngsToJpeg);
    EXPECT_EQ(t.desktop.messages.size(), 1u);
    EXPECT_TRUE(t.desktop.progressLabels.isEmpty());
}

TEST(PngToJpeg, StoppingTheProgressKeepsWhatWasConverted)
{
    TestWorkbench t;
    // Enough real work that the workers, holding both cores of a small machine, cannot finish
    // every file before the calling thread is scheduled to see the first report and stop.
    for (int i = 0; i < 48; ++i) {
        test::writePicture(t.path(QStringLiteral("%1.png").arg(i)), test::gradientImage(256, 256),
                           "png");
    }
    // How many finish before the stop is seen depends on the cores; what was converted is
    // reported and on disk, and nothing else is.
    const ConversionReport report =
        convertPngFolder(t.dir.path(), [](int done, int) { return done < 1; });
    EXPECT_TRUE(report.stopped);
    EXPECT_GE(report.converted, 1);
    EXPECT_EQ(QDir(t.dir.path()).entryList({QStringLiteral("*.jpg")}).size(), report.converted);
}

// Pictures whose transparency is one key colour or palette entry, at depths the toolkit's reader
// got wrong: each converts to the stored colours, the same bytes on every run.
TEST(PngToJpeg, KeyColourTransparencyKeepsItsColourAndConvertsTheSameEveryTime)
{
    struct Row
    {
        const char* name;
        test::SampledPng png;
        QColor expected; // of every pixel: the key's pixels keep their stored colour
    };
    const auto flat = [](int type, int depth, std::vector<quint16> pixel, QByteArray trns,
                         QByteArray palette = {}) {
        test::SampledPng png;
        png.width = 32;
        png.height = 16;
        png.colourType = type;
        png.bitDepth = depth;
        for (int i = 0; i < png.width * png.height; ++i) {
            // At 16 bits every other pixel differs from the key in its lowest bit only: opaque,
            // and the same colour at 8 bits.
            for (size_t b = 0; b < pixel.size(); ++b) {
                const bool neighbour = depth == 16 && i % 2 == 1 && b == 0;
                png.samples.push_back(neighbour ? quint16(pixel[b] ^ 1) : pixel[b]);
            }
        }
        png.trns = std::move(trns);
        png.palette = std::move(palette);
        return png;
    };
    const std::vector<Row> rows = {
        {"16-bit RGB, key colour",
         flat(2, 16, {0xc8c8, 0x2828, 0x5a5a}, QByteArray::fromHex("c8c828285a5a")),
         QColor(200, 40, 90)},
        {"4-bit grey, white key", flat(0, 4, {15}, QByteArray::fromHex("000f")), Qt::white},
        {"palette, transparent entry",
         flat(3, 8, {0}, QByteArray::fromHex("00"), QByteArray::fromHex("30c050")),
         QColor(48, 192, 80)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWorkbench t;
        writeFileAtomically(t.path("a.png"), test::pngOfSamples(row.png));
        png2jpg(t.path("a.png"), t.path("first.jpg"));
        png2jpg(t.path("a.png"), t.path("second.jpg"));
        EXPECT_EQ(readWholeFile(t.path("first.jpg")), readWholeFile(t.path("second.jpg")));
        const QImage out = test::readBack(t.path("first.jpg"));
        for (const QPoint p : {QPoint(4, 4), QPoint(17, 9), QPoint(30, 14)}) {
            EXPECT_TRUE(test::colourNear(out, p.x(), p.y(), row.expected, 6));
        }
    }
}

} // namespace
} // namespace qm::tools
