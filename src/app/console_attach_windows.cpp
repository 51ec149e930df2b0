// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/console_attach.h"

#include <cstdio>
#include <windows.h>

namespace qm::app {

void attachParentConsole()
{
    // A windowed program has no console of its own; output already sent into a pipe or a file
    // stays there, the rest goes to the console of the shell that started it, if there is one.
    const bool outGoesSomewhere = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    const bool errGoesSomewhere = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
    if ((outGoesSomewhere && errGoesSomewhere) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    // What the program writes is UTF-8 (see Console::out).
    SetConsoleOutputCP(CP_UTF8);
    FILE* reopened = nullptr;
    if (!outGoesSomewhere) {
        freopen_s(&reopened, "CONOUT$", "w", stdout);
    }
    if (!errGoesSomewhere) {
        freopen_s(&reopened, "CONOUT$", "w", stderr);
    }
}

} // namespace qm::app
