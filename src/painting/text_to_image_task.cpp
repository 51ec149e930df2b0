// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/platform.h"
#include "painting/guard.h"
#include "painting/painting.h"
#include "painting/task_protocol.h"
#include "painting/web_address.h"

#include <chrono>

namespace qm::painting {

namespace {

// Paints a picture from the title entry through the platform's first task form and opens it in the
// browser. A run gets a token, submits the task and fetches its result twice, with a fixed wait
// between. PaintingRun carries the token and the fetches' recovery budget from step to step, while
// the task identifier and the address are kept in the workbench, so the order submit, fetch, open
// must hold.
const QString kOpening = QStringLiteral(
    "填写图片标题内容需求-比如：苹果，然后右边选择风格，比如写实风格。耐心等16秒后调用浏览器打开你"
    "要的主题图片。");
const GuardBox kRetry{kTip, QStringLiteral("失败，再来一次.可能网络问题.")};

} // namespace

void mainAIgetImage2(RunContext& wb, const QString& title, PaintingRun& run)
{
    // A reference, so a token renewed inside postTask is stored back in the run and serves the
    // later fetches.
    QString& t = requireToken(run.token);
    const net::JsonValue body =
        submitBody(title, wb.painting.style.value_or(QString()), QStringLiteral("1024*1024"), 1);
    platform::Recoveries used;
    const net::JsonValue reply = postTask(wb, QString::fromLatin1(kSubmitPath), t, used, body,
                                          QStringLiteral("绘画任务提交"));
    wb.painting.myaizpid = taskIdFrom(reply, QStringLiteral("taskId"));
}

void maingetai(RunContext& wb, PaintingRun& run)
{
    QString& t = requireToken(run.token);
    const net::JsonValue& taskId = requireTaskId(wb.painting.myaizpid);
    // Both fetches of a run draw on run.fetches, so recoveries spent by the first are not
    // available to the second.
    const net::JsonValue reply = postTask(wb, QString::fromLatin1(kFetchPath), t, run.fetches,
                                          fetchBody(taskId), QStringLiteral("绘画结果查询"));
    wb.painting.myaizplink = pictureAddressFrom(reply);
}

Asks taskPaintingAsks(const QString& opening)
{
    return {Ask::refuseUnless([](Workbench& wb) {
                wb.requireSettings({QStringLiteral("bdhost")});
                wb.requireCredentials(CredentialSet::Painting);
                platform::checkPaintingTitle(wb.entries.text(Entry::Title));
            }),
            Ask::box(kTip, opening)};
}

Asks titlePaintingAsks()
{
    return taskPaintingAsks(kOpening);
}

void paintFromTitle(RunContext& wb)
{
    wb.requireSettings({QStringLiteral("bdhost")});
    wb.requireCredentials(CredentialSet::Painting);

    // Only this run's task is fetched and opened: a failed submit must not bring back the
    // picture of an earlier run.
    wb.painting.myaizpid.reset();
    wb.painting.myaizplink.reset();

    const QString title = wb.entries.text(Entry::Title);
    platform::checkPaintingTitle(title);
    wb.painting.style = wb.entries.text(Entry::Style);

    PaintingRun run;
    guarded(wb, kRetry, [&] { run.token = platform::accessToken(wb, CredentialSet::Painting); });
    guarded(wb, kRetry, [&] { mainAIgetImage2(wb, title, run); });
    guarded(wb, kRetry, [&] { maingetai(wb, run); });

    wb.sink.pause(std::chrono::seconds(16));
    // Outside guarded, so a Failure here leaves the function; past this line the address is set
    // and can be dereferenced.
    maingetai(wb, run);

    const QString& address = *wb.painting.myaizplink;
    // Checked here first so that a bad address ends as a status line; openWebAddress would throw
    // the same problem.
    if (const std::optional<Failure> problem = webAddressProblem(address)) {
        wb.sink.status(problem->reason());
        return;
    }
    openWebAddress(wb, address);
}

} // namespace qm::painting
