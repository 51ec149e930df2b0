// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_plugins.h"

#include <QImageReader>
#include <QSslSocket>

namespace qm::app {

// Asks Qt for its picture formats and TLS backends, discarding both answers.
void findQtPlugins()
{
    QImageReader::supportedImageFormats();
    QSslSocket::availableBackends();
}

} // namespace qm::app
