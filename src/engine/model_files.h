// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

namespace qm::engine {

// Where the networks' packages put their files, in the order they are looked in: models/ beside
// the program (the Windows packages' optional components), ../share/quillmere/models/ from the
// program's folder (an installed prefix) and /usr/share/quillmere/models/.
QStringList installedModelFolders();

} // namespace qm::engine
