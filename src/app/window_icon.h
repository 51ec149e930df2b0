// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QIcon>
#include <QStringList>

namespace qm::app {

// The files the window icon is made of: "kiv4.ico" in the working directory when Qt can read
// it; else the PNGs installed with the program, found relative to the program's own folder
// (bin/../share/icons/hicolor), which holds for /usr, a --prefix install, an unpacked package
// and the Windows ZIP alike. Empty when neither is there.
QStringList windowIconFiles(const QDir& workingDir, const QDir& programDir);

// The icon of those files; with none, the desktop theme's "quillmere" (maybe none either).
QIcon loadWindowIcon(const QDir& workingDir, const QDir& programDir);

} // namespace qm::app
