#pragma once

#include "workbench/workbench.h"

#include <QString>
#include <QStringList>

namespace qm::cloud {

// "批量文档图去手写": every picture of a chosen folder cleaned into a chosen output folder.
void quchushouxiemany(Workbench& wb);

// One picture: a fresh token, the handwriting-removal request, the result written to outputPath.
void qushouxie_dan(Workbench& wb, const QString& filename, const QString& output_filename);

// Names of the folder's files (sub-folders left out), sorted case-insensitively with ties broken
// by the exact name, so a batch runs in the same order on every file system. Failure when the
// folder cannot be listed.
QStringList sortedFileNames(const QString& folder);

} // namespace qm::cloud
