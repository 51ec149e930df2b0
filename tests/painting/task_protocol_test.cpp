// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/json_value.h"
#include "painting_fixture.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace qm::painting::test {
namespace {

// Checks the exact bytes the two task painters send. paintFromTitle uses the first form, with
// taskId and the plain paths, and paintFromReference uses the second, with task_id and the v2
// paths. Each test sets the entries, scripts one form's replies, presses the handler and reads the
// recorded requests back. A run submits once and fetches twice, so the fetch is answered by a
// handler rather than by a single scripted reply.
const QByteArray kPictureUrl = "https://pictures.example/result/1.png";

// The identifier is pasted in as raw JSON, so the caller decides whether it is a number or a
// quoted string. The log_id is an extra member that the painter has to pass over.
void scriptFirstForm(Fixture& f, const QByteArray& taskIdJson)
{
    f.platform.script(kSubmit, ScriptedReply::json("{\"data\": {\"taskId\": " + taskIdJson +
                                                   "}, \"log_id\": 9}"));
    f.platform.handle(kFetch, [](const RecordedRequest&) {
        return ScriptedReply::json("{\"data\": {\"img\": \"" + kPictureUrl + "\"}}");
    });
}

// The same for the second form, where the address lies deeper: the first entry of
// sub_task_result_list, then the first entry of its final_image_list.
void scriptSecondForm(Fixture& f, const QByteArray& taskIdJson)
{
    f.platform.script(kSubmitAdv,
                      ScriptedReply::json("{\"data\": {\"task_id\": " + taskIdJson + "}}"));
    f.platform.handle(kFetchAdv, [](const RecordedRequest&) {
        return ScriptedReply::json("{\"data\": {\"sub_task_result_list\": [{\"final_image_list\": "
                                   "[{\"img_url\": \"" +
                                   kPictureUrl + "\"}]}]}}");
    });
}

// The rules that submits and fetches of both forms share. Call it after press, since painterToken
// finds nothing until the platform has issued a token for API_KEY.
void expectJsonPost(const Fixture& f, const RecordedRequest& r)
{
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.query, "access_token=" + f.painterToken());
    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
    EXPECT_TRUE(pureAscii(r.body));
}

TEST(TaskProtocol, FirstFormSendsTitleAndStyleAsOneAsciiLine)
{
    struct Row
    {
        const char* what;
        const char* title; // nullptr: the entry as the window created it
        const char* style;
        QByteArray body;
    };
    // The expected bodies are raw strings, so every backslash in them is a character on the wire.
    // In the last row the title holds one quote and one backslash, each sent with a backslash
    // before it, while the slash and the outer blanks pass unchanged.
    const Row rows[] = {
        {"Chinese title and a style from the spin box", "美少女", "写实风格",
         R"({"text": "\u7f8e\u5c11\u5973", "style": "\u5199\u5b9e\u98ce\u683c", )"
         R"("resolution": "1024*1024", "num": 1})"},
        {"entries as created send their placeholders", nullptr, nullptr,
         R"({"text": "\u8fd9\u91cc\u586b \u5185\u5bb9\u6807\u9898 \u5982 \u7f8e\u5c11\u5973", )"
         R"("style": "\u586b1-8\u6216\u53f3\u8fb9\u9009\u98ce\u683c", )"
         R"("resolution": "1024*1024", "num": 1})"},
        {"quote and backslash escaped, solidus and blanks kept", " a\"b\\c/d ", "",
         R"({"text": " a\"b\\c/d ", "style": "", "resolution": "1024*1024", "num": 1})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        // Without a title neither entry is touched, so the placeholders themselves are sent.
        if (row.title) {
            f.t.entries.setText(Entry::Title, QString::fromUtf8(row.title));
            f.t.entries.setText(Entry::Style, QString::fromUtf8(row.style));
        }
        scriptFirstForm(f, "42");
        ASSERT_EQ(f.press(paintFromTitle), QString());

        const auto submits = f.platform.requestsTo(kSubmit);
        ASSERT_EQ(submits.size(), 1u);
        expectJsonPost(f, submits[0]);
        EXPECT_EQ(submits[0].body, row.body);
        const auto fetches = f.platform.requestsTo(kFetch);
        ASSERT_EQ(fetches.size(), 2u);
        for (const auto& fetch : fetches) {
            expectJsonPost(f, fetch);
            EXPECT_EQ(fetch.body, R"({"taskId": 42})");
        }
        // Both fetches give an address, yet only one picture may open.
        EXPECT_EQ(f.t.desktop.openedUrls, QStringList{QString::fromLatin1(kPictureUrl)});
    }
}

