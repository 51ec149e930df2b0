// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/region_entries.h"

#include "workbench/failure.h"
#include "workbench/whole_number.h"
#include "workbench/workbench.h"

#include <QDir>

namespace qm {

void measureRegionWhileMissing(Workbench& wb)
{
    if (!anyRectanglePlaceholderLeft(wb.entries)) {
        return;
    }
    const QString program =
        QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("zarnik/mspaint.exe")));
    if (!wb.desktop.startProgram(program)) {
        throw Failure::program(program);
    }
}

RegionEntries readRegionEntries(const EntryFields& entries)
{
    const auto coordinate = [&entries](Entry entry) {
        return wholeNumberIn(entries, entry, placeholderOf(entry));
    };
    return {coordinate(Entry::Left), coordinate(Entry::Top), coordinate(Entry::Right),
            coordinate(Entry::Bottom)};
}

} // namespace qm
