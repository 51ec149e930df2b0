// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/folder_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qm {

namespace {

// Remembers a folder for each kind of dialog and picks where the next one starts. The settings
// file is read once at construction; after that the map in memory answers, and each changed folder
// is also written to the file if it exists.
const QString kGroup = QStringLiteral("folders");

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

FolderMemory::FolderMemory(QString settingsFile, PictureFolder pictureFolder)
    : settingsFile_(std::move(settingsFile)), pictureFolder_(std::move(pictureFolder))
{
    if (settingsFile_.isEmpty() || !QFileInfo::exists(settingsFile_)) {
        return;
    }
    QSettings ini(settingsFile_, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    for (const QString& key : ini.childKeys()) {
        folders_.insert(key, ini.value(key).toString());
    }
}

QString FolderMemory::startFolder(DialogKind kind) const
{
    // A remembered folder may have been deleted or unplugged since, so each candidate is tested
    // before use and the next one is tried.
    QString remembered = folders_.value(dialogKindKey(kind));
    if (isFolder(remembered)) {
        return remembered;
    }
    QString picture = pictureFolder_ ? pictureFolder_() : QString();
    if (isFolder(picture)) {
        return picture;
    }
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (isFolder(pictures)) {
        return pictures;
    }
    return QDir::homePath();
}

void FolderMemory::rememberFile(DialogKind kind, const QString& file)
{
    if (!file.isEmpty()) {
        // Keeps the folder part only: "C:/pics/cat.jpg" is remembered as "C:/pics".
        remember(kind, QFileInfo(file).absolutePath());
    }
}

void FolderMemory::rememberFolder(DialogKind kind, const QString& folder)
{
    if (!folder.isEmpty()) {
        remember(kind, QFileInfo(folder).absoluteFilePath());
    }
}

void FolderMemory::remember(DialogKind kind, const QString& folder)
{
    const QString key = dialogKindKey(kind);
    if (folders_.value(key) == folder) {
        return;
    }
    // Stored in memory before the file check, so the folder is still remembered for this object's
    // lifetime when nothing can be written.
    folders_.insert(key, folder);
    // Only into a settings file that exists: the start-up creates it owner-only, and a file made
    // here would not be, while keys may later be written into it.
    if (settingsFile_.isEmpty() || !QFileInfo::exists(settingsFile_)) {
        return;
    }
    QSettings ini(settingsFile_, QSettings::IniFormat);
    // The "folders/" prefix is the group the constructor reads, so both must use kGroup.
    ini.setValue(kGroup + QLatin1Char('/') + key, folder);
}

} // namespace qm
