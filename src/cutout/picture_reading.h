// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qm::cutout {

enum class ForegroundKind {
    Transparent, // an alpha band, a palette or key colour made transparent
    Opaque,      // RGB, grey, CMYK: nothing to lay over a background
    Unreadable,  // not a picture we can decode
};

// Judged from the file as stored, not from what the decoder turns it into: a PNG by its header's
// colour type and tRNS chunk, anything else by the format the reader reports for it (decoded
// only when that depends on the pixels, as for a palette).
ForegroundKind foregroundKind(const QByteArray& fileBytes);

// Decodes whole file bytes under the allocation limit; Failure (a picture's) names what and why.
QImage decodePicture(const QByteArray& fileBytes, const QString& what);

// Reads a whole file; Failure (a file's) names it and why.
QByteArray readPictureFile(const QString& path);

} // namespace qm::cutout
