// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/qt_desktop.h"
#include "app/qt_plugins.h"
#include "app/theme.h"
#include "app/translations.h"
#include "net/http_client.h"
#include "run/workbench.h"
#include "settings/configuration.h"
#include "settings/keychain_store.h"
#include "settings/settings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before QApplication, which would need a display just to print a version.
    if (const std::optional<int> exitCode = qm::app::runCommandLine(argc, argv)) {
        return *exitCode;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    // Lets Wayland desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    qm::app::installQtTranslations(QCoreApplication::applicationDirPath());
    qm::app::findQtPlugins();

    qm::KeychainStore store;
    qm::Configuration configuration(qm::Settings::defaultPath(), &store);
    qm::Settings settings = configuration.load();
    if (!configuration.startRefusal().isEmpty()) {
        qm::Console().err(configuration.startRefusal());
        qm::app::refuseAtStart(configuration.startRefusal());
        return 1;
    }
    qm::app::applyRadianceTheme(app);
    qm::net::HttpClient http(std::chrono::seconds(settings.timeout_seconds));

    qm::app::Program program(settings, http);
    qm::app::MainWindow window(program);
    window.enableSettings(settings, configuration);
    window.show();
    // Qt has taken its own options (-platform, -style...) out of the arguments by now.
    window.chooseAtStart(qm::app::startPicture(QCoreApplication::arguments().mid(1)));
    return app.exec();
}
