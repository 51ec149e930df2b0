// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/region_entries.h"

#include "failures/failure.h"
#include "run/whole_number.h"
#include "run/workbench.h"

#include <QDir>

namespace qm {

// Prepares and reads the rectangle for region removal. The paint program is started only while a
// placeholder is left, and a failed start throws; reading then takes the four entries, each named
// in a failure by its placeholder text.
void measureRegionWhileMissing(RunContext& wb)
{
    if (!anyRectanglePlaceholderLeft(wb.entries)) {
        return;
    }
    const QString program =
        QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("zarnik/mspaint.exe")));
    if (!wb.sink.startProgram(program)) {
        throw Failure::program(program);
    }
}

QString regionRemovalNote()
{
    return QStringLiteral("先点击选择图片的按钮，然后在画图软件左or右下角记录图片去除"
                          "区域的坐标后填写 然后本点击区域去除按钮。.");
}

RegionEntries readRegionEntries(const EntryFields& entries)
{
    const auto coordinate = [&entries](Entry entry) {
        return wholeNumberIn(entries, entry, placeholderOf(entry));
    };
    // Braces evaluate left to right, so with several bad entries the first in this order is the
    // one named.
    return {coordinate(Entry::Left), coordinate(Entry::Top), coordinate(Entry::Right),
            coordinate(Entry::Bottom)};
}

} // namespace qm
