// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/expected.h"
#include "workbench/result_file.h"
#include "workbench/workbench.h"

#include <QString>
#include <QStringList>

namespace qm::cloud {

// "批量文档图去手写": every picture of a chosen folder cleaned into a chosen output folder.
void removeHandwritingInFolder(Workbench& wb);

// One picture: a fresh token, the handwriting-removal request, the result written to
// output_filename, or the next free name when that is taken. A failure of this picture (its file,
// the platform's answer, the result's file) as a value.
FailureOr<WrittenResult> qushouxie_dan(Workbench& wb, const QString& filename,
                                       const QString& output_filename);

} // namespace qm::cloud
