// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qm::codec {

// What a JPEG's marker segments before the first scan say beyond its pixels.
struct JpegMarkers
{
    int orientation = 1; // EXIF orientation 1 to 8; 1 without EXIF or with a value outside
    QByteArray icc;      // the ICC profile, its APP2 pieces joined; empty when absent or broken
    bool adobe = false;  // an Adobe APP14 segment: CMYK samples are stored inverted
    bool progressive = false; // a progressive frame: the decoder holds every coefficient at once
};

// Takes any bytes without reading past their end; a damaged segment just tells nothing.
JpegMarkers readJpegMarkers(QByteArrayView bytes);

// The EXIF orientation in an APP1 payload after "Exif\0\0" (a TIFF header and IFD0); 1 when none.
int exifOrientation(QByteArrayView tiff);

// The JPEG with the profile inserted as APP2 segments after its JFIF header, so colour-managed
// viewers show the colours the source file had.
QByteArray withIccProfile(const QByteArray& jpeg, const QByteArray& icc);

} // namespace qm::codec
