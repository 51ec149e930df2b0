// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/region_fit.h"

#include <algorithm>
#include <cmath>

namespace qm::cloud {

namespace {

// The returned picture's pixels that fade into the original around the rectangle.
constexpr double kFeatherReturnedPixels = 3;

// Bilinear sample of an ARGB32 picture at a point in its pixel centres' coordinates.
QRgb sample(const QImage& image, double x, double y)
{
    x = std::clamp(x, 0.0, double(image.width() - 1));
    y = std::clamp(y, 0.0, double(image.height() - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, image.width() - 1), y1 = std::min(y0 + 1, image.height() - 1);
    const double fx = x - x0, fy = y - y0;
    const auto* row0 = reinterpret_cast<const QRgb*>(image.constScanLine(y0));
    const auto* row1 = reinterpret_cast<const QRgb*>(image.constScanLine(y1));
    const QRgb c[4] = {row0[x0], row0[x1], row1[x0], row1[x1]};
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    double a = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        a += w[i] * qAlpha(c[i]);
        r += w[i] * qRed(c[i]);
        g += w[i] * qGreen(c[i]);
        b += w[i] * qBlue(c[i]);
    }
    return qRgba(int(std::lround(r)), int(std::lround(g)), int(std::lround(b)),
                 int(std::lround(a)));
}

int mix(int from, int to, double weight)
{
    return int(std::lround(from + (to - from) * weight));
}

} // namespace

std::optional<QRect> insidePicture(qint64 left, qint64 top, qint64 right, qint64 bottom,
                                   QSize picture)
{
    const qint64 l = std::clamp<qint64>(left, 0, picture.width());
    const qint64 t = std::clamp<qint64>(top, 0, picture.height());
    const qint64 r = std::clamp<qint64>(right, 0, picture.width());
    const qint64 b = std::clamp<qint64>(bottom, 0, picture.height());
    if (r <= l || b <= t) {
        return std::nullopt;
    }
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

QRect carriedTo(const QRect& rect, QSize from, QSize to)
{
    const double sx = double(to.width()) / from.width();
    const double sy = double(to.height()) / from.height();
    const int left = std::clamp(int(std::floor(rect.left() * sx)), 0, to.width() - 1);
    const int top = std::clamp(int(std::floor(rect.top() * sy)), 0, to.height() - 1);
    const int right =
        std::clamp(int(std::ceil((rect.left() + rect.width()) * sx)), left + 1, to.width());
    const int bottom =
        std::clamp(int(std::ceil((rect.top() + rect.height()) * sy)), top + 1, to.height());
    return {left, top, right - left, bottom - top};
}

QImage placedBack(const QImage& original, const QImage& returned, const QRect& rect)
{
    QImage result = original.convertToFormat(original.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                        : QImage::Format_RGB32);
    const bool alpha = result.hasAlphaChannel();
    const QImage source = returned.convertToFormat(QImage::Format_ARGB32);
    const double sx = double(source.width()) / result.width();
    const double sy = double(source.height()) / result.height();
    const int margin = std::max(2, int(std::ceil(kFeatherReturnedPixels / std::min(sx, sy))));
    const QRect outer = rect.adjusted(-margin, -margin, margin, margin) & result.rect();
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const int dy = std::max({rect.top() - y, y - rect.bottom(), 0});
        for (int x = outer.left(); x <= outer.right(); ++x) {
            const int dx = std::max({rect.left() - x, x - rect.right(), 0});
            const int away = std::max(dx, dy);
            const double weight = 1.0 - double(away) / (margin + 1);
            const QRgb from = line[x];
            QRgb to = sample(source, (x + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5);
            if (!alpha) {
                to |= 0xff000000u; // an opaque photo stays opaque
            }
            line[x] = away == 0 ? to
                                : qRgba(mix(qRed(from), qRed(to), weight),
                                        mix(qGreen(from), qGreen(to), weight),
                                        mix(qBlue(from), qBlue(to), weight),
                                        mix(qAlpha(from), qAlpha(to), weight));
        }
    }
    return result;
}

} // namespace qm::cloud
