// SPDX-License-Identifier: GPL-3.0-or-later
// Every request family of the workbench against every way a platform can let it down: each cell
// runs the handler as the dispatcher does, then checks where it ended, what it left on disk, that
// it came back within the time limit, and that the next press works against a healthy platform.

#include "cutout/handlers.h"
#include "failures/failure.h"
#include "proof/folder_state.h"
#include "proof/platform_replies.h"
#include "support/catalogue_forms.h"
#include "support/fake_platform.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

const QString kRetry = QStringLiteral("失败，再来一次.可能网络问题.");
const QString kSdkRetry = QStringLiteral("失败，再来一次.");
const QString kAreaGuard = QStringLiteral("缺少区域坐标参数或其他问题..");
const QString kCutoutRefused = QStringLiteral("抠图失败，服务返回状态 502");

// The time limit of the cell runs: every request gives up after this much silence.
constexpr auto kLimit = 1s;
// A cell must end within this, whatever it waited for (two fetches may each wait kLimit).
constexpr auto kCellBudget = 15s;

enum class Fault {
    Refused,
    ResetAfterHeaders,
    ResetMidBody,
    Silence,
    ErrorPage502,
    NotJson,
    NoMember,
    BadMember,
    Huge,
    ForeignRedirect,
    UntrustedTls,
};

const char* nameOf(Fault f)
{
    switch (f) {
    case Fault::Refused:
        return "connection refused";
    case Fault::ResetAfterHeaders:
        return "reset after the headers";
    case Fault::ResetMidBody:
        return "reset mid-body";
    case Fault::Silence:
        return "silence past the limit";
    case Fault::ErrorPage502:
        return "HTML 502 page";
    case Fault::NotJson:
        return "200 not JSON";
    case Fault::NoMember:
        return "JSON without the member";
    case Fault::BadMember:
        return "member holding junk";
    case Fault::Huge:
        return "50 MB reply";
    case Fault::ForeignRedirect:
        return "redirect to another origin";
    case Fault::UntrustedTls:
        return "untrusted certificate";
    }
    return "?";
}

constexpr Fault kFaults[] = {Fault::Refused,         Fault::ResetAfterHeaders, Fault::ResetMidBody,
                             Fault::Silence,         Fault::ErrorPage502,      Fault::NotJson,
                             Fault::NoMember,        Fault::BadMember,         Fault::Huge,
                             Fault::ForeignRedirect, Fault::UntrustedTls};

enum class Result { Nothing, File, Address };

// Where a handler ends: a Failure for the dispatcher's status line, or its own end; the message
// boxes after its opening ones (each text or the start of it); and what it produced.
struct Ending
{
    bool fails = true;
    QStringList boxes;
    Result result = Result::Nothing;
};

const Ending kSilentFailure{};
const Ending kSavedAnyway{false, {}, Result::File};

struct Family
{
    const char* name;
    QString handler;
    QByteArray target; // where the fault is put
    bool onCutoutHost = false;
    int openingBoxes = 0;
    // The member faults: a reply that is JSON but lacks what the step reads, and one whose
    // member holds something unusable. Empty: the step reads no member, the cells are skipped.
    QByteArray noMemberBody;
    QByteArray badMemberBody;
    // By fault kind: the whole platform out of reach (the first request fails), the target gets
    // no reply, an HTML error page, a 200 that is not JSON, and the two member faults.
    Ending down, noReply, errorPage, notJson, noMember, badMember;
    Result success = Result::File;
};

ScriptedReply faultReply(const Family& family, Fault fault, const QByteArray& foreignOrigin)
{
    ScriptedReply r = healthyReply(family.target);
    switch (fault) {
    case Fault::ResetAfterHeaders:
        r.fault = ScriptedReply::Fault::CloseAfterHeaders;
        break;
    case Fault::ResetMidBody:
        r.fault = ScriptedReply::Fault::CloseMidBody;
        break;
    case Fault::Silence:
        r.delay = kLimit * 2 + 500ms;
        break;
    case Fault::ErrorPage502:
        r = ScriptedReply::json("<html><head><title>502 Bad Gateway</title></head><body><h1>502 "
                                "Bad Gateway</h1></body></html>",
                                502);
        r.contentType = "text/html";
        break;
    case Fault::NotJson:
        r = ScriptedReply::json("upstream said: everything is fine");
        r.contentType = "text/plain";
        break;
    case Fault::NoMember:
        r = ScriptedReply::json(family.noMemberBody);
        break;
    case Fault::BadMember:
        r = ScriptedReply::json(family.badMemberBody);
        break;
    case Fault::Huge:
        r = ScriptedReply::json({});
        r.fault = ScriptedReply::Fault::HugeBody;
        r.hugeBodyBytes = qint64(50) * 1024 * 1024;
        break;
    case Fault::ForeignRedirect:
        r = ScriptedReply::redirect(foreignOrigin + family.target);
        break;
    case Fault::Refused:
    case Fault::UntrustedTls:
        break;
    }
    return r;
}

