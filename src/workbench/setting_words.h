// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/settings.h"

#include <QString>
#include <QStringList>

namespace qm {

// Where a credential set's keys come from, in one short line for its group in the settings
// dialog. The cut-out key has a line of its own.
QString keyOrigin(CredentialSet set);
QString cutoutKeyOrigin();

// What an operation lacks before it can use a service, in words a person can act on: which keys
// (or address) to fill in and where they come from, never a setting's name. label: the button's
// label; needed: the settings the operation needs (engine::platformSettingsFor).
QString needSentence(const Settings& settings, const QString& label, const QStringList& needed);

// The same lack by the settings' own names, for a box's details and the command line: one line
// per setting with what is wrong and the environment variable that can give it, then the file.
QString needDetails(const Settings& settings, const QStringList& needed);

} // namespace qm
