// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/model_files.h"

#include <QCoreApplication>
#include <QDir>

namespace qm::engine {

QStringList installedModelFolders()
{
    QStringList folders;
    // applicationDirPath needs a living application object; without one only the fixed system
    // folder is listed.
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        folders << program.filePath(QStringLiteral("models"))
                << QDir::cleanPath(program.filePath(QStringLiteral("../share/quillmere/models")));
    }
    folders << QStringLiteral("/usr/share/quillmere/models");
    // A program in /usr/bin gets /usr/share/quillmere/models twice, spelled alike thanks to
    // cleanPath.
    folders.removeDuplicates();
    return folders;
}

} // namespace qm::engine
