// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/form_encoding.h"
#include "workbench/workbench.h"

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

// Token, the one-picture request, then save and open.
void runEffect(Workbench& wb, const Effect& effect);

// The three effects with steps of their own, each saving its result as nameFormat says.
void denoise(Workbench& wb, const QString& nameFormat);
void customStyle(Workbench& wb, const QString& nameFormat);
void removeHandwriting(Workbench& wb, const QString& nameFormat);

} // namespace qm::cloud
