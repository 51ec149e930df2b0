// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

class QMimeData;

namespace qm::app {

// The first local file (not a folder) among dragged or copied addresses; empty text when none.
QString localFileIn(const QMimeData& data);

// Where pasted pictures are kept as files: the user's cache folder.
QString pastedPicturesFolder();

// Writes a pasted picture as a PNG named after the moment, "剪贴板-20261215-093000.png" (with
// "-2", "-3", ... when that name is taken), so the results made from it read sensibly. Returns the
// path; Failure when it cannot be written, with nothing left behind.
QString savePastedPicture(const QImage& image, const QString& folder, const QDateTime& at);

} // namespace qm::app
