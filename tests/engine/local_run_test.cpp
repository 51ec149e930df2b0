// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/catalogue.h"
#include "core/operation_run.h"
#include "engine/local_engine.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace qm::engine {
namespace {

// The local form of the catalogue's row, as the engine choice runs it.
void runLocalForm(Workbench& wb, const QString& handler)
{
    // The lookup result is dereferenced without a check, so a handler has to be a name the
    // catalogue knows.
    const core::Operation& operation = *core::operationNamed(handler);
    core::runForm(wb, operation, Form::Local);
}

// gtest builds a new fixture for each TEST_F, so dialogs, statuses and files do not carry over
// between tests. They do add up within one test. t has to stay declared above result, whose
// initializer asks it for a path.
struct LocalRun : ::testing::Test
{
    test::TestWorkbench t;
    QString result = t.path(QStringLiteral("result.png"));

    // Writes the picture as a PNG, chooses it and makes result.png the sole queued answer for the
    // save dialog. The answers are assigned, not appended, so a test that wants another target
    // sets saveAnswers after this call.
    void choose(const QImage& picture, const char* name = "cat.png")
    {
        const QString path = t.path(QString::fromLatin1(name));
        test::writePicture(path, picture, "png");
        t.choose(path);
        t.desktop.saveAnswers = {result};
    }
    void run(const char* handler) { runLocalForm(*t.wb, QString::fromLatin1(handler)); }
    QStringList files() const { return QDir(t.dir.path()).entryList(QDir::Files); }
};

TEST_F(LocalRun, ResultsAreSavedUnderTheLocalNameAndSayWhichEngineMadeThem)
{
    choose(test::gradientImage(60, 40));
    run("Tx2pencil_heibai");
    // ASSERT rather than EXPECT, because the next line indexes the first dialog.
    ASSERT_EQ(t.desktop.saveDialogs.size(), 1u);
    EXPECT_EQ(t.desktop.saveDialogs[0].initialName, u"cat-黑白铅笔风后-本地.png");
    EXPECT_EQ(t.desktop.openedPaths, QStringList{result});
    const QImage sketch(result);
    EXPECT_TRUE(sketch.isGrayscale());
    EXPECT_EQ(sketch.size(), QSize(60, 40));
    EXPECT_TRUE(t.desktop.statuses.last().contains(QStringLiteral("本地处理")));

    // No new picture is chosen here, so the run works on what the workbench still holds. Plain
    // enlarging doubles each side: 60 × 40 becomes 120 × 80.
    t.desktop.saveAnswers = {t.path(QStringLiteral("big.png"))};
    t.settings.enlarge = QStringLiteral("plain");
    run("Wusunfangda");
    EXPECT_EQ(QImage(t.path(QStringLiteral("big.png"))).size(), QSize(120, 80));
    EXPECT_TRUE(t.desktop.statuses.last().contains(QStringLiteral("不是 AI 放大")));
}

TEST_F(LocalRun, StoppingWritesNothing)
{
    // Large enough for the progress with its stop button to appear, with room to spare on a fast
    // idle machine: enlarging six megapixels takes seconds, the button shows after half of one.
    QImage noisy(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            // v runs from 0 to 96, so red ends at 176, green at 168 and blue at 156, and no
            // channel passes 255. The largest sum, at x = 2999 and y = 1999, is about 233 million
            // and fits an int.
            const int v = (x * 7919 + y * 104729) % 97;
            line[x] = qRgb(80 + v, 120 + v / 2, 60 + v);
        }
    }
    choose(noisy);
    t.settings.enlarge = QStringLiteral("plain");
    // Taken after choose, so the list already holds cat.png and a later difference can come only
    // from the run.
    const QStringList before = files();
    t.desktop.stopProgressAt = 0;
    // Where to save is asked first; a stopped run writes nothing there.
    t.desktop.saveAnswers << t.path(QStringLiteral("enlarged.png"));
    EXPECT_THROW(run("Wusunfangda"), StoppedRun);
    EXPECT_FALSE(t.desktop.progressLabels.isEmpty()) << "the stop button was never shown";
    // One dialog shows that the stop came after the user had named a target.
    EXPECT_EQ(t.desktop.saveDialogs.size(), 1u);
    EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    // Comparing the whole folder covers both queued targets, result.png and enlarged.png, and
    // would also show a visible leftover under another name.
    EXPECT_EQ(files(), before);
}

