// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/service_limits.h"

namespace qm::platform {

const ServiceLimits& limitsFor(const QString& path)
{
    for (const ServiceLimits* service : kPictureServices) {
        if (path == QLatin1String(service->path)) {
            return *service;
        }
    }
    static constexpr ServiceLimits kUnknown = assumed("", "该服务");
    return kUnknown;
}

bool acceptedFormat(const QByteArray& format)
{
    const QByteArray f = format.toLower();
    return f == "jpeg" || f == "jpg" || f == "png" || f == "bmp";
}

} // namespace qm::platform
