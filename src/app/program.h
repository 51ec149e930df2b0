// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/qt_desktop.h"
#include "core/session.h"
#include "run/folder_memory.h"

#include <QWidget>

namespace qm::app {

// The program as a person starts it, put together before any window: a Qt desktop whose dialogs
// open where their kind was last chosen (remembered in the settings file) and never show a key,
// the terminal for diagnostic lines, and the session over them. What the desktop reports goes to
// the session's view.
class Program
{
public:
    // The settings and the client are the caller's and outlive the program.
    Program(const Settings& settings, net::HttpClient& http);

    core::Session& session() { return session_; }
    QtDesktop& desktop() { return desktop_; }
    // The window dialogs belong to, which leaves the screen for a capture.
    void setWindow(QWidget* window) { desktop_.setWindow(window); }

private:
    FolderMemory folders_;
    QtDesktop desktop_;
    Console console_;
    core::Session session_;
};

} // namespace qm::app
