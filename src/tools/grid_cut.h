// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "files/result_file.h"
#include "run/workbench.h"

#include <QString>
#include <vector>

namespace qm::tools {

// Cuts the picture into rows x columns cells of W / columns by H / rows pixels, rounded down, and
// writes them as PNG files "i_j.png" into the folder, row by row from the top; the remainder at
// the right and the bottom lies in no piece. Counts must be at least 1 and at most the height
// (rows) and the width (columns). A name already taken gets the next free "i_j (2).png". Failure
// at the first piece that cannot be written; returns where each piece went.
std::vector<WrittenResult> cutGrid(const codec::Picture& picture, int rows, int columns,
                                   const QString& folder);

Asks gridAsks();
void cutIntoGrid(RunContext& wb);

} // namespace qm::tools
