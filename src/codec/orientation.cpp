// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/orientation.h"

#include <cstring>

namespace qm::codec {

namespace {

template <int N> void transformRows(const Picture& from, Picture& to, int orientation)
{
    const int w = from.width();
    const int h = from.height();
    for (int y = 0; y < to.height(); ++y) {
        std::uint8_t* d = to.row(y);
        for (int x = 0; x < to.width(); ++x, d += N) {
            int sx = x;
            int sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            std::memcpy(d, from.row(sy) + qsizetype(sx) * N, N);
        }
    }
}

} // namespace

Picture oriented(const Picture& picture, int orientation)
{
    if (orientation < 2 || orientation > 8) {
        return converted(picture, picture.layout());
    }
    const bool swaps = orientation >= 5;
    Picture out(swaps ? picture.height() : picture.width(),
                swaps ? picture.width() : picture.height(), picture.layout());
    out.icc = picture.icc;
    switch (bytesPerPixel(picture.layout())) {
    case 1:
        transformRows<1>(picture, out, orientation);
        break;
    case 3:
        transformRows<3>(picture, out, orientation);
        break;
    default:
        transformRows<4>(picture, out, orientation);
        break;
    }
    return out;
}

Picture upright(Picture picture)
{
    if (picture.orientation < 2 || picture.orientation > 8) {
        picture.orientation = 1;
        return picture;
    }
    return oriented(picture, picture.orientation);
}

} // namespace qm::codec
