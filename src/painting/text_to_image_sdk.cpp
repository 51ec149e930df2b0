// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting/text_to_image_sdk.h"

#include "cloud/platform.h"
#include "failures/failure.h"
#include "failures/shared_faults.h"
#include "net/json_body.h"
#include "painting/painting_faults.h"
#include "painting/task_protocol.h"
#include "settings/secret_mask.h"
#include "settings/token_request.h"

#include <optional>

namespace qm::painting {

namespace {

// data.status of a task that is done; 0 while it is still painting.
constexpr double kFinishedStatus = 1;

net::JsonValue exchange(net::HttpClient& http, const net::HttpRequest& request, const QString& step)
{
    return platform::replyJson(platform::send(http, request), step);
}

const net::JsonValue& dataOf(const net::JsonValue& reply, const QString& step)
{
    const net::JsonValue* data = reply.member(u"data");
    if (!data || !data->isObject()) {
        const std::optional<PlatformAnswer> error = platform::serviceError(reply);
        throw error ? stepRefused(step, platformSentence(*error))
                    : replyWithoutContent(step, QStringLiteral("data"));
    }
    return *data;
}

// A status or a waiting time that says "not yet": a waiting field of nought, empty or null
// says nothing, since a finished task may still carry one.
bool saysUnfinished(const net::JsonValue& data)
{
    const auto text = [](const net::JsonValue* value) -> std::optional<QString> {
        if (!value || value->isNull()) {
            return std::nullopt;
        }
        if (value->isNumber()) {
            return QString::fromLatin1(value->numberText());
        }
        if (value->isString()) {
            return value->string().trimmed();
        }
        return QStringLiteral("?");
    };
    if (const auto status = text(data.member(u"status"))) {
        bool number = false;
        if (status->toDouble(&number) != kFinishedStatus || !number) {
            return true;
        }
    }
    if (const auto waiting = text(data.member(u"waiting")); waiting && !waiting->isEmpty()) {
        bool number = false;
        if (waiting->toDouble(&number) != 0 || !number) {
            return true;
        }
    }
    return false;
}

// The addresses under data.imgUrls that hold something, in the service's order. Each item is an
// address or an object whose "image" is one; a task still painting lists empty ones.
QStringList addressesIn(const net::JsonValue& data)
{
    QStringList addresses;
    const net::JsonValue* list = data.member(u"imgUrls");
    if (!list || !list->isArray()) {
        return addresses;
    }
    for (const net::JsonValue& item : list->items()) {
        const net::JsonValue* image = item.isObject() ? item.member(u"image") : &item;
        if (image && image->isString() && !image->string().trimmed().isEmpty()) {
            addresses << image->string();
        }
    }
    return addresses;
}

} // namespace

TextToImageSdk::TextToImageSdk(net::HttpClient& http, RunSink& sink, QString host)
    : http_(http), sink_(sink), host_(std::move(host))
{
}

QString TextToImageSdk::token()
{
    if (!isKeyForm(accessKey_) || !isKeyForm(secretKey_)) {
        throw sdkKeysMissing();
    }
    const net::HttpRequest request = tokenRequest(host_, accessKey_, secretKey_);
    const QString step = QStringLiteral("绘画 SDK 的令牌请求");
    const net::JsonValue reply = exchange(http_, request, step);
    const net::JsonValue* token = reply.member(u"access_token");
    if (!token || !token->isString() || token->string().isEmpty()) {
        const std::optional<PlatformAnswer> error = platform::serviceError(reply);
        throw error ? stepRefused(step, platformSentence(*error)) : replyWithoutToken(step);
    }
    maskFromNowOn(token->string());
    return token->string();
}

QStringList TextToImageSdk::createTextToImageJob(const QString& text, const QString& style,
                                                 const QString& resolution, int num)
{
    QString accessToken = token();
    // A failed task answers with the service's error code, beside its data or instead of it; the
    // fetches share one budget of recoveries, so their own schedule is not multiplied.
    platform::Recoveries submitUsed;
    platform::Recoveries fetchesUsed;
    const auto post = [&](const char* path, const net::JsonValue& body, const QString& step,
                          platform::Recoveries& used) {
        const QByteArray json = net::writeJsonBody(body);
        platform::ChargedRequest charged;
        charged.build = [&] {
            return platform::jsonPost(
                (host_ + QLatin1String(path) + QStringLiteral("?access_token=") + accessToken)
                    .toUtf8(),
                json);
        };
        charged.renewToken = [&] { accessToken = token(); };
        return platform::replyJson(platform::sendCharged(http_, sink_, charged, used), step);
    };

    const QString submitStep = QStringLiteral("绘画 SDK 的任务提交");
    const net::JsonValue submitted =
        post(kSubmitPath, submitBody(text, style, resolution, num), submitStep, submitUsed);
    const net::JsonValue taskId = taskIdFrom(submitted, QStringLiteral("taskId"));

    const QString fetchStep = QStringLiteral("绘画 SDK 的结果查询");
    for (auto waited = std::chrono::seconds(0); waited < kTimeLimit; waited += kPollInterval) {
        sink_.pause(kPollInterval);
        const net::JsonValue fetched = post(kFetchPath, fetchBody(taskId), fetchStep, fetchesUsed);
        const net::JsonValue& data = dataOf(fetched, fetchStep);
        QStringList addresses = addressesIn(data);
        if (addresses.size() >= num && !saysUnfinished(data)) {
            return addresses;
        }
    }
    throw paintingTimedOut(kTimeLimit.count());
}

} // namespace qm::painting
