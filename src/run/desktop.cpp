// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/desktop.h"

#include <QFileInfo>

namespace qm {

// Supplies the default behaviour of the run's sink and the desktop, built on their virtual calls,
// with two text helpers. A desktop that overrides only the basic calls still gets folded details,
// the settings offer and the retry countdown in a plain form.
void RunSink::showBusy(const QString&, int, int) {}

ProgressScope::ProgressScope(RunSink& sink, const QString& title, int total) : sink_(sink)
{
    sink_.beginProgress(title, total);
}

ProgressScope::~ProgressScope()
{
    sink_.endProgress();
}

void Desktop::messageWithDetails(const QString& title, const QString& text, const QString& details)
{
    message(title, details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
}

SettingsOffer Desktop::offerSettingsOrLocal(const QString& title, const QString& text,
                                            const QString& name, const QString& details)
{
    return offerSettings(title, text, name, details) ? SettingsOffer::Saved
                                                     : SettingsOffer::Dismissed;
}

void RunSink::waitToRetry(const QString& what, int seconds)
{
    // For 3 seconds the line shows 3, 2, 1 with a one-second pause after each; nought or less
    // returns at once.
    for (int left = seconds; left > 0; --left) {
        status(retryCountdown(what, left));
        pause(std::chrono::seconds(1));
    }
}

QString retryCountdown(const QString& what, int secondsLeft)
{
    return QStringLiteral("%1，%2 秒后再试…").arg(what).arg(secondsLeft);
}

QString withDefaultSuffix(const QString& path, const QString& defaultSuffix)
{
    if (path.isEmpty() || defaultSuffix.isEmpty()) {
        return path;
    }
    // Only the file part counts: a dot in a folder name is no extension.
    const QString fileName = QFileInfo(path).fileName();
    // With suffix "png", "C:/my.pics/cat" becomes "C:/my.pics/cat.png", while "cat.2023" stays as
    // typed.
    if (fileName.contains(QLatin1Char('.'))) {
        return path;
    }
    return path + QLatin1Char('.') + defaultSuffix;
}

} // namespace qm
