// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

// No whole-file read takes more than this: a picture file is far smaller, and a link to a device
// or a file growing while read would otherwise fill memory.
inline constexpr qint64 kMostWholeFileBytes = qint64(1024) * 1024 * 1024;

// The whole file as stored, read only when it is a regular file (or a link to one): a named pipe
// would block the open until someone writes to it, a device would read without end. Failure names
// the path and why (a folder, missing, not a regular file, unreadable, larger than maxBytes).
QByteArray readWholeFile(const QString& path, qint64 maxBytes = kMostWholeFileBytes);
// The same refusals without reading: a file that could be read whole now, or Failure why not.
void checkWholeFile(const QString& path, qint64 maxBytes = kMostWholeFileBytes);
// The same into buffer, reusing its memory (folder tools read many large files one after
// another).
void readWholeFileInto(const QString& path, QByteArray& buffer, qint64 maxBytes);
// The same with the failure as a value, for a batch that goes on with its next file.
[[nodiscard]] FailureOr<QByteArray> tryReadWholeFile(const QString& path,
                                                     qint64 maxBytes = kMostWholeFileBytes);
[[nodiscard]] std::optional<Failure> tryReadWholeFileInto(const QString& path, QByteArray& buffer,
                                                          qint64 maxBytes);

// The names of a folder's regular files and links to regular files (sub-folders, pipes, devices
// and sockets left out; hidden files in), sorted case-insensitively with ties broken by the exact
// name, so a run does not depend on the file system's raw order. Failure when the folder does not
// exist or cannot be read.
QStringList sortedRegularFileNames(const QString& folder);

// Writes bytes whole through QSaveFile: a failed write leaves the old file (or none). Failure
// names the path and the reason. For a path the user chose in a save dialog; a result written
// without one goes through writeResult().
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace qm