TEST_F(LocalRun, BadInputIsRefusedInTheUsersWordsBeforeAnythingIsSaved)
{
    // An empty file means a valid 30 × 20 picture is used, which leaves the entry as the only
    // thing at fault. 5000 万 is 50 million; the first row claims 8000 × 7000, which is 56 million.
    const struct
    {
        const char* name;
        QByteArray file;
        const char* denoise; // nullptr: the placeholder
        const char* says;
    } cases[] = {
        {"above 50 megapixels", test::pngClaiming(8000, 7000), nullptr, "5000 万像素"},
        {"not a picture", "not a picture", nullptr, "不是能读取的图片"},
        {"strength below the range", {}, "49", "50 到 200"},
        {"strength above the range", {}, "201", "50 到 200"},
        {"strength not a number", {}, "strong", "50 到 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file.isEmpty()) {
            choose(test::gradientImage(30, 20));
        } else {
            t.choose(t.writeFile(QStringLiteral("bad.png"), c.file));
        }
        // Set in every round, because the cases share one workbench and would otherwise inherit
        // the strength of the case before.
        t.entries.setText(Entry::Denoise, c.denoise ? QString::fromLatin1(c.denoise)
                                                    : placeholderOf(Entry::Denoise));
        // Choosing the picture stays outside the try: the refusal has to come from the run, and a
        // Failure thrown earlier would fail the test.
        try {
            run("quzao");
            ADD_FAILURE() << "no failure";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.reason().contains(QString::fromUtf8(c.says))) << f.reason().toStdString();
        }
        EXPECT_TRUE(t.desktop.saveDialogs.empty());
    }
    // In range, and the untouched entry, both work.
    for (const QString& strength : {QStringLiteral("50"), placeholderOf(Entry::Denoise)}) {
        // choose is repeated because it also renews the save answer that each successful run
        // needs.
        choose(test::gradientImage(30, 20));
        t.entries.setText(Entry::Denoise, strength);
        EXPECT_NO_THROW(run("quzao"));
    }
}

TEST_F(LocalRun, RegionRemovalKeepsItsEntryRulesAndGuard)
{
    // The picture is 40 × 30. A box from 100 to 120 misses it and is refused, while one from (30,
    // 10) to (90, 90) still covers its lower right part and is accepted. "2O" ends in a letter,
    // not a zero.
    const struct
    {
        const char* name;
        QStringList entries; // left, top, right, bottom; empty: the placeholders
        bool painted;        // the paint program was started
        bool saved;
    } cases[] = {
        {"placeholders left", {}, true, false},
        {"not a number", {"10", "10", "2O", "20"}, false, false},
        {"outside the picture", {"100", "100", "120", "120"}, false, false},
        {"inside", {"5", "5", "20", "15"}, false, true},
        {"reaching beyond the edge", {"30", "10", "90", "90"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A workbench per case, in place of the fixture's t, so that started programs, messages
        // and out.png belong to this case alone. That is also why runLocalForm is called directly
        // below.
        test::TestWorkbench w;
        const QString picture = w.path(QStringLiteral("cat.png"));
        test::writePicture(picture, test::gradientImage(40, 30), "png");
        w.choose(picture);
        w.desktop.saveAnswers = {w.path(QStringLiteral("out.png"))};
        const Entry order[] = {Entry::Left, Entry::Top, Entry::Right, Entry::Bottom};
        // Bounded by the case's list, not by order: an empty list leaves all four placeholders
        // untouched.
        for (int i = 0; i < c.entries.size(); ++i) {
            w.entries.setText(order[i], c.entries[i]);
        }
        runLocalForm(*w.wb, QStringLiteral("quyubetter"));
        EXPECT_EQ(!w.desktop.startedPrograms.isEmpty(), c.painted);
        EXPECT_EQ(QFileInfo::exists(w.path(QStringLiteral("out.png"))), c.saved);
        const QString lastBox = w.desktop.messages.back().text;
        // Compares two truth values, so it checks both ways: an unsaved run must end with exactly
        // this box, and a saved one must end with some other message.
        EXPECT_EQ(lastBox == u"缺少区域坐标参数或其他问题..", !c.saved) << lastBox.toStdString();
        if (c.saved) {
            EXPECT_EQ(w.desktop.saveDialogs.back().initialName, u"cat-区域去除-本地.png");
        }
    }
}

} // namespace
} // namespace qm::engine
