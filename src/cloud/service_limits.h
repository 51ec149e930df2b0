// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// What each platform service accepts in one picture, checked before anything is sent.
namespace qm::platform {

// Where a limit comes from: the platform's published figure, or our assumption where we found
// none published (Base64 up to 4 MB, sides 15 to 4096 px).
enum class LimitSource { Published, Assumed };

struct ServiceLimits
{
    QString path; // the endpoint path after bdhost
    QString name; // the service as the user knows it
    qint64 maxBase64Bytes;
    LimitSource base64Source;
    int minSide;
    int maxSide; // 0: no limit on a side
    LimitSource sideSource;
    double maxAspect = 0; // long side over short side; 0: no limit
    qint64 maxPixels = 0; // width times height; 0: no limit
};

// Every service that takes a picture, one row each.
const std::vector<ServiceLimits>& serviceLimitTable();

// The row for an endpoint path; a path not in the table gets the assumed limits.
ServiceLimits limitsFor(const QString& path);

// The picture formats every service takes, as QImageReader names them.
bool acceptedFormat(const QByteArray& format);

// The longest title the text-to-image service takes, in characters.
inline constexpr int kPaintingTitleMaxChars = 100;

} // namespace qm::platform
