// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_answers.h"

#include "run/workbench.h"
#include "settings/secret_mask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::app {

QString nameStartingWithStem(const QString& suggested, const QString& stem)
{
    if (stem.isEmpty() || suggested.startsWith(stem + QLatin1Char('-'))) {
        return suggested;
    }
    // "未命名" says the name is still to be given: the picture's stem gives it.
    const QString unnamed = QStringLiteral("未命名");
    return stem + QLatin1Char('-') +
           (suggested.startsWith(unnamed) && suggested.size() > unnamed.size()
                ? suggested.mid(unnamed.size())
                : suggested);
}

void ArgumentAnswers::show(const Ask& ask)
{
    if (saysBoxes) {
        Console().err(withoutSecrets(QStringLiteral("%1：%2").arg(ask.title, ask.text), settings));
    }
}

QString ArgumentAnswers::chosenFor(Workbench& wb, const Ask& ask)
{
    switch (ask.kind) {
    case Ask::Kind::File:
        return {}; // no operand names it
    case Ask::Kind::Folder:
        return folders.isEmpty() ? QString() : folders.takeFirst();
    default: {
        // A script chose the folder, not the name: an earlier result is kept, never replaced,
        // and a run writing into the same folder at the same moment claims a name of its own.
        const QString suggested = wb.picture.suggestedName(ask.save.initialName);
        claims.push_back(claimFreeName(
            QDir(outputFolder)
                .filePath(withDefaultSuffix(nameStartingWithStem(suggested, resultStem),
                                            ask.save.defaultSuffix))));
        return claims.back().path;
    }
    }
}

void ArgumentAnswers::releaseEmptyClaims()
{
    for (const WrittenResult& claim : claims) {
        if (QFileInfo(claim.path).size() == 0) {
            QFile::remove(claim.path);
        }
    }
    claims.clear();
}

} // namespace qm::app
