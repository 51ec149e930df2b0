// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting/painting_faults.h"

namespace qm::painting {

Failure sdkKeysMissing()
{
    return Failure::step(QStringLiteral("绘画 SDK 的密钥没有设置，或含有字母和数字以外的字符"));
}

Failure paintingTimedOut(qint64 seconds)
{
    return Failure::step(QStringLiteral("绘画任务在 %1 秒内没有画完").arg(seconds));
}

Failure tooFewAddresses(qsizetype count)
{
    return Failure::step(QStringLiteral("绘画任务只给出了 %1 个图片地址，需要 2 个").arg(count));
}

Failure noToken()
{
    return Failure::step(QStringLiteral("没有访问令牌，无法发出请求"));
}

Failure noTaskId()
{
    return Failure::step(QStringLiteral("没有任务编号，无法查询绘画结果"));
}

Failure addressEmpty()
{
    return Failure::step(QStringLiteral("服务给出的图片地址是空的，没有打开"));
}

Failure addressNotWeb()
{
    return Failure::step(QStringLiteral("服务给出的图片地址不是网页地址，没有打开"));
}

Failure addressScheme(const QString& scheme)
{
    return Failure::step(
        QStringLiteral("服务给出的图片地址以 %1: 开头，不是 http 或 https 地址，没有打开")
            .arg(scheme));
}

Failure addressWithoutHost()
{
    return Failure::step(QStringLiteral("服务给出的图片地址没有主机名，没有打开"));
}

Failure browserDidNotOpen()
{
    return Failure::step(QStringLiteral("浏览器没有打开服务给出的图片地址"));
}

} // namespace qm::painting
