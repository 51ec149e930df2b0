// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/platform.h"
#include "run/workbench.h"

#include <QString>
#include <optional>

namespace qm::painting {

// The two task painters' asks: their keys and the title checked, then the box that says the
// painting takes a while and opens in the browser.
Asks titlePaintingAsks();
// What both ask: the keys and the title checked, then the box with opening.
Asks taskPaintingAsks(const QString& opening);
Asks referencePaintingAsks();

// "BDY-AI创作": one painting of the title in the style entry's style, through the task protocol's
// first form; the picture's address opens in the browser.
void paintFromTitle(RunContext& wb);
// "参考图+AI创作": the title and the current picture through the second form; the style entry
// holds the change degree.
void paintFromReference(RunContext& wb);
// "BD-AI创作bkp": two paintings through the SDK layer; the service's page, then both pictures.
void paintWithSdk(RunContext& wb);

// What the steps of one run share: its token, renewed when the platform says it has expired, and
// the recoveries its fetches have used. Both fetches draw on one budget, so recovery adds no more
// requests to the run's fixed pair than the platform's codes allow for one request.
struct PaintingRun
{
    std::optional<QString> token;
    platform::Recoveries fetches;
};

// The steps of the task handlers, each one request (sent again only as the platform's codes
// allow). The title belongs to the run and is passed in; the task identifier and the address are
// kept in wb.painting.
void mainAIgetImage2(RunContext& wb, const QString& title, PaintingRun& run);
void maingetai(RunContext& wb, PaintingRun& run);
// picture: the reference picture's bytes, checked and fitted to the service's limits.
void mainAIgetImage2adv(RunContext& wb, const QString& title, const QByteArray& picture,
                        PaintingRun& run);
void maingetaiadv(RunContext& wb, PaintingRun& run);

} // namespace qm::painting
