// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud_fixture.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace qm::cloud::test {
namespace {

// A second real picture, told apart from the first by its bytes; made once the application
// exists, as the image writers need it.
QByteArray styleBytes()
{
    static const QByteArray bytes = qm::test::encode(qm::test::solidImage(60, 60, Qt::red), "BMP");
    return bytes;
}

enum class Set { Effects, Handwriting };

const QString kStyleBox =
    QStringLiteral("注意: 先点击选择图片的按钮,选择第一个图，然后点击 自定义风格 "
                   "选择第二个图片，输出混合图层画面。.");
const QString kHandwritingDone = QStringLiteral("注意: 去除手写完成");

struct Row
{
    const char* handler;
    const char* endpoint;
    QByteArray formAfterImage; // the extra fields as they travel, after "image=..."
    QByteArray member;
    QString suggestedName;
    Set set = Set::Effects;
    QStringList messages = {};
    std::function<void(CloudFixture&)> arrange = {};
};

// Each member holds different bytes, so the written file tells which member was read.
ScriptedReply everyMember()
{
    return ScriptedReply::json(R"({"image": ")" + QByteArray("from image").toBase64() +
                               R"(", "result": ")" + QByteArray("from result").toBase64() +
                               R"(", "image_processed": ")" +
                               QByteArray("from image_processed").toBase64() + "\"}");
}

const std::vector<Row>& catalogue()
{
    static const std::vector<Row> rows = {
        {"HeibaiTXShangse", "/rest/2.0/image-process/v1/colourize", "", "image",
         QStringLiteral("cat-黑白图上色后.png")},
        {"Tx2warm", "/rest/2.0/image-process/v1/style_trans", "&option=warm", "image",
         QStringLiteral("cat-彩糖油画风后.png")},
        {"Tx2wave", "/rest/2.0/image-process/v1/style_trans", "&option=wave", "image",
         QStringLiteral("cat-神奈川冲浪里油画风.png")},
        {"Tx2lavender", "/rest/2.0/image-process/v1/style_trans", "&option=lavender", "image",
         QStringLiteral("cat-薰衣草油画风.png")},
        {"Tx2mononoke", "/rest/2.0/image-process/v1/style_trans", "&option=mononoke", "image",
         QStringLiteral("cat-奇异油画风.png")},
        {"Tx2scream", "/rest/2.0/image-process/v1/style_trans", "&option=scream", "image",
         QStringLiteral("cat-呐喊油画风.png")},
        {"Tx2gothic", "/rest/2.0/image-process/v1/style_trans", "&option=gothic", "image",
         QStringLiteral("cat-哥特油画风.png")},
        {"Tx2pencil_heibai", "/rest/2.0/image-process/v1/style_trans", "&option=pencil", "image",
         QStringLiteral("cat-黑白铅笔风后.png")},
        {"Tx2cartoon", "/rest/2.0/image-process/v1/style_trans", "&option=cartoon", "image",
         QStringLiteral("cat-变卡通画风后.png")},
        {"Tx2RXdmh", "/rest/2.0/image-process/v1/selfie_anime", "", "image",
         QStringLiteral("cat-人像动漫化.png")},
        {"quwu", "/rest/2.0/image-process/v1/dehaze", "", "image",
         QStringLiteral("cat-图像去雾.png")},
        {"qudiwen", "/rest/2.0/image-process/v1/doc_repair", "", "result",
         QStringLiteral("cat-去除底纹.png")},
        {"Wusunfangda", "/rest/2.0/image-process/v1/image_quality_enhance", "", "image",
         QStringLiteral("cat-无损放大.png")},
        {"LashenXiufu", "/rest/2.0/image-process/v1/stretch_restore", "", "image",
         QStringLiteral("cat-拉伸图恢复.png")},
        {"QinxiduZQ", "/rest/2.0/image-process/v1/image_definition_enhance", "", "image",
         QStringLiteral("cat-清晰度增强.png")},
        {"SecaiZQ", "/rest/2.0/image-process/v1/color_enhance", "", "image",
         QStringLiteral("cat-色彩增强.png")},
        {"quzao",
         "/rest/2.0/image-process/v1/denoise",
         "&option=80",
         "result",
         QStringLiteral("cat-图像去噪.png"),
         Set::Effects,
         {},
         [](CloudFixture& f) { f.t.entries.setText(Entry::Denoise, QStringLiteral("80")); }},
        {"zdy_style",
         "/rest/2.0/image-process/v1/customize_stylization",
         "&style=" +
             styleBytes().toBase64().replace("+", "%2B").replace("/", "%2F").replace("=", "%3D"),
         "image",
         QStringLiteral("cat-自定义风后.png"),
         Set::Effects,
         {kStyleBox},
         [](CloudFixture& f) {
             f.t.desktop.openAnswers << f.t.writeFile(QStringLiteral("wave.png"), styleBytes());
         }},
        {"quchushouxie",
         "/rest/2.0/ocr/v1/remove_handwriting",
         "",
         "image_processed",
         QStringLiteral("cat-去除手写.png"),
         Set::Handwriting,
         {kHandwritingDone}},
    };
    return rows;
}

