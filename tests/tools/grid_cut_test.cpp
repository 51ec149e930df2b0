// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"
#include "files/file_io.h"
#include "support/ask_then_run.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/test_workbench.h"
#include "tools/grid_cut.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qm::tools {
namespace {

using test::TestWorkbench;

// Runs the grid cut from its questions to its written pieces against a fake desktop, and checks
// files, boxes and console lines together. Each run needs a chosen picture, the row and column
// entries and a queued folder answer before `askThenRun`; leaving one out is how the cancel and
// no-picture cases are made. Pieces are named row_column from zero, and existing files must never
// be overwritten. Box counts include the introduction, so a run that adds no box of its own ends
// with one.
const QString kIntro =
    QStringLiteral("选择图片，在左边输入切割几段和几条，选择输出切割图片的目录.");
const QString kDone = QStringLiteral("图片切割完成！");

// A workbench with a gradient picture of the given size chosen and an empty output folder.
struct GridSetup
{
    TestWorkbench t;
    QImage picture;
    QString out;

    // The picture lies beside `out`, not in it, so `written` lists only what the cut produced.
    GridSetup(int width, int height) : picture(test::gradientImage(width, height))
    {
        const QString source = t.path("pic.png");
        test::writePicture(source, picture, "png");
        t.choose(source);
        out = t.path("out");
        QDir().mkpath(out);
    }
    void counts(const QString& rows, const QString& columns)
    {
        t.entries.setText(Entry::Rows, rows);
        t.entries.setText(Entry::Columns, columns);
    }
    QStringList written() const
    {
        // Hidden files are listed too, so a leftover temporary file would fail the exact
        // comparisons; sorting by name makes the order predictable.
        return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST(GridCut, ThreeRowsTwoColumnsOfAThousandBySixHundredOne)
{
    GridSetup g(1000, 601);
    // The spaces around 3 are deliberate: the count must still be accepted.
    g.counts(QStringLiteral(" 3 "), QStringLiteral("2"));
    g.t.desktop.folderAnswers << g.out;

    test::askThenRun(*g.t.wb, gridAsks(), cutIntoGrid);

    EXPECT_EQ(g.written(),
              (QStringList{"0_0.png", "0_1.png", "1_0.png", "1_1.png", "2_0.png", "2_1.png"}));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            const QImage piece =
                test::readBack(QDir(g.out).filePath(QStringLiteral("%1_%2.png").arg(i).arg(j)));
            // 1000 / 2 = 500 and 601 / 3 = 200 with one row left over. That last row belongs to no
            // piece, and the pieces stay equal in size.
            ASSERT_EQ(piece.size(), QSize(500, 200));
            EXPECT_EQ(piece.pixel(0, 0), g.picture.pixel(j * 500, i * 200));
            // For the bottom right piece (i = 2, j = 1) this is source pixel (999, 599), so row
            // 600 is never used.
            EXPECT_EQ(piece.pixel(499, 199), g.picture.pixel(j * 500 + 499, i * 200 + 199));
        }
    }
    EXPECT_EQ(g.t.desktop.folderTitles, QStringList{QStringLiteral("选择输出图片位置")});
    EXPECT_EQ(g.t.desktop.folderKinds, std::vector<DialogKind>{DialogKind::GridOutput});
    // The introduction must be the very first entry in the log, ahead of the folder dialog.
    EXPECT_EQ(g.t.desktop.log().first(), QStringLiteral("message 注意: ") + kIntro);
    EXPECT_EQ(g.t.console.outLines, QStringList{kDone});
    ASSERT_EQ(g.t.desktop.messages.size(), 2u);
    EXPECT_EQ(g.t.desktop.messages[1].text, kDone);
}

TEST(GridCut, APictureCutIntoItsOwnFolderAndASecondCutReplaceNothing)
{
    TestWorkbench t;
    const QImage picture = test::gradientImage(40, 30);
    // The source already bears the name of the first piece, so cutting into its own folder
    // collides at once.
    const QString source = t.path("0_0.png");
    test::writePicture(source, picture, "png");
    const QByteArray sourceBytes = readWholeFile(source);
    t.choose(source);
    t.entries.setText(Entry::Rows, QStringLiteral("2"));
    t.entries.setText(Entry::Columns, QStringLiteral("2"));

    t.desktop.folderAnswers << t.dir.path();
    test::askThenRun(*t.wb, gridAsks(), cutIntoGrid);
    EXPECT_EQ(readWholeFile(source), sourceBytes);
    EXPECT_EQ(test::readBack(t.path("0_0 (2).png")).pixel(0, 0), picture.pixel(0, 0));
    ASSERT_EQ(t.desktop.messages.size(), 2u);
    // Only 0_0.png was taken before the first cut, so the exact text holds a single rename note.
    EXPECT_EQ(t.desktop.messages[1].text,
              kDone + QStringLiteral("\n0_0.png 已存在，结果存为 0_0 (2).png"));
    const QByteArray firstPiece = readWholeFile(t.path("1_1.png"));

    // Nothing is chosen again: the second cut works on the same current picture, but the folder
    // dialog needs a new answer.
    t.desktop.folderAnswers << t.dir.path();
    test::askThenRun(*t.wb, gridAsks(), cutIntoGrid);
    EXPECT_EQ(readWholeFile(source), sourceBytes);
    EXPECT_EQ(readWholeFile(t.path("1_1.png")), firstPiece);
    QStringList files = QDir(t.dir.path()).entryList(QDir::Files);
    files.sort();
    // One source and two cuts of four pieces make nine files. 0_0 reaches (3) because the source
    // holds the plain name and the first cut took (2).
    EXPECT_EQ(files, (QStringList{"0_0 (2).png", "0_0 (3).png", "0_0.png", "0_1 (2).png", "0_1.png",
                                  "1_0 (2).png", "1_0.png", "1_1 (2).png", "1_1.png"}));
    EXPECT_TRUE(t.desktop.messages.back().text.contains(
        QStringLiteral("1_1.png 已存在，结果存为 1_1 (2).png")));
}

TEST(GridCut, OneByOneIsTheWholePicture)
{
    GridSetup g(37, 23);
    g.counts(QStringLiteral("1"), QStringLiteral("1"));
    g.t.desktop.folderAnswers << g.out;
    test::askThenRun(*g.t.wb, gridAsks(), cutIntoGrid);
    EXPECT_EQ(g.written(), QStringList{"0_0.png"});
    // QImage's equality also compares formats, and the file may be read back in another one, so
    // the piece is converted first.
    EXPECT_EQ(test::readBack(QDir(g.out).filePath("0_0.png")).convertToFormat(g.picture.format()),
              g.picture);
}

TEST(GridCut, BadCountsAreRefusedBeforeAnythingIsWritten)
{
    const struct
    {
        const char* rows;
        const char* columns;
        bool messageBox; // else the count is no whole number: no box, the failure says it
    } cases[] = {
        {"0", "2", true},  {"2", "-1", true},   {"24", "2", true},
        {"2", "38", true}, {"2.0", "2", false}, {"2", "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " x " + c.columns);
        GridSetup g(37, 23);
        g.counts(QString::fromUtf8(c.rows), QString::fromUtf8(c.columns));
        // With a folder answer waiting, a cancelled dialog cannot be the reason why nothing is
        // written.
        g.t.desktop.folderAnswers << g.out;
        // Refused counts end the run as failed (the status line never says "完成"), with the
        // box the window always showed.
        EXPECT_THROW(test::askThenRun(*g.t.wb, gridAsks(), cutIntoGrid), Failure);
        // The introduction accounts for one box; a whole number out of range adds a second.
        EXPECT_EQ(g.t.desktop.messages.size(), c.messageBox ? 2u : 1u);
        EXPECT_TRUE(g.written().isEmpty());
        EXPECT_TRUE(g.t.console.outLines.isEmpty());
    }
}

TEST(GridCut, CancelledFolderDialogWritesNothing)
{
    GridSetup g(37, 23);
    g.counts(QStringLiteral("2"), QStringLiteral("2"));
    // No folder answer is queued, which the fake desktop treats as a cancel. The run must return
    // normally and record the cancelled dialog in the outcome instead of throwing.
    test::askThenRun(*g.t.wb, gridAsks(), cutIntoGrid);
    EXPECT_EQ(g.t.wb->outcome.cancelled, DialogKind::GridOutput);
    EXPECT_EQ(g.t.desktop.folderTitles.size(), 1);
    EXPECT_EQ(g.t.desktop.messages.size(), 1u);
    EXPECT_TRUE(g.t.console.outLines.isEmpty());
    // `out` is a directory and is not listed here, so the source is the only file expected.
    EXPECT_EQ(QDir(g.t.dir.path()).entryList(QDir::Files), QStringList{"pic.png"});
}

TEST(GridCut, ErrorsInsideTheGuardAreWrittenOut)
{
    GridSetup g(37, 23);
    g.counts(QStringLiteral("2"), QStringLiteral("2"));
    // This folder was never created, so the counts are valid and the failure comes from the output
    // location.
    g.t.desktop.folderAnswers << g.t.path("missing/folder");
    EXPECT_THROW(test::askThenRun(*g.t.wb, gridAsks(), cutIntoGrid), Failure);
    ASSERT_EQ(g.t.console.outLines.size(), 1);
    EXPECT_TRUE(g.t.console.outLines[0].startsWith(QStringLiteral("发生错误： ")));
    // The error goes to the console and the thrown `Failure`; no box is added to the introduction.
    EXPECT_EQ(g.t.desktop.messages.size(), 1u);
}

TEST(GridCut, NoCurrentPictureEndsBeforeTheFolderDialog)
{
    TestWorkbench t;
    EXPECT_THROW(test::askThenRun(*t.wb, gridAsks(), cutIntoGrid), Failure);
    // One box is still shown without a picture, but the user is not asked for a folder.
    EXPECT_EQ(t.desktop.messages.size(), 1u);
    EXPECT_TRUE(t.desktop.folderTitles.isEmpty());
}

} // namespace
} // namespace qm::tools
