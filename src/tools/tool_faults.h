// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"

namespace qm::tools {

// The folder tools' refusals of what they were given, each in the sentence a person reads.

Failure nothingToStitch();
// The stitched picture would have width x height pixels, over most on a side.
Failure stitchTooLarge(qint64 width, qint64 height, qint64 most);
// Whether a failure is the stitch's refusal of the whole folder (the two above), which the window
// shows in a box; a picture it could not read is not.
bool isStitchRefusal(const Failure& failure);

Failure gridCountBelowOne();
// The picture has fewer pixels than the pieces asked for, width x height.
Failure gridFinerThanPicture(int width, int height);

} // namespace qm::tools
