// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace qm::app {

// Qt's own texts (dialog buttons, file dialog labels, standard message boxes) in Chinese, like the
// program's own, whatever the system's language. Looked for in Qt's translations folder (a Debian
// install) and then in "translations" beside the program (the Windows package). Returns the
// files it installed; none when neither place has them, and the dialogs stay in English.
QStringList installQtTranslations(const QString& programFolder);

} // namespace qm::app
