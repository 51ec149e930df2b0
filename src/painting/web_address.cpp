// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting/web_address.h"

#include "workbench/failure.h"

#include <QUrl>

namespace qm::painting {

QString webAddressProblem(const QString& address)
{
    if (address.trimmed().isEmpty()) {
        return QStringLiteral("服务给出的图片地址是空的，没有打开");
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return QStringLiteral("服务给出的图片地址不是网页地址，没有打开");
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        // The scheme alone: the rest may be a local path the user need not see here.
        return QStringLiteral("服务给出的图片地址以 %1: 开头，不是 http 或 https 地址，没有打开")
            .arg(scheme.left(20));
    }
    if (url.host().isEmpty()) {
        return QStringLiteral("服务给出的图片地址没有主机名，没有打开");
    }
    return {};
}

void openWebAddress(Workbench& wb, const QString& address)
{
    const QString problem = webAddressProblem(address);
    if (!problem.isEmpty()) {
        throw Failure(problem);
    }
    if (!wb.desktop.openUrl(QUrl(address, QUrl::StrictMode))) {
        throw Failure(QStringLiteral("浏览器没有打开服务给出的图片地址"));
    }
}

} // namespace qm::painting
