#pragma once

#include "net/form_encoding.h"
#include "net/http_client.h"
#include "net/json_value.h"
#include "workbench/workbench.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The AI platform's requests as every cloud operation makes them: a client-credentials token,
// then one picture sent as a URL-encoded form whose JSON reply holds the result as Base64.
namespace qm::platform {

inline constexpr char kTokenPath[] = "/oauth/2.0/token";
inline constexpr char kRemoveHandwritingPath[] = "/rest/2.0/ocr/v1/remove_handwriting";

// Sends a request; Failure, in plain words naming the host only, when no reply arrives.
net::HttpReply send(Workbench& wb, const net::HttpRequest& request);

// GET form of the token request to the set's token address. Failure when there is no reply, the
// reply is no JSON, or it has no "access_token" (the service's own error is named).
QString accessToken(Workbench& wb, CredentialSet set);

// POST form: bdhost + "/oauth/2.0/token" with the query, empty body. nullopt when the reply has no
// "access_token"; Failure when there is no reply or it is no JSON.
std::optional<QString> accessTokenByPost(Workbench& wb, CredentialSet set);

// bdhost + path + "?access_token=" + token, the token as received.
QByteArray serviceAddress(const Workbench& wb, const QString& path, const QString& token);

// Failure, before anything is sent, when a text-to-image title is longer than the service takes.
void checkPaintingTitle(const QString& title);

// The settings a request with this set needs, checked before anything is read or sent.
void checkSettings(Workbench& wb, CredentialSet set);

// A picture file's bytes made ready for the service at path: checked against its limits and
// fitted when over them (the status line says what was changed). Failure, before any request,
// when it is no picture or cannot be fitted.
QByteArray preparedPicture(Workbench& wb, const QString& path, const QByteArray& file);

// One operation's conversation with the platform: its token, and the one-picture request with
// the recoveries the platform's codes allow. Nothing else is ever sent again, and a request that
// got no reply is never repeated: the platform may already have counted it.
class Session
{
public:
    // Requests the token (GET form).
    Session(Workbench& wb, CredentialSet set);

    const QString& token() const { return token_; }

    // The form request: "image" = Base64 of the picture's bytes (as given: prepare them first),
    // then the extra fields; the reply read whatever its status; the result member decoded.
    QByteArray postPicture(const QString& path, const QByteArray& pictureBytes,
                           const std::vector<net::FormField>& extraFields,
                           const QString& resultMember);

private:
    Workbench& wb_;
    CredentialSet set_;
    QString token_;
};

// Whole file as Base64 text (get_file_content_as_base64). Failure when it cannot be read.
QByteArray fileAsBase64(const QString& path);

// A reply body as JSON; Failure naming the step when it is none.
net::JsonValue replyJson(const net::HttpReply& reply, const QString& step);
// The same, saying in plain words which host answered with something else.
net::JsonValue replyJson(const net::HttpReply& reply, const QByteArray& url);

// The Base64 text under member, decoded; Failure naming the member and the service's own
// error_code / error_msg when the reply carries them.
QByteArray decodeResultMember(const net::JsonValue& reply, const QString& member);

// The service's error reply in plain words (what happened, what to do, the code and log_id), or
// empty text when the reply carries no error code.
QString serviceError(const net::JsonValue& reply);

} // namespace qm::platform
