// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qm::app {

QStringList installQtTranslations(const QString& programFolder)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    // Dates and sizes in the file dialogs follow the same language as their labels.
    QLocale::setDefault(chinese);

    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(programFolder).filePath(QStringLiteral("translations")),
    };
    QStringList installed;
    // qtbase holds every text of the widgets we show; the "qt" catalogue would only add modules
    // we do not use.
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed << translator->filePath();
            break;
        }
        delete translator;
    }
    return installed;
}

} // namespace qm::app
