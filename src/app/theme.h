// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace qm::app {

// "radiance": a light theme of our own on top of the Fusion style. Set on the application, so
// the main window and every top-level window it opens (dialogs, the capture overlay) share it.
void applyRadianceTheme(QApplication& app);

} // namespace qm::app