TEST(TaskProtocol, SecondFormSendsThePictureAndTheChangeDegree)
{
    struct Row
    {
        const char* style;
        const char* degree;
    };
    // The style entry is read as a whole number here: blanks and a plus sign drop away and a
    // full-width digit becomes an ASCII one. Values such as -3 and 100 are passed on without being
    // clamped.
    const Row rows[] = {
        {" 5 ", "5"}, {"+5", "5"}, {"５", "5"}, {"-3", "-3"}, {"0", "0"}, {"100", "100"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        Fixture f;
        f.t.entries.setText(Entry::Title, QStringLiteral("美女"));
        f.t.entries.setText(Entry::Style, QString::fromUtf8(row.style));
        scriptSecondForm(f, "7");
        ASSERT_EQ(f.press(paintFromReference), QString());

        const auto submits = f.platform.requestsTo(kSubmitAdv);
        ASSERT_EQ(submits.size(), 1u);
        expectJsonPost(f, submits[0]);
        const QByteArray base64 = kPicture.toBase64();
        // Checks the test data itself. If the encoded picture lost these characters, the
        // comparison below would still pass but would no longer show that they travel unescaped.
        ASSERT_TRUE(base64.contains('+') && base64.contains('/') && base64.endsWith("=="));
        // The change degree is a bare JSON number, with no quotes around it.
        EXPECT_EQ(submits[0].body,
                  QByteArray(R"({"prompt": "\u7f8e\u5973", "version": "v1", "width": 1024, )"
                             R"("height": 1024, "image_num": 1, "image": ")") +
                      base64 + R"(", "change_degree": )" + row.degree + "}");
        const auto fetches = f.platform.requestsTo(kFetchAdv);
        ASSERT_EQ(fetches.size(), 2u);
        for (const auto& fetch : fetches) {
            expectJsonPost(f, fetch);
            EXPECT_EQ(fetch.body, R"({"task_id": 7})");
        }
    }
}

TEST(TaskProtocol, AnOversizedReferencePictureTravelsFittedAndTheFileStaysAsItWas)
{
    Fixture f;
    f.t.entries.setText(Entry::Style, QStringLiteral("5"));
    // The width exceeds the 4096 limit, so the picture shrinks by 4096 / 5000 = 0.8192, and the
    // height of 100 becomes 81.92, rounded to 82.
    const QByteArray wide = qm::test::encode(qm::test::gradientImage(5000, 100), "PNG");
    const QString path = f.t.writeFile(QStringLiteral("wide.png"), wide);
    // Replaces the small picture that the fixture chose.
    f.t.choose(path);
    scriptSecondForm(f, "7");
    ASSERT_EQ(f.press(paintFromReference), QString());

    const auto submits = f.platform.requestsTo(kSubmitAdv);
    ASSERT_EQ(submits.size(), 1u);
    const std::optional<net::JsonValue> body = net::parseJson(submits[0].body);
    ASSERT_TRUE(body && body->member(u"image"));
    QImage sent;
    ASSERT_TRUE(
        sent.loadFromData(QByteArray::fromBase64(body->member(u"image")->string().toLatin1())));
    EXPECT_EQ(sent.size(), QSize(4096, 82));
    EXPECT_TRUE(f.t.desktop.statuses.contains(
        QStringLiteral("图片 5000×100 超过该服务的 4096 像素上限，已缩小到 4096×82 后发送")))
        << f.t.desktop.statuses.join(u'\n').toStdString();
    // Reads the file back to show that the shrunken copy was only sent and never written over the
    // user's picture.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), wide);
}

TEST(TaskProtocol, TheTaskIdentifierGoesBackInTheFormItCameIn)
{
    // Each identifier is JSON text, quotes included, because it is pasted unchanged into both the
    // reply and the expected body. A number must not come back quoted, nor a string bare.
    const QByteArray ids[] = {
        "42",
        "\"task-42\"",
        "12345678901234567891", // beyond 2^64 too
        "9007199254740993",     // 2^53 + 1, which a double would round
        "\"\\u4efb\\u52a1\"",   // a string that needs escaping again
    };
    for (const QByteArray& id : ids) {
        for (const bool second : {false, true}) {
            SCOPED_TRACE(id.toStdString() + (second ? " second form" : " first form"));
            Fixture f;
            // The second form needs a whole number here; the first form just sends it as the style
            // text.
            f.t.entries.setText(Entry::Style, QStringLiteral("5"));
            second ? scriptSecondForm(f, id) : scriptFirstForm(f, id);
            ASSERT_EQ(f.press(second ? paintFromReference : paintFromTitle), QString());
            const auto fetches = f.platform.requestsTo(second ? kFetchAdv : kFetch);
            ASSERT_EQ(fetches.size(), 2u);
            const QByteArray expected = (second ? R"({"task_id": )" : R"({"taskId": )") + id + "}";
            EXPECT_EQ(fetches[0].body, expected);
            EXPECT_EQ(fetches[1].body, expected);
        }
    }
}

} // namespace
} // namespace qm::painting::test
