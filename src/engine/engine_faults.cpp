// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine_faults.h"

#include "failures/failure_words.h"

namespace qm::engine {

namespace {

// Limits are said in ten thousands of pixels ("万像素"), rounded down.
QString tenThousands(qint64 pixels)
{
    return QString::number(pixels / 10'000);
}

} // namespace

// Figures go in with one arg() call each sentence: a path or OpenCV's message holding "%2" is
// never filled in turn.

Failure noNetworkModule()
{
    return Failure::step(QStringLiteral("这个版本的本地引擎不带神经网络模块，不能本地抠图；请在设置"
                                        "里填写抠图服务的 kthost 和 API_KEYkt。"));
}

Failure cutoutModelMissing()
{
#ifdef Q_OS_WIN
    return Failure::step(QStringLiteral("本地抠图要用抠图模型：请安装时选上“抠图模型”组件（把 "
                                        "models 文件夹放在 quillmere.exe 旁边），或在设置里填写抠"
                                        "图服务的 kthost 和 API_KEYkt。"));
#else
    return Failure::step(QStringLiteral("本地抠图要用抠图模型：请安装 quillmere-cutout-model 软件"
                                        "包，或在设置里填写抠图服务的 kthost 和 API_KEYkt。"));
#endif
}

Failure cutoutModelUnusable(const QString& model, const QString& cause)
{
    return Failure::step(QStringLiteral("%1 不是能用的抠图模型：%2").arg(shownPath(model), cause));
}

Failure cutoutModelFailed(const QString& model, const QString& cause)
{
    return Failure::step(QStringLiteral("抠图模型 %1 无法运行：%2").arg(shownPath(model), cause));
}

Failure cutoutModelOutput(const QString& model, int side)
{
    return Failure::step(QStringLiteral("抠图模型 %1 的输出不是 %2 × %2 的遮罩")
                             .arg(shownPath(model), QString::number(side)));
}

Failure enlargeModelMissing()
{
#ifdef Q_OS_WIN
    return Failure::step(QStringLiteral("本地无损放大要用放大模型：请安装时选上“放大模型”组件（把 "
                                        "models 文件夹放在 quillmere.exe 旁边），或在设置里把 "
                                        "enlarge 设为 plain 改用 Lanczos 插值放大。"));
#else
    return Failure::step(QStringLiteral("本地无损放大要用放大模型：请安装 quillmere-enlarge-model "
                                        "软件包，或在设置里把 enlarge 设为 plain 改用 Lanczos 插值"
                                        "放大。"));
#endif
}

Failure enlargeModelUnusable(const QString& model, const QString& cause)
{
    return Failure::step(QStringLiteral("%1 不是能用的放大模型：%2").arg(shownPath(model), cause));
}

Failure enlargeModelFailed(const QString& model, const QString& cause)
{
    return Failure::step(QStringLiteral("放大模型 %1 无法运行：%2").arg(shownPath(model), cause));
}

Failure enlargeModelOutput(const QString& model)
{
    return Failure::step(
        QStringLiteral("放大模型 %1 的输出不是放大两倍的图片").arg(shownPath(model)));
}

Failure overLocalLimit(const QString& path, int width, int height, qint64 mostPixels)
{
    return Failure::step(QStringLiteral("%1 有 %2 × %3 像素，超过本地处理 %4 万像素的上限")
                             .arg(shownPath(path), QString::number(width), QString::number(height),
                                  tenThousands(mostPixels)));
}

Failure enlargedOverLimit(int width, int height, qint64 enlargedWidth, qint64 enlargedHeight,
                          qint64 mostPixels)
{
    return Failure::step(QStringLiteral("%1 × %2 的图片放大两倍后有 %3 × %4 像素，超过本地处理 %5 "
                                        "万像素的上限，没有放大")
                             .arg(QString::number(width), QString::number(height),
                                  QString::number(enlargedWidth), QString::number(enlargedHeight),
                                  tenThousands(mostPixels)));
}

Failure regionOutside(const RegionEntries& region, int width, int height)
{
    return Failure::step(QStringLiteral("区域 (%1,%2)-(%3,%4) 不在 %5 × %6 的图片之内")
                             .arg(QString::number(region.left), QString::number(region.top),
                                  QString::number(region.right), QString::number(region.bottom),
                                  QString::number(width), QString::number(height)));
}

} // namespace qm::engine
