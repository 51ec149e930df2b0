// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"
#include "app/press.h"
#include "app/program.h"
#include "app/qt_desktop.h"
#include "app/settings_dialog.h"
#include "support/fake_platform.h"
#include "support/fake_secret_store.h"
#include "support/test_workbench.h"
#include "support/this_system.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qm::app {
namespace {

using test::ScriptedReply;

// A dialog over settings with distinct keys per set, kept in a store in memory.
struct DialogFixture : ::testing::Test
{
    // Declared first because the workbench takes its address from platform.baseUrl(); members are
    // built in this order and torn down in reverse, so the platform outlives what talks to it.
    test::FakePlatform platform;
    test::TestWorkbench t{QString::fromLatin1(platform.baseUrl())};
    test::FakeSecretStore store;
    // Holds a plain pointer to store, which must therefore stay declared above it. The function
    // passed last answers with an empty string whatever name it is given.
    Configuration configuration{t.path(QStringLiteral("quillmere.ini")), &store,
                                [](const QString&) { return QString(); }};

    DialogFixture()
    {
        // The Settings that load() returns are dropped here: the tests work on t.settings, which
        // the dialogs get by reference next to this configuration.
        configuration.load();
        platform.serveTokens();
    }

    // Reads t.settings at the moment of the call, so a list taken earlier does not follow a later
    // save. The values come in the order of settingNames(), which the comparisons of revealed keys
    // rely on.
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
    // Two ways to be refused: "strangerid" is an unknown client whatever its secret, while
    // "knownid" is known and fails only on a secret other than "rightsecret". That is what lets
    // the cases tell a wrong API Key from a wrong Secret Key.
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
    // One dialog serves all five cases, and Effects is checked twice: its last answer, about the
    // missing Secret Key, has to replace the success of the first case. The address is typed anew
    // each time, so the closed port of the fourth case does not reach the fifth.
    SettingsDialog dialog(t.settings, configuration, t.http);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // Forgets the requests of earlier cases, so that the count of one below speaks of this
        // check alone.
        platform.clearRequests();
        dialog.field(QStringLiteral("bdhost"))->setText(QString::fromLatin1(c.bdhost));
        dialog.field(t.settings.apiKeyName(c.set))->setText(QString::fromLatin1(c.apiKey));
        dialog.field(t.settings.secretKeyName(c.set))->setText(QString::fromLatin1(c.secretKey));
        dialog.checkButton(c.set)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.checking(); }, 30000));
        const QString said = dialog.checkResult(c.set)->text();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        // An answer may say which key was refused but not repeat its value, since it stands in
        // plain sight beside the masked fields.
        EXPECT_FALSE(said.contains(QLatin1String(c.apiKey)));
        EXPECT_TRUE(dialog.checkButton(c.set)->isEnabled());
        // What was typed is asked about, and nothing is kept until "保存".
        if (c.bdhost == platform.baseUrl() && *c.secretKey) {
            // Three of the five cases get here. The closed port lies at another address, so this
            // platform cannot see that request, and the case with the empty Secret Key is judged
            // by its words alone.
            const auto asked = platform.requestsTo("/oauth/2.0/token");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].queryItem("client_id"), QByteArray(c.apiKey));
        }
    }
    // The count covers all five checks, so a single key written by any one of them would show.
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(t.settings.bdhost, QString::fromLatin1(platform.baseUrl()));
}

// The platform keeps silent: the dialog goes on answering while it waits, and Escape stops the
// check and closes the dialog at once, without waiting for the platform's time limit.
TEST_F(DialogFixture, ACheckWaitsOffTheDialogsThreadAndEscapeEndsIt)
{
    // Twenty seconds outlast both the ten-second wait for the request and the one-second bound on
    // closing. A dialog that waited for the reply before it closed would therefore fail the test.
    ScriptedReply silent = ScriptedReply::json(R"({"access_token": "late"})");
    silent.delay = std::chrono::seconds(20);
    platform.script("/oauth/2.0/token", silent);
    SettingsDialog dialog(t.settings, configuration, t.http);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.field(t.settings.apiKeyName(CredentialSet::Effects))->setText(QStringLiteral("a"));
    dialog.field(t.settings.secretKeyName(CredentialSet::Effects))->setText(QStringLiteral("b"));
    dialog.checkButton(CredentialSet::Effects)->click();
    // Escape must meet a check that is truly under way, so the test first waits until the platform
    // has received the request, which it lists before it replies.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !platform.requestsTo("/oauth/2.0/token").empty(); }, 10000));
    // Typing still reaches the dialog while the platform is awaited.
    EXPECT_TRUE(dialog.checking());
    QTest::keyClicks(dialog.field(QStringLiteral("bdhost")), QStringLiteral("x"));
    EXPECT_TRUE(dialog.field(QStringLiteral("bdhost"))->text().endsWith(QLatin1Char('x')));

    QElapsedTimer closing;
    closing.start();
    // The key event is handled before keyClick returns, and nothing waits between it and the
    // expectations: the dialog must be hidden and the check over by then, not some turns of the
    // event loop later.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.checking());
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_EQ(store.writes, 0);
}

