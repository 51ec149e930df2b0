// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/expected.h"
#include "files/result_file.h"
#include "run/workbench.h"

#include <QString>
#include <QStringList>

namespace qm::cloud {

// "批量文档图去手写" asks its note, the keys, then the folder of documents and the output folder.
Asks handwritingFolderAsks();
// Every picture of the chosen folder cleaned into the chosen output folder.
void removeHandwritingInFolder(RunContext& wb);

// One picture: a fresh token, the handwriting-removal request, the result written to
// output_filename, or the next free name when that is taken. A failure of this picture (its file,
// the platform's answer, the result's file) as a value.
FailureOr<WrittenResult> qushouxie_dan(RunContext& wb, const QString& filename,
                                       const QString& output_filename);

} // namespace qm::cloud
