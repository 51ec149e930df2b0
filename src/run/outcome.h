// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/dialog_kind.h"
#include "files/result_file.h"
#include "run/desktop.h"

#include <QString>
#include <optional>
#include <vector>

namespace qm {

// What ran a run's work: nothing yet, the AI platform, or this computer.
enum class EngineUsed { None, Cloud, Local };

// A file a batch could not do: the batch went on with the others, or (where one file ends the
// whole batch) ended there.
struct FileFailure
{
    QString name;
    QString reason;
};

// A box a run leaves for the person: shown once the run has ended, so a run never waits on a
// person reading it. details: folded under "显示详细信息" (empty: none).
struct RunBox
{
    QString title;
    QString text;
    QString details;
};

// What a run did, recorded by the handler as it goes; the status line and the command line's
// lines are made from it, so neither has to guess from file names or from what was shown last.
struct Outcome
{
    std::vector<WrittenResult> written;   // in the order written
    std::vector<FileFailure> failedFiles; // in the order the batch lists them
    std::optional<DialogKind> cancelled;  // the dialog whose cancel ended the run
    std::optional<QString> refused;       // why a guard's box ended the run (its cause)
    EngineUsed engine = EngineUsed::None;
    std::vector<RunBox> boxes; // in the order the run left them
};

// Shows the boxes a run left, in order, and forgets them.
void showBoxes(Desktop& desktop, Outcome& outcome);

// "已取消：<label>（没有选择…，没有写入任何文件）".
QString cancelledLine(const QString& label, DialogKind dialog);

// Who did the work, as the command line and the status line name it.
QString engineName(EngineUsed engine);

} // namespace qm
