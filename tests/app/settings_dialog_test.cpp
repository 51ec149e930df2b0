#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "support/fake_platform.h"
#include "support/fake_secret_store.h"
#include "support/test_workbench.h"
#include "workbench/qt_desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qm::app {
namespace {

// A dialog over settings with distinct keys per set, kept in a store in memory.
struct DialogFixture : ::testing::Test
{
    test::FakePlatform platform;
    test::TestWorkbench t{QString::fromLatin1(platform.baseUrl())};
    test::FakeSecretStore store;
    Configuration configuration{t.path(QStringLiteral("quillmere.ini")), &store,
                                [](const QString&) { return QString(); }};

    DialogFixture()
    {
        configuration.load();
        platform.serveTokens();
    }

    QStringList secrets() const
    {
        QStringList values;
        for (const QString& name : settingNames()) {
            if (isSecretSetting(name)) {
                values << t.settings.value(name);
            }
        }
        return values;
    }
};

TEST_F(DialogFixture, CheckSaysWhetherTheTokenCameAndWhichKeyWasRefused)
{
    platform.refuseClient("strangerid");
    platform.requireSecret("knownid", "rightsecret");
    const struct
    {
        CredentialSet set;
        QByteArray bdhost;
        const char* apiKey;
        const char* secretKey;
        const char* says;
    } cases[] = {
        {CredentialSet::Effects, platform.baseUrl(), "knownid", "rightsecret", "成功"},
        {CredentialSet::Handwriting, platform.baseUrl(), "strangerid", "anysecret", "API Key 不对"},
        {CredentialSet::Recognition, platform.baseUrl(), "knownid", "wrongsecret",
         "Secret Key 不对"},
        {CredentialSet::Painting, test::FakePlatform::closedPortUrl(), "knownid", "rightsecret",
         "连不上平台"},
        {CredentialSet::Effects, platform.baseUrl(), "knownid", "", "Secret Key 没有填写"},
    };
    SettingsDialog dialog(t.settings, configuration, t.http);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        platform.clearRequests();
        dialog.field(QStringLiteral("bdhost"))->setText(QString::fromLatin1(c.bdhost));
        dialog.field(t.settings.apiKeyName(c.set))->setText(QString::fromLatin1(c.apiKey));
        dialog.field(t.settings.secretKeyName(c.set))->setText(QString::fromLatin1(c.secretKey));
        dialog.checkButton(c.set)->click();
        const QString said = dialog.checkResult(c.set)->text();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String(c.apiKey)));
        EXPECT_TRUE(dialog.checkButton(c.set)->isEnabled());
        // What was typed is asked about, and nothing is kept until "保存".
        if (c.bdhost == platform.baseUrl() && *c.secretKey) {
            const auto asked = platform.requestsTo("/oauth/2.0/token");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].queryItem("client_id"), QByteArray(c.apiKey));
        }
    }
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(t.settings.bdhost, QString::fromLatin1(platform.baseUrl()));
}

TEST_F(DialogFixture, KeysStayMaskedUntilTheUserAsksToSeeThem)
{
    SettingsDialog dialog(t.settings, configuration, t.http);
    dialog.show();
    dialog.checkButton(CredentialSet::Effects)->click(); // a check's words are on screen too
    const QStringList keys = secrets();
    ASSERT_EQ(keys.size(), 11);
    auto shownAnywhere = [&] {
        QStringList shown{dialog.windowTitle()};
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            shown << w->toolTip() << w->accessibleName();
            if (auto* label = qobject_cast<QLabel*>(w)) {
                shown << label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                shown << button->text();
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                shown << edit->placeholderText() << edit->displayText();
            }
        }
        QStringList found;
        for (const QString& key : keys) {
            if (shown.join(QLatin1Char('\n')).contains(key)) {
                found << key;
            }
        }
        return found;
    };
    EXPECT_EQ(shownAnywhere(), QStringList());

    dialog.revealButton(CredentialSet::Recognition)->click();
    EXPECT_EQ(shownAnywhere(), (QStringList{t.settings.API_KEYdw, t.settings.SECRET_KEYdw}));
    dialog.revealButton(CredentialSet::Recognition)->click();
    dialog.cutoutRevealButton()->click();
    EXPECT_EQ(shownAnywhere(), QStringList{t.settings.API_KEYkt});
}

