// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/terminal_desktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::app {
namespace {

// Two runs of the command line writing into one folder at the same moment: each save dialog's
// answer is claimed when it is given, so the second run never gets the name the first is about
// to write.
TEST(TerminalDesktop, TwoRunsAskingForOneNameGetTwoNames)
{
    QTemporaryDir dir;
    TerminalDesktop first;
    TerminalDesktop second;
    first.outputFolder = second.outputFolder = dir.path();
    SaveDialog dialog;
    dialog.initialName = QStringLiteral("a-图像去雾");
    dialog.defaultSuffix = QStringLiteral("png");

    const QString one = first.saveFile(dialog);
    const QString two = second.saveFile(dialog);
    EXPECT_EQ(one, QDir(dir.path()).filePath(QStringLiteral("a-图像去雾.png")));
    EXPECT_EQ(two, QDir(dir.path()).filePath(QStringLiteral("a-图像去雾 (2).png")));
    ASSERT_EQ(second.claims.size(), 1u);
    EXPECT_TRUE(second.claims[0].renamed());

    // A run that failed after its dialog gives its empty claim back; a written one stays.
    QFile written(one);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("result");
    written.close();
    first.releaseEmptyClaims();
    second.releaseEmptyClaims();
    EXPECT_TRUE(QFile::exists(one));
    EXPECT_FALSE(QFile::exists(two));
}

// A name the window suggests for every picture alike gets the picture's stem; one made from the
// stem keeps it once.
TEST(TerminalDesktop, ResultNamesStartWithThePicturesStem)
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
