// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace qm::app {

// Has Qt find the plugins a run uses (picture readers, TLS backends) now, on the program's main
// thread, once its application object exists. Qt scans a plugin folder the first time one of its
// kind is asked for, matching file names with a regular expression; a worker or network thread
// that did the scan would keep a thread-local stack of the expression engine, and in the MinGW
// build its clean-up at the thread's end now and then reads storage already freed and crashes the
// program (seen under Wine with the batch PNG to JPEG).
void findQtPlugins();

} // namespace qm::app
