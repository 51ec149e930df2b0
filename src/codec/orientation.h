// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

namespace qm::codec {

// The picture as its EXIF orientation says it should be seen (1 to 8: 2 mirrored, 3 half turn,
// 4 flipped, 5 transposed, 6 a quarter turn clockwise, 7 transversed, 8 a quarter turn
// counter-clockwise), with orientation 1. Pixels are moved, never interpolated.
Picture upright(Picture picture);

// The picture transformed as EXIF orientation 1 to 8 would show it.
Picture oriented(const Picture& picture, int orientation);

} // namespace qm::codec
