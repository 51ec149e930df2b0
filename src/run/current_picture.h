// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm {

// The picture the user chose last (oldpicPath and oldimgfilefrontname). It is the file on disk:
// every handler reads it anew.
class CurrentPicture
{
public:
    bool isSet() const { return oldpicPath.has_value(); }

    // A chosen path; an empty path (a cancelled dialog) changes nothing.
    void choose(const QString& path);

    // Throw Failure while no picture has been chosen.
    const QString& path() const;
    const QString& stem() const;
    // The whole file; Failure when unset or unreadable.
    QByteArray readAll() const;

    // The format with every "%s" replaced by the stem.
    QString suggestedName(const QString& format) const;

private:
    std::optional<QString> oldpicPath;
    QString oldimgfilefrontname;
};

// The chosen file's name without its last extension: "C:/pics/cat.2023.jpg" gives "cat.2023",
// "C:/my.pics/cat" gives "cat", "C:/pics/.png" gives "".
QString stemOf(const QString& path);

} // namespace qm
