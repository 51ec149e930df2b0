// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/form_encoding.h"
#include "run/workbench.h"

#include <QString>
#include <vector>

namespace qm::cloud {

// A one-picture service of the effect family and how its result is named.
struct Effect
{
    QString endpoint;
    std::vector<net::FormField> extraFields;
    QString resultMember;
    QString nameFormat;
    CredentialSet credentials = CredentialSet::Effects;
};

// What an effect asks before it runs: its keys checked, then where its result goes.
Asks effectAsks(const Effect& effect);
// Token, the one-picture request, then save and open where the person chose.
void runEffect(RunContext& wb, const Effect& effect);

// The asks of an effect with steps of its own that saves one result as nameFormat says.
Asks savedAsks(const QString& nameFormat, CredentialSet set = CredentialSet::Effects);
// The custom style's: its note, the keys, the second (style) picture, where the result goes.
Asks customStyleAsks(const QString& nameFormat);

// The three effects with steps of their own.
void denoise(RunContext& wb);
void customStyle(RunContext& wb);
void removeHandwriting(RunContext& wb);

} // namespace qm::cloud
