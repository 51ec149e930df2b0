// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/session.h"
#include "workbench/folder_memory.h"
#include "workbench/qt_desktop.h"

#include <QWidget>

namespace qm::core {

// The program as a person starts it, put together before any window: a Qt desktop whose dialogs
// open where their kind was last chosen (remembered in the settings file) and never show a key,
// the terminal for diagnostic lines, and the session over them. What the desktop reports goes to
// the session's view.
class Program
{
public:
    // The settings and the client are the caller's and outlive the program.
    Program(const Settings& settings, net::HttpClient& http);

    Session& session() { return session_; }
    QtDesktop& desktop() { return desktop_; }
    // The window dialogs belong to, which leaves the screen for a capture.
    void setWindow(QWidget* window) { desktop_.setWindow(window); }

private:
    FolderMemory folders_;
    QtDesktop desktop_;
    Console console_;
    Session session_;
};

} // namespace qm::core
