// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/outcome.h"

#include <utility>

namespace qm {

namespace {

QString dialogWhat(DialogKind dialog)
{
    switch (dialog) {
    case DialogKind::Picture:
        return QStringLiteral("图片");
    case DialogKind::StylePicture:
        return QStringLiteral("风格图片");
    case DialogKind::Background:
        return QStringLiteral("背景图片");
    case DialogKind::Result:
    case DialogKind::CutOut:
    case DialogKind::Composite:
    case DialogKind::Screenshot:
    case DialogKind::Report:
        return QStringLiteral("保存位置");
    case DialogKind::PngFolder:
        return QStringLiteral("放 PNG 图片的文件夹");
    case DialogKind::StitchFolder:
        return QStringLiteral("放 JPG 图片的文件夹");
    case DialogKind::HandwritingSource:
        return QStringLiteral("原件所在的文件夹");
    case DialogKind::GridOutput:
    case DialogKind::HandwritingOutput:
        return QStringLiteral("输出文件夹");
    }
    return QStringLiteral("文件");
}

} // namespace

QString notChosen(DialogKind dialog)
{
    return QStringLiteral("没有选择%1，没有写入任何文件").arg(dialogWhat(dialog));
}

QString cancelledLine(const QString& label, DialogKind dialog)
{
    return QStringLiteral("已取消：%1（%2）").arg(label, notChosen(dialog));
}

void showBoxes(Desktop& desktop, Outcome& outcome)
{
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
        break;
    }
    return {};
}

} // namespace qm
