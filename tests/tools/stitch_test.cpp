#include "support/pictures.h"
#include "support/test_workbench.h"
#include "tools/stitch.h"
#include "tools/tool_files.h"
#include "workbench/failure.h"

#include <QDir>
#include <QFileInfo>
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

    pinjiezx(*t.wb);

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

TEST(Stitch, AnEarlierLongPictureIsStitchedToo)
{
    TestWorkbench t;
    writeAll(t, {{"a.jpg", 32, 16, Qt::red}, {"mylongpic.jpg", 32, 16, Qt::blue}});
    t.desktop.folderAnswers << t.dir.path();

    pinjiezx(*t.wb);

    const QImage canvas = test::readBack(t.path("mylongpic.jpg"));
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
        pinjiezx(*t.wb);
        ASSERT_EQ(t.desktop.messages.size(), 2u);
        EXPECT_TRUE(t.desktop.messages[1].text.contains(c.message))
            << t.desktop.messages[1].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(t.path("mylongpic.jpg")));
        EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    }
}

TEST(Stitch, AnUnreadablePictureEndsWithNothingWritten)
{
    TestWorkbench t;
    writeAll(t, {{"a.jpg", 16, 16, Qt::red}, {"c.jpg", 16, 16, Qt::red}});
    t.writeFile(QStringLiteral("b.jpg"), "no picture");
    t.desktop.folderAnswers << t.dir.path();
    EXPECT_THROW(pinjiezx(*t.wb), Failure);
    EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
}

TEST(Stitch, CancelledFolderDialogDoesNothing)
{
    TestWorkbench t;
    pinjiezx(*t.wb);
    EXPECT_EQ(t.desktop.messages.size(), 1u);
    EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
}

} // namespace
} // namespace qm::tools
