// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/result_file.h"
#include "run/workbench.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qm::tools {

// Names ending in "png" or "PNG" are taken, with or without a dot before the letters.
bool isPngName(const QString& name);
// Everything up to the last dot, then ".jpg"; a name without a dot gets ".jpg" appended.
QString jpegNameFor(const QString& pngName);

// Reads a picture, drops its alpha band (colours under transparent pixels kept) and writes it as
// JPEG under outputFilename, or the next free name when that is taken. Failure on error.
WrittenResult png2jpg(const QString& filename, const QString& outputFilename);
// The same, reading the file into buffer (whose memory a batch reuses from file to file).
WrittenResult png2jpg(const QString& filename, const QString& outputFilename, QByteArray& buffer);

struct ConversionReport
{
    int converted = 0;
    int total = 0;
    bool stopped = false;               // the user stopped the run before every file was handed out
    std::vector<FileFailure> failures;  // in listing order
    std::vector<WrittenResult> written; // in listing order, under the name each got
};

// The PNG files of a folder, sorted; Failure when the folder cannot be listed.
QStringList pngNamesIn(const QString& folder);

// Converts the named files of the folder beside them, on all cores. progress(done, total) runs on
// the calling thread after each file; returning false stops the run. A file that cannot be
// converted is reported and the others go on.
ConversionReport convertPngFiles(const QString& folder, const QStringList& names,
                                 const std::function<bool(int done, int total)>& progress);

// Converts every PNG file of the folder beside it, on all cores. progress(done, total) runs on
// the calling thread after each file; returning false stops the run. Failure when the folder
// cannot be listed; a file that cannot be converted is reported and the others go on.
ConversionReport convertPngFolder(const QString& folder,
                                  const std::function<bool(int done, int total)>& progress);

// The box shown at the end of a run: its short text, and its details, one line per file that
// failed ("name：reason").
QString conversionMessage(const ConversionReport& report);
QString conversionDetails(const ConversionReport& report);

Asks pngFolderAsks();
void convertPngsToJpeg(RunContext& wb);

} // namespace qm::tools
