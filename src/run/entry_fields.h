// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <array>

namespace qm {

enum class Entry { Title, Style, Denoise, Left, Top, Right, Bottom, Rows, Columns };

inline constexpr std::array<Entry, 9> kAllEntries = {Entry::Title,  Entry::Style, Entry::Denoise,
                                                     Entry::Left,   Entry::Top,   Entry::Right,
                                                     Entry::Bottom, Entry::Rows,  Entry::Columns};

// The text each field holds when the window is created; handlers read it like typed text.
QString placeholderOf(Entry entry);

// The rectangle of region removal, in the order it is read; right and bottom are edges.
inline constexpr std::array<Entry, 4> kRectangleEntries = {Entry::Left, Entry::Top, Entry::Right,
                                                           Entry::Bottom};

class EntryFields;

// True while any rectangle entry still holds its placeholder text.
bool anyRectanglePlaceholderLeft(const EntryFields& entries);

// The entry texts as handlers read them: whole, exactly as the field holds them.
class EntryFields
{
public:
    virtual ~EntryFields() = default;
    virtual QString text(Entry entry) const = 0;
    virtual void setText(Entry entry, const QString& text) = 0;
};

// Entry texts without a window (tests, tools): every field starts at its placeholder.
class StoredEntries : public EntryFields
{
public:
    StoredEntries();
    QString text(Entry entry) const override;
    void setText(Entry entry, const QString& text) override;

private:
    QHash<int, QString> texts_;
};

} // namespace qm
