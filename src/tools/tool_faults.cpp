// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_faults.h"

namespace qm::tools {

namespace {

const FaultTag kNothingToStitch{"nothing to stitch"};
const FaultTag kStitchTooLarge{"stitch too large"};

} // namespace

Failure nothingToStitch()
{
    return Failure::step(QStringLiteral("这个文件夹里没有 .jpg 图片，没有可拼接的内容。"),
                         &kNothingToStitch);
}

Failure stitchTooLarge(qint64 width, qint64 height, qint64 most)
{
    return Failure::step(
        QStringLiteral("拼接后的长图将有 %1 × %2 像素，超过 JPEG 每边 %3 像素的上"
                       "限，请分几次拼接。")
            .arg(QString::number(width), QString::number(height), QString::number(most)),
        &kStitchTooLarge);
}

bool isStitchRefusal(const Failure& failure)
{
    return failure.is(kNothingToStitch) || failure.is(kStitchTooLarge);
}

Failure gridCountBelowOne()
{
    return Failure::step(QStringLiteral("切割的段数和条数都至少要是 1。"));
}

Failure gridFinerThanPicture(int width, int height)
{
    return Failure::step(
        QStringLiteral("图片宽 %1 像素、高 %2 像素：段数不能多于高，条数不能多于宽。")
            .arg(QString::number(width), QString::number(height)));
}

} // namespace qm::tools
