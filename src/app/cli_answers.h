// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/result_file.h"
#include "run/request.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::app {

// What the command line's arguments answer for an operation's asks, so the same request as the
// window's is built before the run: where a result goes is a name claimed in the output folder
// (the next free one when the suggested name is taken), started with the picture's stem; a folder
// is the next operand given. A file nobody gave ends the run as a cancel. Boxes go to standard
// error, or nowhere for a tool (its boxes only introduce what its operands answer).
class ArgumentAnswers : public Answers
{
public:
    QString outputFolder; // where results go
    QString resultStem;   // each result's name starts with it; empty: as suggested
    QStringList folders;  // the folders given, in the order asked
    bool saysBoxes = true;
    const Settings* settings = nullptr; // whose keys are masked in what is printed
    std::vector<WrittenResult> claims;  // the names claimed, in order

    bool answer(Workbench& wb, const Asks& asks) { return answerAsks(wb, asks, *this); }
    void show(const Ask& ask) override;
    QString chosenFor(Workbench& wb, const Ask& ask) override;
    // Gives back the claims of a run that wrote nothing into them.
    void releaseEmptyClaims();
};

// The suggested name, started with the picture's stem unless it already is: a run of several
// pictures must tell their results apart by name.
QString nameStartingWithStem(const QString& suggested, const QString& stem);

} // namespace qm::app
