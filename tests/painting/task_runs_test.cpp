// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace qm::painting::test {
namespace {

// Runs the two task painters from button to browser and compares boxes, pauses, request paths,
// opened addresses and the reason for an early end. Most tests take a fresh Fixture for each case,
// script the submit and two fetches, press the handler and inspect the fake desktop and platform.
// The painters differ on failure: the title painter carries on with a retry box after a failed
// step, while the reference painter stops as soon as its token or submit fails. In both, it is the
// second fetch that decides which picture opens.
const QString kOpening1 = QStringLiteral(
    "填写图片标题内容需求-比如：苹果，然后右边选择风格，比如写实风格。耐心等16秒后调用浏览器打开你"
    "要的主题图片。");
const QString kOpening2 = QStringLiteral(
    "填写图片标题内容需求-比如：美女，选个图，然后右边选择输入相似度数值1-8。耐心等16秒后调用浏览器"
    "打开你要的主题图片。");

// First stands for paintFromTitle and its paths, Second for paintFromReference and the v2 paths.
enum class Form { First, Second };

// The two fetches of a run give different addresses, so the opened one tells which answer was
// used.
const QByteArray kEarly = "https://pictures.example/early.png";
const QByteArray kFinal = "https://pictures.example/final.png";
// Valid JSON that has an address in neither form's place, so both painters can be given it.
const QByteArray kNoAddress = "{\"data\": {\"status\": 0}, \"log_id\": 3}";
const QByteArray kServiceError = "{\"error_code\": 17, \"error_msg\": \"daily limit reached\"}";

// Puts the address where the given form looks for it: data.img in the first, and inside two nested
// lists in the second. The address is not escaped, so it must hold no quote or backslash.
QByteArray fetchReply(Form form, const QByteArray& address)
{
    if (form == Form::First) {
        return "{\"data\": {\"img\": \"" + address + "\", \"taskId\": 5}}";
    }
    return "{\"data\": {\"task_id\": 5, \"sub_task_result_list\": [{\"final_image_list\": "
           "[{\"img_url\": \"" +
           address + "\"}]}]}}";
}

// The platform for one run: the submit answers submitReply, the two fetches answer in turn.
void scriptRun(Fixture& f, Form form, const QByteArray& submitReply, const QByteArray& firstFetch,
               const QByteArray& secondFetch)
{
    // All three replies are laid down even for runs that should stop early. A missing request then
    // means that the painter chose not to send it, as an answer was waiting.
    const bool first = form == Form::First;
    f.platform.script(first ? kSubmit : kSubmitAdv, ScriptedReply::json(submitReply));
    f.platform.script(first ? kFetch : kFetchAdv, ScriptedReply::json(firstFetch));
    f.platform.script(first ? kFetch : kFetchAdv, ScriptedReply::json(secondFetch));
}

const QByteArray kSubmitted1 = "{\"data\": {\"taskId\": 5}}";
const QByteArray kSubmitted2 = "{\"data\": {\"task_id\": 5}}";

TEST(PaintingRuns, WhatTheUserSees)
{
    // What one run must leave behind. Boxes, pauses and paths are compared as whole lists, so an
    // extra entry or a changed order fails too.
    struct Row
    {
        const char* what;
        Form form;
        std::function<void(Fixture&)> arrange;
        QStringList boxes; // after the opening box
        std::vector<long long> pauses;
        QList<QByteArray> sent;
        QStringList opened;
        bool endsEarly; // the dispatcher gets a reason for its status line
    };
    // The returned lambda keeps its own copies of the replies, since it runs later, when the loop
    // reaches its row.
    const auto first = [](const QByteArray& a, const QByteArray& b, const QByteArray& c) {
        return [=](Fixture& f) { scriptRun(f, Form::First, a, b, c); };
    };
    const auto second = [](const QByteArray& a, const QByteArray& b, const QByteArray& c) {
        return [=](Fixture& f) { scriptRun(f, Form::Second, a, b, c); };
    };
    const QByteArray early1 = fetchReply(Form::First, kEarly);
    const QByteArray final1 = fetchReply(Form::First, kFinal);
    const QByteArray early2 = fetchReply(Form::Second, kEarly);
    const QByteArray final2 = fetchReply(Form::Second, kFinal);
    const QString finalUrl = QString::fromLatin1(kFinal);
    // Wraps another arrangement and refuses the painting key first. The later replies stay in
    // place, so the token is the only step that differs from a good run.
    const auto refuseKeys = [](std::function<void(Fixture&)> then) {
        return [=](Fixture& f) {
            f.platform.refuseClient(f.t.settings.API_KEY.toLatin1());
            then(f);
        };
    };
    // For the title painter the retry boxes count down 3, 2, 1, 0 as the fault moves from token to
    // submit to first fetch to second fetch, and the 16-second pause comes every time. The
    // reference painter shows a box only for the token, and pauses for 15 seconds only once it has
    // a task. With either painter a faulty first fetch still lets the second one open its picture.
    const Row rows[] = {
        {"text: token fails",
         Form::First,
         refuseKeys(first(kSubmitted1, final1, final1)),
         {kRetryNetwork, kRetryNetwork, kRetryNetwork},
         {16000},
         {kTokenPath},
         {},
         true},
        {"text: submit fails",
         Form::First,
         first(kServiceError, final1, final1),
         {kRetryNetwork, kRetryNetwork},
         {16000},
         {kTokenPath, kSubmit},
         {},
         true},
        {"text: first fetch lacks the address",
         Form::First,
         first(kSubmitted1, kNoAddress, final1),
         {kRetryNetwork},
         {16000},
         {kTokenPath, kSubmit, kFetch, kFetch},
         {finalUrl},
         false},
        {"text: second fetch lacks the address",
         Form::First,
         first(kSubmitted1, early1, kServiceError),
         {},
         {16000},
         {kTokenPath, kSubmit, kFetch, kFetch},
         {},
         true},
        {"text: everything succeeds, the second address opens",
         Form::First,
         first(kSubmitted1, early1, final1),
         {},
         {16000},
         {kTokenPath, kSubmit, kFetch, kFetch},
         {finalUrl},
         false},

        {"text: error statuses whose bodies hold the members are used",
         Form::First,
         [&](Fixture& f) {
             // Only the status codes differ from a good run. The bodies still carry the task and
             // the addresses, and that is what the painter goes by.
             f.platform.script(kSubmit, ScriptedReply::json(kSubmitted1, 500));
             f.platform.script(kFetch, ScriptedReply::json(early1, 503));
             f.platform.script(kFetch, ScriptedReply::json(final1, 404));
         },
         {},
         {16000},
         {kTokenPath, kSubmit, kFetch, kFetch},
         {finalUrl},
         false},

        {"reference: token fails",
         Form::Second,
         refuseKeys(second(kSubmitted2, final2, final2)),
         {kRetryNetwork},
         {},
         {kTokenPath},
         {},
         true},
        {"reference: submit fails",
         Form::Second,
         second(kServiceError, final2, final2),
         {},
         {},
         {kTokenPath, kSubmitAdv},
         {},
         true},
        {"reference: style is no whole number",
         Form::Second,
         [&](Fixture& f) {
             // Replaces the 5 that the loop entered. The token path is still expected, so the
             // number is checked after the token is fetched and before the submit.
             f.t.entries.setText(Entry::Style, QStringLiteral("5.0"));
             scriptRun(f, Form::Second, kSubmitted2, final2, final2);
         },
         {},
         {},
         {kTokenPath},
         {},
         true},
        {"reference: picture file gone, found before any token",
         Form::Second,
         [&](Fixture& f) {
             // The path is chosen but no such file was written. No request at all is expected, so
             // the picture is read before the token is asked for.
             f.t.choose(f.t.path(QStringLiteral("gone.png")));
             scriptRun(f, Form::Second, kSubmitted2, final2, final2);
         },
         {},
         {},
         {},
         {},
         true},
        {"reference: no picture at all, refused before any token",
         Form::Second,
         [&](Fixture& f) {
             // The name ends in .png but the content is plain text, so the refusal must come from
             // the content.
             f.t.choose(f.t.writeFile(QStringLiteral("notes.png"), "not a picture"));
             scriptRun(f, Form::Second, kSubmitted2, final2, final2);
         },
         {},
         {},
         {},
         {},
         true},
        {"reference: first fetch lacks the address",
         Form::Second,
         second(kSubmitted2, kNoAddress, final2),
         {},
         {15000},
         {kTokenPath, kSubmitAdv, kFetchAdv, kFetchAdv},
         {finalUrl},
         false},
        {"reference: empty list on the path",
         Form::Second,
         second(kSubmitted2, "{\"data\": {\"sub_task_result_list\": []}}", final2),
         {},
         {15000},
         {kTokenPath, kSubmitAdv, kFetchAdv, kFetchAdv},
         {finalUrl},
         false},
        {"reference: second fetch lacks the address",
         Form::Second,
         second(kSubmitted2, early2, kNoAddress),
         {},
         {15000},
         {kTokenPath, kSubmitAdv, kFetchAdv, kFetchAdv},
         {},
         true},
        {"reference: everything succeeds, the second address opens",
         Form::Second,
         second(kSubmitted2, early2, final2),
         {},
         {15000},
         {kTokenPath, kSubmitAdv, kFetchAdv, kFetchAdv},
         {finalUrl},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        // Set before the row's own arrangement, so that a row can put in another value.
        f.t.entries.setText(Entry::Style, QStringLiteral("5"));
        row.arrange(f);
        const bool text = row.form == Form::First;
        const QString reason = f.press(text ? paintFromTitle : paintFromReference);

        // The opening box comes first in every run, even in those that end before anything is
        // sent, so it is added here and not in the rows.
        QStringList boxes{tip(text ? kOpening1 : kOpening2)};
        for (const QString& box : row.boxes) {
            boxes << tip(box);
        }
        EXPECT_EQ(f.messageTexts(), boxes);
        EXPECT_EQ(f.pauseMillis(), row.pauses);
        EXPECT_EQ(f.paths(), row.sent);
        EXPECT_EQ(f.t.desktop.openedUrls, row.opened);
        // Only whether there is a reason is compared; its text is printed when the check fails.
        EXPECT_EQ(!reason.isEmpty(), row.endsEarly) << reason.toStdString();
        // Neither the token nor the keys reach anything the user is shown.
        for (const QString& line : f.t.desktop.statuses + QStringList{reason}) {
            // With refused keys no token was issued and this loop has nothing to do, but the
            // secret key is still looked for below.
            for (const auto& issued : f.platform.issuedTokens()) {
                EXPECT_FALSE(line.contains(QString::fromLatin1(issued.token)));
            }
            EXPECT_FALSE(line.contains(f.t.settings.SECRET_KEY));
        }
    }
}

TEST(PaintingRuns, AFailedSubmitNeverOpensAnEarlierRunsPicture)
{
    for (const Form form : {Form::First, Form::Second}) {
        SCOPED_TRACE(form == Form::First ? "text" : "reference");
        const bool text = form == Form::First;
        // One fixture serves both presses on purpose: what the first run leaves in the workbench
        // is what could mislead the second.
        Fixture f;
        f.t.entries.setText(Entry::Style, QStringLiteral("5"));
        // The earlier task stays fetchable on the server, as a real one would.
        f.platform.handle(text ? kFetch : kFetchAdv, [=](const RecordedRequest&) {
            return ScriptedReply::json(fetchReply(form, kFinal));
        });
        f.platform.script(text ? kSubmit : kSubmitAdv,
                          ScriptedReply::json(text ? kSubmitted1 : kSubmitted2));
        ASSERT_EQ(f.press(text ? paintFromTitle : paintFromReference), QString());
        ASSERT_EQ(f.t.desktop.openedUrls.size(), 1);

        // The first run used up its scripted submit reply, so this error is what the second run
        // gets.
        f.platform.script(text ? kSubmit : kSubmitAdv, ScriptedReply::json(kServiceError));
        // Forgets the first run's requests, so that the paths below belong to the second run
        // alone.
        f.platform.clearRequests();
        EXPECT_FALSE(f.press(text ? paintFromTitle : paintFromReference).isEmpty());
        // A new token is requested for the second run, and no fetch follows the failed submit
        // although the platform would answer one.
        EXPECT_EQ(f.paths(), (QList<QByteArray>{kTokenPath, text ? kSubmit : kSubmitAdv}));
        EXPECT_EQ(f.t.desktop.openedUrls.size(), 1);
        // The identifier must be gone as well. Left in place, it would let a fetch reach the
        // earlier task and open its picture again.
        EXPECT_FALSE(text ? f.t.wb->painting.myaizpid.has_value()
                          : f.t.wb->painting.myaizpidadv.has_value());
    }
}

TEST(PaintingRuns, OnlyWebAddressesFromAReplyAreOpened)
{
    struct Row
    {
        const char* address;
        bool opened;
    };
    const Row rows[] = {
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"/etc/passwd", false},
        {"C:/Windows/System32/calc.exe", false},
        {"ftp://pictures.example/a.png", false},
        {"https://", false},
        {"http://pictures.example/a.png", true},
        {"HTTPS://Pictures.example/a.png?size=1024", true},
    };
    for (const Row& row : rows) {
        for (const Form form : {Form::First, Form::Second}) {
            SCOPED_TRACE(std::string(row.address) + (form == Form::First ? " text" : " reference"));
            const bool text = form == Form::First;
            Fixture f;
            f.t.entries.setText(Entry::Style, QStringLiteral("5"));
            const QByteArray reply = fetchReply(form, row.address);
            // Both fetches get the same reply, so the outcome cannot depend on which of them
            // supplied the address.
            scriptRun(f, form, text ? kSubmitted1 : kSubmitted2, reply, reply);
            // A refused address is no early end: press still returns empty text, and one status
            // line tells the user instead.
            EXPECT_EQ(f.press(text ? paintFromTitle : paintFromReference), QString());
            EXPECT_EQ(f.t.desktop.openedUrls.size(), row.opened ? 1 : 0);
            EXPECT_EQ(f.t.desktop.statuses.size(), row.opened ? 0 : 1);
            // The address must not reach the desktop by another route either, as a local path or
            // as a program.
            EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
            EXPECT_TRUE(f.t.desktop.startedPrograms.isEmpty());
        }
    }
}

TEST(PaintingRuns, MissingSettingsAreNamedBeforeAnythingIsSent)
{
    struct Row
    {
        const char* what;
        void (*handler)(RunContext&);
        // A pointer to a member lets each row name the one setting that is to be emptied.
        QString Settings::*setting;
        const char* name;
    };
    const Row rows[] = {
        {"text, painting key", paintFromTitle, &Settings::API_KEY, "API_KEY"},
        {"reference, painting secret", paintFromReference, &Settings::SECRET_KEY, "SECRET_KEY"},
        {"reference, platform address", paintFromReference, &Settings::bdhost, "bdhost"},
        {"SDK, access key", paintWithSdk, &Settings::API_KEYwx, "API_KEYwx"},
        {"SDK, web page", paintWithSdk, &Settings::wxpage, "wxpage"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        // Emptied only after the fixture is built, because the workbench is given the platform's
        // address while it is constructed.
        f.t.settings.*row.setting = QString();
        // The asks offer the settings where the painter has asks; the run itself refuses,
        // naming the setting, and offers nothing in its middle.
        const QString reason = f.press(row.handler);
        EXPECT_TRUE(reason.contains(QString::fromLatin1(row.name))) << reason.toStdString();
        // An upper bound and not an exact count, because the handlers differ: press gives the two
        // task painters asks, but paintWithSdk none.
        EXPECT_LE(f.t.desktop.messages.size(), 1u);
        EXPECT_TRUE(f.platform.requests().empty());
        EXPECT_TRUE(f.t.desktop.pauses.empty());
    }
}

TEST(PaintingRuns, ATitleOverOneHundredCharactersStopsBeforeAnythingIsSent)
{
    // Characters as a person counts them: 100 of them beyond the BMP still fit.
    QString hundred;
    // Each of these characters takes two UTF-16 units, so the finished string has a size of 200. A
    // limit that counted units would refuse it.
    for (int i = 0; i < 100; ++i) {
        hundred += QString::fromUcs4(U"\U0001F338", 1);
    }
    for (auto handler : {paintFromTitle, paintFromReference}) {
        Fixture f;
        // One character more than the limit, 100 + 1 = 101, which is the number the reason must
        // name.
        f.t.entries.setText(Entry::Title, hundred + QStringLiteral("猫"));
        const QString reason = f.press(handler);
        EXPECT_TRUE(reason.contains(QStringLiteral("标题有 101 个字"))) << reason.toStdString();
        EXPECT_TRUE(f.platform.requests().empty());

        // The same title without the extra character. No submit is scripted, so the outcome of the
        // run is ignored; a single request is enough to show that the title was let through.
        Fixture fits;
        fits.t.entries.setText(Entry::Title, hundred);
        fits.press(handler);
        EXPECT_FALSE(fits.platform.requests().empty());
    }
}

} // namespace
} // namespace qm::painting::test