TEST_F(DialogFixture, KeysStayMaskedUntilTheUserAsksToSeeThem)
{
    SettingsDialog dialog(t.settings, configuration, t.http);
    dialog.show();
    dialog.checkButton(CredentialSet::Effects)->click(); // a check's words are on screen too
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.checking(); }, 30000));
    // Copied before anything is revealed. An empty value among them would spoil the test, because
    // contains() finds an empty string in any text, so the workbench has to fill in every secret
    // setting.
    const QStringList keys = secrets();
    // A secret setting added or removed changes this count; it also keeps the search below from
    // passing on a list that came out short.
    ASSERT_EQ(keys.size(), 11);
    // Gathers the texts a user could see or have read aloud, from the dialog's title down through
    // its nested widgets, and returns the keys found in them. It looks afresh at each call, so it
    // can be asked again after each click.
    auto shownAnywhere = [&] {
        QStringList shown{dialog.windowTitle()};
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            shown << w->toolTip() << w->accessibleName();
            if (auto* label = qobject_cast<QLabel*>(w)) {
                shown << label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                shown << button->text();
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                // displayText() is what the field paints, which is mask characters while the echo
                // mode hides the key; text() would return the key itself and make a masked field
                // look revealed.
                shown << edit->placeholderText() << edit->displayText();
            }
        }
        QStringList found;
        for (const QString& key : keys) {
            // The line break between the pieces keeps the end of one text and the start of the
            // next from forming a key that is nowhere on screen.
            if (shown.join(QLatin1Char('\n')).contains(key)) {
                found << key;
            }
        }
        return found;
    };
    EXPECT_EQ(shownAnywhere(), QStringList());

    dialog.revealButton(CredentialSet::Recognition)->click();
    // Exactly the two keys of that group, in the order of settingNames(); revealing one group must
    // leave the others masked.
    EXPECT_EQ(shownAnywhere(), (QStringList{t.settings.API_KEYdw, t.settings.SECRET_KEYdw}));
    // The second click masks the group again. Without that the two dw keys would turn up beside
    // the cutout key in the last comparison.
    dialog.revealButton(CredentialSet::Recognition)->click();
    dialog.cutoutRevealButton()->click();
    EXPECT_EQ(shownAnywhere(), QStringList{t.settings.API_KEYkt});
}

