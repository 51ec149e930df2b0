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
    QString reason() const { return QString::fromUtf8(what()); }
};

} // namespace qm
