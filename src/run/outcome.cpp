// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/outcome.h"

#include <utility>

namespace qm {

// Turns what a run recorded into what the person sees: the cancel line, the boxes and the engine's
// name.
QString cancelledLine(const QString& label, DialogKind dialog)
{
    return QStringLiteral("已取消：%1（%2）").arg(label, notChosen(dialog));
}

void showBoxes(Desktop& desktop, Outcome& outcome)
{
    // Taken out of the outcome before the first is shown, so a second call shows none of them
    // again.
    const std::vector<RunBox> boxes = std::exchange(outcome.boxes, {});
    for (const RunBox& box : boxes) {
        if (box.details.isEmpty()) {
            desktop.message(box.title, box.text);
        } else {
            desktop.messageWithDetails(box.title, box.text, box.details);
        }
    }
}

QString engineName(EngineUsed engine)
{
    switch (engine) {
    case EngineUsed::Cloud:
        return QStringLiteral("AI 开放平台");
    case EngineUsed::Local:
        return QStringLiteral("本地处理");
    case EngineUsed::None:
        // No engine has run yet, so the name is empty.
        break;
    }
    return {};
}

} // namespace qm
