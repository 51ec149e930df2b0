// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session.h"
#include "failures/failure.h"
#include "failures/shared_faults.h"
#include "support/fake_platform.h"
#include "support/test_workbench.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace qm::core {
namespace {

// The status line and the failures a view is shown, in order.
struct RecordingView : View
{
    QStringList lines;
    int failures = 0;
    int started = 0;
    int ended = 0;
    void showStatus(const QString& line) override { lines << line; }
    void showFailure() override { ++failures; }
    void runStarted() override { ++started; }
    void runEnded() override { ++ended; }
};

struct Fixture
{
    test::TestWorkbench t;
    Session session{t.desktop, t.settings, t.http, t.console};
    RecordingView view;
    Fixture() { session.setView(&view); }
};

// The line a run leaves comes from what it did, whichever view shows it.
TEST(Session, TheStatusLineComesFromWhatTheRunDid)
{
    const struct
    {
        const char* name;
        std::function<void(Session&)> run;
        const char* line;
    } rows[] = {
        {"done", [](Session&) {}, "完成：图像去雾"},
        {"said its own line",
         [](Session& s) { s.status(QStringLiteral("已保存：cat-图像去雾.png")); },
         "已保存：cat-图像去雾.png"},
        {"cancelled", [](Session& s) { s.workbench().cancelled(DialogKind::Result); },
         "已取消：图像去雾（没有选择保存位置，没有写入任何文件）"},
        {"failed", [](Session&) { throw pictureMissing(QStringLiteral("a.png")); },
         "失败：找不到图片文件 a.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.session.dispatch(QStringLiteral("图像去雾"), [&] { row.run(f.session); });
        ASSERT_EQ(f.view.lines.size(), 2);
        EXPECT_EQ(f.view.lines.first(), QStringLiteral("正在运行：图像去雾…"));
        EXPECT_EQ(f.view.lines.last(), QString::fromUtf8(row.line));
        EXPECT_EQ(f.view.started, 1);
        EXPECT_EQ(f.view.ended, 1);
        EXPECT_FALSE(f.session.isBusy());
    }
}

// A failure: on standard error as on the status line, secrets masked, the settings offered at the
// key at fault. Without a view nobody watches: the end comes back to the caller alone.
TEST(Session, AFailureIsToldToTheViewOrOnlyToTheCallerWithoutOne)
{
    Fixture f;
    const QString key = f.t.settings.API_KEYtx;
    const auto refused = [&] {
        throw Failure::platform({PlatformMeaning::Unknown,
                                 QStringLiteral("7"),
                                 QStringLiteral("API Key 不对：") + key,
                                 {},
                                 {}},
                                QStringLiteral("API_KEYtx"));
    };
    RunEnd end = f.session.dispatch(QStringLiteral("黑白图上色"), refused);
    ASSERT_TRUE(end.failure.has_value());
    EXPECT_FALSE(end.failure->contains(key));
    EXPECT_EQ(end.setting, QStringLiteral("API_KEYtx"));
    EXPECT_EQ(f.view.failures, 1);
    ASSERT_FALSE(f.t.console.errLines.isEmpty());
    EXPECT_EQ(f.t.console.errLines.last(), f.view.lines.last());
    EXPECT_FALSE(f.view.lines.last().contains(key));
    EXPECT_EQ(f.t.desktop.offeredSettings, QStringList({QStringLiteral("API_KEYtx")}));

    f.session.setView(nullptr);
    f.t.console.errLines.clear();
    end = f.session.dispatch(QStringLiteral("黑白图上色"), refused);
    EXPECT_TRUE(end.failure.has_value());
    EXPECT_TRUE(f.t.console.errLines.isEmpty());
    EXPECT_EQ(f.t.desktop.offeredSettings.size(), 1) << "nobody is there to answer a box";
}

// One run at a time: a press while a run waits (here inside its message box) starts nothing, and
// a name nothing is bound to says so instead of running.
TEST(Session, OneRunAtATimeAndUnboundNamesSaySo)
{
    Fixture f;
    int inner = 0;
    f.session.bind(QStringLiteral("meitumode"), [&](Workbench&) { ++inner; });
    f.session.dispatch(QStringLiteral("图像去雾"), [&] {
        EXPECT_TRUE(f.session.isBusy());
        f.session.run(QStringLiteral("meitumode"));
    });
    EXPECT_EQ(inner, 0);
    f.session.run(QStringLiteral("meitumode"));
    EXPECT_EQ(inner, 1);

    f.session.run(QStringLiteral("jietumode"));
    EXPECT_EQ(f.view.lines.last(), QStringLiteral("“截图模式”还不能使用"));
}

// The HTTP client's progress reaches the desktop, not a window, and a run's end clears it.
TEST(Session, TheTransfersProgressGoesToTheDesktop)
{
#ifdef _WIN32
    GTEST_SKIP() << "under Wine the loopback reply is read whole before any progress is reported, "
                    "so only the finished transfer's clearing is seen";
#endif
    // Half the body, then the connection closes: the transfer is always seen unfinished, however
    // the system hands over what came (a whole reply read in one piece shows no progress).
    test::FakePlatform platform;
    test::ScriptedReply half = test::ScriptedReply::json(QByteArray(300 * 1024, ' ') + "{}");
    half.fault = test::ScriptedReply::Fault::CloseMidBody;
    platform.script("/big", half);
    Fixture f;
    f.session.dispatch(QStringLiteral("图像去雾"), [&] {
        net::HttpRequest request;
        request.url = platform.baseUrl() + "/big";
        f.session.workbench().http.send(request);
    });
    ASSERT_FALSE(f.t.desktop.busyLines.isEmpty());
    EXPECT_TRUE(f.t.desktop.busyLines.first().startsWith(QStringLiteral("正在联网…")))
        << f.t.desktop.busyLines.first().toStdString();
    EXPECT_EQ(f.t.desktop.busyLines.last(), QString());
}

// A run's fixed pause is a deadline on its own thread: the window counts it down second by second
// on a timer of its own, and a stop ends the pause at once, with nothing after it run.
TEST(Session, APauseCountsDownOnTheWindowAndAStopEndsItAtOnce)
{
    struct RealPauses : test::ScriptedDesktop
    {
        bool pausesForReal() const override { return true; }
    };
    test::TestWorkbench t;
    RealPauses desktop;
    Session session{desktop, t.settings, t.http, t.console};
    RecordingView view;
    session.setView(&view);
    std::atomic<bool> wentOn = false;
    session.bind(QStringLiteral("wait"), [&](Workbench& wb) {
        wb.desktop.pause(std::chrono::seconds(30));
        wentOn = true;
    });
    session.press(QStringLiteral("wait"));
    // The window's thread is free meanwhile: the countdown is its timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.busyLines.size() >= 2; }, 5000));
    EXPECT_EQ(desktop.busyLines[0], QStringLiteral("请稍候，还剩 30 秒 0/30"));
    EXPECT_EQ(desktop.busyLines[1], QStringLiteral("请稍候，还剩 29 秒 1/30"));

    QElapsedTimer clock;
    clock.start();
    session.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isBusy(); }, 5000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(desktop.busyLines.last(), QString()) << "the countdown is cleared";
    const int shown = int(desktop.busyLines.size());
    QTest::qWait(1200);
    EXPECT_EQ(desktop.busyLines.size(), shown) << "and its timer is gone";
    EXPECT_TRUE(view.lines.last().startsWith(QStringLiteral("已停止")))
        << view.lines.last().toStdString();
}

} // namespace
} // namespace qm::core
