// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/cutout_faults.h"

namespace qm::cutout {

Failure backgroundTooLarge(qint64 width, qint64 height)
{
    return Failure::step(QStringLiteral("背景图片缩放后有 %1 x %2 像素，过大，无法混合")
                             .arg(QString::number(width), QString::number(height)));
}

Failure needsTransparency()
{
    return Failure::step(QStringLiteral("当前图片没有透明部分，无法混合。请先选择一张透明图片（例如"
                                        "抠图的结果），再选择背景。"));
}

Failure cutoutRefused(int status, const std::optional<QString>& excerpt, qsizetype replyBytes)
{
    const QString refused =
        QStringLiteral("抠图失败，服务返回状态 %1，没有保存任何文件。").arg(status);
    if (!excerpt) {
        return Failure::step(
            refused +
            QStringLiteral("\n服务的回复不是文字（%1 字节），这里不显示。").arg(replyBytes));
    }
    // The service's own words as they came: they are never filled in.
    return Failure::step(excerpt->isEmpty() ? refused : refused + QLatin1Char('\n') + *excerpt);
}

} // namespace qm::cutout
