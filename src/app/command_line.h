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
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments);

// answerCommandLine over main()'s arguments, printing the answer to standard output; the exit
// code when main() should return at once.
std::optional<int> runCommandLine(int argc, char** argv);

} // namespace qm::app
