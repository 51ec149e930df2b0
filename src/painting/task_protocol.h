// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/endpoints.h"
#include "cloud/platform.h"
#include "net/http_client.h"
#include "net/json_value.h"
#include "run/workbench.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The platform's text-to-image task: a submit returns a task identifier, a later fetch with it
// returns the picture's address. Two forms exist; the reference-picture one has its own paths and
// member names. Requests here are values and readers; the handlers decide what a failure means.
namespace qm::painting {

using platform::kFetchPath;
using platform::kFetchPathAdv;
using platform::kSubmitAdv;
using platform::kSubmitPath;

// First form: {"text", "style", "resolution", "num"}.
net::JsonValue submitBody(const QString& text, const QString& style, const QString& resolution,
                          int num);
// Second form: {"prompt", "version", "width", "height", "image_num", "image", "change_degree"}.
net::JsonValue submitBodyAdv(const QString& prompt, const QByteArray& imageBase64,
                             qint64 changeDegree);
// {"taskId": id} and {"task_id": id}; the identifier goes back in the JSON form it came in.
net::JsonValue fetchBody(const net::JsonValue& taskId);
net::JsonValue fetchBodyAdv(const net::JsonValue& taskId);

// POST of a JSON body to bdhost + path + "?access_token=" + token, read as JSON whatever the
// status, and sent again only as the platform's error codes allow (platform::sendCharged): token
// is renewed with the painting set when the platform says it has expired, used counts what was
// tried. Failure when there is no reply, it is no JSON (step names the request) or it is an error
// reply that was not mended.
net::JsonValue postTask(RunContext& wb, const QString& path, QString& token,
                        platform::Recoveries& used, const net::JsonValue& body,
                        const QString& step);

// Readers of the replies: Failure naming what is missing (and the service's own error, if any).
// A task identifier is a JSON number or string, kept as it came.
net::JsonValue taskIdFrom(const net::JsonValue& reply, const QString& member);
// data.img of the first form.
QString pictureAddressFrom(const net::JsonValue& reply);
// data.sub_task_result_list[0].final_image_list[0].img_url of the second form.
QString pictureAddressFromAdv(const net::JsonValue& reply);

// The run's token, or Failure: without one no address can be built.
QString& requireToken(std::optional<QString>& token);
// The task a fetch asks about, kept by the submit before it.
const net::JsonValue& requireTaskId(const std::optional<net::JsonValue>& taskId);

} // namespace qm::painting
