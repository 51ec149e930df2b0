// SPDX-License-Identifier: GPL-3.0-or-later
// Reading replies: any bytes through the JSON reader, then every reader of task identifiers,
// picture addresses, result members and service errors. They either give a value or throw
// Failure; a task identifier goes back in a fetch body that is ASCII and reads back the same.
#include "cloud/platform.h"
#include "failures/failure.h"
#include "net/json_body.h"
#include "net/json_value.h"
#include "painting/task_protocol.h"
#include "painting/web_address.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename F> void tolerant(F&& f)
{
    try {
        f();
    } catch (const qm::Failure&) {
    }
}

void checkFetchBody(const qm::net::JsonValue& id, bool adv)
{
    if (!id.isNumber() && !id.isString()) {
        std::abort();
    }
    const qm::net::JsonValue body =
        adv ? qm::painting::fetchBodyAdv(id) : qm::painting::fetchBody(id);
    const QByteArray bytes = qm::net::writeJsonBody(body);
    const auto back = qm::net::parseJson(bytes);
    if (!back || !(*back == body)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto reply =
        qm::net::parseJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!reply) {
        return 0;
    }
    tolerant(
        [&] { checkFetchBody(qm::painting::taskIdFrom(*reply, QStringLiteral("taskId")), false); });
    tolerant(
        [&] { checkFetchBody(qm::painting::taskIdFrom(*reply, QStringLiteral("task_id")), true); });
    tolerant(
        [&] { (void)qm::painting::webAddressProblem(qm::painting::pictureAddressFrom(*reply)); });
    tolerant([&] {
        (void)qm::painting::webAddressProblem(qm::painting::pictureAddressFromAdv(*reply));
    });
    tolerant([&] { (void)qm::platform::decodeResultMember(*reply, QStringLiteral("image")); });
    tolerant(
        [&] { (void)qm::platform::decodeResultMember(*reply, QStringLiteral("image_processed")); });
    (void)qm::platform::serviceError(*reply);
    if (const auto* token = reply->member(u"access_token"); token && token->isString()) {
        (void)token->string().size();
    }
    return 0;
}
