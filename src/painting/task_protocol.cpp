// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting/task_protocol.h"

#include "cloud/platform.h"
#include "failures/failure.h"
#include "failures/shared_faults.h"
#include "net/json_body.h"
#include "painting/painting_faults.h"

namespace qm::painting {

namespace {

Failure missing(const net::JsonValue& reply, const QString& what)
{
    const std::optional<PlatformAnswer> error = platform::serviceError(reply);
    return error ? Failure::platform(*error) : replyWithoutContent(QStringLiteral("平台"), what);
}

const net::JsonValue* data(const net::JsonValue& reply)
{
    const net::JsonValue* d = reply.member(u"data");
    return d && d->isObject() ? d : nullptr;
}

} // namespace

net::JsonValue submitBody(const QString& text, const QString& style, const QString& resolution,
                          int num)
{
    return net::JsonValue::object({{QStringLiteral("text"), text},
                                   {QStringLiteral("style"), style},
                                   {QStringLiteral("resolution"), resolution},
                                   {QStringLiteral("num"), num}});
}

net::JsonValue submitBodyAdv(const QString& prompt, const QByteArray& imageBase64,
                             qint64 changeDegree)
{
    return net::JsonValue::object({{QStringLiteral("prompt"), prompt},
                                   {QStringLiteral("version"), "v1"},
                                   {QStringLiteral("width"), 1024},
                                   {QStringLiteral("height"), 1024},
                                   {QStringLiteral("image_num"), 1},
                                   {QStringLiteral("image"), QString::fromLatin1(imageBase64)},
                                   {QStringLiteral("change_degree"), changeDegree}});
}

net::JsonValue fetchBody(const net::JsonValue& taskId)
{
    return net::JsonValue::object({{QStringLiteral("taskId"), taskId}});
}

net::JsonValue fetchBodyAdv(const net::JsonValue& taskId)
{
    return net::JsonValue::object({{QStringLiteral("task_id"), taskId}});
}

net::JsonValue postTask(RunContext& wb, const QString& path, QString& token,
                        platform::Recoveries& used, const net::JsonValue& body, const QString& step)
{
    const QByteArray json = net::writeJsonBody(body);
    platform::ChargedRequest charged;
    charged.build = [&] {
        return platform::jsonPost(platform::serviceAddress(wb, path, token), json);
    };
    charged.renewToken = [&] { token = platform::accessToken(wb, CredentialSet::Painting); };
    charged.keySetting = wb.settings.apiKeyName(CredentialSet::Painting);
    return platform::replyJson(platform::sendCharged(wb.http, wb.sink, charged, used), step);
}

net::JsonValue taskIdFrom(const net::JsonValue& reply, const QString& member)
{
    const net::JsonValue* d = data(reply);
    const net::JsonValue* id = d ? d->member(member) : nullptr;
    if (!id || !(id->isNumber() || id->isString())) {
        throw missing(reply, QStringLiteral("data.") + member);
    }
    return *id;
}

QString pictureAddressFrom(const net::JsonValue& reply)
{
    const net::JsonValue* d = data(reply);
    const net::JsonValue* img = d ? d->member(u"img") : nullptr;
    if (!img || !img->isString()) {
        throw missing(reply, QStringLiteral("data.img"));
    }
    return img->string();
}

QString pictureAddressFromAdv(const net::JsonValue& reply)
{
    const net::JsonValue* d = data(reply);
    const net::JsonValue* sub = d ? d->member(u"sub_task_result_list") : nullptr;
    const net::JsonValue* first = sub ? sub->at(0) : nullptr;
    const net::JsonValue* images = first ? first->member(u"final_image_list") : nullptr;
    const net::JsonValue* image = images ? images->at(0) : nullptr;
    const net::JsonValue* url = image ? image->member(u"img_url") : nullptr;
    if (!url || !url->isString()) {
        throw missing(reply,
                      QStringLiteral("data.sub_task_result_list[0].final_image_list[0].img_url"));
    }
    return url->string();
}

QString& requireToken(std::optional<QString>& token)
{
    if (!token) {
        throw noToken();
    }
    return *token;
}

const net::JsonValue& requireTaskId(const std::optional<net::JsonValue>& taskId)
{
    if (!taskId) {
        throw noTaskId();
    }
    return *taskId;
}

} // namespace qm::painting