const std::vector<Family>& families()
{
    const Ending tokenPostLacking{false, {}, Result::File}; // "None" goes out; the answer is saved
    const Ending areaGuard{false, {kAreaGuard}, Result::Nothing};
    const Ending paintDown{true, {kRetry, kRetry, kRetry}, Result::Nothing};
    const Ending paintSubmitFails{true, {kRetry, kRetry}, Result::Nothing};
    const Ending paintFetchFails{true, {kRetry}, Result::Nothing};
    const Ending refusedAddress{false, {}, Result::Nothing}; // reason on the status line
    const Ending advDown{true, {kRetry}, Result::Nothing};
    const Ending sdkFails{false, {kSdkRetry}, Result::Nothing};
    const Ending sdkBadAddresses{false, {kSdkRetry}, Result::Nothing};
    const Ending cutoutRefused{true, {kCutoutRefused}, Result::Nothing};

    static const std::vector<Family> table = {
        {"token request, GET form (colourize)", QStringLiteral("HeibaiTXShangse"), kToken, false, 0,
         R"({"error": "invalid_client", "error_description": "unknown client id"})",
         R"({"access_token": 12345})", kSilentFailure, kSilentFailure, kSilentFailure,
         kSilentFailure, kSilentFailure, kSilentFailure},
        {"token request, POST form (animal recognition)", QStringLiteral("shadongwu"), kToken,
         false, 0, R"({"error": "invalid_client"})", R"({"access_token": ["24.x"]})",
         kSilentFailure, kSilentFailure, kSilentFailure, kSilentFailure, tokenPostLacking,
         tokenPostLacking},
        {"one-picture form (dehaze)", QStringLiteral("quwu"), kDehaze, false, 0,
         R"({"error_code": 17, "error_msg": "Open api daily request limit reached"})",
         R"({"image": "not*base64!"})", kSilentFailure, kSilentFailure, kSilentFailure,
         kSilentFailure, kSilentFailure, kSilentFailure},
        {"inpainting JSON (region removal)", QStringLiteral("quyubetter"), kInpainting, false, 1,
         R"({"error_code": 216201, "error_msg": "image format error"})", R"({"image": "%%%%"})",
         areaGuard, areaGuard, areaGuard, areaGuard, areaGuard, areaGuard},
        {"painting submit (text to image)", QStringLiteral("AIgetImage2"), kSubmit, false, 1,
         R"({"data": {}})", R"({"data": {"taskId": {"id": 1}}})", paintDown, paintSubmitFails,
         paintSubmitFails, paintSubmitFails, paintSubmitFails, paintSubmitFails, Result::Address},
        {"painting fetch (text to image)", QStringLiteral("AIgetImage2"), kFetch, false, 1,
         R"({"data": {"status": 0}})", R"({"data": {"img": "file:///etc/passwd"}})", paintDown,
         paintFetchFails, paintFetchFails, paintFetchFails, paintFetchFails, refusedAddress,
         Result::Address},
        {"painting submit (reference picture)", QStringLiteral("AIgetImage2advv"), kSubmitAdv,
         false, 1, R"({"error_code": 282004, "error_msg": "invalid parameter"})",
         R"({"data": {"task_id": [77]}})", advDown, kSilentFailure, kSilentFailure, kSilentFailure,
         kSilentFailure, kSilentFailure, Result::Address},
        {"painting fetch (reference picture)", QStringLiteral("AIgetImage2advv"), kFetchAdv, false,
         1, R"({"data": {"sub_task_result_list": []}})",
         R"({"data": {"sub_task_result_list": [{"final_image_list": [{"img_url": "C:\\Windows\\notepad.exe"}]}]}})",
         advDown, kSilentFailure, kSilentFailure, kSilentFailure, kSilentFailure, refusedAddress,
         Result::Address},
        {"SDK job submit", QStringLiteral("AIgetImage"), kSubmit, false, 0,
         R"({"error_code": 18, "error_msg": "QPS limit"})", R"({"data": {"taskId": null}})",
         sdkFails, sdkFails, sdkFails, sdkFails, sdkFails, sdkFails, Result::Address},
        {"SDK job fetch", QStringLiteral("AIgetImage"), kFetch, false, 0, R"({"data": {}})",
         R"x({"data": {"imgUrls": ["file:///etc/passwd", "javascript:alert(1)"]}})x", sdkFails,
         sdkFails, sdkFails, sdkFails, sdkFails, sdkBadAddresses, Result::Address},
        {"multipart cut-out",
         QStringLiteral("sgkoutu"),
         kRemoveBg,
         true,
         0,
         {},
         {},
         kSilentFailure,
         kSilentFailure,
         cutoutRefused,
         kSavedAnyway,
         {},
         {}},
        {"recognition form (animal)", QStringLiteral("shadongwu"), kAnimal, false, 0,
         R"({"log_id": 9})", R"({"result": "not a list"})", kSilentFailure, kSilentFailure,
         kSavedAnyway, kSavedAnyway, kSavedAnyway, kSavedAnyway},
    };
    return table;
}

