// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "failures/expected.h"
#include "tools/picture_io.h"
#include "tools/stitch_band.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The stitch's pictures read from their files; a file that cannot be read or decoded is a
// failure naming it, as a value.
namespace qm::tools {

using SparePictures = Spares<codec::Picture>;

// The whole picture, upright and in the canvas' layout.
FailureOr<codec::Picture> decodeForCanvas(const QString& path, codec::Layout layout,
                                          SparePictures& spare, SpareBuffers& buffers);

// A heavy picture's band, encoded straight from its file on the lane once a core is free.
FailureOr<QByteArray> laneBand(const QString& path, const BandShape& shape, SpareBuffers& buffers,
                               CpuSlots& cores);

// Another picture of a joined stitch, from its file: its band encoded straight from it when it
// is a light picture of exactly the band's size; heavy when it needs the lane after all (the file
// changed since it was first looked at); neither when it is to be decoded whole.
struct FromFile
{
    bool heavy = false;
    std::optional<QByteArray> band;
};
FailureOr<FromFile> fromFile(const QString& path, const BandShape& shape, SpareBuffers& buffers);

// Which pictures need the heavy lane, from their headers, before anything is decoded: the lane
// can then start on the first of them at once and work through them all while the other threads
// take the rest, rather than the run finding a progressive photo near its end and waiting for it
// alone. Only each file's start is read, where the header lies; a file whose header is not found
// there is left to the run, which reads it whole in its turn and still sends it to the lane if it
// needs it, or reports it.
std::vector<char> heavyPictures(const QDir& dir, const QStringList& names, const BandShape& shape);

} // namespace qm::tools
