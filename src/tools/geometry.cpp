#include "tools/geometry.h"

#include "tools/picture_io.h"
#include "workbench/save_and_open.h"

#include <QTransform>

namespace qm::tools {

QImage quarterTurn(const QImage& picture, Turn turn)
{
    // A transform of exactly +-90 degrees takes Qt's memory-rotation path, which moves whole
    // pixels; the tests compare every pixel against the index formula.
    return picture.transformed(QTransform().rotate(turn == Turn::Clockwise ? 90 : -90));
}

QString turnPictureFile(const QString& path, Turn turn)
{
    const QString suffix = turn == Turn::Clockwise ? QStringLiteral("顺时针90度后.jpg")
                                                   : QStringLiteral("逆时针90度后.jpg");
    // JPEG has no alpha band and no palette; they are dropped first, as the PNG tool does.
    const QImage turned = quarterTurn(withoutAlpha(readPicture(path)), turn);
    const QString output = path + suffix;
    writePicture(turned, output);
    return output;
}

void zhuan90du(Workbench& wb)
{
    openResult(wb, turnPictureFile(wb.picture.path(), Turn::Clockwise));
}

void zhuan90duni(Workbench& wb)
{
    openResult(wb, turnPictureFile(wb.picture.path(), Turn::CounterClockwise));
}

} // namespace qm::tools
