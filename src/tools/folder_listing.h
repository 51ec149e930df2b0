#pragma once

#include <QString>
#include <QStringList>

namespace qm::tools {

// The names of the plain files of a folder (sub-folders left out), sorted case-insensitively with
// ties broken by the exact name, so a run does not depend on the file system's raw order.
// Failure when the folder does not exist or cannot be read.
QStringList sortedFileNames(const QString& folder);

} // namespace qm::tools
