// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/platform.h"
#include "painting/guard.h"
#include "painting/painting.h"
#include "painting/task_protocol.h"
#include "painting/web_address.h"
#include "run/whole_number.h"

#include <chrono>

namespace qm::painting {

namespace {

const QString kOpening = QStringLiteral(
    "填写图片标题内容需求-比如：美女，选个图，然后右边选择输入相似度数值1-8。耐心等16秒后调用浏览器"
    "打开你要的主题图片。");
const GuardBox kRetry{kTip, QStringLiteral("失败，再来一次.可能网络问题.")};

} // namespace

void mainAIgetImage2adv(RunContext& wb, const QString& title, const QByteArray& picture,
                        PaintingRun& run)
{
    // Everything that can fail locally fails before the picture travels.
    QString& t = requireToken(run.token);
    const QByteArray image = picture.toBase64();
    const QString style = wb.painting.style.value_or(QString());
    const std::optional<qint64> changeDegree = wholeNumber(style);
    if (!changeDegree) {
        throw Failure::entry(QStringLiteral("风格框里的相似度"), style.left(40),
                             QStringLiteral(" 1 到 8 的整数"));
    }
    platform::Recoveries used;
    const net::JsonValue reply =
        postTask(wb, QString::fromLatin1(kSubmitAdv.path), t, used,
                 submitBodyAdv(title, image, *changeDegree), QStringLiteral("参考图创作提交"));
    wb.painting.myaizpidadv = taskIdFrom(reply, QStringLiteral("task_id"));
}

void maingetaiadv(RunContext& wb, PaintingRun& run)
{
    QString& t = requireToken(run.token);
    const net::JsonValue& taskId = requireTaskId(wb.painting.myaizpidadv);
    const net::JsonValue reply =
        postTask(wb, QString::fromLatin1(kFetchPathAdv), t, run.fetches, fetchBodyAdv(taskId),
                 QStringLiteral("参考图创作结果查询"));
    wb.painting.myaizplinkadv = pictureAddressFromAdv(reply);
}

Asks referencePaintingAsks()
{
    return taskPaintingAsks(kOpening);
}

void paintFromReference(RunContext& wb)
{
    wb.requireSettings({QStringLiteral("bdhost")});
    wb.requireCredentials(CredentialSet::Painting);

    // Only this run's task is fetched and opened.
    wb.painting.myaizpidadv.reset();
    wb.painting.myaizplinkadv.reset();

    const QString title = wb.entries.text(Entry::Title);
    platform::checkPaintingTitle(title);
    wb.painting.style = wb.entries.text(Entry::Style);

    // The reference picture is checked against the service's limits (and fitted when over them)
    // before a token is spent on it.
    const QByteArray picture =
        platform::preparedPicture(wb, QString::fromLatin1(kSubmitAdv.path), wb.picture.readAll());

    PaintingRun run;
    guarded(wb, kRetry, [&] { run.token = platform::accessToken(wb, CredentialSet::Painting); });

    // Unguarded: a failed submit ends the run here, with its reason on the status line.
    mainAIgetImage2adv(wb, title, picture, run);

    // The first fetch is silent: the task is rarely done yet, and the second fetch decides.
    try {
        maingetaiadv(wb, run);
    } catch (const Failure&) {
    }

    wb.sink.pause(std::chrono::seconds(15));
    maingetaiadv(wb, run);

    const QString& address = *wb.painting.myaizplinkadv;
    if (const std::optional<Failure> problem = webAddressProblem(address)) {
        wb.sink.status(problem->reason());
        return;
    }
    openWebAddress(wb, address);
}

} // namespace qm::painting
