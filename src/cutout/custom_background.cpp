// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/composite.h"
#include "cutout/cutout_faults.h"
#include "cutout/handlers.h"
#include "cutout/picture_reading.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "run/save_and_open.h"

namespace qm::cutout {

Asks customBackgroundAsks()
{
    SaveDialog dialog;
    dialog.kind = DialogKind::Composite;
    dialog.initialName = QStringLiteral("%s-混合后.jpg");
    dialog.defaultSuffix = QStringLiteral("jpg");
    return {
        Ask::box(QStringLiteral("注意"),
                 QStringLiteral("已经选择图片（透明），现在选择背景，输出混合图层画面。.")),
        // Judged before any dialog, so a picture without transparency costs the user no choices.
        Ask::goOnIf([](Workbench& wb) {
            const QString foreground = wb.picture.path();
            switch (foregroundKind(readPictureFile(foreground))) {
            case ForegroundKind::Unreadable:
                throw Failure::picture(QStringLiteral("当前图片 %1").arg(shownPath(foreground)),
                                       QStringLiteral("不是能识别的图片格式"));
            case ForegroundKind::Opaque:
                wb.desktop.message(QStringLiteral("注意"), needsTransparency().reason());
                return false;
            case ForegroundKind::Transparent:
                break;
            }
            return true;
        }),
        Ask::file(DialogKind::Background),
        Ask::saveAs(dialog),
    };
}

void customBackground(RunContext& wb)
{
    const QString out = wb.request.chosen(DialogKind::Composite);
    CompositePng(wb.picture.path(), wb.request.chosen(DialogKind::Background), out);
    openResult(wb, out);
}

} // namespace qm::cutout
