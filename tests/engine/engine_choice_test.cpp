// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/operation_run.h"
#include "engine/engine_choice.h"
#include "failures/failure.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qm::engine {
namespace {

TEST(EngineChoice, ModeAndKeysDecideWhereAnEffectRuns)
{
    const struct
    {
        EngineMode mode;
        bool ready;
        bool local;
        Engine expected;
    } cases[] = {
        {EngineMode::Auto, true, true, Engine::Cloud},
        {EngineMode::Auto, false, true, Engine::Local},
        {EngineMode::Cloud, false, true, Engine::Cloud},
        {EngineMode::Cloud, true, true, Engine::Cloud},
        {EngineMode::Local, true, true, Engine::Local},
        {EngineMode::Local, false, true, Engine::Local},
        {EngineMode::Auto, false, false, Engine::Cloud},
        {EngineMode::Local, true, false, Engine::Cloud},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.mode) << " ready " << c.ready << " local " << c.local);
        EXPECT_EQ(chooseEngine(c.mode, c.ready, c.local), c.expected);
    }
    EXPECT_EQ(engineMode(QString()), EngineMode::Auto);
    EXPECT_EQ(engineMode(QStringLiteral(" Local ")), EngineMode::Local);
    EXPECT_EQ(engineMode(QStringLiteral("cloud")), EngineMode::Cloud);
    EXPECT_FALSE(engineMode(QStringLiteral("remote")).has_value());
}

// A workbench and the catalogue's rows, whose platform forms only record that they ran.
struct ChoiceFixture : ::testing::Test
{
    test::TestWorkbench t;
    QHash<QString, core::Operation> table;
    QStringList platformRuns;

    ChoiceFixture()
    {
        for (const char* name : {"quwu", "HeibaiTXShangse", "sgkoutu"}) {
            const QString handler = QString::fromLatin1(name);
            core::Operation operation = *core::operationNamed(handler);
            operation.asks.clear(); // the platform form asks nothing when it only records
            operation.run = [this, handler](RunContext&) { platformRuns << handler; };
            table.insert(handler, operation);
        }
        const QString picture = t.path(QStringLiteral("cat.png"));
        test::writePicture(picture, test::gradientImage(40, 30), "png");
        t.choose(picture);
        t.desktop.saveAnswers = {t.path(QStringLiteral("result.png"))};
    }

    void press(const char* handler)
    {
        core::runOperation(*t.wb, table.value(QString::fromLatin1(handler)));
    }
    bool savedLocally() const
    {
        return !t.desktop.saveDialogs.empty() &&
               t.desktop.saveDialogs.back().initialName == u"cat-图像去雾-本地.png" &&
               QFileInfo::exists(t.path(QStringLiteral("result.png")));
    }
};

TEST_F(ChoiceFixture, AutoUsesThePlatformWithKeysAndWorksLocallyWithout)
{
    press("quwu");
    EXPECT_EQ(platformRuns, QStringList{QStringLiteral("quwu")});
    EXPECT_TRUE(t.desktop.saveDialogs.empty());
    EXPECT_TRUE(t.desktop.statuses.last().contains(QStringLiteral("AI 开放平台")));

    t.settings.SECRET_KEYtx.clear();
    press("quwu");
    EXPECT_EQ(platformRuns.size(), 1);
    EXPECT_TRUE(savedLocally());
    EXPECT_TRUE(t.desktop.offeredSettings.isEmpty());
    EXPECT_TRUE(t.desktop.statuses.last().contains(QStringLiteral("本地处理")));
}

TEST_F(ChoiceFixture, LocalRunsLocallyEvenWithKeys)
{
    t.settings.engine = QStringLiteral("local");
    press("quwu");
    EXPECT_TRUE(platformRuns.isEmpty());
    EXPECT_TRUE(savedLocally());
    // Effects without a local form stay on the platform.
    press("HeibaiTXShangse");
    EXPECT_EQ(platformRuns, QStringList{QStringLiteral("HeibaiTXShangse")});
}

