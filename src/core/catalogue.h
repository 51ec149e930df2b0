// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/local_engine.h"
#include "run/entry_fields.h"
#include "run/workbench.h"
#include "settings/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm::core {

// What a tool on the command line is given last: the folder its folder dialog asks for, or the
// picture it works on (a folder dialog it shows is then answered with -o, or the picture's own).
enum class ToolInput { Folder, Picture };

// One operation: everything the panel, the engine choice, the settings gate and the command line
// know about it, and the code that runs each of its forms.
struct Operation
{
    QString handler; // the name a button calls it by
    QString label;   // the button's text, and the operation's name in status lines
    // The settings it needs before it may use a platform, checked in this order (the settings
    // gate words them by the keys' group); empty: the operation never uses a platform.
    QStringList settings;
    QString cliName;  // the command line's English name; empty: not on the command line
    QString toolName; // its words after "quillmere tools" ("png2jpg", "turn cw"); empty: none
    QString cliHelp;  // what the tool does, one line of "quillmere tools --help"
    ToolInput toolInput = ToolInput::Picture;
    QString nameFormat; // the result's name, "%s" the picture's stem; empty: the person names it
    QString endpoint;   // the platform service's path, where it sends one picture to one service
    QList<Entry> reads; // the entries it reads, which the command line fills from its options
    // What the form that runs on the platform asks before it runs (the local form's are the
    // engine's): boxes, checks, files and folders, where to save.
    Asks asks;
    // The form that runs: on the platform where the operation has one. Empty for the window's own
    // operations, which the window binds itself. It reads what the person chose from the request
    // and is given no desktop, so it can open no dialog of its own.
    RunFunction run;
    std::optional<engine::LocalForm> local; // the form that runs on this machine, if any
    // Its work is done in the window itself (an overlay on the screen), not on a thread of its
    // own, with the desktop at hand; such an operation has this in place of run.
    Handler windowRun;
};

enum class ControlKind { Button, Entry, SpinBox };

// One control of the panel, in creation order, placed in its grid cell.
struct Control
{
    ControlKind kind;
    QString objectName; // empty: the control has no name of its own
    int widthChars;     // in average characters
    int row;
    int column;
    Operation operation;        // what a button (or the spin box) does
    std::optional<Entry> entry; // an entry's meaning
    QString textVariable;       // the entry's text variable, as handlers know it
};

// The 47 controls in creation order (the keyboard focus order follows it).
const QList<Control>& panel();

// Every operation: the panel's, then those the window reaches by keyboard alone.
const QList<Operation>& operations();
// nullptr when there is none of that name.
const Operation* operationNamed(const QString& handler);
// By command-line name or handler (case-insensitive); nullptr when there is none.
const Operation* operationForCommandLine(const QString& name);
// By the words after "quillmere tools"; nullptr when no tool has them.
const Operation* toolForCommandLine(const QString& words);

// A button's label; an entry's example text, inserted as real text.
QString textOf(const Control& control);
// What a screen reader announces for a control: a button's label; an entry's meaning, since its
// text is only an example the user overwrites.
QString accessibleNameOf(const Control& control);

// The painting style names of the spin box (rikwketc), in order.
const QStringList& rikwketc();

// An option of "quillmere apply" that fills entries: "--region 4,4,20,20" fills the four edges
// in order, "--strength 80" the denoise entry.
struct EntryOption
{
    QList<Entry> entries;
    QString name;  // without the dashes
    QString value; // the value's shape in the help ("X1,Y1,X2,Y2")
    QString help;
    // What a run of an operation that reads these entries says without the option; empty: the
    // option may be left out.
    QString missing;
};
const QList<EntryOption>& entryOptions();

// A tool's operand for an entry it reads, as its help names it ("ROWS").
QString toolOperand(Entry entry);

// The local form's result name: the platform form's with "-本地" before the extension, so the two
// results of one picture sit side by side and never take each other's name.
QString localNameFormat(const QString& nameFormat);

} // namespace qm::core
