// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/desktop.h"

#include <QHash>
#include <QString>
#include <functional>

namespace qm {

// Where each kind of dialog opens: the folder of the user's last choice of that kind, kept in the
// settings file's [folders] group; before any choice, the current picture's folder, then the
// user's Pictures folder. A folder that has gone away is passed over.
class FolderMemory
{
public:
    // The current picture's folder, or empty text while none is chosen.
    using PictureFolder = std::function<QString()>;

    // settingsFile empty: remembered for this run only.
    FolderMemory(QString settingsFile, PictureFolder pictureFolder);

    QString startFolder(DialogKind kind) const;
    // A chosen file (its folder is kept) or a chosen folder (kept itself). Empty text: cancelled.
    void rememberFile(DialogKind kind, const QString& file);
    void rememberFolder(DialogKind kind, const QString& folder);

private:
    void remember(DialogKind kind, const QString& folder);

    QString settingsFile_;
    PictureFolder pictureFolder_;
    QHash<QString, QString> folders_;
};

} // namespace qm
