// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_dialog.h"
#include "support/fake_platform.h"
#include "support/fake_secret_store.h"
#include "support/test_workbench.h"
#include "support/this_system.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Runs once per scaling factor, each in a process of its own: the factor must be set before the
// application starts.
#ifndef QM_DIALOG_SCALE
#define QM_DIALOG_SCALE 1
#define QM_DIALOG_SUITE SettingsDialogFitsAt1
#endif
#define QM_STRING(x) #x
#define QM_TEXT(x) QM_STRING(x)

namespace qm::app {
namespace {

const bool kScaled = [] {
    qputenv("QT_SCALE_FACTOR", QM_TEXT(QM_DIALOG_SCALE));
    return true;
}();

// Whether the label is given at least the height its text needs at the width it got, and lies
// inside the dialog: a label squeezed below that draws its lines cut at the top and the bottom.
::testing::AssertionResult showsWhole(const QLabel* label, const QDialog& dialog)
{
    const int needed = label->heightForWidth(label->width());
    if (label->height() < needed) {
        return ::testing::AssertionFailure()
               << "\"" << label->text().toStdString() << "\" gets " << label->width() << "x"
               << label->height() << " but needs a height of " << needed;
    }
    const QRect inDialog(label->mapTo(&dialog, QPoint(0, 0)), label->size());
    if (!dialog.rect().contains(inDialog)) {
        return ::testing::AssertionFailure()
               << "\"" << label->text().toStdString() << "\" lies partly outside the dialog";
    }
    return ::testing::AssertionSuccess();
}

TEST(QM_DIALOG_SUITE, EveryCheckAnswerShowsWhole)
{
    if (test::underWine()) {
        GTEST_SKIP() << "how text fits is a matter of the system's fonts, and Wine has not "
                        "Windows' own: it substitutes its own and the host's";
    }
    ASSERT_TRUE(kScaled);
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), double(QM_DIALOG_SCALE));
    test::FakePlatform platform;
    platform.serveTokens();
    platform.refuseClient("strangerid");
    platform.requireSecret("knownid", "rightsecret");
    test::TestWorkbench t{QString::fromLatin1(platform.baseUrl())};
    test::FakeSecretStore store;
    Configuration configuration{t.path(QStringLiteral("quillmere.ini")), &store,
                                [](const QString&) { return QString(); }};
    configuration.load();

    // The answers a check can give, the two-line refusal of a secret key first.
    const struct
    {
        QByteArray bdhost;
        const char* apiKey;
        const char* secretKey;
    } answers[] = {
        {platform.baseUrl(), "knownid", "wrongsecret"},
        {platform.baseUrl(), "strangerid", "anysecret"},
        {test::FakePlatform::closedPortUrl(), "knownid", "rightsecret"},
        {platform.baseUrl(), "knownid", ""},
        {platform.baseUrl(), "knownid", "rightsecret"},
    };
    const CredentialSet sets[] = {CredentialSet::Effects, CredentialSet::Handwriting,
                                  CredentialSet::Recognition, CredentialSet::Painting};
    for (const auto& answer : answers) {
        // A fresh dialog each time: the answer must fit the size it opens with.
        SettingsDialog dialog(t.settings, configuration, t.http);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QSize opened = dialog.size();
        dialog.field(QStringLiteral("bdhost"))->setText(QString::fromLatin1(answer.bdhost));
        for (CredentialSet set : sets) {
            dialog.field(t.settings.apiKeyName(set))->setText(QString::fromLatin1(answer.apiKey));
            dialog.field(t.settings.secretKeyName(set))
                ->setText(QString::fromLatin1(answer.secretKey));
            dialog.checkButton(set)->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.checking(); }, 30000));
        }
        QApplication::processEvents();
        QStringList said;
        for (CredentialSet set : sets) {
            said << dialog.checkResult(set)->text();
        }
        EXPECT_EQ(dialog.size(), opened) << "the dialog keeps the size it opened with; it said: "
                                         << said.join(QStringLiteral(" | ")).toStdString();
        for (CredentialSet set : sets) {
            const QLabel* said = dialog.checkResult(set);
            SCOPED_TRACE(said->text().toStdString());
            EXPECT_FALSE(said->text().isEmpty());
            EXPECT_TRUE(showsWhole(said, dialog));
        }
    }

    // An answer longer than the room made for it (it names a long typed address) makes the
    // dialog grow rather than cut it.
    SettingsDialog dialog(t.settings, configuration, t.http);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString label(60, QLatin1Char('a'));
    dialog.field(QStringLiteral("bdhost"))
        ->setText(QStringLiteral("https://%1.%1.%1.invalid").arg(label));
    dialog.checkButton(CredentialSet::Effects)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.checking(); }, 30000));
    QApplication::processEvents();
    const QLabel* said = dialog.checkResult(CredentialSet::Effects);
    ASSERT_TRUE(said->text().contains(QStringLiteral("aaaa"))) << said->text().toStdString();
    EXPECT_TRUE(showsWhole(said, dialog));
}

} // namespace
} // namespace qm::app
