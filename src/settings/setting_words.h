// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/settings.h"

#include <QString>
#include <QStringList>

namespace qm {

// Where a credential set's keys come from, in one short line for its group in the settings
// dialog. The cut-out key has a line of its own.
QString keyOrigin(CredentialSet set);
QString cutoutKeyOrigin();

// The settings an operation needs (a row of the catalogue) and, of those, the ones missing or
// malformed when it was looked at: what a sentence about them is made from.
struct NeededSettings
{
    struct Lack
    {
        QString name;
        QString problem; // settingProblem's words
        bool missing;    // empty, rather than malformed
    };
    QStringList needed;
    QList<Lack> lacking;
};

NeededSettings neededSettings(const Settings& settings, const QStringList& needed);

// What an operation lacks before it can use a service, in words a person can act on: which keys
// (or address) to fill in and where they come from, never a setting's name. label: the button's
// label.
QString needSentence(const QString& label, const NeededSettings& settings);

// The same lack by the settings' own names, for a box's details and the command line: one line
// per setting with what is wrong and the environment variable that can give it, then the file.
QString needDetails(const Settings& settings, const QStringList& needed);

} // namespace qm
