// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

namespace qm {

// Ends a handler where the workbench has nothing more to show than a line: the dispatcher writes
// the reason to standard error and to the status line. Guards catch it to show their own box.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& reason);
    // A failure that a setting causes (a key the platform refused): the dispatcher offers to
    // open the settings dialog at it.
    Failure(const QString& reason, const QString& setting);
    QString reason() const { return QString::fromUtf8(what()); }
    const QString& setting() const { return setting_; }

private:
    QString setting_;
};

} // namespace qm
