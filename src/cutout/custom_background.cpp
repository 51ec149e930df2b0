// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/composite.h"
#include "cutout/handlers.h"
#include "cutout/picture_reading.h"
#include "workbench/failure.h"
#include "workbench/failure_words.h"
#include "workbench/save_and_open.h"

namespace qm::cutout {

void customBackground(Workbench& wb)
{
    wb.desktop.message(QStringLiteral("注意"),
                       QStringLiteral("已经选择图片（透明），现在选择背景，输出混合图层画面。."));
    const QString foreground = wb.picture.path();

    // Judged before any dialog, so a picture without transparency costs the user no choices.
    switch (foregroundKind(readPictureFile(foreground))) {
    case ForegroundKind::Unreadable:
        throw Failure::picture(QStringLiteral("当前图片 %1").arg(shownPath(foreground)),
                               QStringLiteral("不是能识别的图片格式"));
    case ForegroundKind::Opaque:
        wb.desktop.message(QStringLiteral("注意"),
                           Failure::step(Fault::NeedsTransparency).reason());
        return;
    case ForegroundKind::Transparent:
        break;
    }

    const QString background = wb.desktop.openFile(DialogKind::Background);
    if (background.isEmpty()) {
        wb.cancelled(DialogKind::Background);
        throw Failure::cancelled(DialogKind::Background);
    }
    SaveDialog dialog;
    dialog.kind = DialogKind::Composite;
    dialog.initialName = wb.picture.suggestedName(QStringLiteral("%s-混合后.jpg"));
    dialog.defaultSuffix = QStringLiteral("jpg");
    const QString out = wb.desktop.saveFile(dialog);
    if (out.isEmpty()) {
        wb.cancelled(dialog.kind);
        throw Failure::cancelled(dialog.kind);
    }
    CompositePng(foreground, background, out);
    openResult(wb, out);
}

} // namespace qm::cutout
