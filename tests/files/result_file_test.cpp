// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"
#include "files/file_io.h"
#include "files/result_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace qm {
namespace {

// A file that cannot be opened gives "(missing)" instead of empty bytes, so a lost file cannot be
// mistaken for an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(ResultFile, ATakenNameGetsTheNextFreeNumberAndNothingTakenIsTouched)
{
    // Numbering starts at 2 and takes the lowest free number: with photo.jpg and photo (3).jpg
    // taken, the result becomes photo (2).jpg, not photo (4).jpg. The number goes before the last
    // dot, so the .png inside a longer name stays where it is.
    const struct
    {
        const char* what;
        QStringList taken;
        const char* wanted;
        const char* expected;
    } rows[] = {
        {"free", {}, "photo.jpg", "photo.jpg"},
        {"taken", {"photo.jpg"}, "photo.jpg", "photo (2).jpg"},
        {"taken twice", {"photo.jpg", "photo (2).jpg"}, "photo.jpg", "photo (3).jpg"},
        {"a gap is filled", {"photo.jpg", "photo (3).jpg"}, "photo.jpg", "photo (2).jpg"},
        {"the last dot counts",
         {"a.png顺时针90度后.jpg"},
         "a.png顺时针90度后.jpg",
         "a.png顺时针90度后 (2).jpg"},
        {"no suffix", {"notes"}, "notes", "notes (2)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new folder per row, or names taken by earlier rows would shift the expected numbers.
        QTemporaryDir dir;
        const QDir d(dir.path());
        for (const QString& name : row.taken) {
            QFile file(d.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file holds its own name, so overwriting it or swapping it with another shows up
            // in the comparison below.
            file.write("the user's " + name.toUtf8());
        }
        const WrittenResult written =
            writeResult(d.filePath(QString::fromUtf8(row.wanted)), "result");
        EXPECT_EQ(written.path, d.filePath(QString::fromUtf8(row.expected)));
        EXPECT_EQ(written.renamed(), QString::fromUtf8(row.wanted) != row.expected);
        EXPECT_EQ(contentOf(written.path), "result");
        for (const QString& name : row.taken) {
            EXPECT_EQ(contentOf(d.filePath(name)), "the user's " + name.toUtf8());
        }
        // No temporary file and no second claim is left behind.
        EXPECT_EQ(d.entryList(QDir::Files).size(), row.taken.size() + 1);
    }
}

TEST(ResultFile, ADanglingLinkIsATakenName)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    if (!QFile::link(d.filePath(QStringLiteral("nowhere")), d.filePath(QStringLiteral("x.png")))) {
        GTEST_SKIP() << "no links here";
    }
    // QFile::exists follows links and reports false for this one, so a check built on it would
    // take x.png for free.
    const WrittenResult written = writeResult(d.filePath(QStringLiteral("x.png")), "result");
    EXPECT_EQ(written.path, d.filePath(QStringLiteral("x (2).png")));
    // Had the result been written through the link, the file nowhere would have been created.
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("nowhere"))));
}

TEST(ResultFile, WritersClaimingOneNameAtOnceEachKeepTheirOwnResult)
{
    QTemporaryDir dir;
    const QString wanted = QDir(dir.path()).filePath(QStringLiteral("a-图像去雾.png"));
    constexpr int kWriters = 8;
    // Sized before the threads start: each writes only its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<WrittenResult> written(kWriters);
    std::atomic<int> ready = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            // Holds every thread until all eight are running. Otherwise the first could finish
            // before the last starts, and the claims would not collide.
            while (ready.load() < kWriters) {
            }
            written[i] = writeResult(wanted, QByteArray("writer ") + QByteArray::number(i));
        });
    }
    // All threads must have ended before written is read, and before the locals they hold by
    // reference go away.
    for (std::thread& thread : threads) {
        thread.join();
    }
    QStringList paths;
    for (int i = 0; i < kWriters; ++i) {
        paths << written[i].path;
        EXPECT_EQ(contentOf(written[i].path), QByteArray("writer ") + QByteArray::number(i));
    }
    // If two writers had been given the same path, fewer than eight would remain.
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), kWriters);
}

TEST(ResultFile, AnUncommittedResultLeavesNothingAndAFolderThatRefusesIsNamed)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    {
        // The inner block makes the destructor run before the folder is listed.
        ResultFile file(d.filePath(QStringLiteral("half.jpg")));
        file.device().write("half of a picture");
        // Left here without commit(), as a failure or a stop would leave it.
    }
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_TRUE(d.entryList(QDir::Files | QDir::Hidden).isEmpty());

    const QString missing = d.filePath(QStringLiteral("no such folder/x.png"));
    try {
        writeResult(missing, "result");
        ADD_FAILURE() << "written into a folder that does not exist";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.reason().contains(QDir::toNativeSeparators(missing)))
            << failure.reason().toStdString();
    }
}

TEST(ResultFile, TheNoteNamesOnlyResultsThatWentToAnotherName)
{
    // Each pair holds the wanted path, then the path written. Only the second pair differs, so the
    // note mentions photo.jpg alone, by file name without its folder.
    const std::vector<WrittenResult> results = {
        {QStringLiteral("/f/a.jpg"), QStringLiteral("/f/a.jpg")},
        {QStringLiteral("/f/photo.jpg"), QStringLiteral("/f/photo (2).jpg")},
    };
    EXPECT_EQ(renamedResultsNote(results),
              QStringLiteral("photo.jpg 已存在，结果存为 photo (2).jpg"));
    EXPECT_EQ(renamedResultsNote({results[0]}), QString());
}

} // namespace
} // namespace qm