TEST_F(DialogFixture, SavePutsChangedKeysInTheStoreAndRefusesMalformedOnes)
{
    SettingsDialog dialog(t.settings, configuration, t.http);
    // One good change and one malformed key are saved together: the refusal has to hold for the
    // whole dialog, so the good key is not written either and the store still counts no writes.
    dialog.field(QStringLiteral("API_KEYdw"))->setText(QStringLiteral("newdw1"));
    dialog.field(QStringLiteral("SECRET_KEYdw"))->setText(QStringLiteral("bad&secret"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.errorLine()->text().contains(QStringLiteral("SECRET_KEYdw")));
    // The error line names the setting at fault but does not print the value typed, which is a
    // secret.
    EXPECT_FALSE(dialog.errorLine()->text().contains(QStringLiteral("bad&secret")));
    EXPECT_EQ(store.writes, 0);

    // The spaces around the key are typed on purpose: they are trimmed rather than refused, and
    // the store receives "newdw2".
    dialog.field(QStringLiteral("SECRET_KEYdw"))->setText(QStringLiteral(" newdw2 "));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only what changed is written, and the running program uses it at once.
    EXPECT_EQ(store.writes, 2);
    // The two writes are API_KEYdw and SECRET_KEYdw; the other secrets were left as they were and
    // are not written again.
    EXPECT_EQ(store.entries.value(QStringLiteral("SECRET_KEYdw")), QStringLiteral("newdw2"));
    EXPECT_EQ(t.settings.API_KEYdw, QStringLiteral("newdw1"));
    // With a store at hand the key goes there and must not appear in the settings file as well.
    EXPECT_FALSE(QSettings(configuration.filePath(), QSettings::IniFormat)
                     .contains(QStringLiteral("API_KEYdw")));
}

TEST_F(DialogFixture, HowToRunLocallyIsChosenFromTheWordsTheSettingsTake)
{
    SettingsDialog dialog(t.settings, configuration, t.http);
    // Found by its object name, which is the name of the setting; findChild returns null if the
    // two ever part.
    auto* enlarge = dialog.findChild<QComboBox*>(QStringLiteral("enlarge"));
    ASSERT_NE(enlarge, nullptr);
    EXPECT_EQ(enlarge->currentData().toString(), u"quality"); // what an empty setting means
    // Entries are picked by the word stored as their data, not by the label shown. findData gives
    // -1 for an unknown word, which would clear the choice, so the expectations after the save
    // would notice a word that was renamed.
    enlarge->setCurrentIndex(enlarge->findData(QStringLiteral("fast")));
    dialog.engineChoice()->setCurrentIndex(
        dialog.engineChoice()->findData(QStringLiteral("local")));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << dialog.errorLine()->text().toStdString();
    EXPECT_EQ(t.settings.enlarge, u"fast");
    const QSettings file(configuration.filePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("enlarge")).toString(), u"fast");
    EXPECT_EQ(file.value(QStringLiteral("engine")).toString(), u"local");
}

TEST_F(DialogFixture, WithoutAStoreTheDialogSaysWhereTheKeysGo)
{
    Configuration bare(t.path(QStringLiteral("bare.ini")), nullptr,
                       [](const QString&) { return QString(); });
    // A null store is allowed: the keys then stay in the settings file, and the notice has to give
    // its path, written with the separators of the system the test runs on.
    bare.load();
    SettingsDialog dialog(t.settings, bare, t.http);
    const QString notice = dialog.storeNotice()->text();
    EXPECT_TRUE(notice.contains(QStringLiteral("没有运行系统凭据存储")));
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(bare.filePath()))) << notice.toStdString();
    // With no store object there is no error from the system to pass on, so the details stay
    // empty.
    EXPECT_TRUE(dialog.storeDetails()->text().isEmpty());
}

// The first start: no file, no key. The window says once what works without an account, and the
// dialog opens on the published address, saying it is the default, and on groups that each say
// where their keys come from.
TEST_F(DialogFixture, ANewcomerFindsTheDefaultAddressAndWhereKeysComeFrom)
{
    Configuration fresh(t.path(QStringLiteral("fresh.ini")), &store,
                        [](const QString&) { return QString(); });
    // Settings of its own instead of t.settings, whose address is that of the fake platform and
    // whose keys are filled in. They are declared before the session and the window that use them,
    // and so outlive both.
    Settings settings = fresh.load();
    core::Session session(t.desktop, settings, t.http, t.console);
    MainWindow window(session);
    window.enableSettings(settings, fresh);
    const QString line = window.statusLine()->text();
    EXPECT_TRUE(line.contains(QStringLiteral("没有账户也能用本地效果"))) << line.toStdString();
    EXPECT_TRUE(t.desktop.messages.empty()) << "a line, and nothing more";

    SettingsDialog dialog(settings, fresh, t.http);
    EXPECT_EQ(dialog.field(QStringLiteral("bdhost"))->text(),
              QStringLiteral("https://aip.baidubce.com"));
    QLabel* note = dialog.defaultNote(QStringLiteral("bdhost"));
    ASSERT_NE(note, nullptr);
    // The dialog has not been shown, so isVisible() would be false for all its children.
    // isVisibleTo() asks whether the note would appear once the dialog does.
    EXPECT_TRUE(note->isVisibleTo(&dialog));
    EXPECT_TRUE(note->text().contains(QStringLiteral("默认")));
    dialog.field(QStringLiteral("bdhost"))->setText(QStringLiteral("https://own.example"));
    EXPECT_FALSE(note->isVisibleTo(&dialog)) << "an address of one's own is no default";
    // Clearing the field brings the note back, since an empty address means the default. The field
    // stays empty from here on, and that is what the save at the end works with.
    dialog.field(QStringLiteral("bdhost"))->clear();
    EXPECT_TRUE(note->isVisibleTo(&dialog));

    const struct
    {
        CredentialSet set;
        const char* says;
    } groups[] = {
        {CredentialSet::Effects, "“图像特效”应用"},
        {CredentialSet::Handwriting, "“文字识别”应用"},
        {CredentialSet::Recognition, "“图像识别”应用"},
        {CredentialSet::Painting, "“智能创作平台”应用"},
        {CredentialSet::Sdk, "“安全认证”页"},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.says);
        QLabel* origin = dialog.originOf(g.set);
        ASSERT_NE(origin, nullptr);
        EXPECT_TRUE(origin->text().contains(QString::fromUtf8(g.says)))
            << origin->text().toStdString();
        EXPECT_TRUE(origin->isVisibleTo(&dialog));
        // The Sdk group is only asked where its keys come from; no check button is expected of it
        // here.
        if (g.set != CredentialSet::Sdk) {
            ASSERT_NE(dialog.checkButton(g.set), nullptr);
            EXPECT_EQ(dialog.checkButton(g.set)->text(), QStringLiteral("检查"));
        }
    }
    // The cutout key belongs to none of the credential sets listed above, so the dialog has
    // separate accessors for it.
    ASSERT_NE(dialog.cutoutOrigin(), nullptr);
    EXPECT_TRUE(dialog.cutoutOrigin()->text().contains(QStringLiteral("账户页面")));

    // Saving leaves the address to the default: the file keeps its empty line.
    dialog.accept();
    // The two are read apart because they differ: the running program holds the full default
    // address, while the file has none.
    EXPECT_EQ(settings.bdhost, QStringLiteral("https://aip.baidubce.com"));
    EXPECT_EQ(QSettings(fresh.filePath(), QSettings::IniFormat)
                  .value(QStringLiteral("bdhost"))
                  .toString(),
              QString());
}

