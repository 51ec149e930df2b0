// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"
#include "files/file_io.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

// A named pipe made as a person would, with the system's own command; false where there is none.
bool makePipe(const QString& path)
{
    return QProcess::execute(QStringLiteral("mkfifo"), {path}) == 0;
}

QString failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Failure& failure) {
        return failure.reason();
    }
    return {};
}

TEST(FileReading, OnlyRegularFilesAreReadAndNoReadGoesPastItsCap)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    QFile plain(d.filePath(QStringLiteral("a.png")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(QByteArray(100, 'x'));
    plain.close();
    const bool links = QFile::link(plain.fileName(), d.filePath(QStringLiteral("link.png")));
    const bool pipe = makePipe(d.filePath(QStringLiteral("x.png")));
    const bool device =
        QFile::exists(QStringLiteral("/dev/zero")) &&
        QFile::link(QStringLiteral("/dev/zero"), d.filePath(QStringLiteral("zero.png")));
    if (!links || !pipe || !device) {
        GTEST_SKIP() << "no links, pipes or devices here";
    }

    // A folder tool sees the file and the link to it; never the pipe or the device.
    EXPECT_EQ(sortedRegularFileNames(dir.path()),
              QStringList({QStringLiteral("a.png"), QStringLiteral("link.png")}));
    EXPECT_EQ(readWholeFile(d.filePath(QStringLiteral("link.png"))), QByteArray(100, 'x'));

    // Named directly, each is refused at once: the pipe is never opened (the open would wait for
    // a writer forever), the device never read without end.
    for (const char* name : {"x.png", "zero.png"}) {
        SCOPED_TRACE(name);
        const QString reason =
            failureOf([&] { readWholeFile(d.filePath(QString::fromLatin1(name))); });
        EXPECT_TRUE(reason.contains(QStringLiteral("不是普通文件"))) << reason.toStdString();
    }
    const QString reason = failureOf([&] { readWholeFile(plain.fileName(), 99); });
    EXPECT_TRUE(reason.contains(QStringLiteral("文件超过"))) << reason.toStdString();
    EXPECT_EQ(readWholeFile(plain.fileName(), 100).size(), 100);
}

} // namespace
} // namespace qm
