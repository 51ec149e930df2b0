// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

#include <QDir>
#include <QIODevice>
#include <QStringList>
#include <functional>

// The stitch's encoding once its layout is planned: pictures decoded on every core and written
// band by band in listing order.
namespace qm::tools {

struct StitchLayout
{
    int width = 0;
    int cell = 0; // the first picture's height: each picture's band
    int height = 0;
    codec::Layout layout = codec::Layout::Rgb;
};

void encodeStitch(QIODevice& device, const QDir& dir, const QStringList& names,
                  const StitchLayout& layout,
                  const std::function<bool(int done, int total)>& progress);

} // namespace qm::tools
