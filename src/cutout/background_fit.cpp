// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/background_fit.h"

#include <cmath>

namespace qm::cutout {

namespace {
qint64 truncated(double value)
{
    return static_cast<qint64>(std::trunc(value));
}
} // namespace

BackgroundFit fitBackground(QSize foreground, QSize background)
{
    const double w1 = foreground.width();
    const double h1 = foreground.height();
    const double w2 = background.width();
    const double h2 = background.height();

    BackgroundFit fit;
    const bool landscape = background.width() >= background.height();
    fit.ratio = landscape ? h2 / h1 : w2 / w1;
    fit.scaledWidth = truncated(w2 / fit.ratio);
    fit.scaledHeight = truncated(h2 / fit.ratio);
    if (landscape) {
        fit.left = truncated(static_cast<double>(fit.scaledWidth - foreground.width()) / 2);
        fit.upper = 0;
    } else {
        fit.left = 0;
        fit.upper = truncated(static_cast<double>(fit.scaledHeight - foreground.height()) / 2);
    }
    fit.right = fit.left + foreground.width();
    fit.lower = fit.upper + foreground.height();
    return fit;
}

} // namespace qm::cutout
