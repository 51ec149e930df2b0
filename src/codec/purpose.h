// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

namespace qm::codec {

// What a picture is read for. Each purpose has its own limits, checked from the header before
// any pixel is decoded, so a forged header cannot claim the memory of the whole machine.
enum class Purpose {
    Preview,    // the window's preview and the comparison view
    Upload,     // a picture checked and fitted before it goes to the platform
    Foreground, // the cut-out's layers and backgrounds, composited in memory at full size
    Tool,       // the folder tools and picture geometry, one picture a thread
    Engine,     // the local engine, whose effects keep several working copies of a picture
};

// The one place where the limits of each purpose are set.
Limits limitsFor(Purpose purpose);

} // namespace qm::codec
