// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace qm::test {

// Writes a picture as a file of the given format ("png", "jpg"); JPEGs at high quality so flat
// colour blocks survive within a small tolerance.
void writePicture(const QString& path, const QImage& image, const char* format);
QImage readBack(const QString& path);

// A PNG whose header claims width x height pixels, with an empty data chunk.
QByteArray pngClaiming(quint32 width, quint32 height);

// The JPEG with an EXIF segment saying orientation 1 to 8, placed right after its start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);
// What a viewer shows for a stored picture with EXIF orientation 1 to 8, made with Qt's own
// mirroring and rotation rather than index formulas.
QImage shownAs(const QImage& stored, int orientation);

// Each channel within tolerance; prints the pixel and both colours otherwise.
::testing::AssertionResult colourNear(const QImage& image, int x, int y, QColor expected,
                                      int tolerance = 24);

} // namespace qm::test
