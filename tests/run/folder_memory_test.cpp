// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_desktop.h"
#include "run/folder_memory.h"
#include "support/modal_answer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

struct Folders
{
    QTemporaryDir dir;
    QString settingsFile = dir.filePath(QStringLiteral("quillmere.ini"));
    QString picture; // the current picture's folder, empty while none is chosen

    Folders()
    {
        QFile f(settingsFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nbdhost=https://aip.example.com\n");
    }
    QString make(const QString& name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    FolderMemory memory() const
    {
        return FolderMemory(settingsFile, [this] { return picture; });
    }
};

TEST(FolderMemory, FirstAtThePicturesFolderThenTheLastChoiceOfEachKind)
{
    Folders f;
    FolderMemory memory = f.memory();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(memory.startFolder(DialogKind::Picture),
              QDir(pictures).exists() ? pictures : QDir::homePath());

    f.picture = f.make(QStringLiteral("holiday"));
    EXPECT_EQ(memory.startFolder(DialogKind::Result), f.picture);

    const QString results = f.make(QStringLiteral("results"));
    const QString batch = f.make(QStringLiteral("scans 扫描"));
    memory.rememberFile(DialogKind::Result, results + QStringLiteral("/cat-图像去雾.png"));
    memory.rememberFolder(DialogKind::PngFolder, batch);
    memory.rememberFile(DialogKind::Picture, QString()); // cancelled: nothing learnt
    EXPECT_EQ(memory.startFolder(DialogKind::Result), results);
    EXPECT_EQ(memory.startFolder(DialogKind::PngFolder), batch);
    EXPECT_EQ(memory.startFolder(DialogKind::Picture), f.picture);

    // Kept in the settings file beside what was there, and read back at the next start.
    QSettings ini(f.settingsFile, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("bdhost")).toString(),
              QStringLiteral("https://aip.example.com"));
    EXPECT_EQ(ini.value(QStringLiteral("folders/png_folder")).toString(), batch);
    f.picture.clear();
    const FolderMemory next = f.memory();
    EXPECT_EQ(next.startFolder(DialogKind::Result), results);
    EXPECT_EQ(next.startFolder(DialogKind::PngFolder), batch);

    // A remembered folder that has gone away is passed over.
    ASSERT_TRUE(QDir(results).removeRecursively());
    f.picture = batch;
    EXPECT_EQ(f.memory().startFolder(DialogKind::Result), batch);
}

TEST(FolderMemory, NeverCreatesTheSettingsFile)
{
    Folders f;
    ASSERT_TRUE(QFile::remove(f.settingsFile));
    FolderMemory memory = f.memory();
    const QString results = f.make(QStringLiteral("results"));
    memory.rememberFile(DialogKind::Result, results + QStringLiteral("/a.png"));
    EXPECT_EQ(memory.startFolder(DialogKind::Result), results);
    EXPECT_FALSE(QFile::exists(f.settingsFile));
}

// Real Qt dialogs, answered by a person who looks where they opened and picks a file there.
TEST(QtDesktopDialogs, OpenWhereTheUserLastChoseAFileOfThatKind)
{
    Folders f;
    FolderMemory memory = f.memory();
    f.picture = f.make(QStringLiteral("photos"));
    const QString elsewhere = f.make(QStringLiteral("elsewhere"));
    const QString chosen = elsewhere + QStringLiteral("/cat.png");
    QFile(chosen).open(QIODevice::WriteOnly);
    QWidget window;
    window.show();
    app::QtDesktop qtDesktop(&window, {}, {});
    Desktop& desktop = qtDesktop;
    qtDesktop.setFolderMemory(&memory);

    QStringList openedAt;
    // Picks a file in the dialog, or goes into a folder and takes it.
    auto pick = [&](const QString& path) {
        test::whenModalShows<QFileDialog>([&openedAt, path](QFileDialog* dialog) {
            openedAt << dialog->directory().absolutePath();
            // Typed into the name field, as a person does; the dialog reads the folder on its own.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            if (dialog->fileMode() == QFileDialog::Directory) {
                dialog->setDirectory(path);
                name->clear();
            } else {
                name->setText(path);
            }
            static_cast<QDialog*>(dialog)->accept(); // protected in QFileDialog
        });
    };
    const auto text = [](const QStringList& list) { return list.join(u'\n').toStdString(); };
    pick(chosen);
    EXPECT_EQ(desktop.openFile(DialogKind::Picture), chosen);
    pick(chosen);
    EXPECT_EQ(desktop.openFile(DialogKind::Picture), chosen);
    // Another kind has no memory yet: the picture's folder.
    SaveDialog save;
    save.initialName = QStringLiteral("cat-图像去雾.png");
    save.defaultSuffix = QStringLiteral("png");
    pick(f.picture + QStringLiteral("/cat-图像去雾"));
    EXPECT_EQ(desktop.saveFile(save).toStdString(),
              (f.picture + QStringLiteral("/cat-图像去雾.png")).toStdString());
    pick(elsewhere);
    EXPECT_EQ(desktop.chooseFolder(DialogKind::StitchFolder).toStdString(),
              elsewhere.toStdString());
    pick(elsewhere);
    EXPECT_EQ(desktop.chooseFolder(DialogKind::StitchFolder).toStdString(),
              elsewhere.toStdString());

    EXPECT_EQ(text(openedAt), text({f.picture, elsewhere, f.picture, f.picture, elsewhere}));
}

} // namespace
} // namespace qm
