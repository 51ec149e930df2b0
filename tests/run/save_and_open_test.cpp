// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"
#include "run/save_and_open.h"
#include "support/test_workbench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Where the person answers the save dialog, as an operation's ask has it before the run.
SaveTarget asked(Workbench& wb, const QString& nameFormat)
{
    if (!askPerson(wb, {Ask::saveAs(nameFormat)})) {
        throw Failure::cancelled(DialogKind::Result);
    }
    return chosenTarget(wb);
}

TEST(SaveAndOpen, WritesTheBytesPausesThenOpens)
{
    test::TestWorkbench t;
    t.choose(t.writeFile(QStringLiteral("cat.2023.jpg"), "picture"));
    t.desktop.saveAnswers << t.path(QStringLiteral("result")); // typed without an extension
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\xff", 10);
    const QString written =
        saveAndOpen(*t.wb, bytes, asked(*t.wb, QStringLiteral("%s-黑白图上色后.png")));

    EXPECT_EQ(written, t.path(QStringLiteral("result.png")));
    EXPECT_EQ(contents(written), bytes);
    ASSERT_EQ(t.desktop.saveDialogs.size(), 1u);
    EXPECT_EQ(t.desktop.saveDialogs[0].initialName, QStringLiteral("cat.2023-黑白图上色后.png"));
    EXPECT_EQ(t.desktop.saveDialogs[0].defaultSuffix, QStringLiteral("png"));
    EXPECT_EQ(t.desktop.log(),
              QStringList({QStringLiteral("save-dialog cat.2023-黑白图上色后.png"),
                           QStringLiteral("pause 1000"), QStringLiteral("open ") + written}));
    // Shown beside the current picture once it is whole on disk.
    EXPECT_EQ(t.desktop.shownResults, QStringList{written});
}

TEST(SaveAndOpen, CancelledOrFailedWritesLeaveNothingAndOpenNothing)
{
    test::TestWorkbench t;
    t.choose(t.writeFile(QStringLiteral("cat.jpg"), "picture"));
    EXPECT_THROW(saveAndOpen(*t.wb, "bytes", asked(*t.wb, QStringLiteral("%s.png"))), Failure);

    // A folder that does not exist, and an existing file in a read-only folder stays intact.
    t.desktop.saveAnswers << t.path(QStringLiteral("missing/dir/out.png"));
    EXPECT_THROW(saveAndOpen(*t.wb, "bytes", asked(*t.wb, QStringLiteral("%s.png"))), Failure);

    // A name that is a folder cannot be written (this holds even for root, unlike permissions).
    const QString folder = t.path(QStringLiteral("taken.png"));
    QDir().mkpath(folder);
    t.desktop.saveAnswers << folder;
    EXPECT_THROW(saveAndOpen(*t.wb, "new contents", asked(*t.wb, QStringLiteral("%s.png"))),
                 Failure);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    EXPECT_TRUE(t.desktop.pauses.empty());
    EXPECT_TRUE(t.desktop.shownResults.isEmpty());
}

TEST(SaveAndOpen, SavingOverAFileAnotherProgramHoldsOpenIsWholeOrNothing)
{
    // Windows refuses to replace a file that another program has open (a viewer showing the
    // last result); elsewhere the replace goes through. Either way the user sees a whole file,
    // old or new, a reason when it stayed old, and no temporary file beside it.
    test::TestWorkbench t;
    t.choose(t.writeFile(QStringLiteral("cat.jpg"), "picture"));
    const QString target = t.writeFile(QStringLiteral("已有结果.png"), "old result");
    QFile holder(target);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));

    t.desktop.saveAnswers << target;
    QString reason;
    try {
        saveAndOpen(*t.wb, "new result", asked(*t.wb, QStringLiteral("%s.png")));
    } catch (const Failure& f) {
        reason = f.reason();
    }
    holder.close();
    const QByteArray now = contents(target);
    if (reason.isEmpty()) {
        EXPECT_EQ(now, QByteArray("new result"));
    } else {
        EXPECT_EQ(now, QByteArray("old result"));
        EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(target))) << reason.toStdString();
        EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    }
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files).size(), 2)
        << QDir(QFileInfo(target).path()).entryList(QDir::Files).join(u' ').toStdString();
}

TEST(SaveAndOpen, AShellThatCannotOpenLeavesTheFileAndSaysSo)
{
    test::TestWorkbench t;
    t.choose(t.writeFile(QStringLiteral("cat.jpg"), "picture"));
    t.desktop.shellSucceeds = false;
    t.desktop.saveAnswers << t.path(QStringLiteral("out.png"));
    EXPECT_THROW(saveAndOpen(*t.wb, "bytes", asked(*t.wb, QStringLiteral("%s.png"))), Failure);
    EXPECT_EQ(contents(t.path(QStringLiteral("out.png"))), QByteArray("bytes"));
}

} // namespace
} // namespace qm
