// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/form_encoding.h"
#include "workbench/workbench.h"

#include <QList>
#include <QString>
#include <vector>

namespace qm::cloud {

// One row of the effect catalogue: a one-picture service and how its result is named.
struct Effect
{
    QString handler;
    QString endpoint;
    std::vector<net::FormField> extraFields;
    QString resultMember;
    QString nameFormat;
    CredentialSet credentials = CredentialSet::Effects;
};

// Every plain effect (colourize included), in catalogue order.
const QList<Effect>& effectCatalogue();
const Effect& effectNamed(const QString& handler);

// Token, the one-picture request, then save and open.
void runEffect(Workbench& wb, const Effect& effect);

void HeibaiTXShangse(Workbench& wb);

// The three effects with steps of their own.
void quzao(Workbench& wb);
void zdy_style(Workbench& wb);
void quchushouxie(Workbench& wb);

} // namespace qm::cloud