// The top line speaks the user's language; the system's own words wait under the details.
TEST_F(DialogFixture, WithoutARunningStoreTheTopLineSaysSoInChinese)
{
    const QString systemWords = QStringLiteral(
        "Failed to execute child process \"dbus-launch\" (No such file or directory)");
    test::FakeSecretStore absent;
    // Unlike the test with a null store, there is a store object here, but it reports that no
    // service is running and gives the system's reason for it.
    absent.mode = test::FakeSecretStore::Mode::Absent;
    absent.absentError = systemWords;
    Configuration bare(t.path(QStringLiteral("bare.ini")), &absent,
                       [](const QString&) { return QString(); });
    bare.load();
    SettingsDialog dialog(t.settings, bare, t.http);
    const QString notice = dialog.storeNotice()->text();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("这个桌面上没有运行系统凭据存储")))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("密钥因此保存在设置文件中")));
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(bare.filePath()))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("Failed"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("dbus")));
    // Compared whole, so the system's sentence must come through unchanged after the Chinese
    // heading.
    EXPECT_EQ(dialog.storeDetails()->text(), QStringLiteral("详细信息：") + systemWords);
}

TEST_F(DialogFixture, TheStatusLineTellsOnceOfAKeyFileMadeOwnerOnly)
{
    if (!test::kFileModes) {
        GTEST_SKIP() << test::kNoFileModes;
    }
    const QString path = t.path(QStringLiteral("shared.ini"));
    {
        // The block ends the life of ini, and its destructor writes the file; the permissions set
        // next need a file that is already there.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("SECRET_KEYtx"), QStringLiteral("s1"));
    }
    // Others may read the file at this point. The first load takes that right away and says so;
    // the second finds nothing left to change and stays silent.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
    // Each turn builds the configuration, session and window anew, as a restart would, so the
    // file's permissions are what carries over from one to the next.
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "second start");
        Configuration shared(path, nullptr, [](const QString&) { return QString(); });
        shared.load();
        core::Session session(t.desktop, t.settings, t.http, t.console);
        MainWindow window(session);
        window.enableSettings(t.settings, shared);
        const QString line = window.statusLine()->text();
        EXPECT_EQ(line.contains(QStringLiteral("只有你能读写")), firstStart) << line.toStdString();
    }
}

// Marks a file unchangeable, even for root, while it lives; false where the system cannot.
struct Unchangeable
{
    explicit Unchangeable(QString path) : path(std::move(path))
    {
        // execute() returns the exit code, or a negative number when the program cannot be started
        // or crashes, so a missing chattr and a refused one both leave made false. The member is
        // named through this because the parameter of the same name has been moved from.
        made = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), this->path}) == 0;
    }
    ~Unchangeable()
    {
        // The flag must come off again or the file could be neither changed nor deleted, not even
        // with the directory it lies in.
        if (made) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        }
    }
    QString path;
    bool made = false;
};

