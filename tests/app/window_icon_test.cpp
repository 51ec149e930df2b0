// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_icon.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::app {
namespace {

const QString kIcons = QStringLiteral(QM_ICON_DIR);
const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

void copyFile(const QString& from, const QString& to, qint64 keepBytes = -1)
{
    QFile in(from);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << from.toStdString();
    QByteArray bytes = in.readAll();
    if (keepBytes >= 0) {
        bytes.truncate(keepBytes);
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
    QFile out(to);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

TEST(WindowIcon, CommittedIconsAreReadableAtEverySize)
{
    // The .ico is read through Qt's ico plugin; a generator writing entries it cannot decode
    // would leave every start from the working directory without an icon.
    QImageReader ico(kIcons + QStringLiteral("/kiv4.ico"));
    ASSERT_TRUE(ico.canRead()) << ico.errorString().toStdString();
    QList<int> icoSizes;
    for (int i = 0; i < ico.imageCount(); ++i) {
        ASSERT_TRUE(ico.jumpToImage(i));
        const QImage image = ico.read();
        ASSERT_FALSE(image.isNull()) << "entry " << i;
        EXPECT_EQ(image.width(), image.height());
        EXPECT_TRUE(image.hasAlphaChannel());
        icoSizes << image.width();
    }
    std::sort(icoSizes.begin(), icoSizes.end());
    EXPECT_EQ(icoSizes, (QList<int>{16, 32, 48, 256}));

    for (int size : kSizes) {
        const QImage png(kIcons + QStringLiteral("/quillmere-%1.png").arg(size));
        EXPECT_EQ(png.size(), QSize(size, size)) << size;
    }
}

// A working directory and an install tree: <root>/bin is the program's folder and
// <root>/share/icons/hicolor the icons, as the package and the ZIP lay them out.
struct Layout
{
    const char* name;
    const char* workingIco;   // "good", "truncated" or nullptr (none)
    bool installed;           // icons under share/
    int damagedInstalledSize; // one installed PNG cut short, or 0
    const char* expected;     // "working", "installed" or "none"
};

TEST(WindowIcon, WorkingDirectoryFirstThenTheInstalledIcons)
{
    const Layout layouts[] = {
        {"kiv4.ico beside the user wins", "good", true, 0, "working"},
        {"kiv4.ico without any install", "good", false, 0, "working"},
        {"no kiv4.ico: the installed icons", nullptr, true, 0, "installed"},
        {"unreadable kiv4.ico: the installed icons", "truncated", true, 0, "installed"},
        {"a damaged installed size is left out", nullptr, true, 48, "installed"},
        {"nothing anywhere", "truncated", false, 0, "none"},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QDir root(tmp.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("work")) && root.mkpath(QStringLiteral("bin")));
        const QDir work(root.filePath(QStringLiteral("work")));
        const QDir bin(root.filePath(QStringLiteral("bin")));
        if (l.workingIco) {
            const bool truncated = QByteArray(l.workingIco) == "truncated";
            // 200 bytes keep the directory of entries but not the pictures they point at.
            copyFile(kIcons + QStringLiteral("/kiv4.ico"),
                     work.filePath(QStringLiteral("kiv4.ico")), truncated ? 200 : -1);
        }
        QStringList installed;
        if (l.installed) {
            for (int size : kSizes) {
                const QString to = root.filePath(
                    QStringLiteral("share/icons/hicolor/%1x%1/apps/quillmere.png").arg(size));
                copyFile(kIcons + QStringLiteral("/quillmere-%1.png").arg(size), to,
                         size == l.damagedInstalledSize ? 60 : -1);
                if (size != l.damagedInstalledSize) {
                    installed << to;
                }
            }
        }

        const QStringList files = windowIconFiles(work, bin);
        QStringList expected;
        if (QByteArray(l.expected) == "working") {
            expected = {work.filePath(QStringLiteral("kiv4.ico"))};
        } else if (QByteArray(l.expected) == "installed") {
            expected = installed;
        }
        // As text, so that a failure shows the paths.
        EXPECT_EQ(files.join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
        if (!files.isEmpty()) {
            const QIcon icon = loadWindowIcon(work, bin);
            EXPECT_FALSE(icon.pixmap(32, 32).isNull());
        }
    }
}

} // namespace
} // namespace qm::app
