#pragma once

#include "workbench/workbench.h"

#include <QString>
#include <optional>

namespace qm::painting {

// "BDY-AI创作": one painting of the title in the style entry's style, through the task protocol's
// first form; the picture's address opens in the browser.
void AIgetImage2(Workbench& wb);
// "参考图+AI创作": the title and the current picture through the second form; the style entry
// holds the change degree.
void AIgetImage2advv(Workbench& wb);
// "BD-AI创作bkp": two paintings through the SDK layer; the service's page, then both pictures.
void AIgetImage(Workbench& wb);

// The steps of the task handlers, each one request. The title and token belong to the run and are
// passed in; the task identifier and the address are kept in wb.painting.
void mainAIgetImage2(Workbench& wb, const QString& title, const std::optional<QString>& token);
void maingetai(Workbench& wb, const std::optional<QString>& token);
void mainAIgetImage2adv(Workbench& wb, const QString& title, const std::optional<QString>& token);
void maingetaiadv(Workbench& wb, const std::optional<QString>& token);

} // namespace qm::painting
