// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qm::app {

// The arguments the program answers by itself, before any window or display exists, so that
// --version and --help work on a machine without a screen.
struct CommandLineAnswer
{
    QString text;
    int exitCode = 0;
};

// For the arguments after the program's name: the answer, or nothing when the window should
// start. Arguments it does not know are left to Qt, which takes its own (-platform, -style...).
// programFolder is where the running program lies; --version points at the notices from there.
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments,
                                                   const QString& programFolder);

// The file that carries the licence and the notices of what the program is built from: beside
// the program on Windows, in the package's documentation folder elsewhere.
QString noticesFile(const QString& programFolder);

// The picture a file manager's "Open with" (or a person) named after the program, from the
// arguments Qt left once it took its own: absolute, with "/" between folders as the open dialog
// gives it; empty text when none is named. A name starting with "-" is an option, so such a file
// is named as ./-name (or after "--"), as a file named apply is named ./apply.
QString startPicture(const QStringList& arguments);

// answerCommandLine over main()'s arguments, printing the answer to standard output; the exit
// code when main() should return at once.
std::optional<int> runCommandLine(int argc, char** argv);

} // namespace qm::app