// Where the file cannot be made owner-only (another owner, a read-only place) the dialog must not
// claim that only the user reads it.
TEST_F(DialogFixture, AKeyFileOthersStillReadIsNamedPlainly)
{
    const QString path = t.path(QStringLiteral("shared.ini"));
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("API_KEYtx"), QStringLiteral("k1"));
    }
    const auto exposed = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther;
    // The permissions come before the lock: once the file is unchangeable its mode cannot be set
    // any more, by this test or by load().
    ASSERT_TRUE(QFile::setPermissions(path, exposed));
    Unchangeable lock(path);
    if (!lock.made) {
        GTEST_SKIP() << "this system cannot make a file unchangeable (chattr +i)";
    }
    Configuration shared(path, nullptr, [](const QString&) { return QString(); });
    shared.load();
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOther);
    // The start notice reports a file that was made owner-only; here that failed, so there is
    // nothing to announce.
    EXPECT_EQ(shared.startNotice(), QString());

    SettingsDialog dialog(t.settings, shared, t.http);
    const QString notice = dialog.storeNotice()->text();
    EXPECT_FALSE(notice.contains(QStringLiteral("只有你能读取"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("别的用户也能读取"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(shared.filePath()));
}

// Answers the next modal window with the given action, from inside its event loop. Gives up
// after a while, so a modal that never comes cannot swallow a later test's windows.
void answerNextModal(std::function<void(QWidget*)> answer, int triesLeft = 500)
{
    // Call this before opening the modal window: the timer fires inside the modal's own event loop
    // while the caller is blocked in it. Each look that finds no modal sets a new timer with one
    // try less, so 500 gives up to 501 looks, at least a millisecond apart.
    QTimer::singleShot(1, [answer = std::move(answer), triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (triesLeft > 0) {
                answerNextModal(answer, triesLeft - 1);
            }
            return;
        }
        // The modal is still open while answer runs, so answer has to close it, or the call that
        // opened it does not return.
        answer(modal);
    });
}

TEST_F(DialogFixture, GoToSettingsOpensTheDialogAtTheMissingKey)
{
    Program program(t.settings, t.http);
    MainWindow window(program);
    window.enableSettings(t.settings, configuration);
    t.settings.API_KEYsx.clear();
    // Makes sure the boxes come from the program's real desktop; the recording one of the
    // workbench would open no window and the answers below would wait in vain.
    ASSERT_EQ(&window.workbench().desktop, static_cast<Desktop*>(&program.desktop()));

    QString focused;
    answerNextModal([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        for (QAbstractButton* b : message->buttons()) {
            if (b->text() == QStringLiteral("去设置")) {
                // Set up before the click, because the settings dialog may open before click()
                // returns. Its timer cannot fire on the box by mistake, as no events are handled
                // between here and the click that closes it.
                answerNextModal([&](QWidget* w) {
                    auto* dialog = qobject_cast<SettingsDialog*>(w);
                    ASSERT_NE(dialog, nullptr);
                    // Each field carries its setting's name as object name, so this tells which
                    // key the dialog opened at.
                    focused = dialog->focusWidget()->objectName();
                    dialog->field(QStringLiteral("API_KEYsx"))->setText(QStringLiteral("typedsx"));
                    dialog->accept();
                });
                b->click();
            }
        }
    });
    // The whole exchange happens inside this call: the box, the dialog, the typed key and the
    // save. It must then find the key present and return instead of throwing.
    EXPECT_NO_THROW(window.workbench().requireCredentials(CredentialSet::Handwriting));
    EXPECT_EQ(focused, QStringLiteral("API_KEYsx"));
    EXPECT_EQ(store.entries.value(QStringLiteral("API_KEYsx")), QStringLiteral("typedsx"));
}

TEST_F(DialogFixture, EveryBoxClosesWithEscapeAsItsPlainAnswer)
{
    Program program(t.settings, t.http);
    MainWindow window(program);
    window.enableSettings(t.settings, configuration);
    window.show();
    Desktop& desktop = window.workbench().desktop;
    // A platform's sentence quoting the key: no box shows it.
    const QString text =
        QStringLiteral("API Key 不对：client %1 is unknown").arg(t.settings.API_KEYtx);
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"message", [&] { desktop.message(QStringLiteral("注意"), text); }},
        {"message with details",
         [&] { desktop.messageWithDetails(QStringLiteral("提示"), text, QStringLiteral("a：b")); }},
        {"offer the settings",
         [&] {
             EXPECT_FALSE(
                 desktop.offerSettings(QStringLiteral("注意"), text, QStringLiteral("API_KEYtx")));
         }},
        {"offer the settings or the local form",
         [&] {
             EXPECT_EQ(desktop.offerSettingsOrLocal(QStringLiteral("提示"), text,
                                                    QStringLiteral("API_KEYtx")),
                       SettingsOffer::Dismissed);
         }},
    };
    for (const auto& [what, show] : boxes) {
        SCOPED_TRACE(what);
        // Shared rather than captured by reference: the half-second timer set below can fire after
        // this turn of the loop has ended, when locals would be gone.
        auto stillOpen = std::make_shared<bool>(false);
        auto shown = std::make_shared<QString>();
        answerNextModal([stillOpen, shown](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                *shown = message->text() + message->detailedText();
            }
            QTest::keyClick(box, Qt::Key_Escape);
            // A box that Escape did not close is closed by hand, so the test goes on to fail.
            QTimer::singleShot(500, [stillOpen, box = QPointer<QWidget>(box)] {
                // The QPointer turns null if the box was deleted after Escape closed it, so a late
                // timer touches nothing.
                if (box && box->isVisible()) {
                    *stillOpen = true;
                    static_cast<QDialog*>(box.data())->done(0);
                }
            });
        });
        // Returns only once the box is closed, by Escape or by the fallback timer, so both shared
        // values are settled when they are read.
        show();
        EXPECT_FALSE(*stillOpen);
        // The key quoted in the sentence must come out as three asterisks. This also fails if the
        // box never opened, since shown would still be empty.
        EXPECT_TRUE(shown->contains(QStringLiteral("client *** is unknown")))
            << shown->toStdString();
    }
}

