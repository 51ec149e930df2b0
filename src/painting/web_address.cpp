// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting/web_address.h"

#include "failures/failure.h"
#include "painting/painting_faults.h"

#include <QUrl>

namespace qm::painting {

std::optional<Failure> webAddressProblem(const QString& address)
{
    if (address.trimmed().isEmpty()) {
        return addressEmpty();
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return addressNotWeb();
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        // The scheme alone: the rest may be a local path the user need not see here.
        return addressScheme(scheme.left(20));
    }
    if (url.host().isEmpty()) {
        return addressWithoutHost();
    }
    return {};
}

void openWebAddress(RunContext& wb, const QString& address)
{
    if (const std::optional<Failure> problem = webAddressProblem(address)) {
        throw *problem;
    }
    if (!wb.sink.openUrl(QUrl(address, QUrl::StrictMode))) {
        throw browserDidNotOpen();
    }
}

} // namespace qm::painting
