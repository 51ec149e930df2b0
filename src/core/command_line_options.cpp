// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line offers beside the operations' own names: the options that fill entries
// and the names of a tool's operands.
#include "core/catalogue.h"

namespace qm::core {

const QList<EntryOption>& entryOptions()
{
    static const QList<EntryOption> options = {
        {{Entry::Denoise},
         QStringLiteral("strength"),
         QStringLiteral("N"),
         QStringLiteral("denoise strength, 50 to 200 (default 125 locally)"),
         {}},
        {{kRectangleEntries.begin(), kRectangleEntries.end()},
         QStringLiteral("region"),
         QStringLiteral("X1,Y1,X2,Y2"),
         QStringLiteral("the rectangle for inpaint: left, top, right and bottom edges"),
         // The window would start the paint program to find the rectangle; a script must say it.
         QStringLiteral("区域去除要用 --region X1,Y1,X2,Y2 给出区域")},
    };
    return options;
}

QString toolOperand(Entry entry)
{
    return entry == Entry::Rows      ? QStringLiteral("ROWS")
           : entry == Entry::Columns ? QStringLiteral("COLS")
                                     : QStringLiteral("VALUE");
}

} // namespace qm::core