// The real box of a press without keys: the sentence to act on, the names folded under the
// details, "去设置" beside it, and Escape closes it like any box.
TEST_F(DialogFixture, TheBoxOfAPressWithoutKeysNamesNoSettingAndClosesWithEscape)
{
    Program program(t.settings, t.http);
    MainWindow window(program);
    window.enableSettings(t.settings, configuration);
    t.settings.API_KEYtx.clear();
    t.settings.SECRET_KEYtx.clear();
    QString text;
    QString details;
    QStringList buttons;
    bool closedByEscape = false;
    answerNextModal([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        text = message->text();
        details = message->detailedText();
        for (QAbstractButton* b : message->buttons()) {
            buttons << b->text();
        }
        QTest::keyClick(message, Qt::Key_Escape);
        // Read right after the key, with no events handled in between. A box that stayed open is
        // then closed by hand so that the run can end and the test can report it.
        closedByEscape = !message->isVisible();
        if (!closedByEscape) {
            message->reject();
            message->done(0);
        }
    });
    window.run(QStringLiteral("HeibaiTXShangse"));
    // The locals captured by reference above must outlive the answer, so the run is waited for
    // here before they are read.
    waitUntilIdle(window);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("“黑白图上色”要用AI开放平台：请在设置里填上“图像特效”"
                                       "应用的 API Key 和 Secret Key")))
        << text.toStdString();
    // No setting's name may appear in the sentence itself, whichever setting it is; the names
    // belong in the details, checked next.
    for (const QString& name : settingNames()) {
        EXPECT_FALSE(text.contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(details.contains(QStringLiteral("API_KEYtx"))) << details.toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("去设置")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("显示详细信息")));
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(window.statusLine()->text().startsWith(QStringLiteral("失败：“黑白图上色”")));
}

TEST_F(DialogFixture, CtrlCommaOpensTheDialogFromTheMainWindow)
{
    core::Session session(t.desktop, t.settings, t.http, t.console);
    MainWindow window(session);
    window.enableSettings(t.settings, configuration);
    window.show();
    // A window shortcut is delivered only to the active window, so the window is activated and
    // waited for before the keys are sent.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QString opened;
    answerNextModal([&](QWidget* w) {
        opened = w->objectName();
        static_cast<QDialog*>(w)->reject();
    });
    // The dialog runs its own event loop inside this call, where the answer above notes its name
    // and rejects it, so opened can be read without a further wait.
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opened, QStringLiteral("settingsDialog"));
}

} // namespace
} // namespace qm::app
