// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/dialog_kind.h"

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

QString dialogKindKey(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Picture:
        return QStringLiteral("picture");
    case DialogKind::StylePicture:
        return QStringLiteral("style_picture");
    case DialogKind::Background:
        return QStringLiteral("background");
    case DialogKind::Result:
        return QStringLiteral("result");
    case DialogKind::CutOut:
        return QStringLiteral("cut_out");
    case DialogKind::Composite:
        return QStringLiteral("composite");
    case DialogKind::Screenshot:
        return QStringLiteral("screenshot");
    case DialogKind::Report:
        return QStringLiteral("report");
    case DialogKind::PngFolder:
        return QStringLiteral("png_folder");
    case DialogKind::StitchFolder:
        return QStringLiteral("stitch_folder");
    case DialogKind::GridOutput:
        return QStringLiteral("grid_output");
    case DialogKind::HandwritingSource:
        return QStringLiteral("handwriting_source");
    case DialogKind::HandwritingOutput:
        return QStringLiteral("handwriting_output");
    }
    return QStringLiteral("other");
}

} // namespace qm