QStringList messagesOf(const qm::test::ScriptedDesktop& desktop)
{
    QStringList lines;
    for (const auto& m : desktop.messages) {
        lines << m.title + QStringLiteral(": ") + m.text;
    }
    return lines;
}

TEST(EffectCatalogue, EveryButtonSendsItsFormWithItsSetAndSavesItsMemberUnderItsName)
{
    for (const Row& row : catalogue()) {
        SCOPED_TRACE(row.handler);
        CloudFixture f;
        f.chooseCat();
        if (row.arrange) {
            row.arrange(f);
        }
        f.platform.script(row.endpoint, everyMember());
        const QString out = f.t.path(QStringLiteral("out.png"));
        f.t.desktop.saveAnswers << out;

        ASSERT_EQ(f.press(QString::fromLatin1(row.handler)), QString());

        const auto tokens = f.platform.issuedTokens();
        ASSERT_EQ(tokens.size(), 1u);
        const QString& apiKey =
            row.set == Set::Handwriting ? f.t.settings.API_KEYsx : f.t.settings.API_KEYtx;
        EXPECT_EQ(tokens[0].clientId, apiKey.toLatin1());

        const auto calls = f.platform.requestsTo(row.endpoint);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, "POST");
        EXPECT_EQ(calls[0].query, "access_token=" + tokens[0].token);
        EXPECT_EQ(calls[0].header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        EXPECT_EQ(calls[0].body, "image=" + kPictureInForm + row.formAfterImage);
        EXPECT_EQ(f.platform.requests().size(), 2u); // the token and the one call, nothing else

        ASSERT_EQ(f.t.desktop.saveDialogs.size(), 1u);
        EXPECT_EQ(f.t.desktop.saveDialogs[0].initialName, row.suggestedName);
        EXPECT_EQ(fileBytes(out), "from " + row.member);
        EXPECT_EQ(f.t.desktop.openedPaths, QStringList{out});
        EXPECT_EQ(messagesOf(f.t.desktop), row.messages);
    }
}

TEST(EffectCatalogue, APictureUnderAnotherMemberWritesNothing)
{
    for (const Row& row : catalogue()) {
        SCOPED_TRACE(row.handler);
        CloudFixture f;
        f.chooseCat();
        if (row.arrange) {
            row.arrange(f);
        }
        const QByteArray other = row.member == "image" ? "result" : "image";
        f.platform.script(row.endpoint, pictureReply(other, "a picture"));
        f.t.desktop.saveAnswers << f.t.path(QStringLiteral("out.png"));

        const QString reason = f.press(QString::fromLatin1(row.handler));

        EXPECT_TRUE(reason.contains(QString::fromLatin1(row.member))) << reason.toStdString();
        EXPECT_EQ(f.platform.requestsTo(row.endpoint).size(), 1u);
        EXPECT_EQ(f.t.desktop.saveDialogs.size(), 1u) << "asked before the request";
        EXPECT_FALSE(QFile::exists(f.t.path(QStringLiteral("out.png"))));
        EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
        EXPECT_FALSE(messagesOf(f.t.desktop).contains(kHandwritingDone));
    }
}

