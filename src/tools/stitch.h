// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/result_file.h"
#include "run/workbench.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

namespace qm::tools {

// JPEG cannot store a side longer than this.
inline constexpr qint64 kJpegMaxSide = 65535;

inline const QString kLongPictureName = QStringLiteral("mylongpic.jpg");

// The ".jpg" files of a folder (lower case, with the dot), sorted.
QStringList jpgNamesIn(const QString& folder);

// Stitches the named pictures of the folder top to bottom into kLongPictureName in the folder (the
// next free name when that is taken) and returns where it went. The first picture's size W x H
// fixes the layout: picture j goes at (0, j * H) at its own size on a black W x n*H canvas, cut at
// the canvas' edges, a later picture covering an earlier one. The JPEG is written band by band as
// the pictures come in, so only the rows still open (one band and what taller pictures spill below
// it) and the pictures being decoded are held in memory. progress(done, total) runs on the calling
// thread; returning false ends with nothing written. Failure (NothingToStitch, StitchTooLarge) for
// no pictures or a canvas JPEG cannot hold, both before anything is decoded or written; Failure
// when a picture cannot be read or the file cannot be written.
WrittenResult stitchFiles(const QString& folder, const QStringList& names,
                          const std::function<bool(int done, int total)>& progress);
// The same stitch written to a device open for writing; Failure also when the device refuses bytes.
void stitchTo(QIODevice& device, const QString& folder, const QStringList& names,
              const std::function<bool(int done, int total)>& progress);
// The same over jpgNamesIn(folder).
WrittenResult stitchFolder(const QString& folder,
                           const std::function<bool(int done, int total)>& progress);

Asks stitchAsks();
void stitchJpegFolder(RunContext& wb);

} // namespace qm::tools
