#pragma once

#include <QByteArray>
#include <QString>

namespace qm {

// The whole file as stored. Failure names the path and why (a folder, missing, unreadable).
QByteArray readWholeFile(const QString& path);

// Writes bytes whole through QSaveFile: a failed write leaves the old file (or none). Failure
// names the path and the reason.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace qm
