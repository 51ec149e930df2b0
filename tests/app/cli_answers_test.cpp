// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_answers.h"
#include "support/test_workbench.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace qm::app {
namespace {

// Two runs of the command line writing into one folder at the same moment: each answer is
// claimed when it is given, so the second run never gets the name the first is about to write.
TEST(ArgumentAnswers, TwoRunsAskingForOneNameGetTwoNames)
{
    test::TestWorkbench t;
    t.choose(t.path(QStringLiteral("a.jpg")));
    ArgumentAnswers first;
    ArgumentAnswers second;
    first.outputFolder = second.outputFolder = t.dir.path();
    const Asks asks{Ask::saveAs(QStringLiteral("%s-图像去雾"))};

    ASSERT_TRUE(first.answer(*t.wb, asks));
    const QString one = t.wb->request.chosen(DialogKind::Result);
    ASSERT_TRUE(second.answer(*t.wb, asks));
    const QString two = t.wb->request.chosen(DialogKind::Result);
    EXPECT_EQ(one, t.path(QStringLiteral("a-图像去雾.png")));
    EXPECT_EQ(two, t.path(QStringLiteral("a-图像去雾 (2).png")));
    ASSERT_EQ(second.claims.size(), 1u);
    EXPECT_TRUE(second.claims[0].renamed());

    // A run that failed after its answer gives its empty claim back; a written one stays.
    QFile written(one);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("result");
    written.close();
    first.releaseEmptyClaims();
    second.releaseEmptyClaims();
    EXPECT_TRUE(QFile::exists(one));
    EXPECT_FALSE(QFile::exists(two));
}

// Folders come from the operands in the order asked; a file no operand names, or a folder too
// many, ends the run as a cancel before anything is claimed or run after it; a box never waits.
TEST(ArgumentAnswers, OperandsAnswerInOrderAndWhatNoneNamesIsACancel)
{
    test::TestWorkbench t;
    t.choose(t.path(QStringLiteral("a.png")));
    int checked = 0;
    const Ask check = Ask::refuseUnless([&checked](Workbench&) { ++checked; });

    ArgumentAnswers answers;
    answers.saysBoxes = false;
    answers.folders = {QStringLiteral("/in"), QStringLiteral("/out")};
    ASSERT_TRUE(answers.answer(*t.wb, {Ask::box(QStringLiteral("注意"), QStringLiteral("…")),
                                       Ask::folder(DialogKind::HandwritingSource), check,
                                       Ask::folder(DialogKind::HandwritingOutput)}));
    EXPECT_EQ(t.wb->request.chosen(DialogKind::HandwritingSource), QStringLiteral("/in"));
    EXPECT_EQ(t.wb->request.chosen(DialogKind::HandwritingOutput), QStringLiteral("/out"));
    EXPECT_EQ(checked, 1);

    for (const Ask& unanswered :
         {Ask::file(DialogKind::Background), Ask::folder(DialogKind::StitchFolder)}) {
        t.wb->outcome = {};
        EXPECT_FALSE(answers.answer(*t.wb, {unanswered, check}));
        EXPECT_EQ(t.wb->outcome.cancelled, unanswered.dialog);
        EXPECT_EQ(checked, 1);
    }
    EXPECT_THROW(t.wb->request.chosen(DialogKind::Background), std::logic_error);
}

// A name the window suggests for every picture alike gets the picture's stem; one made from the
// stem keeps it once.
TEST(ArgumentAnswers, ResultNamesStartWithThePicturesStem)
{
    const struct
    {
        const char* suggested;
        const char* stem;
        const char* name;
    } cases[] = {
        {"未命名抠图.png", "cat", "cat-抠图.png"},
        {"未命名抠图-本地.png", "cat", "cat-抠图-本地.png"},
        {"cat-图像去雾-本地.png", "cat", "cat-图像去雾-本地.png"},
        {"catalogue-图像去雾.png", "cat", "cat-catalogue-图像去雾.png"},
        {"未命名抠图.png", "", "未命名抠图.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggested);
        EXPECT_EQ(nameStartingWithStem(QString::fromUtf8(c.suggested), QString::fromUtf8(c.stem)),
                  QString::fromUtf8(c.name));
    }
}

} // namespace
} // namespace qm::app
