// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/region_entries.h"

#include "workbench/failure.h"
#include "workbench/whole_number.h"
#include "workbench/workbench.h"

#include <QDir>

namespace qm {

namespace {

qint64 coordinate(const EntryFields& entries, Entry entry)
{
    const QString text = entries.text(entry);
    const std::optional<qint64> value = wholeNumber(text);
    if (!value) {
        throw Failure::entry(placeholderOf(entry), text);
    }
    return *value;
}

} // namespace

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
    return {coordinate(entries, Entry::Left), coordinate(entries, Entry::Top),
            coordinate(entries, Entry::Right), coordinate(entries, Entry::Bottom)};
}

} // namespace qm
