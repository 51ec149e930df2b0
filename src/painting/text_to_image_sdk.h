// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/http_client.h"
#include "run/desktop.h"

#include <QString>
#include <QStringList>
#include <chrono>

namespace qm::painting {

// Our own client for the platform's text-to-image service, with the three operations the backup
// painting button relies on: set the access key, set the secret key, create a job.
//
// How a job reaches the service:
//  1. a token by the platform's client-credentials request, GET form, made with this key pair:
//     host + "/oauth/2.0/token?grant_type=client_credentials&client_id=AK&client_secret=SK";
//  2. a submit to the task protocol's first form, host + "/rpc/2.0/ernievilg/v1/txt2img" with
//     {"text", "style", "resolution", "num"}; the reply's data.taskId names the task;
//  3. every kPollInterval a fetch of host + "/rpc/2.0/ernievilg/v1/getImg" with {"taskId"}, until
//     the task is finished: data.imgUrls holds at least num non-empty addresses, and neither
//     data.status (1 when done) nor data.waiting says it is still under way. Each item of
//     data.imgUrls is either an address or an object whose "image" is one. A task still painting
//     lists empty addresses, so they count as "not yet", never as an answer.
// The waits go through the run's sink (RunSink::pause), so the window keeps painting and shows a
// countdown.
//
// The submit and the fetches cost quota: an error reply is sent again only as its code allows
// (a new token, the back-offs, one more try), the fetches sharing one budget for that.
// A job fails (Failure) when a request gets no reply, a reply is no JSON or lacks "data", the
// submit gives no task, a reply carries an error code the recoveries did not mend (for a fetch:
// the task failed), or kTimeLimit of waiting passes before the task is finished. Messages never
// carry the keys or the token.
class TextToImageSdk
{
public:
    static constexpr std::chrono::seconds kPollInterval{5};
    static constexpr std::chrono::seconds kTimeLimit{60};

    // host: scheme and host of the platform, without a trailing "/".
    TextToImageSdk(net::HttpClient& http, RunSink& sink, QString host);

    void setAccessKey(const QString& key) { accessKey_ = key; }
    void setSecretKey(const QString& key) { secretKey_ = key; }

    // The addresses under "imgUrls", in the service's order.
    QStringList createTextToImageJob(const QString& text, const QString& style,
                                     const QString& resolution, int num);

private:
    QString token();

    net::HttpClient& http_;
    RunSink& sink_;
    QString host_;
    QString accessKey_;
    QString secretKey_;
};

} // namespace qm::painting