TEST_F(DialogFixture, SavePutsChangedKeysInTheStoreAndRefusesMalformedOnes)
{
    SettingsDialog dialog(t.settings, configuration, t.http);
    dialog.field(QStringLiteral("API_KEYdw"))->setText(QStringLiteral("newdw1"));
    dialog.field(QStringLiteral("SECRET_KEYdw"))->setText(QStringLiteral("bad&secret"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.errorLine()->text().contains(QStringLiteral("SECRET_KEYdw")));
    EXPECT_FALSE(dialog.errorLine()->text().contains(QStringLiteral("bad&secret")));
    EXPECT_EQ(store.writes, 0);

    dialog.field(QStringLiteral("SECRET_KEYdw"))->setText(QStringLiteral(" newdw2 "));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only what changed is written, and the running program uses it at once.
    EXPECT_EQ(store.writes, 2);
    EXPECT_EQ(store.entries.value(QStringLiteral("SECRET_KEYdw")), QStringLiteral("newdw2"));
    EXPECT_EQ(t.settings.API_KEYdw, QStringLiteral("newdw1"));
    EXPECT_FALSE(QSettings(configuration.filePath(), QSettings::IniFormat)
                     .contains(QStringLiteral("API_KEYdw")));
}

TEST_F(DialogFixture, WithoutAStoreTheDialogSaysWhereTheKeysGo)
{
    Configuration bare(t.path(QStringLiteral("bare.ini")), nullptr,
                       [](const QString&) { return QString(); });
    bare.load();
    SettingsDialog dialog(t.settings, bare, t.http);
    const QString notice = dialog.storeNotice()->text();
    EXPECT_TRUE(notice.contains(QStringLiteral("没有可用的系统凭据存储")));
    EXPECT_TRUE(notice.contains(bare.filePath()));
}

// Answers the next modal window with the given action, from inside its event loop. Gives up
// after a while, so a modal that never comes cannot swallow a later test's windows.
void answerNextModal(std::function<void(QWidget*)> answer, int triesLeft = 500)
{
    QTimer::singleShot(1, [answer = std::move(answer), triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (triesLeft > 0) {
                answerNextModal(answer, triesLeft - 1);
            }
            return;
        }
        answer(modal);
    });
}

TEST_F(DialogFixture, GoToSettingsOpensTheDialogAtTheMissingKey)
{
    MainWindow window(t.settings, t.http);
    window.enableSettings(t.settings, configuration);
    t.settings.API_KEYsx.clear();
    auto* desktop = dynamic_cast<QtDesktop*>(&window.workbench().desktop);
    ASSERT_NE(desktop, nullptr);

    QString focused;
    answerNextModal([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        for (QAbstractButton* b : message->buttons()) {
            if (b->text() == QStringLiteral("去设置")) {
                answerNextModal([&](QWidget* w) {
                    auto* dialog = qobject_cast<SettingsDialog*>(w);
                    ASSERT_NE(dialog, nullptr);
                    focused = dialog->focusWidget()->objectName();
                    dialog->field(QStringLiteral("API_KEYsx"))->setText(QStringLiteral("typedsx"));
                    dialog->accept();
                });
                b->click();
            }
        }
    });
    EXPECT_NO_THROW(window.workbench().requireCredentials(CredentialSet::Handwriting));
    EXPECT_EQ(focused, QStringLiteral("API_KEYsx"));
    EXPECT_EQ(store.entries.value(QStringLiteral("API_KEYsx")), QStringLiteral("typedsx"));
}

TEST_F(DialogFixture, CtrlCommaOpensTheDialogFromTheMainWindow)
{
    MainWindow window(t.settings, t.http, &t.desktop, &t.console);
    window.enableSettings(t.settings, configuration);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QString opened;
    answerNextModal([&](QWidget* w) {
        opened = w->objectName();
        static_cast<QDialog*>(w)->reject();
    });
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opened, QStringLiteral("settingsDialog"));
}

} // namespace
} // namespace qm::app
