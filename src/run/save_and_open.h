// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/file_io.h"
#include "files/result_file.h"
#include "run/workbench.h"

#include <QByteArray>
#include <QString>
#include <chrono>

namespace qm {

// Where a result will be saved: chosen before the run (Ask::saveAs), read from its request.
struct SaveTarget
{
    QString path;
};
SaveTarget chosenTarget(const RunContext& wb, DialogKind dialog = DialogKind::Result);

// The bytes written unchanged where the person chose, a pause, the file opened with its default
// application. A failed write throws Failure with nothing written. Returns the path written.
QString saveAndOpen(RunContext& wb, const QByteArray& bytes, const SaveTarget& target,
                    std::chrono::milliseconds pause = std::chrono::seconds(1));

// Opens a written result; a refusal of the shell is reported on the status line only.
void openResult(RunContext& wb, const QString& path);
// The same for a result written without a dialog; the status line says when its own name was
// taken and it went to another.
void openResult(RunContext& wb, const WrittenResult& result);

} // namespace qm
