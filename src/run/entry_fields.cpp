// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/entry_fields.h"

namespace qm {

// Gives each entry its placeholder and offers a windowless store that starts out filled with them.
// A placeholder is ordinary text to a reader, so an untouched field is recognised only by
// comparing its text with placeholderOf.
QString placeholderOf(Entry entry)
{
    switch (entry) {
    case Entry::Title:
        return QStringLiteral("这里填 内容标题 如 美少女");
    case Entry::Style:
        return QStringLiteral("填1-8或右边选风格");
    case Entry::Denoise:
        return QStringLiteral("去噪系数50-200");
    case Entry::Left:
        return QStringLiteral("去除区域的左上角x坐标");
    case Entry::Top:
        return QStringLiteral("左上角y坐标");
    case Entry::Right:
        return QStringLiteral("右上角x坐标");
    case Entry::Bottom:
        return QStringLiteral("左下角y坐标");
    case Entry::Rows:
        return QStringLiteral("切后生横排几段(如:3)");
    case Entry::Columns:
        return QStringLiteral("切后生纵列几条(如:1)");
    }
    return {};
}

bool anyRectanglePlaceholderLeft(const EntryFields& entries)
{
    for (Entry entry : kRectangleEntries) {
        // An exact comparison: one untouched edge is enough for true, but an emptied field does
        // not count as a placeholder.
        if (entries.text(entry) == placeholderOf(entry)) {
            return true;
        }
    }
    return false;
}

StoredEntries::StoredEntries()
{
    for (Entry e : kAllEntries) {
        texts_.insert(static_cast<int>(e), placeholderOf(e));
    }
}

QString StoredEntries::text(Entry entry) const
{
    // The constructor fills every entry in kAllEntries; an entry left out of that list would read
    // as empty text until set.
    return texts_.value(static_cast<int>(entry));
}

void StoredEntries::setText(Entry entry, const QString& text)
{
    texts_.insert(static_cast<int>(entry), text);
}

} // namespace qm