TEST(Denoise, SendsTheEntryTextAsTyped)
{
    const struct
    {
        QString entry;
        QByteArray option;
    } cases[] = {
        {QStringLiteral("120"), "120"},
        // The untouched entry sends its own placeholder.
        {QStringLiteral("去噪系数50-200"), "%E5%8E%BB%E5%99%AA%E7%B3%BB%E6%95%B050-200"},
        {QStringLiteral(" 12 0"), "+12+0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        CloudFixture f;
        f.chooseCat();
        f.t.entries.setText(Entry::Denoise, c.entry);
        f.platform.script("/rest/2.0/image-process/v1/denoise", pictureReply("result", "x"));
        f.t.desktop.saveAnswers << f.t.path(QStringLiteral("out.png"));

        ASSERT_EQ(f.press(QStringLiteral("quzao")), QString());
        const auto calls = f.platform.requestsTo("/rest/2.0/image-process/v1/denoise");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].body, "image=" + kPictureInForm + "&option=" + c.option);
    }
}

TEST(CustomStyle, ACancelledStyleDialogSendsNothing)
{
    CloudFixture f;
    f.chooseCat();

    EXPECT_EQ(f.press(QStringLiteral("zdy_style")), QString());

    // Both pictures are checked before a token is spent; with no second one, none is.
    EXPECT_TRUE(f.platform.requests().empty());
    EXPECT_EQ(f.t.desktop.log(), QStringList({QStringLiteral("message ") + kStyleBox,
                                              QStringLiteral("open-dialog ")}));
}

TEST(CustomStyle, TheSameFileTwiceSendsTheSameTextInBothFields)
{
    CloudFixture f;
    f.chooseCat();
    f.t.desktop.openAnswers << f.t.path(QStringLiteral("cat.jpg"));
    f.platform.script("/rest/2.0/image-process/v1/customize_stylization",
                      pictureReply("image", "x"));
    f.t.desktop.saveAnswers << f.t.path(QStringLiteral("out.png"));

    ASSERT_EQ(f.press(QStringLiteral("zdy_style")), QString());

    const auto calls = f.platform.requestsTo("/rest/2.0/image-process/v1/customize_stylization");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].body, "image=" + kPictureInForm + "&style=" + kPictureInForm);
    // The style picture names nothing and does not become the current picture.
    EXPECT_EQ(f.t.desktop.saveDialogs.at(0).initialName, QStringLiteral("cat-自定义风后.png"));
}

TEST(HandwritingRemoval, TheClosingMessageComesOnlyAfterTheFileWasOpened)
{
    for (bool shellOpens : {true, false}) {
        SCOPED_TRACE(shellOpens ? "opened" : "no application to open it");
        CloudFixture f;
        f.chooseCat();
        f.t.desktop.shellSucceeds = shellOpens;
        f.platform.script("/rest/2.0/ocr/v1/remove_handwriting",
                          pictureReply("image_processed", "clean"));
        const QString out = f.t.path(QStringLiteral("out.png"));
        f.t.desktop.saveAnswers << out;

        const QString reason = f.press(QStringLiteral("quchushouxie"));

        EXPECT_EQ(reason.isEmpty(), shellOpens);
        QStringList expected = {QStringLiteral("save-dialog cat-去除手写.png"),
                                QStringLiteral("pause 1000"), QStringLiteral("open ") + out};
        if (shellOpens) {
            expected << QStringLiteral("message ") + kHandwritingDone;
        }
        EXPECT_EQ(f.t.desktop.log(), expected);
        EXPECT_EQ(fileBytes(out), "clean"); // written either way; only the box depends on it
    }
}

} // namespace
} // namespace qm::cloud::test
