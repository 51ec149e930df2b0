// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/entry_fields.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm::app {

enum class ControlKind { Button, Entry, SpinBox };

// One control of the panel: created in table order, placed in its grid cell at once.
struct ControlSpec
{
    ControlKind kind;
    QString objectName; // empty: the control has no name of its own
    QString text;       // button label, or the entry's placeholder inserted as real text
    int widthChars;     // in average characters
    int row;
    int column;
    QString handler; // the handler a button calls; empty for entries
    std::optional<Entry> entry;
    QString textVariable; // the entry's text variable, as handlers know it
};

// The 47 controls in creation order (the keyboard focus order follows it).
const QList<ControlSpec>& controlTable();

// What a screen reader announces for a control: a button's label; an entry's meaning, since its
// text is only an example the user overwrites.
QString accessibleNameOf(const ControlSpec& control);

// The painting style names of the spin box (rikwketc), in order.
const QStringList& rikwketc();

} // namespace qm::app
