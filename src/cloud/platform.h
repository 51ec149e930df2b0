// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/endpoints.h"
#include "failures/platform_answer.h"
#include "net/form_encoding.h"
#include "net/http_client.h"
#include "net/json_value.h"
#include "run/workbench.h"
#include "settings/token_request.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The AI platform's requests as every cloud operation makes them: a client-credentials token,
// then one picture sent as a URL-encoded form whose JSON reply holds the result as Base64.
namespace qm::platform {

using qm::kTokenPath;

// Sends a request; Failure, in plain words naming the host only, when no reply arrives.
net::HttpReply send(RunContext& wb, const net::HttpRequest& request);
net::HttpReply send(net::HttpClient& http, const net::HttpRequest& request);

enum class TokenForm { Get, Post };

// The token request (GET form to the set's token address, or the POST form). Failure when there
// is no reply, the reply is no JSON, or it has no "access_token" (the service's own error is
// named, and the key it points to).
QString accessToken(RunContext& wb, CredentialSet set, TokenForm form = TokenForm::Get);

// POST form: bdhost + "/oauth/2.0/token" with the query, empty body. nullopt when the reply has no
// "access_token"; Failure when there is no reply or it is no JSON.
std::optional<QString> accessTokenByPost(RunContext& wb, CredentialSet set);

// bdhost + path + "?access_token=" + token, the token as received.
QByteArray serviceAddress(const RunContext& wb, const QString& path, const QString& token);

// Failure, before anything is sent, when a text-to-image title is longer than the service takes.
void checkPaintingTitle(const QString& title);

// The settings a request with this set needs, checked before anything is read or sent.
void checkSettings(RunContext& wb, CredentialSet set);

// A picture file's bytes made ready for the service at path: checked against its limits and
// fitted when over them (the status line says what was changed). Failure, before any request,
// when it is no picture or cannot be fitted.
QByteArray preparedPicture(RunContext& wb, const QString& path, const QByteArray& file);

// The recoveries one request has used of those its error codes allow: a new token once, three
// back-offs, one more try after the platform failed inside. A request repeated on its own
// schedule (the fetches of a painting task) keeps one of these over all its repeats, so recovery
// never multiplies them.
struct Recoveries
{
    bool newToken = false;
    int backOffs = 0;
    bool onceMore = false;
};

// A request that costs quota, as each of its tries sends it.
struct ChargedRequest
{
    // Built afresh for every try, so a renewed token goes along.
    std::function<net::HttpRequest()> build;
    // Gets a new token for the next try (Failure when none comes); none: 110/111 are not mended.
    std::function<void()> renewToken;
    // The fields sent, so that a parameter error can name the one the platform complained of.
    QStringList sentFields;
    // The setting to check when the platform says the keys are at fault.
    QString keySetting;
};

struct ChargedReply
{
    net::HttpReply reply;
    std::optional<net::JsonValue> json; // nullopt when the body is no JSON
};

// Sends a request that costs quota, and sends it again only as the code of an error reply allows:
// 110/111 after a new token, 4/18 after 1 s, 2 s and 4 s, 282000/1/2 once more after 2 s, each
// wait counted down on the status line. Failure with the code's sentence for an error reply that
// was not mended, and with the network's sentence (host only) when no reply came: such a request
// is never repeated, as the platform may already have counted it. Any other reply is returned.
ChargedReply sendCharged(net::HttpClient& http, RunSink& sink, const ChargedRequest& request,
                         Recoveries& used);
ChargedReply sendCharged(RunContext& wb, const ChargedRequest& request);

// A POST of a JSON body, as the platform's JSON services take it.
net::HttpRequest jsonPost(const QByteArray& url, const QByteArray& body);

// One operation's conversation with the platform: its token, and the one-picture request with
// the recoveries the platform's codes allow (sendCharged).
class Session
{
public:
    // Requests the token (GET form).
    Session(RunContext& wb, CredentialSet set);

    const QString& token() const { return token_; }

    // The form request: "image" = Base64 of the picture's bytes (as given: prepare them first),
    // then the extra fields; the reply read whatever its status; the result member decoded.
    QByteArray postPicture(const QString& path, const QByteArray& pictureBytes,
                           const std::vector<net::FormField>& extraFields,
                           const QString& resultMember);

private:
    RunContext& wb_;
    CredentialSet set_;
    QString token_;
};

// Whole file as Base64 text (get_file_content_as_base64). Failure when it cannot be read.
QByteArray fileAsBase64(const QString& path);

// A reply body as JSON; Failure naming the step when it is none.
net::JsonValue replyJson(const net::HttpReply& reply, const QString& step);
// The same, saying in plain words which host answered with something else.
net::JsonValue replyJson(const net::HttpReply& reply, const QByteArray& url);
// The JSON sendCharged already read; Failure naming the step when the reply is none.
net::JsonValue replyJson(ChargedReply&& answer, const QString& step);

// The Base64 text under member, decoded; Failure naming the member and the service's own
// error_code / error_msg when the reply carries them.
QByteArray decodeResultMember(const net::JsonValue& reply, const QString& member);

// The service's error reply (its code's meaning, the code and log_id); nullopt when the reply
// carries no error code.
std::optional<PlatformAnswer> serviceError(const net::JsonValue& reply);

} // namespace qm::platform