const Ending& expectedEnding(const Family& family, Fault fault)
{
    switch (fault) {
    case Fault::Refused:
    case Fault::UntrustedTls:
        return family.down;
    case Fault::ResetAfterHeaders:
    case Fault::ResetMidBody:
    case Fault::Silence:
    case Fault::ForeignRedirect:
        return family.noReply;
    case Fault::ErrorPage502:
        return family.errorPage;
    case Fault::NotJson:
    case Fault::Huge: // 50 MB of "A": read whole under the reply limit, and it is no JSON
        return family.notJson;
    case Fault::NoMember:
        return family.noMember;
    case Fault::BadMember:
        return family.badMember;
    }
    return family.down;
}

HandlerTable allHandlers()
{
    return qm::test::catalogueForms();
}

// One cell: a healthy platform whose target path misbehaves while `faulty` is set.
struct Cell
{
    Cell(const Family& family, Fault fault)
        : family(family), fault(fault), t(QString::fromLatin1(platform.baseUrl()))
    {
        t.settings.timeout_seconds = int(kLimit.count());
        t.http.setInactivityLimit(kLimit);
        const QByteArray foreign = foreignPlatform.baseUrl();
        for (const QByteArray& path : kPlatformPaths) {
            const ScriptedReply broken =
                path == family.target ? faultReply(family, fault, foreign) : ScriptedReply{};
            const bool targeted = path == family.target;
            platform.handle(path, [this, path, broken, targeted](const RecordedRequest&) {
                return targeted && faulty.load() ? broken : healthyReply(path);
            });
        }
        picture = t.writeFile(QStringLiteral("cat.png"), encode(gradientImage(24, 18), "PNG"));
        t.writeFile(QStringLiteral("keep.png"), encode(gradientImage(3, 3), "PNG"));
        t.choose(picture);
        t.entries.setText(Entry::Left, QStringLiteral("1"));
        t.entries.setText(Entry::Top, QStringLiteral("2"));
        t.entries.setText(Entry::Right, QStringLiteral("5"));
        t.entries.setText(Entry::Bottom, QStringLiteral("6"));
        t.entries.setText(Entry::Style, QStringLiteral("5"));
    }

    // Points the workbench at a platform that cannot be reached, or back at the healthy one.
    void platformDown(bool down)
    {
        QString base = QString::fromLatin1(platform.baseUrl());
        if (down) {
            base = fault == Fault::Refused
                       ? QString::fromLatin1(FakePlatform::closedPortUrl())
                       : QString::fromLatin1(
                             untrusted.emplace(FakePlatform::Transport::HttpsUntrusted).baseUrl());
        }
        t.settings.bdhost = base;
        t.settings.kthost = base;
        t.settings.authhost = t.settings.tokenAddress(CredentialSet::Effects);
    }

    // Presses the button as the dispatcher does; the reason it failed with, if it did.
    std::optional<QString> press()
    {
        try {
            handlers.value(family.handler)(*t.wb);
            return std::nullopt;
        } catch (const Failure& f) {
            return f.reason();
        }
    }

    const Family& family;
    Fault fault;
    std::atomic<bool> faulty{true}; // before the servers: their threads read it until they stop
    FakePlatform platform;
    FakePlatform foreignPlatform; // the other origin a redirect points to
    std::optional<FakePlatform> untrusted;
    TestWorkbench t;
    QString picture;
    HandlerTable handlers = allHandlers();
};