TEST_F(ChoiceFixture, CloudWithoutKeysOffersSettingsOrLocalProcessing)
{
    t.settings.engine = QStringLiteral("cloud");
    t.settings.API_KEYtx.clear();

    // Dismissed: nothing runs, nothing is written, and the failure names the setting.
    try {
        press("quwu");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.reason().contains(QStringLiteral("“图像特效”应用的 API Key（")))
            << f.reason().toStdString();
    }
    EXPECT_EQ(t.desktop.offeredLocal, QStringList{QStringLiteral("API_KEYtx")});
    EXPECT_TRUE(t.desktop.messages.back().details.contains(QStringLiteral("API_KEYtx")));
    EXPECT_TRUE(platformRuns.isEmpty());
    EXPECT_TRUE(t.desktop.saveDialogs.empty());

    // "本地处理"
    t.desktop.onOfferLocal = [](const QString&) { return SettingsOffer::Local; };
    press("quwu");
    EXPECT_TRUE(savedLocally());
    EXPECT_TRUE(platformRuns.isEmpty());

    // "去设置" with the key typed in: the platform runs after all.
    t.desktop.onOfferLocal = [this](const QString&) {
        t.settings.API_KEYtx = QStringLiteral("typedKey");
        return SettingsOffer::Saved;
    };
    press("quwu");
    EXPECT_EQ(platformRuns, QStringList{QStringLiteral("quwu")});
}

TEST_F(ChoiceFixture, PlatformOnlyEffectsSayInOneSentenceWhatTheyNeed)
{
    t.settings.API_KEYtx.clear();
    t.settings.SECRET_KEYtx.clear();
    t.settings.API_KEYkt.clear();
    t.settings.kthost.clear();
    // The cut-out has a local form now; asked for the platform, it says the same sentence and
    // offers the local form beside the settings.
    t.settings.engine = QStringLiteral("cloud");
    for (const char* handler : {"HeibaiTXShangse", "sgkoutu"}) {
        SCOPED_TRACE(handler);
        EXPECT_THROW(press(handler), Failure);
    }
    EXPECT_TRUE(platformRuns.isEmpty());
    EXPECT_EQ(t.desktop.offeredSettings, QStringList{QStringLiteral("API_KEYtx")});
    EXPECT_EQ(t.desktop.offeredLocal, QStringList{QStringLiteral("kthost")});
    ASSERT_EQ(t.desktop.messages.size(), 2u);
    EXPECT_EQ(
        t.desktop.messages.front().text,
        QStringLiteral("“黑白图上色”要用AI开放平台：请在设置里填上“图像特效”应用的 API Key 和 "
                       "Secret Key（在平台控制台创建应用后可以看到）。"));
    const QString cutout = t.desktop.messages.back().text;
    EXPECT_TRUE(
        cutout.startsWith(QStringLiteral("“傻瓜抠图”要用抠图服务：请在设置里填上抠图服务的地址"
                                         "，还有抠图服务账户的 API Key（")))
        << cutout.toStdString();
    // The names a person never needs to know stay under the details, with their variables.
    for (const auto& message : t.desktop.messages) {
        for (const QString& name : settingNames()) {
            EXPECT_FALSE(message.text.contains(name)) << message.text.toStdString();
        }
    }
    EXPECT_TRUE(t.desktop.messages.front().details.contains(QStringLiteral("QUILLMERE_API_KEYtx")));
    EXPECT_TRUE(t.desktop.messages.back().details.contains(QStringLiteral("kthost")));
}

// A key that is there but malformed is to be mended, not filled in; both can happen at once.
TEST_F(ChoiceFixture, AMalformedKeyIsNamedAsOneToMend)
{
    t.settings.API_KEYtx = QStringLiteral("has space");
    t.settings.SECRET_KEYtx.clear();
    EXPECT_THROW(press("HeibaiTXShangse"), Failure);
    ASSERT_EQ(t.desktop.messages.size(), 1u);
    EXPECT_EQ(t.desktop.messages.front().text,
              QStringLiteral("“黑白图上色”要用AI开放平台：请在设置里填上“图像特效”应用的 Secret "
                             "Key（在平台控制台创建应用后可以看到），再改正“图像特效”应用的 API "
                             "Key（它只能由英文字母和数字组成）。"));
}

TEST_F(ChoiceFixture, AnUnknownEngineSettingIsNamed)
{
    t.settings.engine = QStringLiteral("remote");
    try {
        press("quwu");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.reason().contains(QStringLiteral("engine")));
        EXPECT_TRUE(f.reason().contains(QStringLiteral("remote")));
    }
    EXPECT_TRUE(platformRuns.isEmpty());
}

} // namespace
} // namespace qm::engine
