// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace qm::tools {

// The names of the regular files of a folder, links to them included (see
// sortedRegularFileNames): a named pipe or a device never reaches a folder tool.
QStringList sortedFileNames(const QString& folder);

} // namespace qm::tools
