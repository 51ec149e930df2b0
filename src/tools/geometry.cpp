// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/geometry.h"

#include "codec/orientation.h"
#include "run/save_and_open.h"
#include "tools/picture_io.h"

namespace qm::tools {

codec::Picture quarterTurn(const codec::Picture& picture, Turn turn)
{
    // The same moves as showing EXIF orientations 6 and 8.
    return codec::oriented(picture, turn == Turn::Clockwise ? 6 : 8);
}

WrittenResult turnPictureFile(const QString& path, Turn turn)
{
    const QString suffix = turn == Turn::Clockwise ? QStringLiteral("顺时针90度后.jpg")
                                                   : QStringLiteral("逆时针90度后.jpg");
    // The JPEG writer drops an alpha band and keeps the colours under it, as the PNG tool does.
    return writePicture(quarterTurn(readUpright(path).valueOrThrow(), turn), path + suffix)
        .valueOrThrow();
}

void turnClockwise(RunContext& wb)
{
    openResult(wb, turnPictureFile(wb.picture.path(), Turn::Clockwise));
}

void turnCounterClockwise(RunContext& wb)
{
    openResult(wb, turnPictureFile(wb.picture.path(), Turn::CounterClockwise));
}

} // namespace qm::tools
