// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "files/result_file.h"
#include "run/workbench.h"

#include <QString>

namespace qm::tools {

enum class Turn { Clockwise, CounterClockwise };

// A quarter turn with the canvas expanded: a W x H picture gives an H x W one, every pixel moved
// and none interpolated. Clockwise (x, y) goes to (H - 1 - y, x); counter-clockwise to
// (y, W - 1 - x).
codec::Picture quarterTurn(const codec::Picture& picture, Turn turn);

// The current picture, upright as its EXIF orientation says, turned and saved as JPEG beside it,
// named by its whole path with the suffix appended (the next free name when that is taken).
WrittenResult turnPictureFile(const QString& path, Turn turn);

void turnClockwise(RunContext& wb);
void turnCounterClockwise(RunContext& wb);

} // namespace qm::tools