bool applies(const Family& family, Fault fault)
{
    const bool memberFault = fault == Fault::NoMember || fault == Fault::BadMember;
    return !memberFault || !family.noMemberBody.isEmpty();
}

void checkBoxes(const ScriptedDesktop& desktop, int opening, const QStringList& expected)
{
    QStringList after;
    for (std::size_t i = std::size_t(opening); i < desktop.messages.size(); ++i) {
        after << desktop.messages[i].text;
    }
    ASSERT_EQ(after.size(), expected.size()) << after.join(QStringLiteral(" | ")).toStdString();
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(after[i].startsWith(expected[i])) << after[i].toStdString();
    }
}

TEST(FaultMatrix, EveryFamilyEndsWhereItShouldUnderEveryFault)
{
    int cells = 0;
    qint64 slowest = 0;
    QElapsedTimer total;
    total.start();
    for (const Family& family : families()) {
        for (Fault fault : kFaults) {
            if (!applies(family, fault)) {
                continue;
            }
            ++cells;
            SCOPED_TRACE(std::string(family.name) + " x " + nameOf(fault));
            Cell cell(family, fault);
            ScriptedDesktop& desktop = cell.t.desktop;
            const Ending& ending = expectedEnding(family, fault);
            const bool down = fault == Fault::Refused || fault == Fault::UntrustedTls;
            cell.platformDown(down);
            const QString out = cell.t.path(QStringLiteral("result-1.out"));
            desktop.saveAnswers = {out};
            const auto before = folderState(cell.t.dir.path());

            QElapsedTimer clock;
            clock.start();
            const std::optional<QString> failed = cell.press();
            slowest = std::max(slowest, clock.elapsed());
            EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(kCellBudget).count());

            // Where it ended: a reason for the status line, from the dispatcher or the handler.
            EXPECT_EQ(failed.has_value(), ending.fails) << failed.value_or(QString()).toStdString();
            if (failed) {
                EXPECT_FALSE(failed->isEmpty());
            } else if (ending.result == Result::Nothing) {
                // The guards' boxes do not tell the cases apart; the status line must. Only the
                // cut-out's box names the service's own answer.
                const bool boxTellsWhy = ending.boxes == QStringList{kCutoutRefused};
                EXPECT_TRUE(boxTellsWhy || !desktop.statuses.isEmpty())
                    << "an end without its reason on the status line";
            }
            ASSERT_GE(desktop.messages.size(), std::size_t(family.openingBoxes));
            checkBoxes(desktop, family.openingBoxes, ending.boxes);

            // What it left: the user's files untouched, a result only where one is due, whole.
            auto after = folderState(cell.t.dir.path());
            if (ending.result == Result::File) {
                EXPECT_TRUE(after.remove(QStringLiteral("result-1.out")));
                EXPECT_EQ(desktop.openedPaths, QStringList{out});
            } else {
                EXPECT_TRUE(desktop.openedPaths.isEmpty());
            }
            EXPECT_EQ(after, before);
            EXPECT_EQ(desktop.openedUrls.isEmpty(), ending.result != Result::Address);
            EXPECT_TRUE(desktop.startedPrograms.isEmpty());
            EXPECT_TRUE(cell.foreignPlatform.requests().empty()) << "a redirect left the origin";

            // The next press, against the platform in good health, works.
            cell.faulty = false;
            cell.platformDown(false);
            desktop.messages.clear();
            desktop.openedPaths.clear();
            desktop.openedUrls.clear();
            desktop.statuses.clear();
            const QString next = cell.t.path(QStringLiteral("result-2.out"));
            desktop.saveAnswers = {next};
            const std::optional<QString> again = cell.press();
            EXPECT_FALSE(again.has_value()) << again.value_or(QString()).toStdString();
            switch (family.success) {
            case Result::File:
                EXPECT_EQ(desktop.openedPaths, QStringList{next});
                if (family.handler != QStringLiteral("shadongwu")) {
                    EXPECT_EQ(fileBytes(next), kResult);
                } else {
                    EXPECT_TRUE(fileBytes(next).contains("猫"));
                }
                break;
            case Result::Address:
                EXPECT_FALSE(desktop.openedUrls.isEmpty());
                break;
            case Result::Nothing:
                break;
            }
        }
    }
    // The figure the closing note quotes.
    std::printf("fault matrix: %d cells in %lld ms, slowest cell %lld ms\n", cells, total.elapsed(),
                slowest);
}

} // namespace
} // namespace qm::test
